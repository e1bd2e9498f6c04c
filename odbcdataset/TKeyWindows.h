#pragma once

#include "ColumnKinds.h"
#include "TRowCriteria.h"
#include "TRowOrigin.h"
#include "TSqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCursorReader;
class TResultBinding;
class TTableQuery;
struct TStatementText;

namespace odbc {
class Statement;
}

/// A table's rows read in windows by its key, where the driver would build a cursor's whole
/// result when the statement runs: the first rows in the table's order (its sort, then its key)
/// with a row limit, the next and the previous window from the last or first row read by a
/// condition on its values in that order, the last rows in reverse order, and a row again by its
/// key, which is its bookmark. Each window is a forward-only statement on the data set's own
/// handle, which stands on the row fetched last, so that its values are read as from the
/// driver's cursor (TCursorReader). Every value goes as a parameter. The table is as it is at
/// each window: rows others add or remove show or vanish as their place is fetched.
class TKeyWindows : public TRowOrigin {
public:
    /// The rows of the first window; later ones in the same direction take four times more, up
    /// to LargestWindow: few statements for a walk, and no step that waits long for its window
    /// (psqlODBC reads 2,000 rows in about 5 ms, SQLite ODBC in 2).
    static constexpr qint64 FirstWindow = 100;
    static constexpr qint64 LargestWindow = 2000;

    TKeyWindows(odbc::Statement& statement, TResultBinding& binding, TCursorReader& reader);

    /// Whether tables are read in windows on the connection of `dialect`: its driver builds a
    /// cursor's whole result at once, and a window's rows can be limited without that.
    static bool Reads(const TSqlDialect& dialect);
    /// Whether a window's rows are limited by SQL_ATTR_MAX_ROWS, not by the database's clause:
    /// where the driver stops building the result there and leaves the database free.
    static bool LimitsByMaxRows(const TDriverTraits& driver);
    /// Runs the first window of `query`'s table (told as `activity`), in its order and then by
    /// `key`, the names of its key's columns: the result to describe. `query` stays while open.
    void Start(const TTableQuery& query, const TSqlDialect& dialect, const QStringList& key,
               const QString& activity);
    /// Once the first window's result is described: finds the columns of the order and lays
    /// out the rows' bookmarks. False where the order has a column whose values cannot be
    /// compared as read (a long value, or one the driver does not hand over exactly), and the
    /// table is to be read through the driver's cursor.
    bool Described();

    bool Fetch(TGetMode mode) override;
    SQLUSMALLINT RowStatus() const override { return SQL_ROW_SUCCESS; }
    void ReadRow(TODBCRecord& record) override;
    void SetTo(const TODBCRecord& record) override;
    void StandOn(const TODBCRecord& record) override;

private:
    enum class TPlace { plBeforeFirst, plOnRow, plAfterLast };
    enum class TDirection { drNone, drForward, drBackward };
    struct TOrderColumn {
        size_t Index = 0;
        bool Descending = false;
        /// A key column holds no NULL, whatever the driver describes.
        bool MayBeNull = true;
    };

    /// Moves one row in `direction` from the place.
    bool Step(TDirection direction);
    /// Runs the window from the start of the rows in `direction`, unless it runs unread.
    void FromEnd(TDirection direction);
    /// Runs the window in `direction`: from that end of the rows where `fromEnd`, else beyond
    /// the place; a window after a full one in the same direction takes more rows.
    void Run(TDirection direction, bool fromEnd);
    /// Fetches the window's next row, running the next window where this one was full.
    bool FetchInWindow(TDirection direction);
    /// Prepares and executes `statement` for at most `limit` rows.
    void Execute(TStatementText&& statement, qint64 limit);
    /// The order's columns, reversed for `direction` backward.
    QList<TSortKey> Order(TDirection direction) const;
    /// The rows beyond the place in `direction`, column by column: (a > ?) OR (a = ? AND b > ?).
    QString SeekCondition(TDirection direction, TStatementText& statement) const;
    /// Whether a column's value equals `value`, NULL as NULL.
    QString Equal(size_t column, const odbc::TValueToSend& value, TStatementText& statement) const;
    /// Whether a column's value comes after `value` in ascending order (`later`) or before it,
    /// NULL where the database sorts it; empty where no value does.
    QString Beyond(const TOrderColumn& column, const odbc::TValueToSend& value, bool later,
                   TStatementText& statement) const;
    /// A value of `column` as the statement's next parameter.
    void AddValue(TStatementText& statement, size_t column, const odbc::TValueToSend& value) const;
    QString Quoted(size_t column) const;
    /// The windows go on from `record`'s row.
    void TakePlace(const TODBCRecord& record);

    odbc::Statement& FStatement;
    TResultBinding& FBinding;
    TCursorReader& FReader;
    const TTableQuery* FQuery = nullptr;
    TSqlDialect FDialect;
    QString FActivity;
    QStringList FKeyNames;
    std::vector<TOrderColumn> FOrder;
    std::vector<size_t> FKey;
    /// The values in the order's columns of the row the windows go on from.
    std::vector<odbc::TValueToSend> FPlaceValues;
    TPlace FPlace = TPlace::plBeforeFirst;
    /// The running window's direction; none where the statement holds no window.
    TDirection FDirection = TDirection::drNone;
    bool FFromEnd = false;
    qint64 FLimit = FirstWindow;
    qint64 FFetched = 0;
    /// The running statement, its parameters bound while it runs.
    std::shared_ptr<TStatementText> FText;
};
