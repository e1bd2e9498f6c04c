#pragma once

#include "KeySnapshot.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace registry {

/// Every key of HKEY_LOCAL_MACHINE that one version of the export file holds, by case-folded path
/// relative to HKEY_LOCAL_MACHINE (the root has the empty path and is always there). The keys
/// above a key exist with it, as importing it would create them, but get no entry of their own:
/// a flat table keeps a deep path from costing its length once for every level.
class ExportSnapshot {
public:
    ExportSnapshot();

    /// Null when there is no such key.
    const KeySnapshot* Find(std::string_view path) const;
    /// The key, brought into being if need be.
    KeySnapshot& Create(std::string_view path);
    /// Deletes the key with everything below it; the root cannot be deleted.
    void Remove(std::string_view path);

private:
    bool HasKeysBelow(std::string_view path) const;

    std::map<std::string, KeySnapshot, std::less<>> FKeys;
};

} // namespace registry
