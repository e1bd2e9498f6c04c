#pragma once

#include "Utf16Decoder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace registry {

/// One line of an export file as UTF-8, without its line break.
struct RegLine {
    std::string text;
    /// Longer than RegLineReader::maxLineBytes: the text was dropped, not kept.
    bool overlong = false;
};

/// Reads an export file line by line: UTF-16LE when it starts with that byte order
/// mark, otherwise 8-bit text (a UTF-8 byte order mark is skipped). Lines over maxLineBytes are
/// passed over without being held in memory, so a runaway line costs time, not memory.
class RegLineReader {
public:
    static constexpr std::size_t maxLineBytes = std::size_t{4} << 20;

    /// Reads from the current position of an open file, which stays open.
    explicit RegLineReader(int descriptor);

    /// False at the end of the file or after a read error.
    bool next(RegLine& line);
    /// The file could not be read to its end.
    bool failed() const { return failed_; }

private:
    /// Reads more of the file behind what is left unread; false when nothing more came.
    bool fill();
    /// One line of 8-bit or of UTF-16LE text; false when the file had nothing left.
    bool readNarrow(RegLine& line);
    bool readWide(RegLine& line);

    int descriptor_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool wide_ = false;
    bool failed_ = false;
    Utf16Decoder decoder_;
};

} // namespace registry
