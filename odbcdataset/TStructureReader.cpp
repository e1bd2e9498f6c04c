/*
 * Reads a table's columns, primary key, indexes and foreign keys through ODBC catalog functions,
 * and describes the columns of a statement's result. Read runs the steps in order on one
 * TTableStructure: ReadColumns settles the schema and fills the columns, and the later steps
 * filter by that schema, with ReadKey marking the columns already there. The steps share
 * catalogRows, which runs a call on its own statement, passes the rows to a callback and turns a
 * tolerable failure into a TCatalogAnswer. One part can thus fail while the others are still
 * shown. DescribeResult stands apart and needs a statement that already has its result described.
 */
#include "TStructureReader.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "NameQuoting.h"
#include "OdbcStatement.h"
#include "THdbc.h"

#include <sqlext.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using TKind = TCatalogAnswer::TKind;

/// The names a catalog call reads while it runs, kept for as long as it may run.
struct TCatalogNames {
    // The driver is given pointers into these bytes, so the object is held by a shared pointer
    // that goes along with the long call.
    QByteArray Schema;
    QByteArray Table;

    /// No schema goes as none at all: an empty one would name the tables without a schema.
    SQLCHAR* SchemaText() { return Schema.isEmpty() ? nullptr : odbc::sqlText(Schema); }
    SQLSMALLINT SchemaLength() const { return static_cast<SQLSMALLINT>(Schema.size()); }
    SQLCHAR* TableText() { return odbc::sqlText(Table); }
    SQLSMALLINT TableLength() const { return static_cast<SQLSMALLINT>(Table.size()); }
};

// Passed with length 0 for a name that is not to narrow the catalog search.
SQLCHAR* const NoName = nullptr;

/// A text column of the current catalog row; a null string for NULL.
QString textAt(odbc::Statement& statement, SQLUSMALLINT column) {
    bool isNull = false;
    const QByteArray value = statement.GetData(column, SQL_C_CHAR, 256, &isNull);
    if (isNull)
        return {};
    QString text = odbc::fromAnsi(value);
    // An empty value must not come back as a null string: ReadIndexes tells a row without an index
    // name by isNull.
    return text.isNull() ? QStringLiteral("") : text;
}

/// A number column of the current catalog row, read as text: not every driver reads every
/// catalog column into every integer type (MDB Tools fails 64-bit buffers).
std::optional<qint64> numberAt(odbc::Statement& statement, SQLUSMALLINT column) {
    const QString text = textAt(statement, column);
    // NULL arrives as empty text and fails to convert, so it gives no number, as does "1.0"; " 12
    // " gives 12. The callers choose their own fallback.
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

/// Runs one catalog call on a statement of its own (`call` makes it, as a long call, with the
/// names kept alive) and hands each row of its result to `row`.
template <typename Call, typename Row>
TCatalogAnswer catalogRows(THdbc& connection, SQLUSMALLINT function,
                           const std::shared_ptr<TCatalogNames>& names, Call call, Row row) {
    // A function the driver does not offer is not called at all, and no statement is allocated for
    // it.
    if (!connection.Profile().Offers(function))
        return {TKind::akNotOffered, {}};
    odbc::Statement statement;
    statement.SetConnection(&connection);
    try {
        statement.Allocate();
        call(statement, *names);
        SQLSMALLINT columns = 0;
        statement.Call(SQLNumResultCols, &columns);
        // MDB Tools answers SQLStatistics with a result of no columns, whose first fetch ends
        // the process.
        if (columns == 0)
            return {TKind::akNotAnswered, {}};
        // Rows go to the callback one at a time, on the row just fetched. If a later fetch fails,
        // what the callback stored from earlier rows stays in the structure.
        while (statement.CallDataLong(QString(), nullptr, SQLFetch))
            row(statement);
    } catch (const EODBC& error) {
        // Errors that must not be passed over leave Read altogether; the others become this part's
        // note, and the next step still runs.
        if (odbc::mustNotPassOver(error))
            throw;
        return {TKind::akNotAnswered, error.Message()};
    }
    // A result that has columns but no rows ends here too: a table without indexes counts as
    // answered, unlike the result without columns above.
    return {};
}

/// A table of a foreign key as the window names it: with its schema where that is not the
/// structure's own.
QString tableIn(const QString& schema, const QString& table, const TTableStructure& structure) {
    // In a structure of schema "public", table "orders" of "public" stays "orders", while that of
    // "sales" becomes "sales.orders".
    if (schema.isEmpty() || schema == structure.Schema)
        return table;
    return schema + QLatin1Char('.') + table;
}

} // namespace

