/*
 * Makes the export files that the registry tests read, either by path into the committed fixtures
 * or by writing variants into the object's own temporary folder. A test takes a path from here and
 * hands it to useExportFile, which publishes it to the whole process through an environment
 * variable. Reading, writing, renaming and setting times end the process on failure, so callers
 * get no error to check.
 */
#include "RegFixtureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

QString RegFixtureFiles::fixture(const QString& name) {
    return QStringLiteral(OZM_REGISTRY_FIXTURES "/") + name;
}

QByteArray RegFixtureFiles::readFixture(const QString& name) {
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", qPrintable(name));
    return file.readAll();
}

// Expects bare LF in the input, since a CRLF would become CR CR LF. Low byte first on any host:
// 'A' gives 41 00, and a surrogate pair is written as its two units in turn.
QByteArray RegFixtureFiles::toUtf16WithBom(const QByteArray& utf8) {
    QString text = QString::fromUtf8(utf8);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

void RegFixtureFiles::useExportFile(const QString& path) {
    qputenv("REGISTRY_HKLM_FILE", path.toLocal8Bit());
}

void RegFixtureFiles::setModified(const QString& path, const timespec& time) {
    const timespec times[2] = {time, time};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", qPrintable(path));
}

QString RegFixtureFiles::write(const QString& name, const QByteArray& content) const {
    const QString path = this->path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString RegFixtureFiles::replace(const QString& name, const QByteArray& content) const {
    const QString path = this->path(name);
    // Beside the target, so that the rename stays on one file system and swaps in a file with its
    // own inode.
    const QString next = write(name + QStringLiteral(".new"), content);
    if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("cannot move %s over %s", qPrintable(next), qPrintable(path));
    return path;
}

QString RegFixtureFiles::directory() const {
    const QString path = this->path(QStringLiteral("folder.reg"));
    QDir().mkpath(path);
    return path;
}

QString RegFixtureFiles::pipe() const {
    const QString path = this->path(QStringLiteral("fifo.reg"));
    // An existing one is kept, because mkfifo fails on a path that is taken.
    if (!QFileInfo::exists(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", qPrintable(path));
    return path;
}
