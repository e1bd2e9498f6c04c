#include "RegLineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace registry {

RegLineReader::RegLineReader(int descriptor)
    : FDescriptor(descriptor), FBuffer(std::size_t{64} << 10) {
    if (!Fill())
        return;
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(FBuffer[i]); };
    if (FEnd >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        FWide = true;
        FPos = 2;
    } else if (FEnd >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        FPos = 3;
    }
}

bool RegLineReader::Fill() {
    if (FFailed)
        return false;
    // Keep a lone byte of a UTF-16 unit that straddles two reads.
    const std::size_t kept = FEnd - FPos;
    for (std::size_t i = 0; i < kept; ++i)
        FBuffer[i] = FBuffer[FPos + i];
    FPos = 0;
    FEnd = kept;
    ssize_t got = 0;
    do
        got = ::read(FDescriptor, FBuffer.data() + kept, FBuffer.size() - kept);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        FFailed = true;
        return false;
    }
    FEnd += static_cast<std::size_t>(got);
    return got > 0;
}

bool RegLineReader::ReadNarrow(RegLine& line) {
    bool any = false;
    while (FPos < FEnd || Fill()) {
        any = true;
        const char* begin = FBuffer.data() + FPos;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', FEnd - FPos));
        const std::size_t length =
            newline != nullptr ? static_cast<std::size_t>(newline - begin) : FEnd - FPos;
        if (!line.Overlong && line.Text.size() + length > MaxLineBytes) {
            line.Overlong = true;
            line.Text = std::string();
        }
        if (!line.Overlong)
            line.Text.append(begin, length);
        FPos += length;
        if (newline != nullptr) {
            ++FPos;
            break;
        }
    }
    return any;
}

bool RegLineReader::ReadWide(RegLine& line) {
    FDecoder = Utf16Decoder();
    bool any = false;
    // A lone last byte is half a character and ends the file.
    while (FEnd - FPos >= 2 || (Fill() && FEnd - FPos >= 2)) {
        any = true;
        const auto low = static_cast<unsigned char>(FBuffer[FPos]);
        const auto high = static_cast<unsigned char>(FBuffer[FPos + 1]);
        FPos += 2;
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == u'\n')
            break;
        if (line.Overlong)
            continue;
        FDecoder.Put(unit, line.Text);
        if (line.Text.size() > MaxLineBytes) {
            line.Overlong = true;
            line.Text = std::string();
        }
    }
    if (!line.Overlong)
        FDecoder.Finish(line.Text);
    return any;
}

bool RegLineReader::Next(RegLine& line) {
    line.Text.clear();
    line.Overlong = false;
    const bool any = FWide ? ReadWide(line) : ReadNarrow(line);
    if (FFailed)
        return false;
    if (!line.Overlong && !line.Text.empty() && line.Text.back() == '\r')
        line.Text.pop_back();
    return any;
}

} // namespace registry
