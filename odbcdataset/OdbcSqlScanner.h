#pragma once

#include <QStringView>

namespace odbc {

/// What a piece of typed SQL is to the server.
enum class SqlPiece {
    /// One character of the statement itself.
    spPlain,
    /// A whole string: 'literal', E'escape string' or $tag$dollar-quoted string$tag$.
    spString,
    /// A whole "quoted name".
    spQuotedName,
    /// A whole comment: "--" to the end of the line, or a "/* */" block with those it nests.
    spComment
};

/// Reads typed SQL from left to right as the server does: plain text one character at a time,
/// and each string, quoted name and comment whole, unterminated ones to the end of the text. A
/// doubled quote stays inside, and so does the character after a backslash in an E'' string.
/// "E'" and "$" open a string only where they do not continue a name or number ("$1" opens
/// nothing). Brackets protect nothing. The text must outlive the scanner.
class SqlScanner {
public:
    explicit SqlScanner(QStringView text) : FText(text) {}

    bool AtEnd() const { return FAt >= FText.size(); }
    /// Where the next piece starts; after Next, where the piece read ends.
    qsizetype Position() const { return FAt; }
    /// Reads the piece at Position() and moves past it.
    SqlPiece Next();
    /// Goes on at `position`, which a name of the caller's ended: plain text resumes there.
    void ResumeAt(qsizetype position) { FAt = FPlain = position; }

private:
    /// Whether the character at `at` starts a word, rather than continuing a name or number.
    bool StartsWord(qsizetype at) const;
    bool FollowedBy(qsizetype at, char16_t c) const;

    QStringView FText;
    qsizetype FAt = 0;
    /// Where plain text last resumed: a closing quote in front is no part of a name.
    qsizetype FPlain = 0;
};

} // namespace odbc
