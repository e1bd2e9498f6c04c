/*
 * Wraps SQLGetInfo for masks, small numbers, texts and yes/no answers, turning a failed call into
 * 0, an empty text or false. Callers therefore cannot tell a failure from a driver that really
 * answers none.
 */
#include "DriverInfo.h"

#include "AnsiText.h"

#include <sqlext.h>

namespace odbc {

SQLUINTEGER infoMask(SQLHDBC connection, SQLUSMALLINT item) {
    // Some drivers report success without writing: the answer starts as none.
    SQLUINTEGER mask = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, &mask, sizeof mask, nullptr)))
        return 0;
    return mask;
}

SQLUSMALLINT infoNumber(SQLHDBC connection, SQLUSMALLINT item) {
    SQLUSMALLINT number = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, &number, sizeof number, nullptr)))
        return 0;
    return number;
}

SQLUSMALLINT cursorAttributesItem(SQLULEN cursorType) {
    switch (cursorType) {
    case SQL_CURSOR_STATIC:
        return SQL_STATIC_CURSOR_ATTRIBUTES1;
    case SQL_CURSOR_DYNAMIC:
        return SQL_DYNAMIC_CURSOR_ATTRIBUTES1;
    case SQL_CURSOR_FORWARD_ONLY:
        return SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1;
    // Keyset-driven cursors come here, and so does any cursor type not named above.
    default:
        return SQL_KEYSET_CURSOR_ATTRIBUTES1;
    }
}

QString infoText(SQLHDBC connection, SQLUSMALLINT item) {
    // Holds 255 bytes and the closing zero; a longer answer comes back cut. The text is measured
    // by its zero, not by `length`.
    SQLCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, text, sizeof text, &length)))
        return {};
    return fromAnsi(text, sizeof text);
}

bool infoSaysYes(SQLHDBC connection, SQLUSMALLINT item) {
    const QString answer = infoText(connection, item);
    return answer.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

} // namespace odbc
