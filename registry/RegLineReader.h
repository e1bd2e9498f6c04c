#pragma once

#include "Utf16Decoder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace registry {

/// One line of an export file as UTF-8, without its line break.
struct RegLine {
    std::string Text;
    /// Longer than RegLineReader::maxLineBytes: the text was dropped, not kept.
    bool Overlong = false;
};

/// Reads an export file line by line: UTF-16LE when it starts with that byte order
/// mark, otherwise 8-bit text (a UTF-8 byte order mark is skipped). Lines over maxLineBytes are
/// passed over without being held in memory, so a runaway line costs time, not memory.
class RegLineReader {
public:
    static constexpr std::size_t MaxLineBytes = std::size_t{4} << 20;

    /// Reads from the current position of an open file, which stays open.
    explicit RegLineReader(int descriptor);

    /// False at the end of the file or after a read error.
    bool Next(RegLine& line);
    /// The file could not be read to its end.
    bool Failed() const { return FFailed; }

private:
    /// Reads more of the file behind what is left unread; false when nothing more came.
    bool Fill();
    /// One line of 8-bit or of UTF-16LE text; false when the file had nothing left.
    bool ReadNarrow(RegLine& line);
    bool ReadWide(RegLine& line);

    int FDescriptor;
    std::vector<char> FBuffer;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FWide = false;
    bool FFailed = false;
    Utf16Decoder FDecoder;
};

} // namespace registry
