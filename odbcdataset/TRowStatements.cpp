/*
 * Runs the generated row statements, each kind on a handle of its own that is allocated at its
 * first run and used again afterwards. Execute clears what the previous run left on the handle,
 * sends the text with its values and returns the row count. A refresh leaves its result open on
 * the handle, for the caller to fetch and close.
 */
#include "TRowStatements.h"

#include "THdbc.h"
#include "TStatementText.h"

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
        // A refresh changes nothing in the database, so there is no outcome to tell.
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
    // A result still open from the last run of this kind would make the next execution fail with
    // an invalid cursor state.
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_RESET_PARAMS));
    // The text and the values, which the driver reads while the statement runs.
    const auto sent = std::make_shared<TStatementText>();
    sent->Text = text;
    sent->Parameters = std::move(parameters);
    SQLLEN rows = 0;
    // Where this gives false the count stays 0, which TRowWriter's updates and deletes raise as
    // "No Data Found".
    if (odbc::executeStatement(statement, {Activity(kind), done(kind)}, sent))
        statement.Call(SQLRowCount, &rows);
    return rows;
}
