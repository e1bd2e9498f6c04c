#pragma once

#include "RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fileversion {

/// Read-only random access to the bytes of one regular file; a read that reaches past its end
/// fails instead of returning less.
class FileBytes {
public:
    /// Opens the file; an unreadable path or anything but a regular file leaves it closed.
    explicit FileBytes(std::string_view path) : FFile(path) {}

    bool IsOpen() const noexcept { return FFile.IsOpen(); }
    std::uint64_t Size() const noexcept { return FFile.Size(); }

    /// Fills `out` from `offset` on; false when the file is closed or too short.
    bool ReadAt(std::uint64_t offset, std::span<std::byte> out) const noexcept;

private:
    regularfile::RegularFile FFile;
};

} // namespace fileversion
