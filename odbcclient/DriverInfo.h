#pragma once

#include <QString>

#include <sql.h>

/// What a driver tells of itself (SQLGetInfo), asked where a driver that does not answer means
/// "no": each answer falls back to none rather than failing. The connection asks once, for its
/// driver profile (TDriverProfile), and of each cursor what it offers.
namespace odbc {

/// A bit mask (SQL_..._CURSOR_ATTRIBUTES1, SQL_GETDATA_EXTENSIONS); 0 without an answer.
SQLUINTEGER infoMask(SQLHDBC connection, SQLUSMALLINT item);
/// A small number (SQL_IDENTIFIER_CASE); 0 without an answer.
SQLUSMALLINT infoNumber(SQLHDBC connection, SQLUSMALLINT item);
/// The info item that tells what a cursor type offers (SQL_..._CURSOR_ATTRIBUTES1).
SQLUSMALLINT cursorAttributesItem(SQLULEN cursorType);
/// A text (SQL_DRIVER_NAME, SQL_IDENTIFIER_QUOTE_CHAR); empty without an answer.
QString infoText(SQLHDBC connection, SQLUSMALLINT item);
/// A "Y"/"N" answer (SQL_NEED_LONG_DATA_LEN); false without one.
bool infoSaysYes(SQLHDBC connection, SQLUSMALLINT item);

} // namespace odbc
