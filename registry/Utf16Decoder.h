#pragma once

#include <string>
#include <string_view>

namespace registry {

/// Turns UTF-16 code units into UTF-8 as the 8-bit registry calls do: a zero unit stays a zero
/// byte, and a surrogate without its partner becomes '?', the 8-bit default character.
class Utf16Decoder {
public:
    void Put(char16_t unit, std::string& out);
    /// Ends the text: a high surrogate still waiting for its partner is written as '?'.
    void Finish(std::string& out);

private:
    char16_t FPendingHigh = 0;
};

/// UTF-16LE bytes as 8-bit text; an odd last byte is half a character and is dropped.
std::string utf16leToUtf8(std::string_view bytes);

} // namespace registry
