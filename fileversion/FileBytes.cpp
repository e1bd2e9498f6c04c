/*
 * Fills a caller's buffer from a fixed file offset with repeated positioned reads, and succeeds
 * only when every byte arrived.
 */
#include "FileBytes.h"

#include <cerrno>
#include <unistd.h>

namespace fileversion {

bool FileBytes::ReadAt(std::uint64_t offset, std::span<std::byte> out) const noexcept {
    const std::uint64_t fileSize = Size();
    // Subtracting, after offset is known to be within the file, cannot wrap as offset + size
    // could: with 100 bytes, offset 90 leaves 10, so 20 are refused.
    if (!IsOpen() || offset > fileSize || out.size() > fileSize - offset)
        return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(FFile.Descriptor(), out.data() + done, out.size() - done,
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
