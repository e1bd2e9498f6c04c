/*
 * Keeps a cached list of data source names: a change of type only marks it stale, and the next
 * read walks the driver manager's list again.
 */
#include "TODBCAdministrator.h"

#include "AnsiText.h"
#include "OdbcEnvironment.h"

#include <sqlext.h>

namespace {

// The first call alone sets the scope: SQL_FETCH_NEXT goes on within the user or system names it
// began with.
SQLUSMALLINT firstDirection(TDataSourceType type) {
    switch (type) {
    case TDataSourceType::dsUser:
        return SQL_FETCH_FIRST_USER;
    case TDataSourceType::dsSystem:
        return SQL_FETCH_FIRST_SYSTEM;
    default:
        return SQL_FETCH_FIRST;
    }
}

} // namespace

TODBCAdministrator::TODBCAdministrator(QObject* owner) : QObject(owner) {}

void TODBCAdministrator::SetDataSourceType(TDataSourceType type) {
    FDataSourceType = type;
    FStale = true;
}

const QStringList& TODBCAdministrator::DataSources() {
    if (FStale)
        Enumerate();
    return FDataSources;
}

void TODBCAdministrator::Enumerate() {
    // Comes before the clear: if it raises, the old names and the stale mark stay, and the next
    // read tries again.
    SQLHENV environment = odbc::Environment::Handle();
    FDataSources.clear();
    // The enumeration ends at the first return that is not a success, normally SQL_NO_DATA.
    for (SQLUSMALLINT direction = firstDirection(FDataSourceType);; direction = SQL_FETCH_NEXT) {
        SQLCHAR name[256] = {};
        SQLCHAR description[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN status =
            SQLDataSources(environment, direction, name, sizeof name, &nameLength, description,
                           sizeof description, &descriptionLength);
        // A description cut to its buffer gives SQL_SUCCESS_WITH_INFO, which passes here, so its
        // name is still listed.
        if (!SQL_SUCCEEDED(status))
            break;
        FDataSources.append(odbc::fromAnsi(name, sizeof name));
    }
    FStale = false;
}
