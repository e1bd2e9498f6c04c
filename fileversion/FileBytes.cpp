#include "FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fileversion {

FileBytes::FileBytes(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return;
    // Non-blocking so that a FIFO cannot stall the open; it is refused below anyway.
    const int descriptor = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(descriptor);
        return;
    }
    FDescriptor = descriptor;
    FSize = static_cast<std::uint64_t>(status.st_size);
}

FileBytes::~FileBytes() {
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

bool FileBytes::readAt(std::uint64_t offset, std::span<std::byte> out) const noexcept {
    if (!isOpen() || offset > FSize || out.size() > FSize - offset)
        return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(FDescriptor, out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // the file shrank or cannot be read
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace fileversion
