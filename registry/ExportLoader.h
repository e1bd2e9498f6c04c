#pragma once

#include "ExportSnapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace registry {

class RegLineReader;

/// Reads every key of HKEY_LOCAL_MACHINE out of an export file, applying the file's sections,
/// values and deletions in order, so that later lines override earlier ones. A line that cannot
/// be understood is passed over and spoils nothing but itself.
class ExportLoader {
public:
    /// Nothing when the file cannot be read to its end; a file that is no export holds only the
    /// empty root.
    std::optional<ExportSnapshot> Load(RegLineReader& reader);

private:
    void StartSection(std::string_view line);
    /// Reads a value line, with its continuation lines; `pending` is set when the line after it
    /// turned out not to belong to it and is still to be handled.
    void ReadValue(std::string_view line, RegLineReader& reader, std::string& next, bool& pending);

    ExportSnapshot FSnapshot;
    /// The key that the value lines belong to; null when they belong to none that is kept.
    KeySnapshot* FSection = nullptr;
    bool FWideStrings = false;
};

} // namespace registry
