#pragma once

#include "ExportSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace registry {

/// The export file as parsed last, kept while the file stays the same, so that reading a handful
/// of values costs one parse and they all come from one version of the file.
///
/// A version is told from the next by the file's name, device, inode, size and modification time
/// (to the nanosecond), as fstat gives them for the file just opened. A rewrite in place that
/// keeps both the size and the modification time goes unseen until the file changes again; with
/// coarse file system clocks it can happen to two writes in quick succession.
class ExportCache {
public:
    /// The file as it is now. A file that is missing, or is no regular file, or cannot be read to
    /// its end holds only the empty root, and is not kept.
    std::shared_ptr<const ExportSnapshot> Current(const std::string& filePath);
    /// How many times a file has been parsed.
    std::size_t ParseCount();

private:
    struct FileStamp {
        std::string Path;
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t Seconds = 0;
        std::int64_t Nanoseconds = 0;

        bool operator==(const FileStamp&) const = default;
    };

    std::mutex FMutex;
    FileStamp FStamp;
    /// Null when nothing is kept; open handles may still hold earlier versions.
    std::shared_ptr<const ExportSnapshot> FParsed;
    std::size_t FParses = 0;
};

} // namespace registry
