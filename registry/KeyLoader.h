#pragma once

#include "KeySnapshot.h"

#include <string>
#include <string_view>

namespace registry {

class RegLineReader;

/// Reads one key of HKEY_LOCAL_MACHINE out of an export file, applying the file's sections,
/// values and deletions in order, so that later lines override earlier ones. A line that cannot
/// be understood is passed over and spoils nothing but itself.
class KeyLoader {
public:
    /// `keyPath`: case-folded, relative to HKEY_LOCAL_MACHINE; empty for the root itself.
    explicit KeyLoader(std::string keyPath);

    /// A file that is missing, is no regular file or cannot be read to its end holds no key at
    /// all.
    KeySnapshot load(const std::string& filePath);

private:
    enum class Section { None, Target, Other };

    void startSection(std::string_view line);
    /// Reads a value line, with its continuation lines; `pending` is set when the line after it
    /// turned out not to belong to it and is still to be handled.
    void readValue(std::string_view line, RegLineReader& reader, std::string& next, bool& pending);
    bool isTargetOrBelow(std::string_view path) const;
    void reset();

    std::string keyPath_;
    KeySnapshot snapshot_;
    Section section_ = Section::None;
    bool wideStrings_ = false;
};

} // namespace registry
