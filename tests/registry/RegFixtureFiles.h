#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ctime>

/// Export files for the registry tests: the committed fixtures and variants written at run time
/// into a temporary folder, and the switch that points HKEY_LOCAL_MACHINE at one of them.
class RegFixtureFiles {
public:
    static QString fixture(const QString& name);
    static QByteArray readFixture(const QString& name);
    /// The same text as the editor writes it by default: UTF-16LE with BOM and CRLF line ends.
    static QByteArray toUtf16WithBom(const QByteArray& utf8);
    static void useExportFile(const QString& path);
    /// Sets the modification time, so that a test knows whether a rewrite changed it.
    static void setModified(const QString& path, const timespec& time);

    bool isValid() const { return FDir.isValid(); }
    /// A path in the temporary folder; nothing is written there.
    QString path(const QString& name) const { return FDir.filePath(name); }
    /// Writes `content` into the temporary folder and returns its path; an existing file is
    /// rewritten in place.
    QString write(const QString& name, const QByteArray& content) const;
    /// Writes `content` as a new file and moves it over `name`, as editors save.
    QString replace(const QString& name, const QByteArray& content) const;
    /// A folder standing where the export file should be.
    QString directory() const;
    /// A FIFO that nobody writes, standing where the export file should be.
    QString pipe() const;

private:
    QTemporaryDir FDir;
};
