/*
 * Looks up the version of a module that is already loaded, going from path to module handle, to
 * the module's own file name, to its version data. Each step that fails returns the zeros set at
 * the start, so callers never get a null pointer.
 */
#include "FileVersion.h"

#include "LoadedModules.h"
#include "VersionInfo.h"

#include <QFile>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

THalvFileVersion::THalvFileVersion(qint32 Major, qint32 Minor, qint32 Release, qint32 Build)
    : Major(Major), Minor(Minor), Release(Release), Build(Build) {}

std::unique_ptr<THalvFileVersion> QueryFileVersion(const QString& Path) {
    auto Result = std::make_unique<THalvFileVersion>(0, 0, 0, 0);

    const fileversion::ModuleHandle Module =
        fileversion::moduleHandle(QFile::encodeName(Path).toStdString());
    if (!Module)
        return Result;

    // The version is read from the module's own file name, not from the path given.
    std::array<char, 1024> FileName{};
    if (fileversion::moduleFileName(Module, FileName) == 0)
        return Result;

    const std::uint32_t InfoSize = fileversion::versionInfoSize(FileName.data());
    if (InfoSize == 0)
        return Result;

    // The buffer takes its size from the query before it, which must therefore come first.
    std::vector<std::byte> Info(InfoSize);
    if (!fileversion::readVersionInfo(FileName.data(), Info))
        return Result;

    const auto Fixed = fileversion::queryFixedFileInfo(Info);
    if (!Fixed)
        return Result;

    // Each 32-bit half packs two 16-bit numbers, the more significant one in the high bits:
    // 0x00010000 and 0x00020002 give 1.0.2.2.
    Result->Major = static_cast<qint32>(Fixed->fileVersionMS >> 16);
    Result->Minor = static_cast<qint32>(Fixed->fileVersionMS & 0xFFFF);
    Result->Release = static_cast<qint32>(Fixed->fileVersionLS >> 16);
    Result->Build = static_cast<qint32>(Fixed->fileVersionLS & 0xFFFF);
    return Result;
}

QString FileVersionString(const QString& Path) {
    // Owned here, so the version goes on every path out.
    const std::unique_ptr<THalvFileVersion> Version = QueryFileVersion(Path);
    // All zeros is how QueryFileVersion reports a failure, so it becomes an empty string; a single
    // zero part is still printed.
    if (Version->Major == 0 && Version->Minor == 0 && Version->Release == 0 && Version->Build == 0)
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Version->Major)
        .arg(Version->Minor)
        .arg(Version->Release)
        .arg(Version->Build);
}
