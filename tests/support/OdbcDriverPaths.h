#pragma once

#include <QString>

/// Absolute paths of the real ODBC driver libraries found at configure time; empty when the
/// driver is not installed.
namespace testsupport::drivers {

QString sqlite();   ///< SQLite3 ODBC (libsqlite3odbc.so)
QString postgres(); ///< psqlODBC, ANSI (psqlodbca.so)
QString mdbTools(); ///< MDB Tools (libmdbodbc.so)
QString freeTds();  ///< FreeTDS (libtdsodbc.so)

} // namespace testsupport::drivers
