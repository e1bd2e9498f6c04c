#pragma once

#include "TDriverTraits.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <array>

/// What the driver behind one connection tells of itself (SQLGetInfo, SQLGetFunctions) and was
/// measured to do (TDriverTraits): asked once when the connection is made, and held by it
/// (THdbc::Profile) until the next connect asks again. Whatever the program asks of a driver is
/// a field here, with the driver that needs it. A driver that does not answer a question says
/// "no": each answer falls back to none rather than failing. What a cursor offers is no part of
/// it: that is read of each cursor once it has run (TCursorTraits), for the cursor type the
/// driver set in place of the one asked for.
struct TDriverProfile {
    /// The driver's file name (SQL_DRIVER_NAME: "sqlite3odbc.so", "psqlodbcw.so"), by which its
    /// measured traits are found; MDB Tools tells none.
    QString DriverName;
    /// Its version (SQL_DRIVER_VER): the traits were measured on SQLite ODBC 0.9998 and psqlODBC
    /// 13.02, and a fault that a later version mends is told apart by it.
    QString DriverVersion;
    /// The database behind it (SQL_DBMS_NAME, SQL_DBMS_VER). With the driver's name it tells the
    /// Excel driver, whose sheets are of no table type that a filter could name (TODBCCatalog).
    QString DbmsName;
    QString DbmsVersion;
    /// The quote character for names (SQL_IDENTIFIER_QUOTE_CHAR, trimmed): SQLite ODBC, psqlODBC
    /// and MDB Tools all quote with `"`. Empty where the driver quotes no names, which then
    /// takes plain names only.
    QString IdentifierQuote;
    /// The character that takes the next `_` or `%` of a catalog pattern as itself
    /// (SQL_SEARCH_PATTERN_ESCAPE): SQLite ODBC and psqlODBC `\`. Empty where the driver tells
    /// none (MDB Tools, which matches a pattern's name as a plain one).
    QString SearchPatternEscape;
    /// The case in which the database keeps a name written without quotes (SQL_IDENTIFIER_CASE:
    /// SQL_IC_UPPER, SQL_IC_LOWER, SQL_IC_SENSITIVE or SQL_IC_MIXED); 0 without an answer (MDB
    /// Tools). PostgreSQL folds such names to lower case, so the SQL window's completion writes
    /// `MixedCase` quoted; SQLite keeps them as written (SQL_IC_SENSITIVE).
    SQLUSMALLINT IdentifierCase = 0;
    /// SQLGetData reads bound columns too (SQL_GETDATA_EXTENSIONS has SQL_GD_BOUND): a value
    /// longer than its buffer is read whole. MDB Tools cannot, and such a value shows cut.
    bool CanReadBoundColumns = false;
    /// Long values go as data at execution in positioned writes, their length told first
    /// (SQL_NEED_LONG_DATA_LEN "Y": SQLite ODBC).
    bool NeedLongDataLen = false;
    /// The driver's cursors stay open across a rollback (SQL_CURSOR_ROLLBACK_BEHAVIOR is
    /// SQL_CB_PRESERVE): their rows are held by the client. psqlODBC answers SQL_CB_CLOSE where
    /// the data source sets UseDeclareFetch=1, its rows then coming from a server-side cursor.
    bool CursorsOutliveRollback = false;
    /// What the driver was measured to get wrong, by its name.
    TDriverTraits Measured;

    /// Whether a cursor's whole result is built in the client when its statement runs, on this
    /// connection (TDriverTraits::BuildsWholeResult, where the cursors outlive a rollback).
    bool BuildsWholeResult() const { return Measured.BuildsWholeResult && CursorsOutliveRollback; }

    /// Whether the driver offers an ODBC function (SQL_API_...), from the one SQLGetFunctions
    /// with SQL_API_ODBC3_ALL_FUNCTIONS at connect. SQLDescribeParam types typed SQL's
    /// parameters where it is offered (SQLite ODBC and psqlODBC); they go as character data
    /// where it is not (MDB Tools).
    bool Offers(SQLUSMALLINT function) const;

    /// Asks the driver behind `connection`, which is connected.
    static TDriverProfile Probe(SQLHDBC connection);

private:
    /// SQLGetFunctions' bitmap: a bit for each function, by its SQL_API_ number.
    std::array<SQLUSMALLINT, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE> FFunctions{};
};
