/*
 * Fills a dialect from what a connected driver reports: the DBMS name, the identifier quote and
 * the driver's traits.
 */
#include "TSqlDialect.h"

#include "DriverInfo.h"
#include "THdbc.h"

#include <sqlext.h>

TSqlDialect TSqlDialect::ForDbms(const QString& dbmsName) {
    TSqlDialect dialect;
    // The name has to match exactly, case included; for any other DBMS both flags are false.
    dialect.HasIlike = dbmsName == QLatin1String("PostgreSQL");
    dialect.MisreadsNullTests = dbmsName == QLatin1String("MDBTOOLS");
    return dialect;
}

TSqlDialect TSqlDialect::OfConnection(THdbc& connection) {
    // The quote first: asking for it connects.
    const QString quote = connection.IdentifierQuote();
    TSqlDialect dialect = ForDbms(odbc::infoText(connection.Handle(), SQL_DBMS_NAME));
    dialect.Quote = quote;
    dialect.Driver = TDriverTraits::OfConnection(connection.Handle());
    return dialect;
}
