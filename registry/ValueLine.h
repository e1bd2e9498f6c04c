#pragma once

#include "KeySnapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace registry {

/// A value line split at its '=': `"Name"=data` or `@=data` (the default value, empty name).
struct ValueLineParts {
    std::string Name;
    std::string_view Data;
};

/// What a value line asks for: set a value, or delete it (`=-`).
struct ValueData {
    bool Remove = false;
    StoredValue Value;
};

/// Splits a trimmed value line; nullopt when it is not one.
std::optional<ValueLineParts> splitValueLine(std::string_view line);

/// The data is a hex list whose line ends in '\': the list goes on in the next line.
bool continuesHexData(std::string_view data);

/// Parses the data of a value line, continuation lines already joined; nullopt when garbled.
/// `wideStrings`: string types given as hex bytes are UTF-16LE (version 5 files) rather than
/// 8-bit text (REGEDIT4); either way the result holds 8-bit text, as the 8-bit calls return it.
std::optional<ValueData> parseValueData(std::string_view data, bool wideStrings);

} // namespace registry
