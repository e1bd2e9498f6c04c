/*
 * Turns a strip bitmap into button images: construction clears the transparent colour once, and
 * Icon cuts its pixmaps from that prepared copy through Glyph.
 */
#include "TButtonGlyph.h"

TButtonGlyph::TButtonGlyph(const QImage& bitmap)
    : FBitmap(bitmap.convertToFormat(QImage::Format_ARGB32)) {
    if (FBitmap.isNull())
        return;
    // Taken as a value up front, since the loop clears this very pixel too.
    const QRgb transparent = FBitmap.pixel(0, FBitmap.height() - 1);
    for (int y = 0; y < FBitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FBitmap.scanLine(y));
        for (int x = 0; x < FBitmap.width(); ++x)
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
}

TButtonGlyph::TButtonGlyph(const QString& path) : TButtonGlyph(QImage(path)) {}

int TButtonGlyph::NumGlyphs() const {
    if (FBitmap.isNull())
        return 0;
    // Images are square; a bitmap narrower than two of them holds one.
    return qMax(1, FBitmap.width() / FBitmap.height());
}

QPixmap TButtonGlyph::Glyph(int index) const {
    if (index < 0 || index >= NumGlyphs())
        return {};
    // A 32x16 bitmap holds two images of side 16, so index 1 copies from x = 16; a 10x16 one holds
    // a single image 10 wide.
    const int side = FBitmap.width() / NumGlyphs();
    return QPixmap::fromImage(FBitmap.copy(index * side, 0, side, FBitmap.height()));
}

QIcon TButtonGlyph::Icon() const {
    QIcon icon;
    if (NumGlyphs() == 0)
        return icon;
    icon.addPixmap(Glyph(0), QIcon::Normal);
    if (NumGlyphs() > 1)
        icon.addPixmap(Glyph(1), QIcon::Disabled);
    return icon;
}
