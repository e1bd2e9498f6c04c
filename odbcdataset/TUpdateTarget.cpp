#include "TUpdateTarget.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "NameQuoting.h"
#include "OdbcStatement.h"
#include "THdbc.h"

#include <QRegularExpression>

namespace {

const char* const NoTableMessage = "Unable to determine table name:  set TargetTable property.";
const QString KeyActivity = QStringLiteral("Finding the table's key");
const char* const NoKeyMessage = "Unable to determine primary columns:  set PrimaryCols property.";

/// The first word after " FROM " in a statement's text.
QString tableAfterFrom(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    const qsizetype from = text.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive);
    if (from < 0)
        return {};
    const QString rest = text.mid(from + 6).trimmed();
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}

/// Whether a statement's text names more than one table after its first " FROM ": a join or a
/// list. Cut at the clauses that follow the tables, whose commas are no tables.
bool namesSeveralTables(QString text) {
    text.replace(QRegularExpression(QStringLiteral("\\s")), QStringLiteral(" "));
    const qsizetype from = text.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive);
    if (from < 0)
        return false;
    QString tables = text.mid(from + 6);
    static const QRegularExpression Clauses(
        QStringLiteral("\\b(WHERE|GROUP|ORDER|HAVING|UNION|LIMIT|WINDOW)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch end = Clauses.match(tables);
    if (end.hasMatch())
        tables.truncate(end.capturedStart());
    static const QRegularExpression Join(QStringLiteral("\\bJOIN\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return tables.contains(QLatin1Char(',')) || Join.match(tables).hasMatch();
}

/// A text attribute of a result column, empty where the driver does not tell it.
QString describedText(odbc::Statement& cursor, SQLUSMALLINT column, SQLUSMALLINT field) {
    return odbc::fromAnsi(cursor.TextColumnAttributeOr(column, field)).trimmed();
}

/// A typed name as the catalog functions want it: without the quotes around it.
QString unquoted(const QString& name) {
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

/// The names in column `nameColumn` of a catalog result, rows of `pseudoColumn` marked
/// SQL_PC_PSEUDO passed over when given.
QStringList catalogNames(odbc::Statement& statement, SQLUSMALLINT nameColumn,
                         SQLUSMALLINT pseudoColumn = 0) {
    QStringList names;
    while (statement.CallDataLong(KeyActivity, nullptr, SQLFetch)) {
        if (pseudoColumn != 0) {
            SQLSMALLINT pseudo = SQL_PC_UNKNOWN;
            SQLLEN indicator = 0;
            statement.Call(SQLGetData, pseudoColumn, SQLSMALLINT(SQL_C_SSHORT),
                           static_cast<SQLPOINTER>(&pseudo), SQLLEN(sizeof pseudo), &indicator);
            if (indicator != SQL_NULL_DATA && pseudo == SQL_PC_PSEUDO)
                continue;
        }
        bool isNull = false;
        const QByteArray name = statement.GetData(nameColumn, SQL_C_CHAR, 256, &isNull);
        if (!isNull)
            names << odbc::fromAnsi(name).trimmed();
    }
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    return names;
}

/// The primary key's columns of the table named so (SQLPrimaryKeys), whose names `names` keeps
/// alive while the driver reads them.
QStringList primaryKeyNames(odbc::Statement& statement, const std::shared_ptr<void>& names,
                            SQLCHAR* schemaName, SQLSMALLINT schemaLength, SQLCHAR* tableName) {
    statement.CallLong(KeyActivity, names, SQLPrimaryKeys, static_cast<SQLCHAR*>(nullptr),
                       SQLSMALLINT(0), schemaName, schemaLength, tableName, SQLSMALLINT(SQL_NTS));
    return catalogNames(statement, 4);
}

/// The columns of the table named so that the catalog (SQLColumns) tells hold no NULL, of the
/// rows naming that table alone (the name is a pattern to some drivers).
QStringList notNullColumns(odbc::Statement& statement, const std::shared_ptr<QByteArray>& name) {
    statement.CallLong(KeyActivity, name, SQLColumns, static_cast<SQLCHAR*>(nullptr),
                       SQLSMALLINT(0), static_cast<SQLCHAR*>(nullptr), SQLSMALLINT(0),
                       odbc::sqlText(*name), SQLSMALLINT(SQL_NTS), static_cast<SQLCHAR*>(nullptr),
                       SQLSMALLINT(0));
    const QString table = odbc::fromAnsi(*name);
    QStringList names;
    while (statement.CallDataLong(KeyActivity, nullptr, SQLFetch)) {
        bool isNull = false;
        if (odbc::fromAnsi(statement.GetData(3, SQL_C_CHAR, 256, &isNull)).trimmed() != table)
            continue;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        SQLLEN indicator = 0;
        statement.Call(SQLGetData, SQLUSMALLINT(11), SQLSMALLINT(SQL_C_SSHORT),
                       static_cast<SQLPOINTER>(&nullable), SQLLEN(sizeof nullable), &indicator);
        if (indicator != SQL_NULL_DATA && nullable == SQL_NO_NULLS)
            names << odbc::fromAnsi(statement.GetData(4, SQL_C_CHAR, 256, &isNull)).trimmed();
    }
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    return names;
}

/// Whether `column` is the rowid of the table named so, by the name SQLite gives the rowid's
/// column (an INTEGER PRIMARY KEY's, else "rowid"). A column that takes one of the rowid's own
/// names may be another column, which that name then means: it does not count.
bool isRowid(odbc::Statement& statement, const QString& table, const QString& column,
             const QString& quote) {
    for (const char* rowid : {"rowid", "oid", "_rowid_"})
        if (column.compare(QLatin1String(rowid), Qt::CaseInsensitive) == 0)
            return false;
    const auto text = std::make_shared<QByteArray>(
        odbc::toAnsi(QStringLiteral("SELECT rowid FROM ") + odbc::quoteIdentifier(table, quote)));
    statement.CallLong(KeyActivity, text, SQLPrepare, odbc::sqlText(*text), SQLINTEGER(SQL_NTS));
    return describedText(statement, 1, SQL_DESC_NAME).compare(column, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TUpdateTarget::KeyHoldsNoNull(THdbc* connection, const QString& table,
                                   const QStringList& key) {
    const TDriverTraits& driver = connection->Profile().Measured;
    if (!driver.KeysMayHoldNull)
        return true;
    odbc::Statement statement;
    statement.SetConnection(connection);
    statement.Allocate();
    const QStringList notNull =
        notNullColumns(statement, std::make_shared<QByteArray>(odbc::toAnsi(table)));
    QStringList mayHoldNull;
    for (const QString& column : key)
        if (!notNull.contains(column, Qt::CaseInsensitive))
            mayHoldNull << column;
    if (mayHoldNull.isEmpty())
        return true;
    return driver.HasRowid && mayHoldNull.size() == 1 &&
           isRowid(statement, table, mayHoldNull.front(), connection->Profile().IdentifierQuote);
}

QStringList TUpdateTarget::PrimaryKey(THdbc* connection, const QString& table) {
    odbc::Statement statement;
    statement.SetConnection(connection);
    statement.Allocate();
    const auto name = std::make_shared<QByteArray>(odbc::toAnsi(table));
    return primaryKeyNames(statement, name, nullptr, 0, odbc::sqlText(*name));
}

void TUpdateTarget::Forget() {
    FTableFound = false;
    FTable.clear();
    FCatalogTable.clear();
    FSchema.clear();
    ForgetKeys();
}

void TUpdateTarget::ForgetKeys() {
    FKeysFound = false;
    FKeys.clear();
}

const QString& TUpdateTarget::Table(odbc::Statement& cursor, const QString& openedTable,
                                    const QString& statementText) {
    if (FTableFound)
        return FTable;
    const QString quote = cursor.Connection()->Profile().IdentifierQuote;
    // No schema: the table's name alone finds it.
    FSchema = describedText(cursor, 1, SQL_DESC_SCHEMA_NAME);
    QString described;
    try {
        described = odbc::fromAnsi(cursor.TextColumnAttribute(1, SQL_DESC_TABLE_NAME)).trimmed();
    } catch (const EODBC& error) {
        if (error.IsConnectionFailure())
            throw;
        throw EODBCPack(NoTableMessage);
    }
    if (!described.isEmpty()) {
        FCatalogTable = described;
        FTable = odbc::quoteIdentifier(described, quote);
    } else if (!openedTable.isEmpty()) {
        // The statement was built from this name: cutting its text at a blank would break
        // "Order Details".
        FCatalogTable = openedTable;
        FTable = odbc::quoteIdentifier(openedTable, quote);
    } else {
        const QString typed = tableAfterFrom(statementText);
        if (typed.isEmpty())
            throw EODBCPack(NoTableMessage);
        FCatalogTable = unquoted(typed);
        FTable = odbc::quoteTypedName(typed);
    }
    FTableFound = true;
    return FTable;
}

void TUpdateTarget::MarkColumnsOfOtherTables(odbc::Statement& cursor,
                                             std::vector<TODBCColumn>& columns,
                                             const QString& openedTable,
                                             const QString& statementText) {
    try {
        Table(cursor, openedTable, statementText);
    } catch (const EODBCPack&) {
        // No table to write to: a change fails when it is posted, saying so.
        return;
    }
    if (!openedTable.isEmpty() && FCatalogTable == openedTable)
        return;
    std::vector<QString> schemas(columns.size());
    std::vector<QString> tables(columns.size());
    QStringList named;
    for (size_t i = 0; i < columns.size(); ++i) {
        TODBCColumn& column = columns[i];
        tables[i] = describedText(cursor, column.Number, SQL_DESC_BASE_TABLE_NAME);
        if (tables[i].isEmpty())
            tables[i] = describedText(cursor, column.Number, SQL_DESC_TABLE_NAME);
        schemas[i] = describedText(cursor, column.Number, SQL_DESC_SCHEMA_NAME);
        if (!tables[i].isEmpty() && !named.contains(tables[i], Qt::CaseInsensitive))
            named << tables[i];
        const QString base = describedText(cursor, column.Number, SQL_DESC_BASE_COLUMN_NAME);
        if (!base.isEmpty() && base != column.Name)
            column.BaseName = base;
    }
    const bool several = named.size() > 1 || namesSeveralTables(statementText);
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool ours = tables[i].isEmpty()
                              ? !several
                              : tables[i].compare(FCatalogTable, Qt::CaseInsensitive) == 0 &&
                                    (schemas[i].isEmpty() || FSchema.isEmpty() ||
                                     schemas[i].compare(FSchema, Qt::CaseInsensitive) == 0);
        columns[i].OtherTable = !ours;
        columns[i].ReadOnly = columns[i].ReadOnly || !ours;
    }
}

const std::vector<size_t>& TUpdateTarget::KeyColumns(THdbc* connection,
                                                     const std::vector<TODBCColumn>& columns) {
    if (!FKeysFound) {
        odbc::Statement statement;
        statement.SetConnection(connection);
        statement.Allocate();
        // Read by the driver while it asks the database.
        const auto names = std::make_shared<std::pair<QByteArray, QByteArray>>(
            odbc::toAnsi(FSchema), odbc::toAnsi(FCatalogTable));
        SQLCHAR* schemaName = FSchema.isEmpty() ? nullptr : odbc::sqlText(names->first);
        const auto schemaLength = static_cast<SQLSMALLINT>(FSchema.isEmpty() ? 0 : SQL_NTS);
        SQLCHAR* tableName = odbc::sqlText(names->second);
        statement.CallLong(KeyActivity, names, SQLSpecialColumns, SQLUSMALLINT(SQL_BEST_ROWID),
                           static_cast<SQLCHAR*>(nullptr), SQLSMALLINT(0), schemaName, schemaLength,
                           tableName, SQLSMALLINT(SQL_NTS), SQLUSMALLINT(SQL_SCOPE_CURROW),
                           SQLUSMALLINT(SQL_NULLABLE));
        QStringList keyNames = catalogNames(statement, 2, 8);
        if (keyNames.isEmpty())
            keyNames = primaryKeyNames(statement, names, schemaName, schemaLength, tableName);
        std::vector<size_t> keys;
        for (const QString& name : keyNames) {
            const auto match =
                std::find_if(columns.begin(), columns.end(), [&name](const TODBCColumn& column) {
                    return !column.OtherTable &&
                           column.TableColumnName().compare(name, Qt::CaseInsensitive) == 0;
                });
            if (match == columns.end())
                throw EODBCPack(("Identifier " + name + " not found in result set.").toStdString());
            keys.push_back(static_cast<size_t>(match - columns.begin()));
        }
        FKeys = std::move(keys);
        FKeysFound = true;
    }
    if (FKeys.empty())
        throw EODBCPack(NoKeyMessage);
    return FKeys;
}
