#include "SQLStatements.h"

#include "OdbcSqlScanner.h"

namespace {

using odbc::SqlPiece;

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

bool holdsLineEnd(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

/// What names and keywords are made of, as most databases read them unquoted.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#';
}

/// The words, strings, quoted names and single marks of a statement's plain text, one at a time;
/// the blanks and comments between them are passed over.
class TSqlTokens {
public:
    explicit TSqlTokens(QStringView text) : FText(text), FScanner(text) {}

    /// The next token; empty at the end of the text.
    QStringView Next() {
        while (!FScanner.AtEnd()) {
            const qsizetype start = FScanner.Position();
            const SqlPiece piece = FScanner.Next();
            if (piece == SqlPiece::spComment)
                continue;
            if (piece != SqlPiece::spPlain)
                return FText.sliced(start, FScanner.Position() - start);
            const QChar c = FText[start];
            if (c.isSpace())
                continue;
            if (!isWordCharacter(c))
                return FText.sliced(start, 1);
            qsizetype end = start + 1;
            while (end < FText.size() && isWordCharacter(FText[end]))
                ++end;
            FScanner.ResumeAt(end);
            return FText.sliced(start, end - start);
        }
        return {};
    }

    /// Where the token read last ends.
    qsizetype Position() const { return FScanner.Position(); }

private:
    QStringView FText;
    odbc::SqlScanner FScanner;
};

bool isWord(QStringView token, const char* word) {
    return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

/// The part of a name that `first` starts: a word or "quoted name", or one in [brackets] or
/// `backticks` as SQL Server, Access and MySQL quote names. Returns where it ends in `text`.
qsizetype endOfNamePart(QStringView text, QStringView first, TSqlTokens& tokens) {
    const QChar open = first.front();
    const qsizetype afterFirst = first.data() - text.data() + first.size();
    if (open != u'[' && open != u'`')
        return afterFirst;
    const QChar close = open == u'[' ? QChar(u']') : QChar(u'`');
    const qsizetype end = text.indexOf(close, afterFirst);
    if (end < 0)
        return text.size();
    tokens = TSqlTokens(text.sliced(end + 1));
    return end + 1;
}

} // namespace

QList<TTextRange> sqlStatements(QStringView text) {
    QList<TTextRange> statements;
    // The stretch read since the last separator: its first and last piece that is not a blank,
    // and whether any of those is more than a comment.
    qsizetype first = -1;
    qsizetype last = -1;
    bool holdsStatement = false;
    auto endStretch = [&] {
        if (holdsStatement)
            statements.append({first, last});
        first = last = -1;
        holdsStatement = false;
    };
    // Whether the line read so far holds nothing but blanks, and whether it is a whole line (a
    // line end before it): only a whole such line separates.
    bool lineBlank = true;
    bool wholeLine = false;
    odbc::SqlScanner scanner(text);
    while (!scanner.AtEnd()) {
        const qsizetype start = scanner.Position();
        const SqlPiece piece = scanner.Next();
        const QChar c = text[start];
        if (piece == SqlPiece::spPlain && c == u';') {
            endStretch();
            lineBlank = false;
            continue;
        }
        if (piece == SqlPiece::spPlain && isLineEnd(c)) {
            // CR LF ends one line.
            if (c == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n')
                continue;
            if (lineBlank && wholeLine)
                endStretch();
            lineBlank = wholeLine = true;
            continue;
        }
        if (piece == SqlPiece::spPlain && c.isSpace())
            continue;
        lineBlank = false;
        holdsStatement = holdsStatement || piece != SqlPiece::spComment;
        if (first < 0)
            first = start;
        last = scanner.Position();
    }
    endStretch();
    return statements;
}

TTextRange statementAt(QStringView text, qsizetype position) {
    const QList<TTextRange> statements = sqlStatements(text);
    const TTextRange* before = nullptr;
    for (const TTextRange& statement : statements) {
        if (statement.Start > position) {
            if (before && !holdsLineEnd(text.sliced(before->End, position - before->End)))
                return *before;
            if (!holdsLineEnd(text.sliced(position, statement.Start - position)) || !before)
                return statement;
            return *before;
        }
        if (position <= statement.End)
            return statement;
        before = &statement;
    }
    return before ? *before : TTextRange{};
}

QString tableChangedWhole(QStringView statement) {
    TSqlTokens tokens(statement);
    QStringView token = tokens.Next();
    if (isWord(token, "UPDATE")) {
        token = tokens.Next();
        // SQLite's UPDATE OR REPLACE and the like.
        if (isWord(token, "OR")) {
            tokens.Next();
            token = tokens.Next();
        }
    } else if (isWord(token, "DELETE")) {
        token = tokens.Next();
        if (isWord(token, "FROM"))
            token = tokens.Next();
    } else {
        return {};
    }
    // PostgreSQL's ONLY, for the table without its descendants.
    if (isWord(token, "ONLY"))
        token = tokens.Next();
    if (token.isEmpty())
        return {};

    // The name, with its schema and catalog parts: parts joined by dots.
    const qsizetype nameStart = token.data() - statement.data();
    qsizetype nameEnd = endOfNamePart(statement, token, tokens);
    QStringView next;
    for (;;) {
        next = tokens.Next();
        if (next != u".")
            break;
        const QStringView part = tokens.Next();
        if (part.isEmpty())
            break;
        nameEnd = endOfNamePart(statement, part, tokens);
    }
    for (; !next.isEmpty(); next = tokens.Next())
        if (isWord(next, "WHERE"))
            return {};
    return statement.sliced(nameStart, nameEnd - nameStart).toString();
}
