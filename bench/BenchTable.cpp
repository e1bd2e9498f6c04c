/*
 * Creates the "bench" table and runs single queries against it over ODBC. The two statement lists
 * fill it by the same formulas for SQLite and PostgreSQL; the SQLite one also goes through
 * runStatements into a file that later runs reuse while its statements stay the same. Each helper
 * that takes a Target opens a connection of its own, so nothing is shared between calls.
 */
#include "BenchTable.h"

#include "EODBC.h"
#include "OdbcHandle.h"
#include "THdbc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlext.h>

#include <array>
#include <stdexcept>

namespace bench {

namespace {

/// Text for the notes: long enough for the longest slice the statements take.
QString noteFiller() {
    static const QStringList Words =
        QStringLiteral(
            "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike "
            "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu")
            .split(QLatin1Char(' '));
    QString text;
    // The longest slice starts at 50 and takes 499 characters, ending at 548, inside the 600. The
    // words hold no quote, so the text can stand in an SQL literal as it is.
    for (int i = 0; text.size() < 600; ++i)
        text += Words[i % Words.size()] + QLatin1Char(i % 7 == 6 ? '.' : ' ');
    return text;
}

// Both INSERTs name their columns from this list, so each SELECT must produce its values in this
// order.
constexpr auto ColumnsList = "id, name, qty, price, stamp, note";

// A failed call gives "?" instead of an error, so one missing detail does not spoil the whole
// description.
QString infoText(SQLHDBC connection, SQLUSMALLINT info) {
    std::array<SQLCHAR, 256> text{};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(connection, info, text.data(), SQLSMALLINT(text.size()), &length)))
        return QStringLiteral("?");
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(text.data()));
}

} // namespace