QString TCatalogAnswer::Note() const {
    switch (Kind) {
    case TKind::akAnswered:
        return {};
    case TKind::akNotOffered:
        return QStringLiteral("Not offered by this driver.");
    case TKind::akStopped:
        return QStringLiteral("Not read: the reading was stopped.");
    case TKind::akNotAnswered:
        break;
    }
    // The message is empty when the call succeeded but its result had no columns, so there is no
    // driver error to quote.
    if (Message.isEmpty())
        return QStringLiteral("Not answered by this driver.");
    return QStringLiteral("Not answered by this driver: ") + Message;
}

namespace odbc {

// A value outside the known rules, such as the -1 that ReadForeignKeys puts for a missing one,
// gives a null string.
QString referentialRuleName(int rule) {
    switch (rule) {
    case SQL_CASCADE:
        return QStringLiteral("CASCADE");
    case SQL_RESTRICT:
        return QStringLiteral("RESTRICT");
    case SQL_SET_NULL:
        return QStringLiteral("SET NULL");
    case SQL_NO_ACTION:
        return QStringLiteral("NO ACTION");
    case SQL_SET_DEFAULT:
        return QStringLiteral("SET DEFAULT");
    default:
        return {};
    }
}

// The map is built once, on the first call. A type it lacks is shown as its number, so a driver's
// own code -999 gives "-999"; DescribeResult relies on this when the driver tells no type name.
QString sqlTypeName(SQLSMALLINT type) {
    static const std::map<SQLSMALLINT, const char*> Names{
        {SQL_CHAR, "CHAR"},
        {SQL_VARCHAR, "VARCHAR"},
        {SQL_LONGVARCHAR, "LONGVARCHAR"},
        {SQL_WCHAR, "WCHAR"},
        {SQL_WVARCHAR, "WVARCHAR"},
        {SQL_WLONGVARCHAR, "WLONGVARCHAR"},
        {SQL_DECIMAL, "DECIMAL"},
        {SQL_NUMERIC, "NUMERIC"},
        {SQL_SMALLINT, "SMALLINT"},
        {SQL_INTEGER, "INTEGER"},
        {SQL_REAL, "REAL"},
        {SQL_FLOAT, "FLOAT"},
        {SQL_DOUBLE, "DOUBLE"},
        {SQL_BIT, "BIT"},
        {SQL_TINYINT, "TINYINT"},
        {SQL_BIGINT, "BIGINT"},
        {SQL_BINARY, "BINARY"},
        {SQL_VARBINARY, "VARBINARY"},
        {SQL_LONGVARBINARY, "LONGVARBINARY"},
        {SQL_TYPE_DATE, "DATE"},
        {SQL_TYPE_TIME, "TIME"},
        {SQL_TYPE_TIMESTAMP, "TIMESTAMP"},
        {SQL_GUID, "GUID"},
        {SQL_INTERVAL_YEAR, "INTERVAL YEAR"},
        {SQL_INTERVAL_MONTH, "INTERVAL MONTH"},
        {SQL_INTERVAL_DAY, "INTERVAL DAY"},
        {SQL_INTERVAL_HOUR, "INTERVAL HOUR"},
        {SQL_INTERVAL_MINUTE, "INTERVAL MINUTE"},
        {SQL_INTERVAL_SECOND, "INTERVAL SECOND"},
        {SQL_INTERVAL_YEAR_TO_MONTH, "INTERVAL YEAR TO MONTH"},
        {SQL_INTERVAL_DAY_TO_HOUR, "INTERVAL DAY TO HOUR"},
        {SQL_INTERVAL_DAY_TO_MINUTE, "INTERVAL DAY TO MINUTE"},
        {SQL_INTERVAL_DAY_TO_SECOND, "INTERVAL DAY TO SECOND"},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "INTERVAL HOUR TO MINUTE"},
        {SQL_INTERVAL_HOUR_TO_SECOND, "INTERVAL HOUR TO SECOND"},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "INTERVAL MINUTE TO SECOND"}};
    const auto name = Names.find(type);
    return name == Names.end() ? QString::number(type) : QLatin1String(name->second);
}

} // namespace odbc

