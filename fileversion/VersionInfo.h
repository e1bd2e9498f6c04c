#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fileversion {

/// The fixed part of a version info block: the file version as two 32-bit halves, the high
/// word of each first (Major.Minor in the most significant, Release.Build in the least).
struct FixedFileInfo {
    std::uint32_t FileVersionMs = 0;
    std::uint32_t FileVersionLs = 0;
};

/// Size in bytes of the version info of a file; 0 when it has none (no version note, not an
/// ELF file, unreadable).
std::uint32_t versionInfoSize(std::string_view fileName);

/// Reads the version info of a file into `buffer`, which holds at least versionInfoSize bytes;
/// false when the file has none or the buffer is too small.
bool readVersionInfo(std::string_view fileName, std::span<std::byte> buffer);

/// The fixed file info of a version info block; nothing when the block holds none.
std::optional<FixedFileInfo> queryFixedFileInfo(std::span<const std::byte> versionInfo);

} // namespace fileversion
