/*
 * Returns paths fixed at compile time; each macro must expand to a string literal, as
 * QStringLiteral accepts nothing else.
 */
#include "OdbcDriverPaths.h"

namespace testsupport::drivers {

QString sqlite() {
    return QStringLiteral(OZM_SQLITE_ODBC_DRIVER);
}
QString postgres() {
    return QStringLiteral(OZM_PSQL_ODBC_DRIVER);
}
QString mdbTools() {
    return QStringLiteral(OZM_MDB_ODBC_DRIVER);
}
QString freeTds() {
    return QStringLiteral(OZM_TDS_ODBC_DRIVER);
}

} // namespace testsupport::drivers
