#pragma once

#include <QList>
#include <QString>
#include <QStringView>

/// A stretch of text: from Start up to, not including, End.
struct TTextRange {
    qsizetype Start = 0;
    qsizetype End = 0;

    qsizetype Length() const { return End - Start; }
    bool IsEmpty() const { return End <= Start; }
    friend bool operator==(const TTextRange&, const TTextRange&) = default;
};

/// The statements of typed SQL, in order: the stretches between one ";" in plain text (read as
/// odbc::SqlScanner reads it: not in a string, quoted name or comment) and the next, or a line of
/// nothing but blanks, each without the blanks around it. A stretch of nothing but blanks and
/// comments holds no statement.
QList<TTextRange> sqlStatements(QStringView text);

/// The statement that a cursor at `position` stands in: the one it is inside of or at an edge
/// of. Between two, the one before where the cursor stands on that statement's last line (just
/// after its ";"), else the one after where it stands on that one's first line, else (on a line
/// of its own) the one before. Empty where the text holds no statement.
TTextRange statementAt(QStringView text, qsizetype position);

/// The table whose every row a statement changes: the name after UPDATE, or after DELETE or
/// DELETE FROM, as it is written, where the statement begins with one of those words and holds no
/// WHERE in plain text. Empty for any other statement.
QString tableChangedWhole(QStringView statement);
