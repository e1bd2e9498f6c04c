#include "RegularFile.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace regularfile {

RegularFile::RegularFile(std::string_view path) noexcept {
    // A zero byte would cut the path short and open some other file.
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return;
    int descriptor = -1;
    try {
        // Non-blocking so that a FIFO cannot stall the open; it is refused below anyway.
        descriptor = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } catch (...) {
        return;
    }
    if (descriptor < 0)
        return;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(descriptor);
        return;
    }
    FDescriptor = descriptor;
    FStatus = status;
}

RegularFile::~RegularFile() {
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

} // namespace regularfile
