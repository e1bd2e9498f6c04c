/*
 * Turns column values into ODBC parameters and runs a prepared statement with them. AddValue
 * converts a value to its column's C form and then, where needed, to text; executeStatement
 * prepares the SQL, binds the parameters and executes. The driver gets addresses inside the shared
 * TStatementText, so its text, columns, parameters and piece buffer must stay put until the
 * execution is over. Streamed values are bound by number and follow after SQLExecute, in a loop
 * that answers the driver's requests.
 */
#include "TStatementText.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "OdbcStatement.h"
#include "THdbc.h"

#include <algorithm>

namespace {

/// A streamed value goes to the driver in pieces of this size.
constexpr qsizetype StreamPieceSize = 1024 * 1024;

/// A value in the form its column's field kind keeps, in the column's C form.
odbc::TValueToSend cValue(const TODBCColumn& column, const QVariant& value) {
    odbc::TValueToSend sent;
    if (value.isNull()) {
        // A null still gets a buffer of at least one byte, so Size 0 gives one and Size 8 gives
        // eight. Length stays as TValueToSend starts it, since the assignment below is skipped.
        sent.Data = QByteArray(std::max<qsizetype>(column.Size, 1), '\0');
        return sent;
    }
    if (column.CType == SQL_C_CHAR) {
        sent.Data = odbc::toAnsi(value.toString());
    } else if (column.CType == SQL_C_BINARY) {
        sent.Data = value.toByteArray();
    } else {
        sent.Data = QByteArray(column.Size, '\0');
        column.Kind->ToBuffer(sent.Data.data(), value, column.Name);
    }
    sent.Length = sent.Data.size();
    return sent;
}

} // namespace

void TStatementText::AddParameter(const TODBCColumn& column, odbc::TValueToSend value,
                                  SQLSMALLINT cType) {
    // The column is copied first so the parameter can point at the copy. Adding to the end of a
    // deque leaves its earlier elements where they are; in a vector, growth would break the
    // pointers of earlier parameters.
    Columns.push_back(column);
    Parameters.push_back({&Columns.back(), std::move(value), cType, nullptr});
}

void TStatementText::AddValue(const TODBCColumn& column, const QVariant& value,
                              const TDriverTraits& driver) {
    AddParameter(column, cValue(column, value));
    odbc::sendAsDriverKeeps(Parameters.back(), driver);
}

namespace odbc {

void bindParameters(Statement& statement, std::vector<TRowParameter>& parameters) {
    SQLUSMALLINT number = 0;
    for (TRowParameter& parameter : parameters) {
        const TODBCColumn& column = *parameter.Column;
        TValueToSend& value = parameter.Value;
        // A C type of 0 means the column's own; sendAsDriverKeeps sets another when it turns the
        // value into text.
        const SQLSMALLINT cType = parameter.CType != 0 ? parameter.CType : column.CType;
        if (parameter.Stream) {
            // The parameter's number is its token, which SQLParamData hands back.
            const qint64 size = parameter.Stream->Size;
            // The driver reads this length through its address at execution. With the size wanted,
            // 10 bytes are told as -110 (SQL_LEN_DATA_AT_EXEC is -100 minus the size); otherwise
            // the marker carries no size.
            value.Length = statement.Connection()->Profile().NeedLongDataLen
                               ? SQLLEN(SQL_LEN_DATA_AT_EXEC(SQLLEN(size)))
                               : SQLLEN(SQL_DATA_AT_EXEC);
            ++number;
            statement.Call(SQLBindParameter, number, SQLSMALLINT(SQL_PARAM_INPUT), cType,
                           column.SqlType, std::max<SQLULEN>(SQLULEN(size), 1), SQLSMALLINT(0),
                           reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(number)), SQLLEN(0),
                           &value.Length);
            continue;
        }
        // A decimal's size is its precision, whatever the length of its text.
        const bool sized =
            (cType == SQL_C_CHAR || cType == SQL_C_BINARY) && column.FieldType != TFieldType::ftBCD;
        // A text longer than its declared size (SQLite keeps such values) goes whole.
        const SQLULEN size =
            sized
                ? std::max<SQLULEN>({column.ColumnSize, static_cast<SQLULEN>(value.Data.size()), 1})
                : column.ColumnSize;
        // A 14-byte text in a column of size 10 is declared as 14, and an empty one in a column of
        // size 0 as 1. The driver keeps the addresses of Data and Length, so neither may change
        // before execution.
        statement.Call(SQLBindParameter, ++number, SQLSMALLINT(SQL_PARAM_INPUT), cType,
                       column.SqlType, size, column.DecimalDigits,
                       static_cast<SQLPOINTER>(value.Data.data()),
                       static_cast<SQLLEN>(value.Data.size()), &value.Length);
    }
}

