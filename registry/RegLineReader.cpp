/*
 * Cuts the bytes of a file descriptor into lines through one fixed buffer. The constructor fills
 * it once and settles from the leading bytes whether next() uses readWide or readNarrow. Both
 * consume the span from pos_ to end_ and call fill() when it runs short. A read error sticks in
 * failed_, which tells it from the end of the file.
 */
#include "RegLineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace registry {

RegLineReader::RegLineReader(int descriptor)
    : descriptor_(descriptor), buffer_(std::size_t{64} << 10) {
    if (!fill())
        return;
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    if (end_ >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        wide_ = true;
        pos_ = 2;
    } else if (end_ >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        pos_ = 3;
    }
}

// The line readers call this with at most one byte unread, so the read has room and a result of 0
// means the end of the file, not a full buffer.
bool RegLineReader::fill() {
    if (failed_)
        return false;
    // Keep a lone byte of a UTF-16 unit that straddles two reads.
    const std::size_t kept = end_ - pos_;
    for (std::size_t i = 0; i < kept; ++i)
        buffer_[i] = buffer_[pos_ + i];
    pos_ = 0;
    end_ = kept;
    ssize_t got = 0;
    do
        got = ::read(descriptor_, buffer_.data() + kept, buffer_.size() - kept);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return got > 0;
}

bool RegLineReader::readNarrow(RegLine& line) {
    bool any = false;
    while (pos_ < end_ || fill()) {
        any = true;
        const char* begin = buffer_.data() + pos_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - pos_));
        const std::size_t length =
            newline != nullptr ? static_cast<std::size_t>(newline - begin) : end_ - pos_;
        // Once over the limit, pos_ still moves on to the newline, so the following line starts in
        // the right place.
        if (!line.overlong && line.text.size() + length > maxLineBytes) {
            line.overlong = true;
            line.text = std::string();
        }
        if (!line.overlong)
            line.text.append(begin, length);
        pos_ += length;
        if (newline != nullptr) {
            ++pos_;
            break;
        }
    }
    return any;
}

bool RegLineReader::readWide(RegLine& line) {
    // An overlong line skips finish(), and a high surrogate left over from it must not leak into
    // this line.
    decoder_ = Utf16Decoder();
    bool any = false;
    // A lone last byte is half a character and ends the file.
    while (end_ - pos_ >= 2 || (fill() && end_ - pos_ >= 2)) {
        any = true;
        const auto low = static_cast<unsigned char>(buffer_[pos_]);
        const auto high = static_cast<unsigned char>(buffer_[pos_ + 1]);
        pos_ += 2;
        // Whole units are compared because a 0x0A byte can be half a character: bytes 0A 01 are
        // U+010A, no line break.
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == u'\n')
            break;
        if (line.overlong)
            continue;
        decoder_.put(unit, line.text);
        if (line.text.size() > maxLineBytes) {
            line.overlong = true;
            line.text = std::string();
        }
    }
    if (!line.overlong)
        decoder_.finish(line.text);
    return any;
}

bool RegLineReader::next(RegLine& line) {
    line.text.clear();
    line.overlong = false;
    const bool any = wide_ ? readWide(line) : readNarrow(line);
    // A line cut short by a read error must not pass for a whole one.
    if (failed_)
        return false;
    if (!line.overlong && !line.text.empty() && line.text.back() == '\r')
        line.text.pop_back();
    return any;
}

} // namespace registry
