#include "ExportCache.h"

#include "ExportLoader.h"
#include "RegLineReader.h"
#include "RegularFile.h"

namespace registry {

namespace {

const std::shared_ptr<const ExportSnapshot>& emptyExport() {
    static const auto Empty = std::make_shared<const ExportSnapshot>();
    return Empty;
}

} // namespace

std::shared_ptr<const ExportSnapshot> ExportCache::Current(const std::string& filePath) {
    const std::lock_guard lock(FMutex);
    const regularfile::RegularFile file(filePath);
    if (!file.IsOpen()) {
        FParsed.reset();
        return emptyExport();
    }
    // Taken before reading: a file that changes while it is parsed differs from it at the next
    // open, and is parsed again then.
    const struct stat& status = file.Status();
    const FileStamp stamp{filePath,
                          static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino),
                          static_cast<std::int64_t>(status.st_size),
                          static_cast<std::int64_t>(status.st_mtim.tv_sec),
                          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
    if (FParsed != nullptr && stamp == FStamp)
        return FParsed;
    // Let go of the old version before building the new one; handles keep theirs alive.
    FParsed.reset();
    RegLineReader reader(file.Descriptor());
    std::optional<ExportSnapshot> loaded = ExportLoader().Load(reader);
    ++FParses;
    if (!loaded)
        return emptyExport(); // perhaps a passing fault: the next open tries again
    FParsed = std::make_shared<const ExportSnapshot>(std::move(*loaded));
    FStamp = stamp;
    return FParsed;
}

std::size_t ExportCache::ParseCount() {
    const std::lock_guard lock(FMutex);
    return FParses;
}

} // namespace registry
