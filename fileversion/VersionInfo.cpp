/*
 * Offers a file's version note as an opaque block of bytes and unpacks the version numbers from
 * such a block. A caller asks for the size, reads the block into its own buffer, then queries it;
 * the first two steps each read the file anew.
 */
#include "VersionInfo.h"

#include "ElfVersionNote.h"

#include <algorithm>
#include <cstring>

namespace fileversion {

// The version info block of a file is its version note record as stamped.

std::uint32_t versionInfoSize(std::string_view fileName) {
    return readElfVersionNote(fileName) ? sizeof(VersionNote) : 0;
}

bool readVersionInfo(std::string_view fileName, std::span<std::byte> buffer) {
    if (buffer.size() < sizeof(VersionNote))
        return false;
    const auto note = readElfVersionNote(fileName);
    if (!note)
        return false;
    std::memcpy(buffer.data(), &*note, sizeof *note);
    return true;
}

std::optional<FixedFileInfo> queryFixedFileInfo(std::span<const std::byte> versionInfo) {
    // The decoder wants exactly one record, so a larger buffer is trimmed to it; a shorter one
    // passes unchanged and is refused there.
    const auto note = decodeVersionNote(
        versionInfo.first(std::min<std::size_t>(versionInfo.size(), sizeof(VersionNote))));
    if (!note)
        return std::nullopt;
    const auto halves = [](std::uint16_t high, std::uint16_t low) {
        return static_cast<std::uint32_t>(high) << 16 | low;
    };
    return FixedFileInfo{halves(note->Major, note->Minor), halves(note->Release, note->Build)};
}

} // namespace fileversion
