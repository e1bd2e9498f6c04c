#include "TDriverTraits.h"

#include "EODBC.h"

#include <sqlext.h>

#include <algorithm>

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
        traits.ReadsTypeListUntrimmed = true;
        traits.KeepsValuesBeyondDeclaredSize = true;
        traits.DecodesBinaryToMeasureIt = true;
        traits.BuildsWholeResult = true;
        traits.StopsAtMaxRows = true;
        traits.KeepsLockAtMaxRows = true;
        traits.KeysMayHoldNull = true;
        traits.HasRowid = true;
        traits.MisstatesCatalogSizes = true;
    } else if (name.startsWith(QLatin1String("psqlodbc"))) {
        traits.ReadsFloatsExactly = true;
        traits.ReadsDateTimesExactly = true;
        traits.MisquotesColumnNames = true;
        traits.SelectsRowIdentity = true;
        traits.BuildsWholeResult = true;
        traits.PatternEscapeStandsForItself = true;
    }
    return traits;
}

bool TDriverTraits::LacksRowIdentity(const EODBC& error) const {
    // An undefined column (42703) that is the one the driver added; the server's message names
    // it in every language.
    const auto& records = error.Records();
    return SelectsRowIdentity &&
           std::any_of(records.begin(), records.end(), [](const TODBCDiagnostic& record) {
               return record.SqlState == QLatin1String("42703") &&
                      record.Message.contains(QLatin1String("ctid"));
           });
}
