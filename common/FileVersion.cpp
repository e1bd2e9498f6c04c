/*
 * Finds a loaded module by path, then reads the fixed version block of the file that module came
 * from. Each step needs the result of the one before it, and a step that fails returns the zeros
 * set at the start. The text form turns those zeros into an empty string, so its callers need no
 * separate error check.
 */
#include "FileVersion.h"

#include "LoadedModules.h"
#include "VersionInfo.h"

#include <QFile>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

THalvFileVersion::THalvFileVersion(qint32 major, qint32 minor, qint32 release, qint32 build)
    : Major(major), Minor(minor), Release(release), Build(build) {}

std::unique_ptr<THalvFileVersion> QueryFileVersion(const QString& path) {
    auto result = std::make_unique<THalvFileVersion>(0, 0, 0, 0);

    const fileversion::ModuleHandle module =
        fileversion::moduleHandle(QFile::encodeName(path).toStdString());
    if (!module)
        return result;

    // The version is read from the module's own file name, not from the path given.
    std::array<char, 1024> fileName{};
    if (fileversion::moduleFileName(module, fileName) == 0)
        return result;

    const std::uint32_t infoSize = fileversion::versionInfoSize(fileName.data());
    if (infoSize == 0)
        return result;

    std::vector<std::byte> info(infoSize);
    if (!fileversion::readVersionInfo(fileName.data(), info))
        return result;

    const auto fixed = fileversion::queryFixedFileInfo(info);
    if (!fixed)
        return result;

    // Each 32-bit half packs two 16-bit parts, high word first: a FileVersionMs of 0x00010002
    // gives Major 1 and Minor 2.
    result->Major = static_cast<qint32>(fixed->FileVersionMs >> 16);
    result->Minor = static_cast<qint32>(fixed->FileVersionMs & 0xFFFF);
    result->Release = static_cast<qint32>(fixed->FileVersionLs >> 16);
    result->Build = static_cast<qint32>(fixed->FileVersionLs & 0xFFFF);
    return result;
}

QString FileVersionString(const QString& path) {
    // Owned here, so the version goes on every path out.
    const std::unique_ptr<THalvFileVersion> version = QueryFileVersion(path);
    if (version->Major == 0 && version->Minor == 0 && version->Release == 0 && version->Build == 0)
        return {};
    // Each arg fills the lowest-numbered marker left, so the order of the calls is the order of
    // the parts.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version->Major)
        .arg(version->Minor)
        .arg(version->Release)
        .arg(version->Build);
}