bool executeStatement(Statement& statement, const TActivity& what,
                      const std::shared_ptr<TStatementText>& text) {
    text->Sent = toAnsi(text->Text);
    statement.CallLong(what, text, SQLPrepare, sqlText(text->Sent), SQLINTEGER(SQL_NTS));
    // Earlier bindings of the handle point into values that may be gone.
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_RESET_PARAMS));
    bindParameters(statement, text->Parameters);
    // Closing a cursor leaves the bindings just made in place, unlike the reset above.
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    const bool streams =
        std::any_of(text->Parameters.begin(), text->Parameters.end(),
                    [](const TRowParameter& parameter) { return bool(parameter.Stream); });
    // SQL_NO_DATA: an UPDATE or DELETE that reached no row still ran.
    if (!streams)
        return statement.CallDataLong(what, text, SQLExecute);
    // RunLong hands back the raw status, so SQL_NEED_DATA can steer the loop; the check for errors
    // waits until the loop is over.
    SQLRETURN status = statement.RunLong(what, text, SQLExecute);
    while (status == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        // This call names the next parameter to send. Once the last one has its data, the same
        // call completes the execution and returns its result.
        status = statement.RunLong(what, text, SQLParamData, &token);
        if (status != SQL_NEED_DATA)
            break;
        // Tokens count from 1, as bindParameters gave them, so token 1 is Parameters[0]. The range
        // is tested before the index is used.
        const auto number = static_cast<size_t>(reinterpret_cast<quintptr>(token));
        if (number < 1 || number > text->Parameters.size() || !text->Parameters[number - 1].Stream)
            throw EODBCPack("The driver asked for a value that goes with the statement.");
        TValueStream& stream = *text->Parameters[number - 1].Stream;
        text->Piece.resize(StreamPieceSize);
        // As many bytes as the driver was told, an empty value as one empty piece.
        qint64 sent = 0;
        // With full reads, 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848. A shorter read
        // just makes more rounds, and Size 0 makes one round with a zero length.
        do {
            const qint64 room = std::min<qint64>(text->Piece.size(), stream.Size - sent);
            const qint64 piece = room > 0 ? stream.Read(text->Piece.data(), room) : 0;
            if (piece <= 0 && room > 0)
                throw EODBCPack("The value ended before its size while it was being saved.");
            statement.CallLong(what, text, SQLPutData, static_cast<SQLPOINTER>(text->Piece.data()),
                               SQLLEN(piece));
            sent += piece;
        } while (sent < stream.Size);
    }
    if (status == SQL_NO_DATA)
        return false;
    statement.Check(status);
    return true;
}

void sendAsDriverKeeps(TRowParameter& parameter, const TDriverTraits& driver) {
    const TODBCColumn& column = *parameter.Column;
    const bool asText = driver.KeepsDateTimesAsText || column.SqlType == SQL_TYPE_TIME;
    // A null has no text to make, and a C type already set means the value has left the column's
    // own form. Calling this twice therefore changes nothing more.
    if (!asText || !column.Kind->Literal || parameter.Value.Length == SQL_NULL_DATA ||
        parameter.CType != 0)
        return;
    // Literal reads the raw C buffer, so it must run before Data is replaced. Length and CType
    // have to follow, or bindParameters would describe the text as the old binary form.
    parameter.Value.Data = column.Kind->Literal(parameter.Value.Data.constData());
    parameter.Value.Length = parameter.Value.Data.size();
    parameter.CType = SQL_C_CHAR;
}

} // namespace odbc
