#include "TDriverProfile.h"

#include "DriverInfo.h"

TDriverProfile TDriverProfile::Probe(SQLHDBC connection) {
    TDriverProfile profile;
    profile.DriverName = odbc::infoText(connection, SQL_DRIVER_NAME);
    profile.DriverVersion = odbc::infoText(connection, SQL_DRIVER_VER);
    profile.DbmsName = odbc::infoText(connection, SQL_DBMS_NAME);
    profile.DbmsVersion = odbc::infoText(connection, SQL_DBMS_VER);
    // A blank says the driver quotes no names; so does a driver that does not answer.
    profile.IdentifierQuote = odbc::infoText(connection, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    profile.SearchPatternEscape = odbc::infoText(connection, SQL_SEARCH_PATTERN_ESCAPE);
    profile.IdentifierCase = odbc::infoNumber(connection, SQL_IDENTIFIER_CASE);
    profile.CanReadBoundColumns =
        (odbc::infoMask(connection, SQL_GETDATA_EXTENSIONS) & SQL_GD_BOUND) != 0;
    profile.NeedLongDataLen = odbc::infoSaysYes(connection, SQL_NEED_LONG_DATA_LEN);
    profile.CursorsOutliveRollback =
        odbc::infoNumber(connection, SQL_CURSOR_ROLLBACK_BEHAVIOR) == SQL_CB_PRESERVE;
    // A raw call: a driver that does not answer offers none of them.
    if (!SQL_SUCCEEDED(
            SQLGetFunctions(connection, SQL_API_ODBC3_ALL_FUNCTIONS, profile.FFunctions.data())))
        profile.FFunctions.fill(0);
    // A driver that does not tell its name (MDB Tools) is one that no trait names.
    profile.Measured = TDriverTraits::ForDriver(profile.DriverName);
    return profile;
}

bool TDriverProfile::Offers(SQLUSMALLINT function) const {
    // Sixteen functions a word, as SQL_FUNC_EXISTS reads the bitmap.
    const size_t word = function >> 4;
    return word < FFunctions.size() && (FFunctions[word] & (1U << (function & 0xF))) != 0;
}