TTableStructure TStructureReader::Read(const QString& table) {
    TTableStructure structure;
    structure.Table = table;
    // Marked as stopped beforehand, so a step that is not reached needs no handling later; a step
    // that runs overwrites its own mark.
    for (TCatalogAnswer* answer : {&structure.ColumnsAnswer, &structure.KeyAnswer,
                                   &structure.IndexesAnswer, &structure.ForeignKeysAnswer})
        answer->Kind = TKind::akStopped;
    using TStep = void (TStructureReader::*)(TTableStructure&);
    // ReadColumns must come first: the other steps use the schema it finds, and ReadKey writes
    // positions into the columns it lists.
    const TStep steps[] = {&TStructureReader::ReadColumns, &TStructureReader::ReadKey,
                           &TStructureReader::ReadIndexes, &TStructureReader::ReadForeignKeys};
    // One wait for all the calls, whose Cancel stops them between calls too.
    odbc::TWaitRun run(QStringLiteral("Reading the structure of ") + table);
    qint64 done = 0;
    for (const TStep step : steps) {
        // Asked before each step, with 0 to 3 steps done of 4. A stop at the second question
        // leaves the columns read and the key, indexes and foreign keys marked as stopped.
        if (!run.Progress(done++, std::size(steps)))
            break;
        (this->*step)(structure);
    }
    return structure;
}

bool TStructureReader::OfTable(const TTableStructure& structure, const QString& schema,
                               const QString& table) {
    // Compared exactly: a driver that matches names in any case or as patterns (MDB Tools,
    // or one that takes no escape) may answer for other tables too.
    return table == structure.Table && schema == structure.Schema;
}

void TStructureReader::ReadColumns(TTableStructure& structure) {
    const TDriverProfile& driver = FConnection.Profile();
    const auto names = std::make_shared<TCatalogNames>();
    // SQLColumns takes the table name as a search pattern, where "_" matches any character:
    // unescaped, "a_b" would also find "axb". The other catalog calls here take plain names, so
    // they pass the table as it is.
    names->Table = odbc::toAnsi(odbc::catalogPattern(structure.Table, driver.SearchPatternEscape,
                                                     driver.Measured.PatternEscapeStandsForItself));
    // Sizes that describe nothing are better not shown.
    structure.SizesTold = !driver.Measured.MisstatesCatalogSizes;
    const bool sized = structure.SizesTold;
    // A flag of its own is needed because the first schema may itself be NULL or empty, which an
    // empty Schema could not tell from not found yet.
    bool schemaFound = false;
    structure.ColumnsAnswer = catalogRows(
        FConnection, SQL_API_SQLCOLUMNS, names,
        [&](odbc::Statement& statement, TCatalogNames& name) {
            statement.CallLong(QString(), names, SQLColumns, NoName, SQLSMALLINT(0), NoName,
                               SQLSMALLINT(0), name.TableText(), name.TableLength(), NoName,
                               SQLSMALLINT(0));
        },
        [&](odbc::Statement& statement) {
            // Columns in their order: not every driver reads them in any other.
            const QString schema = textAt(statement, 2);
            const QString table = textAt(statement, 3);
            if (table != structure.Table)
                return;
            // Without a schema named, a driver lists the table of each schema it sees: the
            // first is the one a plain name opens.
            if (!schemaFound) {
                structure.Schema = schema;
                schemaFound = true;
            }
            // If "orders" is listed under "archive" and then "public", the structure takes
            // "archive", and the columns of the second table are dropped instead of being mixed
            // in.
            if (schema != structure.Schema)
                return;
            TColumnStructure column;
            column.Name = textAt(statement, 4);
            // A type that cannot be read becomes 0, which is ODBC's SQL_UNKNOWN_TYPE.
            column.DataType = static_cast<SQLSMALLINT>(numberAt(statement, 5).value_or(0));
            column.TypeName = textAt(statement, 6);
            // Both numbers stay optional, so a NULL in the catalog is kept apart from a real 0.
            const auto size = numberAt(statement, 7);
            const auto digits = numberAt(statement, 9);
            if (sized) {
                column.Size = size;
                if (digits)
                    column.DecimalDigits = static_cast<int>(*digits);
            }
            // The fallback must be the unknown value: a plain 0 would be SQL_NO_NULLS and claim
            // that the column refuses nulls.
            column.Nullable =
                static_cast<SQLSMALLINT>(numberAt(statement, 11).value_or(SQL_NULLABLE_UNKNOWN));
            column.Default = textAt(statement, 13);
            structure.Columns.push_back(column);
        });
}

