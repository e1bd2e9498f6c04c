/*
 * Collects a column's text by repeated SQLGetData calls, each continuing where the last stopped,
 * and decodes the joined bytes.
 */
#include "StatementData.h"

#include "THdbc.h"

#include <sqlext.h>

namespace odbc {

QString readText(THdbc& connection, SQLHSTMT statement, SQLUSMALLINT column) {
    QByteArray text;
    char piece[257];
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN status =
            SQLGetData(statement, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        // Tested before Check, which would throw on SQL_NO_DATA.
        if (status == SQL_NO_DATA)
            break;
        connection.Check(status, SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            break;
        // A full piece leaves its last byte for the terminating zero.
        const bool truncated =
            status == SQL_SUCCESS_WITH_INFO &&
            (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece));
        // 600 bytes come as 256, 256 and 88, with indicators 600, 344 and 88.
        text.append(piece, truncated ? qsizetype(sizeof piece - 1) : qsizetype(indicator));
        if (!truncated)
            break;
    }
    // Decoded only once whole: a multibyte character may straddle two pieces.
    return QString::fromLocal8Bit(text);
}

} // namespace odbc
