#pragma once

#include <cstdint>
#include <string_view>
#include <sys/stat.h>

namespace regularfile {

/// A regular file opened read-only. The path is opened first and checked afterwards, on the open
/// descriptor: a check before opening leaves a moment in which a FIFO or a device can take the
/// file's place, and opening or reading those can block for good.
class RegularFile {
public:
    /// Anything but a readable regular file (missing, a folder, a FIFO, a device) leaves it closed.
    explicit RegularFile(std::string_view path) noexcept;
    ~RegularFile();

    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const noexcept { return FDescriptor >= 0; }
    /// Non-blocking and closed on exec, so that no child process inherits it; -1 while closed.
    int Descriptor() const noexcept { return FDescriptor; }
    /// What fstat said about the open file; all zero while closed.
    const struct stat& Status() const noexcept { return FStatus; }
    std::uint64_t Size() const noexcept { return static_cast<std::uint64_t>(FStatus.st_size); }

private:
    int FDescriptor = -1;
    struct stat FStatus {};
};

} // namespace regularfile
