#include "ExportCache.h"

#include "ExportLoader.h"
#include "RegLineReader.h"
#include "RegularFile.h"

namespace registry {

namespace {

const std::shared_ptr<const ExportSnapshot>& emptyExport() {
    static const auto empty = std::make_shared<const ExportSnapshot>();
    return empty;
}

} // namespace

std::shared_ptr<const ExportSnapshot> ExportCache::current(const std::string& filePath) {
    const std::lock_guard lock(mutex_);
    const regularfile::RegularFile file(filePath);
    if (!file.isOpen()) {
        parsed_.reset();
        return emptyExport();
    }
    // Taken before reading: a file that changes while it is parsed differs from it at the next
    // open, and is parsed again then.
    const struct stat& status = file.status();
    const FileStamp stamp{filePath,
                          static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino),
                          static_cast<std::int64_t>(status.st_size),
                          static_cast<std::int64_t>(status.st_mtim.tv_sec),
                          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
    if (parsed_ != nullptr && stamp == stamp_)
        return parsed_;
    // Let go of the old version before building the new one; handles keep theirs alive.
    parsed_.reset();
    RegLineReader reader(file.descriptor());
    std::optional<ExportSnapshot> loaded = ExportLoader().load(reader);
    ++parses_;
    if (!loaded)
        return emptyExport(); // perhaps a passing fault: the next open tries again
    parsed_ = std::make_shared<const ExportSnapshot>(std::move(*loaded));
    stamp_ = stamp;
    return parsed_;
}

std::size_t ExportCache::parseCount() {
    const std::lock_guard lock(mutex_);
    return parses_;
}

} // namespace registry
