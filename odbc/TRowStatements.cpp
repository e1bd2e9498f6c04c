/*
 * Runs SQL text with bound parameters on statements that are allocated at first use and reused
 * after that. Execute picks the statement by kind, clears what an earlier run left, prepares the
 * text, binds the parameters in order and returns the driver's row count. SetConnection has to
 * come first, since the statements are allocated on that connection.
 */
#include "TRowStatements.h"

#include "AnsiText.h"
#include "THdbc.h"

void TRowStatements::SetConnection(THdbc* connection) {
    for (odbc::Statement& statement : FStatements)
        statement.SetConnection(connection);
}

SQLLEN TRowStatements::Execute(TKind kind, const QString& text,
                               std::vector<TRowParameter>& parameters) {
    odbc::Statement& statement = Statement(kind);
    if (!statement.Allocated())
        statement.Allocate();
    // An open cursor would make the new prepare fail, and old bindings would still point into the
    // previous call's parameters.
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_RESET_PARAMS));
    QByteArray sql = odbc::toAnsi(text);
    statement.Call(SQLPrepare, odbc::sqlText(sql), SQLINTEGER(SQL_NTS));
    SQLUSMALLINT number = 0;
    for (TRowParameter& parameter : parameters) {
        const TODBCColumn& column = *parameter.Column;
        odbc::TSendValue& value = parameter.Value;
        const SQLSMALLINT cType = parameter.CType != 0 ? parameter.CType : column.CType;
        // A decimal's size is its precision, whatever the length of its text.
        const bool sized =
            (cType == SQL_C_CHAR || cType == SQL_C_BINARY) && column.FieldType != TFieldType::ftBCD;
        // A text longer than its declared size (SQLite keeps such values) goes whole.
        const SQLULEN size =
            sized
                ? std::max<SQLULEN>({column.ColumnSize, static_cast<SQLULEN>(value.Data.size()), 1})
                : column.ColumnSize;
        // The driver reads data and length through these pointers at SQLExecute, so `parameters`
        // must not change before then. Fourteen bytes for a text column of size 10 are bound with
        // size 14, an empty text for size 0 with 1.
        statement.Call(SQLBindParameter, ++number, SQLSMALLINT(SQL_PARAM_INPUT), cType,
                       column.SqlType, size, column.DecimalDigits,
                       static_cast<SQLPOINTER>(value.Data.data()),
                       static_cast<SQLLEN>(value.Data.size()), &value.Length);
    }
    SQLLEN rows = 0;
    // When CallData answers false, no count is asked for and the result is 0.
    if (statement.CallData(SQLExecute))
        statement.Call(SQLRowCount, &rows);
    return rows;
}
