#include "SQLFile.h"

#include "RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

[[noreturn]] void cannotOpen(const QString& path) {
    throw ESQLFileError(("Cannot open file " + QFileInfo(path).absoluteFilePath()).toStdString());
}

} // namespace

QString resolveSqlFile(const QString& path) {
    const QFileInfo chosen(path);
    if (chosen.exists() || chosen.suffix().compare(QLatin1String("sql"), Qt::CaseInsensitive) != 0)
        return path;
    // Linux names tell cases apart; the extension the dialog added does not mean to.
    const QString pattern = chosen.completeBaseName() + QStringLiteral(".*");
    const QFileInfoList candidates = chosen.dir().entryInfoList(
        QStringList{pattern}, QDir::Files | QDir::Readable | QDir::Hidden,
        QDir::SortFlags(QDir::Name));
    for (const QFileInfo& candidate : candidates) {
        if (candidate.completeBaseName() == chosen.completeBaseName() &&
            candidate.suffix().compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
            return candidate.filePath();
    }
    return path;
}

QString readSqlFile(const QString& path, qsizetype capacity) {
    // Only a regular file: a folder cannot be read, and a FIFO or device could block for good.
    const regularfile::RegularFile file(QFile::encodeName(path).toStdString());
    if (!file.IsOpen())
        cannotOpen(path);

    // One byte past the capacity tells a text that is too long, without reading all of it (the
    // pages of the buffer that a short file leaves untouched are never taken from the system).
    QByteArray bytes;
    bytes.resize(capacity + 1);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.Descriptor(), bytes.data() + filled,
                                   static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotOpen(path);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    // A NUL byte ends the text, as it ends a C string.
    qsizetype length = bytes.indexOf('\0');
    if (length < 0)
        length = filled;
    if (length > capacity)
        throw ESQLFileError("Text exceeds memo capacity");

    QString text = QString::fromLocal8Bit(bytes.constData(), length);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
