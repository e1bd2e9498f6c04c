#include "TRowStatements.h"

#include "AnsiText.h"
#include "THdbc.h"

QString TRowStatements::Activity(TKind kind) {
    switch (kind) {
    case TRowStatements::TKind::skUpdate:
        return QStringLiteral("Saving the changed row");
    case TRowStatements::TKind::skInsert:
        return QStringLiteral("Saving the new row");
    case TRowStatements::TKind::skDelete:
        return QStringLiteral("Deleting the row");
    case TRowStatements::TKind::skRefresh:
        return QStringLiteral("Reading the row again");
    }
    return {};
}

namespace {

/// What a row statement did, told when it ended by succeeding though cancelled.
QString done(TRowStatements::TKind kind) {
    switch (kind) {
    case TRowStatements::TKind::skUpdate:
    case TRowStatements::TKind::skInsert:
        return QStringLiteral("The row was saved");
    case TRowStatements::TKind::skDelete:
        return QStringLiteral("The row was deleted");
    case TRowStatements::TKind::skRefresh:
        return {};
    }
    return {};
}

} // namespace

void TRowStatements::SetConnection(THdbc* connection) {
    for (odbc::Statement& statement : FStatements)
        statement.SetConnection(connection);
}

SQLLEN TRowStatements::Execute(TKind kind, const QString& text,
                               std::vector<TRowParameter> parameters) {
    odbc::Statement& statement = Statement(kind);
    if (!statement.Allocated())
        statement.Allocate();
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_RESET_PARAMS));
    // The text and the values, which the driver reads while the statement runs.
    struct TSent {
        QByteArray Text;
        std::vector<TRowParameter> Parameters;
    };
    const auto sent = std::make_shared<TSent>(TSent{odbc::toAnsi(text), std::move(parameters)});
    const odbc::TActivity what{Activity(kind), done(kind)};
    statement.CallLong(what, sent, SQLPrepare, odbc::sqlText(sent->Text), SQLINTEGER(SQL_NTS));
    SQLUSMALLINT number = 0;
    for (TRowParameter& parameter : sent->Parameters) {
        const TODBCColumn& column = *parameter.Column;
        odbc::TValueToSend& value = parameter.Value;
        const SQLSMALLINT cType = parameter.CType != 0 ? parameter.CType : column.CType;
        // A decimal's size is its precision, whatever the length of its text.
        const bool sized =
            (cType == SQL_C_CHAR || cType == SQL_C_BINARY) && column.FieldType != TFieldType::ftBCD;
        // A text longer than its declared size (SQLite keeps such values) goes whole.
        const SQLULEN size =
            sized
                ? std::max<SQLULEN>({column.ColumnSize, static_cast<SQLULEN>(value.Data.size()), 1})
                : column.ColumnSize;
        statement.Call(SQLBindParameter, ++number, SQLSMALLINT(SQL_PARAM_INPUT), cType,
                       column.SqlType, size, column.DecimalDigits,
                       static_cast<SQLPOINTER>(value.Data.data()),
                       static_cast<SQLLEN>(value.Data.size()), &value.Length);
    }
    SQLLEN rows = 0;
    if (statement.CallDataLong(what, sent, SQLExecute))
        statement.Call(SQLRowCount, &rows);
    return rows;
}