// Adds no columns of its own: it sets KeyPosition on those ReadColumns stored. A key on order_id
// and line_no gives them 1 and 2, in the order of the key and not of the table. A key column that
// is not in the list is passed over.
void TStructureReader::ReadKey(TTableStructure& structure) {
    const auto names = std::make_shared<TCatalogNames>(
        TCatalogNames{odbc::toAnsi(structure.Schema), odbc::toAnsi(structure.Table)});
    structure.KeyAnswer = catalogRows(
        FConnection, SQL_API_SQLPRIMARYKEYS, names,
        [&](odbc::Statement& statement, TCatalogNames& name) {
            statement.CallLong(QString(), names, SQLPrimaryKeys, NoName, SQLSMALLINT(0),
                               name.SchemaText(), name.SchemaLength(), name.TableText(),
                               name.TableLength());
        },
        [&](odbc::Statement& statement) {
            const QString schema = textAt(statement, 2);
            const QString table = textAt(statement, 3);
            const QString column = textAt(statement, 4);
            const int position = static_cast<int>(numberAt(statement, 5).value_or(0));
            if (!OfTable(structure, schema, table))
                return;
            for (TColumnStructure& each : structure.Columns)
                if (each.Name == column)
                    each.KeyPosition = position;
        });
}

// Gathers index rows into one entry per index name. The column names wait in a sorted map beside
// each entry and are copied over after the reading, so the order in which a driver returns the
// rows does not matter.
void TStructureReader::ReadIndexes(TTableStructure& structure) {
    const auto names = std::make_shared<TCatalogNames>(
        TCatalogNames{odbc::toAnsi(structure.Schema), odbc::toAnsi(structure.Table)});
    // Each index's columns by their place in it.
    std::vector<std::map<qint64, QString>> columns;
    structure.IndexesAnswer = catalogRows(
        FConnection, SQL_API_SQLSTATISTICS, names,
        [&](odbc::Statement& statement, TCatalogNames& name) {
            // SQL_INDEX_ALL asks for non-unique indexes too. SQL_QUICK lets the driver leave out
            // row and page counts that are costly to get, and those columns are not read here.
            statement.CallLong(QString(), names, SQLStatistics, NoName, SQLSMALLINT(0),
                               name.SchemaText(), name.SchemaLength(), name.TableText(),
                               name.TableLength(), SQLUSMALLINT(SQL_INDEX_ALL),
                               SQLUSMALLINT(SQL_QUICK));
        },
        [&](odbc::Statement& statement) {
            const QString schema = textAt(statement, 2);
            const QString table = textAt(statement, 3);
            const auto nonUnique = numberAt(statement, 4);
            const QString index = textAt(statement, 6);
            const auto type = numberAt(statement, 7);
            const qint64 position = numberAt(statement, 8).value_or(0);
            // Not const, because a descending column gets " DESC" added below.
            QString column = textAt(statement, 9);
            const QString order = textAt(statement, 10);
            // The row of the table's own statistics names no index.
            if (!OfTable(structure, schema, table) || type == SQL_TABLE_STAT || index.isNull())
                return;
            if (order == QLatin1String("D"))
                column += QStringLiteral(" DESC");
            const auto known =
                std::find_if(structure.Indexes.begin(), structure.Indexes.end(),
                             [&](const TIndexStructure& each) { return each.Name == index; });
            // The place is worked out before push_back, which may invalidate the iterator. For a
            // new index it equals the old count, which is just where the new entry lands: with two
            // indexes known, the third gets place 2.
            const size_t place = static_cast<size_t>(known - structure.Indexes.begin());
            if (known == structure.Indexes.end()) {
                // An index counts as unique if the driver says 0 for non-unique; a missing value
                // compares unequal to 0 and leaves it not unique. Both vectors grow together, so
                // one place serves for both.
                structure.Indexes.push_back({index, nonUnique == 0, {}});
                columns.emplace_back();
            }
            columns[place][position] = column;
        });
    // Runs after a failed reading too, so the indexes gathered before the error still get their
    // columns.
    for (size_t i = 0; i < structure.Indexes.size(); ++i)
        for (const auto& [position, column] : columns[i])
            structure.Indexes[i].Columns << column;
}

