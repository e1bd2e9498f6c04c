#pragma once

#include <QString>

#include <sql.h>

class THdbc;

namespace odbc {

/// The whole text of a column of the current row, read with SQLGetData in pieces; empty for NULL.
QString readText(THdbc& connection, SQLHSTMT statement, SQLUSMALLINT column);

} // namespace odbc
