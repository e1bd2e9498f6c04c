#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

/// A button glyph bitmap: square images side by side, the normal one first and the greyed one
/// for the disabled state second; the colour of the bottom-left pixel is drawn transparent.
class TButtonGlyph {
public:
    explicit TButtonGlyph(const QImage& bitmap);
    /// Loads the bitmap from a file or resource path.
    explicit TButtonGlyph(const QString& path);

    int NumGlyphs() const;
    /// The image at `Index` (0 normal, 1 disabled) with the transparent colour cleared.
    QPixmap Glyph(int index) const;
    /// The normal image, and the disabled one when the bitmap holds it.
    QIcon Icon() const;

private:
    QImage FBitmap;
};
