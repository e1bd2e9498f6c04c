#include "TValueSpool.h"

#include "EDatabaseError.h"

#include <QSaveFile>

namespace {

/// Bytes copied at a time when saving.
constexpr qint64 CopyPiece = 1024 * 1024;

[[noreturn]] void fail(const QString& what, const QFileDevice& file) {
    throw EDatabaseError((what + QStringLiteral(": ") + file.errorString()).toStdString());
}

} // namespace

TValueSpool::TValueSpool() {
    if (!FFile.open())
        fail(QStringLiteral("Cannot make a temporary file for the value"), FFile);
}

void TValueSpool::Append(QByteArrayView piece) {
    if (piece.isEmpty())
        return;
    FFile.seek(FSize);
    if (FFile.write(piece.data(), piece.size()) != piece.size())
        fail(QStringLiteral("Cannot write the value to a temporary file"), FFile);
    // Readers that open the file by its name see every piece.
    if (!FFile.flush())
        fail(QStringLiteral("Cannot write the value to a temporary file"), FFile);
    FSize += piece.size();
}

QByteArray TValueSpool::Read(qint64 offset, qint64 length) const {
    if (offset < 0 || offset >= FSize || length <= 0)
        return {};
    FFile.seek(offset);
    return FFile.read(std::min(length, FSize - offset));
}

bool TValueSpool::SaveAs(const QString& path, const TSaveProgress& progress) const {
    // Written to a file of its own beside `path`, which takes its name only when committed.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write %1").arg(path), out);
    for (qint64 offset = 0; offset < FSize; offset += CopyPiece) {
        const QByteArray piece = Read(offset, CopyPiece);
        if (out.write(piece) != piece.size())
            fail(QStringLiteral("Cannot write %1").arg(path), out);
        if (!progress(offset + piece.size())) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        fail(QStringLiteral("Cannot write %1").arg(path), out);
    return true;
}