namespace table {

// Every value follows from the row number, so a rebuild gives the same data. Row 33 gets qty 1023
// % 1000 = 23, price 2613.27, a stamp 1221 seconds into 2020, and a note slice of 233 characters
// from position 34. The recursion yields 1 before it tests the limit, so the table has at least
// one row.
QStringList sqliteStatements(qint64 rows) {
    return {
        QStringLiteral("CREATE TABLE bench (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, "
                       "qty INTEGER NOT NULL, price DOUBLE NOT NULL, stamp TIMESTAMP NOT NULL, "
                       "note TEXT NOT NULL)"),
        QStringLiteral("INSERT INTO bench (%1) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%2) "
                       "SELECT i, 'Item ' || i, i * 31 % 1000, (i * 7919 % 1000000) / 100.0, "
                       "datetime(1577836800 + i * 37, 'unixepoch'), "
                       "'Note ' || i || ': ' || substr('%3', 1 + i % 50, 200 + i % 300) FROM n")
            .arg(QLatin1String(ColumnsList))
            .arg(rows)
            .arg(noteFiller())};
}

// The series is bigint, while substr takes int positions, hence the casts. VACUUM cannot run
// inside a transaction block, so these statements must be executed one by one with autocommit on.
QStringList postgresStatements(qint64 rows) {
    return {QStringLiteral("CREATE TABLE bench (id integer PRIMARY KEY, name varchar(40) NOT NULL, "
                           "qty integer NOT NULL, price double precision NOT NULL, "
                           "stamp timestamp NOT NULL, note text NOT NULL)"),
            QStringLiteral("INSERT INTO bench (%1) "
                           "SELECT i, 'Item ' || i, i * 31 % 1000, (i * 7919 % 1000000) / 100.0, "
                           "timestamp '2020-01-01 00:00:00' + i * interval '37 seconds', "
                           "'Note ' || i || ': ' || substr('%3', 1 + (i % 50)::int, "
                           "200 + (i % 300)::int) "
                           "FROM generate_series(1, %2::bigint) AS i")
                .arg(QLatin1String(ColumnsList))
                .arg(rows)
                .arg(noteFiller()),
            // Sets the hint bits now, so that the first contender's reads write no pages.
            QStringLiteral("VACUUM (FREEZE, ANALYZE) bench")};
}

QString cachedSqliteDatabase(const QString& folder, qint64 rows, const QString& driver) {
    const QStringList statements = sqliteStatements(rows);
    // Hashing the statements puts their content into the file name: a changed column, formula or
    // filler text leads to a new file instead of a stale one being reused.
    const QString version =
        QString::fromLatin1(QCryptographicHash::hash(statements.join(QLatin1Char(';')).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(8));
    const QString path =
        QDir(folder).filePath(QStringLiteral("bench-%1-%2.sqlite").arg(rows).arg(version));
    if (QFile::exists(path))
        return path;

    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    // Those of the same row count made by other statements are out of date.
    QDir dir(folder);
    // The last star also matches a ".new" file left by an interrupted build; files of other row
    // counts stay.
    for (const QString& stale :
         dir.entryList({QStringLiteral("bench-%1-*.sqlite*").arg(rows)}, QDir::Files))
        dir.remove(stale);
    // Built under another name and renamed, so an interrupted build leaves no half database.
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    Target target;
    target.Driver = driver;
    target.Attributes = {QStringLiteral("Database=") + building};
    // Disconnects before it returns, so the connection is closed when the file is renamed.
    runStatements(target, statements);
    // QFile::rename does not overwrite: if the final name has appeared in the meantime, this fails
    // and throws.
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot rename " + building.toStdString());
    return path;
}

} // namespace table

void runStatements(const Target& target, const QStringList& statements) {
    THdbc connection;
    target.ApplyTo(connection);
    connection.Connect();
    for (const QString& statement : statements) {
        // A fresh handle for each statement, released at the end of the pass and so before
        // Disconnect.
        odbc::StmtHandle handle = connection.AllocateStatement();
        // SQLExecDirect takes a non-const pointer, hence the local copy; SQL_NTS relies on the
        // terminating zero that QByteArray keeps.
        QByteArray sql = statement.toUtf8();
        const SQLRETURN status =
            SQLExecDirect(handle.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        if (status != SQL_NO_DATA) // a statement that touched no rows
            connection.Check(status, SQL_HANDLE_STMT, handle.Get());
    }
    connection.Disconnect();
}

qint64 queryNumber(const Target& target, const QString& statement) {
    THdbc connection;
    target.ApplyTo(connection);
    connection.Connect();
    odbc::StmtHandle handle = connection.AllocateStatement();
    QByteArray sql = statement.toUtf8();
    connection.Check(SQLExecDirect(handle.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                     SQL_HANDLE_STMT, handle.Get());
    // The statement has to return a row: unlike in runStatements, SQL_NO_DATA goes to Check here.
    connection.Check(SQLFetch(handle.Get()), SQL_HANDLE_STMT, handle.Get());
    // Room for the longest qint64, 19 digits with a sign and the terminating zero. Text that is no
    // whole number, such as "12.5", ends as 0 in toLongLong.
    std::array<char, 32> digits{};
    SQLLEN length = 0;
    connection.Check(
        SQLGetData(handle.Get(), 1, SQL_C_CHAR, digits.data(), SQLLEN(digits.size()), &length),
        SQL_HANDLE_STMT, handle.Get());
    // Released by hand because the handle would otherwise outlive the connection it belongs to.
    handle.Reset();
    connection.Disconnect();
    return QByteArray(digits.data()).toLongLong();
}

TargetInfo describeTarget(const Target& target) {
    THdbc connection;
    target.ApplyTo(connection);
    connection.Connect();
    const SQLHDBC handle = connection.Handle();
    // The driver manager's version is kept apart from the driver and database text. All of it is
    // read while the connection is still in scope.
    return {QStringLiteral("%1 %2, %3 %4")
                .arg(infoText(handle, SQL_DRIVER_NAME), infoText(handle, SQL_DRIVER_VER),
                     infoText(handle, SQL_DBMS_NAME), infoText(handle, SQL_DBMS_VER)),
            infoText(handle, SQL_DM_VER)};
}

} // namespace bench
