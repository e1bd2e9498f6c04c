#include "ParameterMarkers.h"

#include "EODBC.h"
#include "OdbcSqlScanner.h"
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

} // namespace

ParsedStatement parseParameterMarkers(const QString& sql) {
    ParsedStatement parsed;
    const QStringView text(sql);
    const qsizetype length = text.size();
    // Text before `copied` is in parsed.Text already; only markers are ever replaced.
    qsizetype copied = 0;
    SqlScanner scanner(text);
    while (!scanner.AtEnd()) {
        const qsizetype i = scanner.Position();
        if (scanner.Next() != SqlPiece::spPlain || text[i] != u':')
            continue;
        qsizetype end = i + 1;
        while (end < length && isNameCharacter(text[end]))
            ++end;
        if (end == i + 1)
            throw EODBCPack("Invalid parameter token in SQL statement.");
        if (parsed.Names.isEmpty())
            parsed.Text.reserve(length);
        parsed.Text += text.sliced(copied, i - copied);
        parsed.Text += u'?';
        parsed.Names.append(text.sliced(i + 1, end - i - 1).toString());
        copied = end;
        scanner.ResumeAt(end);
    }
    if (parsed.Names.isEmpty())
        parsed.Text = sql;
    else
        parsed.Text += text.sliced(copied);
    return parsed;
}

void NullParameters::Bind(Statement& statement, qsizetype count) {
    if (FIndicators->empty() && count == 0)
        return;
    // Earlier bindings point into the indicators about to be replaced; a call given up may
    // still read those, so they are replaced, not reused.
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_RESET_PARAMS));
    FIndicators = std::make_shared<std::vector<SQLLEN>>(static_cast<size_t>(count), SQL_NULL_DATA);
    if (count == 0)
        return;
    const bool describe = statement.Connection() &&
                          statement.Connection()->Profile().Offers(SQL_API_SQLDESCRIBEPARAM);
    for (qsizetype i = 0; i < count; ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        // Written by the driver, which may have to ask the server.
        struct TDescription {
            SQLSMALLINT SqlType = SQL_CHAR;
            SQLULEN Size = 1;
            SQLSMALLINT Digits = 0;
            SQLSMALLINT Nullable = SQL_NULLABLE_UNKNOWN;
        };
        const auto described = std::make_shared<TDescription>();
        if (describe)
            statement.CallLong(QStringLiteral("Describing the statement's parameters"), described,
                               SQLDescribeParam, number, &described->SqlType, &described->Size,
                               &described->Digits, &described->Nullable);
        // A NULL converts from character data to every SQL type.
        statement.Call(SQLBindParameter, number, SQLSMALLINT(SQL_PARAM_INPUT),
                       SQLSMALLINT(SQL_C_CHAR), described->SqlType, described->Size,
                       described->Digits, static_cast<SQLPOINTER>(nullptr), SQLLEN(0),
                       &(*FIndicators)[static_cast<size_t>(i)]);
    }
}

} // namespace odbc
