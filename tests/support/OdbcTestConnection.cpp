/*
 * Runs SQL through raw ODBC calls and returns the results as text. A connection owns an
 * environment and one connection handle; exec, query and scalar work through a Statement that
 * lives for one call, so its handle is freed even when the call throws. Failures to connect, run
 * or fetch become an OdbcTestError that carries the diagnostic records of the handle concerned.
 */
#include "OdbcTestConnection.h"

#include "OdbcTestError.h"

#include <QByteArray>

#include <sqlext.h>

#include <array>

namespace testsupport {

namespace {

/// Every diagnostic record of a handle as "SQLSTATE message" lines; the SQLSTATE of the first.
OdbcTestError diagnostics(SQLSMALLINT type, SQLHANDLE handle, const QString& what) {
    QString text = what;
    QString firstState;
    // Records count from 1, and the first number without a record ends the loop. A message longer
    // than the buffer is cut but still counts as a success.
    for (SQLSMALLINT record = 1;; ++record) {
        // Five characters of SQLSTATE and the terminating zero.
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, 1024> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, handle, record, state.data(), &native,
                                           message.data(), SQLSMALLINT(message.size()), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const QString sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state.data()));
        if (record == 1)
            firstState = sqlState;
        text +=
            QStringLiteral("\n  %1 %2")
                .arg(sqlState, QString::fromUtf8(reinterpret_cast<const char*>(message.data())));
    }
    return OdbcTestError(text, firstState);
}

// Lets SQL_NO_DATA pass, because an ODBC 3 driver may return it for an UPDATE or DELETE that
// touches no row. Callers that loop until the data ends must test for it themselves.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const QString& what) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw diagnostics(type, handle, what);
}

/// One statement handle for the length of one call.
class Statement {
public:
    explicit Statement(SQLHDBC dbc) {
        // No statement handle exists if this fails, so the diagnostics are read from the
        // connection.
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &FStmt), SQL_HANDLE_DBC, dbc,
              QStringLiteral("SQLAllocHandle(SQL_HANDLE_STMT) failed"));
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, FStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void execute(const QString& sql) {
        // A copy of its own, because SQLExecDirect takes a pointer to non-const characters.
        QByteArray text = sql.toUtf8();
        check(
            SQLExecDirect(FStmt, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())),
            SQL_HANDLE_STMT, FStmt, QStringLiteral("SQLExecDirect failed: %1").arg(sql));
    }

    // Expects execute to have run. A statement without a result set reports 0 columns, so the loop
    // is skipped and the list stays empty.
    QList<QStringList> rows() {
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(FStmt, &columns), SQL_HANDLE_STMT, FStmt,
              QStringLiteral("SQLNumResultCols failed"));
        QList<QStringList> result;
        while (columns > 0) {
            const SQLRETURN rc = SQLFetch(FStmt);
            // Tested before check, which would let the end of the data pass as if a row had been
            // fetched.
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, FStmt, QStringLiteral("SQLFetch failed"));
            QStringList row;
            for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column)
                row.append(value(column));
            result.append(row);
        }
        return result;
    }

private:
    /// Reads a column in pieces, so long texts come whole.
    QString value(SQLUSMALLINT column) {
        QByteArray bytes;
        std::array<char, 4096> buffer{};
        for (;;) {
            SQLLEN indicator = 0;
            // Repeated calls for one column continue where the last stopped. With a driver that
            // reports the remaining length, 10000 characters arrive as 4095, 4095 and 1810, the
            // indicator reading 10000, 5905 and 1810; only the last call returns SQL_SUCCESS.
            const SQLRETURN rc = SQLGetData(FStmt, column, SQL_C_CHAR, buffer.data(),
                                            SQLLEN(buffer.size()), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, FStmt, QStringLiteral("SQLGetData failed"));
            if (indicator == SQL_NULL_DATA)
                return {};
            // A cut piece ends at the terminating zero, which drivers may set short of the
            // buffer's end (binary data as hexadecimal digits comes in whole bytes).
            const bool whole = indicator != SQL_NO_TOTAL && indicator < SQLLEN(buffer.size());
            bytes.append(buffer.data(), whole ? qsizetype(indicator)
                                              : qsizetype(qstrnlen(buffer.data(), buffer.size())));
            if (rc == SQL_SUCCESS)
                break;
        }
        const QString text = QString::fromUtf8(bytes);
        return text.isNull() ? QStringLiteral("") : text; // empty, but not NULL
    }

    SQLHSTMT FStmt = SQL_NULL_HSTMT;
};

} // namespace

OdbcTestConnection::OdbcTestConnection(const QString& connectionString) {
    check(SQLAllocHandle(SQL_HANDLE_DBC, FEnv.handle(), &FDbc), SQL_HANDLE_ENV, FEnv.handle(),
          QStringLiteral("SQLAllocHandle(SQL_HANDLE_DBC) failed"));
    QByteArray text = connectionString.toUtf8();
    std::array<SQLCHAR, 1024> out{};
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(FDbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          SQLSMALLINT(text.size()), out.data(),
                                          SQLSMALLINT(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The records are read before the handle is freed, as they go with it. The handle must be
        // freed here because the destructor does not run for a constructor that throws.
        const OdbcTestError error =
            diagnostics(SQL_HANDLE_DBC, FDbc, QStringLiteral("SQLDriverConnect failed"));
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        throw error;
    }
}

OdbcTestConnection::~OdbcTestConnection() {
    // ODBC wants the connection closed before its handle is freed. The environment goes last,
    // since FEnv is destroyed after this body.
    SQLDisconnect(FDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
}

void OdbcTestConnection::exec(const QString& sql) {
    Statement statement(FDbc);
    statement.execute(sql);
}

QList<QStringList> OdbcTestConnection::query(const QString& sql) {
    Statement statement(FDbc);
    statement.execute(sql);
    return statement.rows();
}

QString OdbcTestConnection::scalar(const QString& sql) {
    // Fetches the whole result even though one value is used. A null result means either no rows
    // or an SQL NULL.
    const QList<QStringList> rows = query(sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

} // namespace testsupport
