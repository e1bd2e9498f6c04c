#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <sql.h>

#include <memory>
#include <vector>

namespace odbc {

class Statement;

/// Typed SQL with each named parameter marker (":name") turned into "?", and the names in the
/// order of the markers.
struct ParsedStatement {
    QString Text;
    QStringList Names;
};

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

/// Scans typed SQL once from left to right. In plain text (SqlScanner), a colon and the longest
/// run of digits, ASCII letters, "_" and "@" after it become one "?"; a colon without such a name
/// after it fails the statement with EODBCPack. Strings, quoted names and comments are copied
/// untouched, markers and all, and a typed "?" stays as it is. Without markers, the text comes
/// back as it was.
ParsedStatement parseParameterMarkers(const QString& sql);

/// The input parameters of a prepared statement: one per marker, each sent as NULL, since
/// nothing assigns them values. Holds the indicators bound to the handle, so it must outlive
/// the statement's handle (declare it before the statement).
class NullParameters {
public:
    /// Binds `count` parameters, typed by SQLDescribeParam where the driver offers it, as
    /// character data otherwise. Earlier bindings of the statement are reset first.
    void Bind(Statement& statement, qsizetype count);
    /// The buffers bound, for a long call that reads them (see TLongCall::KeepAlive).
    std::shared_ptr<void> Buffers() const { return FIndicators; }

private:
    // Shared with a call that may outlive this object's use of them.
    std::shared_ptr<std::vector<SQLLEN>> FIndicators = std::make_shared<std::vector<SQLLEN>>();
};

} // namespace odbc
