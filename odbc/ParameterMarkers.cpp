#include "ParameterMarkers.h"

#include "EODBC.h"
#include "OdbcStatement.h"
#include "THdbc.h"

#include <sqlext.h>

namespace odbc {

namespace {

bool isNameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           u == u'_' || u == u'@';
}

bool offersDescribeParam(THdbc* connection) {
    if (!connection)
        return false;
    SQLUSMALLINT offered = SQL_FALSE;
    if (!SQL_SUCCEEDED(SQLGetFunctions(connection->Handle(), SQL_API_SQLDESCRIBEPARAM, &offered)))
        return false;
    return offered == SQL_TRUE;
}

} // namespace

ParsedStatement ParseParameterMarkers(const QString& sql) {
    ParsedStatement parsed;
    parsed.Text.reserve(sql.size());
    const QStringView text(sql);
    const qsizetype length = text.size();
    bool inLiteral = false;
    qsizetype i = 0;
    while (i < length) {
        // Everything up to the next quote or colon is copied as it is.
        qsizetype next = i;
        while (next < length && text[next] != u'\'' && text[next] != u':')
            ++next;
        parsed.Text += text.sliced(i, next - i);
        i = next;
        if (i == length)
            break;
        if (text[i] == u'\'') {
            // Two quotes in a row are one quote inside a literal, or an empty one outside it:
            // either way the side of the literal stays as it was.
            if (i + 1 < length && text[i + 1] == u'\'') {
                parsed.Text += QLatin1String("''");
                i += 2;
                continue;
            }
            inLiteral = !inLiteral;
            parsed.Text += u'\'';
            ++i;
            continue;
        }
        if (inLiteral) {
            parsed.Text += u':';
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < length && isNameCharacter(text[end]))
            ++end;
        if (end == i + 1)
            throw EODBCPack("Invalid parameter token in SQL statement.");
        parsed.Names.append(text.sliced(i + 1, end - i - 1).toString());
        parsed.Text += u'?';
        i = end;
    }
    return parsed;
}

void NullParameters::Bind(Statement& statement, qsizetype count) {
    if (FIndicators.empty() && count == 0)
        return;
    // Earlier bindings point into the indicators about to be replaced.
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_RESET_PARAMS));
    FIndicators.assign(static_cast<size_t>(count), SQL_NULL_DATA);
    if (count == 0)
        return;
    const bool describe = offersDescribeParam(statement.Connection());
    for (qsizetype i = 0; i < count; ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLSMALLINT sqlType = SQL_CHAR;
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        if (describe)
            statement.Call(SQLDescribeParam, number, &sqlType, &size, &digits, &nullable);
        // A NULL converts from character data to every SQL type.
        statement.Call(SQLBindParameter, number, SQLSMALLINT(SQL_PARAM_INPUT),
                       SQLSMALLINT(SQL_C_CHAR), sqlType, size, digits,
                       static_cast<SQLPOINTER>(nullptr), SQLLEN(0),
                       &FIndicators[static_cast<size_t>(i)]);
    }
}

} // namespace odbc
