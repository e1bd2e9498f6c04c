/*
 * Turns one value line of a registry export into a name and typed bytes. splitValueLine cuts the
 * line at the '=' after the name, continuesHexData tells whether a hex list goes on, and
 * parseValueData picks a parser by how the data begins. No state is kept between calls, and text
 * that does not fit the grammar gives nullopt. The data part is a view into the caller's line, so
 * that line has to outlive it.
 */
#include "ValueLine.h"

#include "RegText.h"
#include "Registry.h"
#include "Utf16Decoder.h"

#include <cstdint>

namespace registry {

namespace {

/// A number of 1 to `maxDigits` hex digits and nothing else.
std::optional<std::uint32_t> parseHexNumber(std::string_view text, std::size_t maxDigits) {
    // The limit also protects the shift below: callers pass 2 or 8, and eight digits just fill the
    // 32 bits.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 0x1f.
        number = (number << 4) | static_cast<std::uint32_t>(digit);
    }
    return number;
}

// Only `text` is folded, and only A to Z, so `prefix` has to be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

/// A quoted string starting at text[pos] with the export's two escapes, \\ and \"; pos ends
/// after the closing quote. Any other backslash stands for itself, as people write paths.
std::optional<std::string> parseQuoted(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string result;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return result;
        }
        // Stepping over the backslash makes the line below append the escaped character and keeps
        // an escaped quote from ending the string: a\"b gives a"b, while C:\Temp keeps its
        // backslash.
        if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"'))
            ++pos;
        result += text[pos];
    }
    return std::nullopt;
}

/// Comma-separated bytes of one or two hex digits; a trailing comma is allowed.
std::optional<std::string> parseHexBytes(std::string_view list) {
    std::string bytes;
    list = trim(list);
    // An empty list is valid and gives no bytes, as in "hex:". "01,02," ends here after two bytes,
    // but "01,,02" fails, since an empty item is not a number.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trim(list.substr(0, comma));
        const auto byte = parseHexNumber(item, 2);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
        // Without this exit npos + 1 would wrap to 0 and the last item would be parsed forever.
        if (comma == std::string_view::npos)
            break;
        list = trim(list.substr(comma + 1));
    }
    return bytes;
}

bool isStringType(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The caller must have checked that `data` begins with "hex", as the prefix is cut off unseen. A
// type may follow in parentheses, itself in hex: "hex(7):" gives type 7, plain "hex:" gives
// REG_BINARY.
std::optional<ValueData> parseHexValue(std::string_view data, bool wideStrings) {
    data.remove_prefix(3); // "hex"
    std::uint32_t type = REG_BINARY;
    if (!data.empty() && data.front() == '(') {
        const std::size_t close = data.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto number = parseHexNumber(data.substr(1, close - 1), 8);
        if (!number)
            return std::nullopt;
        type = *number;
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':')
        return std::nullopt;
    auto bytes = parseHexBytes(data.substr(1));
    if (!bytes)
        return std::nullopt;
    ValueData result;
    result.Value.Type = type;
    result.Value.Data =
        wideStrings && isStringType(type) ? utf16leToUtf8(*bytes) : std::move(*bytes);
    return result;
}

} // namespace

std::optional<ValueLineParts> splitValueLine(std::string_view line) {
    ValueLineParts parts;
    std::size_t pos = 0;
    if (!line.empty() && line.front() == '@') {
        pos = 1;
    } else {
        // On success `pos` stands just after the closing quote, so an '=' inside the name cannot
        // split the line.
        auto name = parseQuoted(line, pos);
        if (!name)
            return std::nullopt;
        parts.Name = std::move(*name);
    }
    const std::string_view rest = trim(line.substr(pos));
    if (rest.empty() || rest.front() != '=')
        return std::nullopt;
    parts.Data = trim(rest.substr(1));
    return parts;
}

bool continuesHexData(std::string_view data) {
    return startsWithNoCase(data, "hex") && !data.empty() && data.back() == '\\';
}

std::optional<ValueData> parseValueData(std::string_view data, bool wideStrings) {
    if (data == "-") {
        ValueData result;
        result.Remove = true;
        return result;
    }
    if (!data.empty() && data.front() == '"') {
        std::size_t pos = 0;
        auto text = parseQuoted(data, pos);
        // Text after the closing quote makes the whole value garbled.
        if (!text || pos != data.size())
            return std::nullopt;
        ValueData result;
        result.Value.Type = REG_SZ;
        result.Value.Data = std::move(*text);
        result.Value.Data += '\0'; // stored with its terminating zero, as the editor imports it
        return result;
    }
    if (startsWithNoCase(data, "dword:")) {
        const auto number = parseHexNumber(data.substr(6), 8);
        if (!number)
            return std::nullopt;
        ValueData result;
        result.Value.Type = REG_DWORD;
        // Lowest byte first: "dword:12345678" is stored as 78 56 34 12.
        for (int shift = 0; shift < 32; shift += 8)
            result.Value.Data += static_cast<char>((*number >> shift) & 0xFF);
        return result;
    }
    if (startsWithNoCase(data, "hex"))
        return parseHexValue(data, wideStrings);
    return std::nullopt;
}

} // namespace registry
