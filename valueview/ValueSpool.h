#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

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
    /// Writes the whole value to `path`, replacing that file only once all is written.
    void SaveAs(const QString& path) const;
    /// The spool's file, for readers that take a device (images).
    QString FileName() const { return FFile.fileName(); }

private:
    mutable QTemporaryFile FFile;
    qint64 FSize = 0;
};
