#pragma once

#include <QString>

#include <sql.h>

class EODBC;

/// What drivers were measured to do that ODBC gives no way to ask about without writing data,
/// kept by the driver's own name (SQLGetInfo SQL_DRIVER_NAME). A driver that is not named here
/// is trusted to do what it reports it offers, and to hand over values as the database keeps
/// them only where the ODBC types leave no room for doubt. The tests on the real drivers fail
/// the day a driver behaves otherwise than recorded here.
struct TDriverTraits {
    /// SQLSetPos(SQL_UPDATE) and SQLBulkOperations(SQL_ADD) write every bound column, those
    /// whose indicator says SQL_COLUMN_IGNORE included, converting lossily (SQLite ODBC 0.9998:
    /// a timestamp loses its seconds, an integer holding 5000000000 becomes 705032704). Rows
    /// are then changed and added by generated statements of the changed columns only.
    bool WritesIgnoredColumns = false;
    /// Positioned update and delete reach another row than the one fetched: SQLite ODBC 0.9998
    /// puts its cursor back on a row by a bookmark that may be another row's too (below), and
    /// then writes or deletes the row it landed on. Rows are then changed and deleted by
    /// generated statements with the key.
    bool ReachesOtherRows = false;
    /// A row's bookmark may be another row's too: SQLite ODBC 0.9998 gives the value of a result
    /// column that it takes for the rowid, on a table whose key has several columns the first
    /// key column's ((1, 3402) and (1, 3389) both get 1), and a fetch by bookmark then finds
    /// the first such row. Rows are found again by their number in the result instead
    /// (SQL_FETCH_ABSOLUTE, the last row's number from SQL_DIAG_CURSOR_ROW_COUNT).
    bool BookmarksMayRepeat = false;
    /// Integer columns hold wider values than the type the driver describes: SQLite ODBC 0.9998
    /// describes SQLite's 64-bit integers as SQL_INTEGER or SQL_SMALLINT, and cuts them to the
    /// bound size without a word (5000000000 becomes 705032704, 70000 becomes 4464). They are
    /// read as 64-bit integers. (MDB Tools 1.0 fails a fetch into a 64-bit buffer.)
    bool DescribesIntegersNarrow = false;
    /// Floating-point values come as the database keeps them, so that one sent back compares
    /// equal (psqlODBC 13.02, measured down to the least and greatest doubles and reals).
    /// SQLite ODBC 0.9998 hands doubles over rounded to 15 digits.
    bool ReadsFloatsExactly = false;
    /// Dates, times and timestamps come as the database keeps them, so that one sent back
    /// compares equal (psqlODBC 13.02, microseconds included; a time's fraction has no place in
    /// the ODBC time structure on any driver). SQLite keeps them as text in any form, which
    /// SQLite ODBC 0.9998 parses; a timestamp parameter it sends as text with milliseconds,
    /// which equals no other form.
    bool ReadsDateTimesExactly = false;

    /// Positioned update and add are built by the driver from the result's column names, and
    /// break a name holding a double quote (psqlODBC 13.02: 42601 "zero-length delimited
    /// identifier"). A result with such a column is then written by generated statements.
    bool MisquotesColumnNames = false;
    /// Dates and times are kept as text in whatever form they were written (SQLite), and the
    /// driver writes a timestamp parameter in a form of its own ('2024-01-02 03:04:05.000',
    /// SQLite ODBC 0.9998): they are sent as text, in the form the grid shows and the user
    /// typed ('2024-01-02 03:04:05', a fraction only where there is one).
    bool KeepsDateTimesAsText = false;
    /// SQLTables compares each entry of its table-type list as written, blanks included: given
    /// 'TABLE', 'VIEW', SQLite ODBC 0.9998 lists tables only (" 'VIEW'" names no type). The
    /// list is then sent without blanks ('TABLE','VIEW').
    bool ReadsTypeListUntrimmed = false;
    /// A cursor that may write (any concurrency but read-only) on one table or view selects
    /// the row's identity along with it (psqlODBC 13.02 with UpdatableCursors=1: the ctid),
    /// which a view has not: the statement fails (42703, column "ctid" does not exist) and
    /// does nothing. It then runs on a read-only cursor, whose rows are written by statement.
    bool SelectsRowIdentity = false;

