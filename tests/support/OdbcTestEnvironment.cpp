/*
 * Opens an ODBC environment, declares ODBC 3 behaviour on it and lists data source names from it.
 */
#include "OdbcTestEnvironment.h"

#include "OdbcTestError.h"

#include <sqlext.h>

#include <array>

namespace testsupport {

OdbcTestEnvironment::OdbcTestEnvironment() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv)))
        throw OdbcTestError(QStringLiteral("SQLAllocHandle(SQL_HANDLE_ENV) failed"), {});
    // The version has to be set before a connection handle can be allocated on the environment.
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        // Freed by hand, because the destructor does not run when the constructor throws.
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
        throw OdbcTestError(QStringLiteral("SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION) failed"), {});
    }
}

OdbcTestEnvironment::~OdbcTestEnvironment() {
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
}

QStringList OdbcTestEnvironment::dataSources(SQLUSMALLINT firstDirection) const {
    QStringList names;
    // The first call uses the caller's direction, which selects system, user or both kinds; later
    // calls step on from there. A call that does not succeed ends the list, be it SQL_NO_DATA or
    // an error.
    for (SQLUSMALLINT direction = firstDirection;; direction = SQL_FETCH_NEXT) {
        std::array<SQLCHAR, 256> name{};
        std::array<SQLCHAR, 256> description{};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        if (!SQL_SUCCEEDED(SQLDataSources(FEnv, direction, name.data(), SQLSMALLINT(name.size()),
                                          &nameLength, description.data(),
                                          SQLSMALLINT(description.size()), &descriptionLength)))
            return names;
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(name.data())));
    }
}

} // namespace testsupport
