#include "DriverTraits.h"

#include "DriverInfo.h"

#include <sqlext.h>

TDriverTraits TDriverTraits::ForDriver(const QString& driverName) {
    TDriverTraits traits;
    // The file name, on Windows with ".dll" and in capitals: only its stem is compared.
    const QString name = driverName.toLower();
    if (name.startsWith(QLatin1String("sqlite3odbc"))) {
        traits.WritesIgnoredColumns = true;
        traits.ReachesOtherRows = true;
        traits.DescribesIntegersNarrow = true;
        traits.BookmarksMayRepeat = true;
        traits.KeepsDateTimesAsText = true;
        traits.KeepsValuesBeyondDeclaredSize = true;
        traits.DecodesBinaryToMeasureIt = true;
    } else if (name.startsWith(QLatin1String("psqlodbc"))) {
        traits.ReadsFloatsExactly = true;
        traits.ReadsDateTimesExactly = true;
        traits.MisquotesColumnNames = true;
    }
    return traits;
}

TDriverTraits TDriverTraits::OfConnection(SQLHDBC connection) {
    // A driver that does not tell its name (MDB Tools) is one that is not named here.
    return ForDriver(odbc::infoText(connection, SQL_DRIVER_NAME));
}
