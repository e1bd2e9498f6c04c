#include "TSqlDialect.h"

#include "THdbc.h"

TSqlDialect TSqlDialect::ForDbms(const QString& dbmsName) {
    TSqlDialect dialect;
    dialect.HasIlike = dbmsName == QLatin1String("PostgreSQL");
    dialect.MisreadsNullTests = dbmsName == QLatin1String("MDBTOOLS");
    dialect.WritesNothing = dbmsName == QLatin1String("MDBTOOLS");
    return dialect;
}

TSqlDialect TSqlDialect::OfConnection(THdbc& connection) {
    const TDriverProfile& profile = connection.Profile();
    TSqlDialect dialect = ForDbms(profile.DbmsName);
    dialect.Quote = profile.IdentifierQuote;
    dialect.Driver = profile.Measured;
    return dialect;
}
