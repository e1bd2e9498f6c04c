#include "Utf16Decoder.h"

namespace registry {

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

void Utf16Decoder::Put(char16_t unit, std::string& out) {
    if (FPendingHigh != 0) {
        const char16_t high = FPendingHigh;
        FPendingHigh = 0;
        if (isLowSurrogate(unit)) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                                (static_cast<char32_t>(unit) - 0xDC00));
            return;
        }
        out += '?';
    }
    if (isHighSurrogate(unit)) {
        FPendingHigh = unit;
    } else if (isLowSurrogate(unit)) {
        out += '?';
    } else {
        appendUtf8(out, unit);
    }
}

void Utf16Decoder::Finish(std::string& out) {
    if (FPendingHigh != 0) {
        out += '?';
        FPendingHigh = 0;
    }
}

std::string utf16leToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    Utf16Decoder decoder;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        decoder.Put(static_cast<char16_t>(low | (high << 8)), out);
    }
    decoder.Finish(out);
    return out;
}

} // namespace registry
