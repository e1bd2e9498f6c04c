/*
 * Swaps registry export files through the process-wide REGISTRY_HKLM_FILE variable, so with
 * several fixtures the last one built or destroyed decides what it names.
 */
#include "RegFixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <stdexcept>

RegFixture::RegFixture(const QString& keys) {
    const QString path = FDir.filePath(QStringLiteral("hklm.reg"));
    QFile file(path);
    // Throwing here leaves the variable as it was, and the destructor will not run.
    if (!FDir.isValid() || !file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write a registry export file");
    file.write(QStringLiteral("Windows Registry Editor Version 5.00\n\n%1\n").arg(keys).toUtf8());
    file.close();
    qputenv("REGISTRY_HKLM_FILE", QFile::encodeName(path));
}

RegFixture::~RegFixture() {
    // FDir deletes its folder only after this body, so the variable is moved off the file first.
    useNoExportFile();
}

QString RegFixture::serverKey(const QString& values) {
    return QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Halvex\\OZM\\OZM-Server]\n") + values;
}

QString RegFixture::expandableString(const QString& text) {
    QStringList bytes;
    // Each UTF-16 unit gives its low byte first: "A" becomes hex(2):41,00,00,00, the last pair
    // being the closing zero.
    for (const QChar character : text + QChar(0)) {
        bytes.append(QStringLiteral("%1").arg(character.unicode() & 0xff, 2, 16, QLatin1Char('0')));
        bytes.append(QStringLiteral("%1").arg(character.unicode() >> 8, 2, 16, QLatin1Char('0')));
    }
    return QStringLiteral("hex(2):") + bytes.join(QLatin1Char(','));
}

void RegFixture::useNoExportFile() {
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(QDir::tempPath() + QStringLiteral("/ozm-no-such-export.reg")));
}
