/*
 * Works out which SQL features a connected database supports: ForDbms compares the reported name
 * exactly, and OfConnection adds what the connection's driver profile holds.
 */
#include "TSqlDialect.h"

#include "THdbc.h"

TSqlDialect TSqlDialect::ForDbms(const QString& dbmsName) {
    // An unknown name leaves every flag at its false default.
    TSqlDialect dialect;
    dialect.HasIlike = dbmsName == QLatin1String("PostgreSQL");
    dialect.MisreadsNullTests = dbmsName == QLatin1String("MDBTOOLS");
    const bool sqlite = dbmsName == QLatin1String("SQLite");
    dialect.NullsFirst = sqlite || dbmsName == QLatin1String("Microsoft SQL Server");
    // HasIlike stands for PostgreSQL here, so it must be set first.
    dialect.HasLimitClause = sqlite || dialect.HasIlike;
    dialect.WritesNothing = dbmsName == QLatin1String("MDBTOOLS");
    return dialect;
}

TSqlDialect TSqlDialect::OfConnection(THdbc& connection) {
    const TDriverProfile& profile = connection.Profile();
    TSqlDialect dialect = ForDbms(profile.DbmsName);
    dialect.Quote = profile.IdentifierQuote;
    dialect.Driver = profile.Measured;
    dialect.BuildsWholeResult = profile.BuildsWholeResult();
    return dialect;
}
