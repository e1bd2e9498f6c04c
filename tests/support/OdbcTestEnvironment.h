#pragma once

#include <QStringList>

#include <sql.h>
#include <sqlext.h>

namespace testsupport {

/// An ODBC 3 environment handle for test code, the way the program keeps one for its whole run.
class OdbcTestEnvironment {
public:
    OdbcTestEnvironment();
    ~OdbcTestEnvironment();
    OdbcTestEnvironment(const OdbcTestEnvironment&) = delete;
    OdbcTestEnvironment& operator=(const OdbcTestEnvironment&) = delete;

    /// The data source names SQLDataSources gives, starting with SQL_FETCH_FIRST_SYSTEM,
    /// SQL_FETCH_FIRST_USER or SQL_FETCH_FIRST, in the driver manager's order.
    QStringList dataSources(SQLUSMALLINT firstDirection) const;
    QStringList systemDataSources() const { return dataSources(SQL_FETCH_FIRST_SYSTEM); }

    SQLHENV handle() const { return FEnv; }

private:
    SQLHENV FEnv = SQL_NULL_HENV;
};

} // namespace testsupport
