#include "TODBCCatalog.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "THdbc.h"

#include <sqlext.h>

namespace {

const char* typeName(TTableType type) {
    switch (type) {
    case TTableType::ttTable:
        return "TABLE";
    case TTableType::ttView:
        return "VIEW";
    case TTableType::ttSystemTable:
        return "SYSTEM TABLE";
    case TTableType::ttGlobalTemporary:
        return "GLOBAL TEMPORARY";
    case TTableType::ttLocalTemporary:
        return "LOCAL TEMPORARY";
    case TTableType::ttAlias:
        return "ALIAS";
    case TTableType::ttSynonym:
        return "SYNONYM";
    }
    return "";
}

const QString ListActivity = QStringLiteral("Listing the tables");

/// A schema name or pattern: absent when empty.

struct OptionalText {
    QByteArray Bytes;
    bool Present;
    explicit OptionalText(const QString& text)
        : Bytes(odbc::toAnsi(text)), Present(!text.isEmpty()) {}
    SQLCHAR* Data() { return Present ? odbc::sqlText(Bytes) : nullptr; }
    SQLSMALLINT Length() const { return Present ? static_cast<SQLSMALLINT>(Bytes.size()) : 0; }
};

} // namespace

TODBCCatalog::TODBCCatalog(QObject* owner) : QObject(owner) {}

void TODBCCatalog::SethDbc(THdbc* connection) {
    if (hDbc() == connection)
        return;
    FStatement.SetConnection(connection);
    FTablesStale = true;
}

QString TODBCCatalog::TableTypeFilter() const {
    QStringList quoted;
    for (auto type : FTableType)
        quoted.append(QLatin1Char('\'') + QLatin1String(typeName(type)) + QLatin1Char('\''));
    // A driver that reads the blank as part of the next type would list the first type only.
    const bool untrimmed =
        hDbc() && hDbc()->Connected() && hDbc()->Profile().Measured.ReadsTypeListUntrimmed;
    return quoted.join(untrimmed ? QLatin1String(",") : QLatin1String(", "));
}

const QStringList& TODBCCatalog::TableNames() {
    if (FTablesStale) {
        ListTables();
        FTablesStale = false;
    }
    return FTableNames;
}

bool TODBCCatalog::ListsEverything() const {
    // The Excel driver lists sheets under no type that the filter could name.
    const TDriverProfile& driver = hDbc()->Profile();
    const QString source = driver.DbmsName + QLatin1Char(';') + driver.DriverName;
    return source.compare(QLatin1String("Excel;odbcjt32.dll"), Qt::CaseInsensitive) == 0;
}

void TODBCCatalog::ListTables() {
    if (!hDbc())
        throw EODBCPack("No connection assigned to the catalog.");
    FreeStatement();
    FStatement.Allocate();

    // Read by the driver while it asks the database.
    struct TArguments {
        OptionalText Schema;
        OptionalText Table;
        OptionalText Types;
    };
    const auto arguments = std::make_shared<TArguments>(
        TArguments{OptionalText(FTableOwner), OptionalText(FTableName),
                   OptionalText(ListsEverything() ? QString() : TableTypeFilter())});
    OptionalText& schema = arguments->Schema;
    OptionalText& table = arguments->Table;
    OptionalText& types = arguments->Types;
    FStatement.CallLong(ListActivity, arguments, SQLTables, static_cast<SQLCHAR*>(nullptr),
                        SQLSMALLINT(0), schema.Data(), schema.Length(), table.Data(),
                        table.Length(), types.Data(), types.Length());

    // Some drivers (MDB Tools) ignore the filter and list system tables too: the types asked
    // for are checked again on each row.
    QStringList wantedTypes;
    if (types.Present)
        for (auto type : FTableType)
            wantedTypes.append(QLatin1String(typeName(type)));
    QStringList names;
    while (FStatement.CallDataLong(ListActivity, nullptr, SQLFetch)) {
        bool isNull = false;
        // Columns in their order: not every driver reads them in any other.
        const QString name = odbc::fromAnsi(FStatement.GetData(3, SQL_C_CHAR, 256, &isNull));
        const QString type =
            odbc::fromAnsi(FStatement.GetData(4, SQL_C_CHAR, 256, &isNull)).trimmed();
        if (!wantedTypes.isEmpty() && !wantedTypes.contains(type, Qt::CaseInsensitive))
            continue;
        names.append(name);
    }
    FTableNames = names;
}