    /// Whether `error` is the failure SelectsRowIdentity describes.
    bool LacksRowIdentity(const EODBC& error) const;
    /// Columns keep values of any length whatever size they declare, and the driver describes a
    /// size of its own where none is declared (SQLite; SQLite ODBC 0.9998 describes `blob` as
    /// SQL_BINARY of 255 bytes, and a `varbinary(20)` keeps a megabyte): a binary column's
    /// described size bounds none of its values, which are then read as long ones.
    bool KeepsValuesBeyondDeclaredSize = false;
    /// Asked for a binary value into no room, to tell whether it is NULL, the driver decodes all
    /// of it and keeps the copy (SQLite ODBC 0.9998 holds a result's blobs as hex text: 1.8 s and
    /// 500 MB for a value of 500 MB, at every fetch of its row); asked for it as text, it only
    /// measures the hex (30 ms). Whether a long binary value is NULL is then asked as text.
    /// (psqlODBC is the other way round: it converts the value to give it as text.)
    bool DecodesBinaryToMeasureIt = false;
    /// A cursor's result is built whole in the client when its statement runs, the rows to be
    /// fetched read before the first is handed over (SQLite ODBC 0.9998, any cursor type;
    /// psqlODBC 13.02 unless the data source sets UseDeclareFetch=1 and it fetches through a
    /// server-side cursor): a million rows take a second and 600 MB before the first shows.
    /// Where it holds for the connection (TDriverProfile::BuildsWholeResult), a table with a key
    /// is read in windows of rows by its key instead (TKeyWindows).
    bool BuildsWholeResult = false;
    /// SQL_ATTR_MAX_ROWS stops the driver building a result at that many rows (SQLite ODBC
    /// 0.9998). psqlODBC 13.02 reads every row the server sends whatever it is set to: a
    /// window's rows are limited there by the database's own clause (TSqlDialect::HasLimitClause).
    bool StopsAtMaxRows = false;
    /// Stopped there, the statement is not finished: SQLite ODBC 0.9998 keeps the database's read
    /// lock while the cursor stays open, and every other connection's write fails ("database is
    /// locked"). A window's rows are then limited by the database's own clause, which finishes
    /// the statement as it runs.
    bool KeepsLockAtMaxRows = false;
    /// A primary key's column may hold NULL unless it is declared NOT NULL (SQLite, where
    /// SQLColumns then tells SQL_NO_NULLS, as it does for a WITHOUT ROWID table's key). Such a
    /// key is no bookmark, and windows by it would pass its NULL rows over.
    bool KeysMayHoldNull = false;
    /// Every table without WITHOUT ROWID has a rowid, which a column declared INTEGER PRIMARY
    /// KEY is another name for (SQLite): `SELECT rowid` names that column. It never holds NULL,
    /// though SQLite ODBC's SQLColumns describes it as nullable.
    bool HasRowid = false;

    /// In a catalog pattern the escape character cannot itself be escaped: where no `_` or `%`
    /// follows it, it stands for itself (psqlODBC 13.02: the pattern `a\\b` matches a table
    /// named `a\\b`, the table `a\b` only `a\b`). It is then left as it is in a pattern.
    bool PatternEscapeStandsForItself = false;
    /// SQLColumns gives sizes and decimal digits that describe nothing: SQLite ODBC 0.9998 has
    /// DECIMAL_DIGITS 10 (and NUM_PREC_RADIX 0) for every column and a decimal(12,4)'s scale as
    /// its COLUMN_SIZE. The type's name, the declared type whole ("decimal(12,4)"), says it all.
    bool MisstatesCatalogSizes = false;

    /// The traits of the driver that SQL_DRIVER_NAME names ("sqlite3odbc.so", "psqlodbcw.so");
    /// a connection's are in its driver profile (TDriverProfile::Measured).
    static TDriverTraits ForDriver(const QString& driverName);
};
