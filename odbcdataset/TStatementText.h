#pragma once

#include "ColumnKinds.h"
#include "LongCall.h"
#include "TRowStatements.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace odbc {
class Statement;
}

/// A statement as it goes to the driver: its text and its parameters in the order of the "?"
/// markers, each bound as its column's type. It keeps the columns its own parameters describe
/// (a parameter points at its column), so it is moved, never copied.
struct TStatementText {
    QString Text;
    std::vector<TRowParameter> Parameters;
    /// The columns described for the parameters added with AddParameter.
    std::deque<TODBCColumn> Columns;
    /// The text in the driver's 8-bit form, while the statement runs.
    QByteArray Sent;
    /// The piece of a streamed parameter on its way to the driver.
    QByteArray Piece;

    TStatementText() = default;
    TStatementText(const TStatementText&) = delete;
    TStatementText& operator=(const TStatementText&) = delete;
    TStatementText(TStatementText&&) = default;
    TStatementText& operator=(TStatementText&&) = default;

    /// A parameter described as `column` (which the text keeps), holding `value` in the C type
    /// `cType` (0: the column's own).
    void AddParameter(const TODBCColumn& column, odbc::TValueToSend value, SQLSMALLINT cType = 0);
    /// A value in the form its column's field kind keeps (or null) as the column's parameter, in
    /// the form the driver keeps it (see sendAsDriverKeeps).
    void AddValue(const TODBCColumn& column, const QVariant& value, const TDriverTraits& driver);
};

namespace odbc {

/// Binds `parameters` to `statement` in order (SQLBindParameter), each as its column's SQL type,
/// size and digits; text and bytes as long as the value where the value is longer than its
/// column declares; a streamed one as data at execution, its size told where the driver asks for
/// it. The values must outlive the statement's use of them.
void bindParameters(Statement& statement, std::vector<TRowParameter>& parameters);

/// Prepares the text on `statement`, binds its parameters (where it has any) and executes it, as
/// long calls told as `what`, which keep `text` alive; false where the execution gave
/// SQL_NO_DATA. Streamed parameters go in pieces as the driver asks for them.
bool executeStatement(Statement& statement, const TActivity& what,
                      const std::shared_ptr<TStatementText>& text);

/// Puts a parameter holding a value of its column in the column's C form into the form the
/// database compares: a date or time as text (TColumnKind::Literal) where the driver keeps them
/// as text, and a time read as a timestamp as the time of day it is, not with a date of no
/// account.
void sendAsDriverKeeps(TRowParameter& parameter, const TDriverTraits& driver);

} // namespace odbc
