#include "OdbcSqlScanner.h"

namespace odbc {

namespace {

/// What an identifier or number is made of: an "E" or "$" right after one belongs to it.
bool isIdentifierCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool isTagCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

/// Just past the quoted text opened at `open`: a doubled quote stays inside, and so does the
/// character after a backslash where backslashes escape. Unterminated, it runs to the end.
qsizetype endOfQuoted(QStringView text, qsizetype open, bool backslashEscapes) {
    const QChar quote = text[open];
    const qsizetype length = text.size();
    qsizetype i = open + 1;
    while (i < length) {
        const QChar c = text[i];
        if (backslashEscapes && c == u'\\') {
            i += 2;
        } else if (c != quote) {
            ++i;
        } else if (i + 1 < length && text[i + 1] == quote) {
            i += 2;
        } else {
            return i + 1;
        }
    }
    return length;
}

/// Just past the dollar-quoted string ($$...$$ or $tag$...$tag$) whose delimiter starts at
/// `open`, or -1 when no delimiter starts there ("$1" is a positional parameter).
qsizetype endOfDollarQuoted(QStringView text, qsizetype open) {
    const qsizetype length = text.size();
    qsizetype i = open + 1;
    if (i < length && !text[i].isDigit())
        while (i < length && isTagCharacter(text[i]))
            ++i;
    if (i == length || text[i] != u'$')
        return -1;
    const QStringView delimiter = text.sliced(open, i + 1 - open);
    const qsizetype close = text.indexOf(delimiter, i + 1);
    return close < 0 ? length : close + delimiter.size();
}

/// Just past the block comment opened at `open`. PostgreSQL and SQL Server nest them: each "/*"
/// inside needs its own "*/". Unterminated, it runs to the end.
qsizetype endOfBlockComment(QStringView text, qsizetype open) {
    const qsizetype length = text.size();
    int depth = 1;
    qsizetype i = open + 2;
    while (i + 1 < length) {
        if (text[i] == u'/' && text[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (text[i] == u'*' && text[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return length;
}

} // namespace

bool SqlScanner::StartsWord(qsizetype at) const {
    return at == FPlain || !isIdentifierCharacter(FText[at - 1]);
}

bool SqlScanner::FollowedBy(qsizetype at, char16_t c) const {
    return at + 1 < FText.size() && FText[at + 1] == c;
}

SqlPiece SqlScanner::Next() {
    const qsizetype i = FAt++;
    SqlPiece piece = SqlPiece::spString;
    qsizetype end = -1;
    switch (FText[i].unicode()) {
    case u'\'':
        end = endOfQuoted(FText, i, false);
        break;
    case u'"':
        piece = SqlPiece::spQuotedName;
        end = endOfQuoted(FText, i, false);
        break;
    case u'E':
    case u'e':
        // PostgreSQL's escape string, unless the E ends a name or number.
        if (FollowedBy(i, u'\'') && StartsWord(i))
            end = endOfQuoted(FText, i + 1, true);
        break;
    case u'-':
        if (FollowedBy(i, u'-')) {
            piece = SqlPiece::spComment;
            end = i + 2;
            while (end < FText.size() && FText[end] != u'\n' && FText[end] != u'\r')
                ++end;
        }
        break;
    case u'/':
        if (FollowedBy(i, u'*')) {
            piece = SqlPiece::spComment;
            end = endOfBlockComment(FText, i);
        }
        break;
    case u'$':
        if (StartsWord(i))
            end = endOfDollarQuoted(FText, i);
        break;
    default:
        return SqlPiece::spPlain;
    }
    if (end < 0)
        return SqlPiece::spPlain;
    FAt = FPlain = end;
    return piece;
}

} // namespace odbc
