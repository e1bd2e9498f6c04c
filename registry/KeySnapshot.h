#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace registry {

/// A value as a query returns it: its type and the bytes of the 8-bit call.
struct StoredValue {
    std::uint32_t Type = 0;
    std::string Data;
};

/// What the export file says about one key.
struct KeySnapshot {
    /// By case-folded value name; the default value has the empty name.
    std::map<std::string, StoredValue> Values;
};

} // namespace registry
