#pragma once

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
    explicit FileBytes(std::string_view path);
    ~FileBytes();

    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool isOpen() const noexcept { return FDescriptor >= 0; }
    std::uint64_t size() const noexcept { return FSize; }

    /// Fills `out` from `offset` on; false when the file is closed or too short.
    bool readAt(std::uint64_t offset, std::span<std::byte> out) const noexcept;

private:
    int FDescriptor = -1;
    std::uint64_t FSize = 0;
};

} // namespace fileversion