// Calls SQLForeignKeys twice through one lambda: first with this table as the referring side, into
// References, then as the referenced side, into ReferencedBy. A key from the table to itself
// passes the filter both times and stands in both lists.
void TStructureReader::ReadForeignKeys(TTableStructure& structure) {
    const auto read = [&](bool referring, std::vector<TForeignKeyStructure>& keys) {
        const auto names = std::make_shared<TCatalogNames>(
            TCatalogNames{odbc::toAnsi(structure.Schema), odbc::toAnsi(structure.Table)});
        return catalogRows(
            FConnection, SQL_API_SQLFOREIGNKEYS, names,
            [&](odbc::Statement& statement, TCatalogNames& name) {
                // This table on one side of the keys, any table on the other.
                SQLCHAR* const schema = name.SchemaText();
                SQLCHAR* const table = name.TableText();
                const SQLSMALLINT schemaLength = name.SchemaLength();
                const SQLSMALLINT tableLength = name.TableLength();
                // The referenced table's names come first in the arguments and the referring
                // table's second. The side that is left open gets null names with length 0, so
                // keys to or from other tables are found.
                statement.CallLong(
                    QString(), names, SQLForeignKeys, NoName, SQLSMALLINT(0),
                    referring ? NoName : schema, referring ? SQLSMALLINT(0) : schemaLength,
                    referring ? NoName : table, referring ? SQLSMALLINT(0) : tableLength, NoName,
                    SQLSMALLINT(0), referring ? schema : NoName,
                    referring ? schemaLength : SQLSMALLINT(0), referring ? table : NoName,
                    referring ? tableLength : SQLSMALLINT(0));
            },
            [&](odbc::Statement& statement) {
                const QString referencedSchema = textAt(statement, 2);
                const QString referencedTable = textAt(statement, 3);
                const QString referencedColumn = textAt(statement, 4);
                const QString referringSchema = textAt(statement, 6);
                const QString referringTable = textAt(statement, 7);
                const QString referringColumn = textAt(statement, 8);
                // A missing sequence counts as 1, so such a row starts a key of its own and is not
                // joined to the one before.
                const qint64 sequence = numberAt(statement, 9).value_or(1);
                // A missing rule becomes -1, because 0 is SQL_CASCADE and would show a rule the
                // driver did not tell.
                const int updateRule = static_cast<int>(numberAt(statement, 10).value_or(-1));
                const int deleteRule = static_cast<int>(numberAt(statement, 11).value_or(-1));
                const QString name = textAt(statement, 12);
                // The side that was asked for is tested, since the other one may be a different
                // table.
                if (referring ? !OfTable(structure, referringSchema, referringTable)
                              : !OfTable(structure, referencedSchema, referencedTable))
                    return;
                const QString referencedName =
                    tableIn(referencedSchema, referencedTable, structure);
                const QString referringName = tableIn(referringSchema, referringTable, structure);
                // A key's columns follow one another, numbered from 1.
                if (keys.empty() || sequence <= 1 || keys.back().Name != name ||
                    keys.back().ReferringTable != referringName ||
                    keys.back().ReferencedTable != referencedName)
                    keys.push_back(
                        {name, referringName, {}, referencedName, {}, updateRule, deleteRule});
                // The two lists grow together, so the columns at the same place in them form a
                // pair.
                keys.back().ReferringColumns << referringColumn;
                keys.back().ReferencedColumns << referencedColumn;
            });
    };
    structure.ForeignKeysAnswer = read(true, structure.References);
    // The second reading is tried after a first that was answered, and its answer replaces the
    // first. If it fails, References keeps its keys although the answer tells of the failure.
    if (structure.ForeignKeysAnswer.Answered())
        structure.ForeignKeysAnswer = read(false, structure.ReferencedBy);
}

// Describes the result's columns from the statement's own metadata, without fetching rows. A
// statement that gives no result has a count of 0 and yields an empty list.
std::vector<TColumnStructure> TStructureReader::DescribeResult(odbc::Statement& statement) {
    SQLSMALLINT count = 0;
    statement.Call(SQLNumResultCols, &count);
    std::vector<TColumnStructure> columns;
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
        // Names longer than 255 bytes come cut, as the last byte holds the terminating zero.
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        TColumnStructure column;
        statement.Call(SQLDescribeCol, number, name, SQLSMALLINT(sizeof name), &nameLength,
                       &column.DataType, &size, &digits, &column.Nullable);
        column.Name = odbc::fromAnsi(name, sizeof name);
        // ODBC reports 0 for a size it cannot determine, and that 0 is stored as it is, whereas
        // ReadColumns leaves an unknown size unset.
        column.Size = static_cast<qint64>(size);
        column.DecimalDigits = digits;
        // Trimmed so that an answer of blanks counts as empty and leads to the fallbacks below.
        const auto described = [&](SQLUSMALLINT field) {
            return odbc::fromAnsi(statement.TextColumnAttributeOr(number, field)).trimmed();
        };
        column.TypeName = described(SQL_DESC_TYPE_NAME);
        if (column.TypeName.isEmpty())
            column.TypeName = odbc::sqlTypeName(column.DataType);
        // The base table is asked for first, as the plain table name may be an alias from the
        // query. Where neither is told, as may be so for a computed column, Table stays empty.
        column.Table = described(SQL_DESC_BASE_TABLE_NAME);
        if (column.Table.isEmpty())
            column.Table = described(SQL_DESC_TABLE_NAME);
        columns.push_back(column);
    }
    return columns;
}
