#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

#include <functional>

/// The bytes of one value, written to a temporary file as they are read, so that a value of
/// any size takes no more memory than the piece being read or shown.
class TValueSpool {
public:
    TValueSpool();

    /// Appends a piece; a full disk raises.
    void Append(QByteArrayView piece);
    qint64 Size() const { return FSize; }
    /// Up to `length` bytes from `offset`.
    QByteArray Read(qint64 offset, qint64 length) const;
    /// Told the bytes saved so far after each piece; false stops the saving.
    using TSaveProgress = std::function<bool(qint64 saved)>;
    /// Writes the whole value to `path` in pieces, replacing that file only once all is written;
    /// false when `progress` stopped it. Stopped or failed, it leaves no file under the name,
    /// and an earlier one as it was.
    bool SaveAs(const QString& path, const TSaveProgress& progress) const;
    /// The spool's file, for readers that take a device (images).
    QString FileName() const { return FFile.fileName(); }

private:
    mutable QTemporaryFile FFile;
    qint64 FSize = 0;
};
