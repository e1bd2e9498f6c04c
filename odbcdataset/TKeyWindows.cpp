/*
 * Walks a sorted table in both directions with forward-only fetches, by running a new limited
 * query from the values of the last row read whenever the running one cannot serve the move. Start
 * runs the first window, and Described must follow before a fetch, since it resolves the column
 * indexes that the later queries are built from. Each statement goes through Execute, which also
 * rebinds the fetch buffers. ReadRow has to follow a successful fetch, because it stores the place
 * that the next window's condition starts from. FDirection, FFetched and FLimit together tell
 * whether the running window can still be used.
 */
#include "TKeyWindows.h"

#include "EODBC.h"
#include "NameQuoting.h"
#include "OdbcStatement.h"
#include "TCursorReader.h"
#include "TResultBinding.h"
#include "TStatementText.h"
#include "TTableQuery.h"

#include <algorithm>
#include <cstring>

namespace {

const QString FetchActivity = QStringLiteral("Fetching rows");

/// Room in a bookmark for a text or byte key value longer than its buffer (SQLite keeps such).
constexpr qsizetype VaryingKeyRoom = 1024;

} // namespace

TKeyWindows::TKeyWindows(odbc::Statement& statement, TResultBinding& binding, TCursorReader& reader)
    : FStatement(statement), FBinding(binding), FReader(reader) {}

bool TKeyWindows::Reads(const TSqlDialect& dialect) {
    return dialect.BuildsWholeResult && (LimitsByMaxRows(dialect.Driver) || dialect.HasLimitClause);
}

bool TKeyWindows::LimitsByMaxRows(const TDriverTraits& driver) {
    return driver.StopsAtMaxRows && !driver.KeepsLockAtMaxRows;
}

void TKeyWindows::Start(const TTableQuery& query, const TSqlDialect& dialect,
                        const QStringList& key, const QString& activity) {
    FQuery = &query;
    FDialect = dialect;
    FActivity = activity;
    FKeyNames = key;
    FOrder.clear();
    FKey.clear();
    FPlaceValues.clear();
    QList<TSortKey> order = query.Criteria().Order;
    // Key columns the sort does not name are appended ascending, so that no two rows compare equal
    // and a window can go on from exactly one place. A sort by name with key id becomes name, id.
    for (const QString& name : key)
        if (std::none_of(order.begin(), order.end(), [&name](const TSortKey& sort) {
                return sort.Field.compare(name, Qt::CaseInsensitive) == 0;
            }))
            order << TSortKey{name, false};
    FLimit = FirstWindow;
    Execute(query.Window(dialect, order, {}, LimitsByMaxRows(dialect.Driver) ? 0 : FLimit), FLimit);
    // Set only after Execute, which resets the direction to none. With no row fetched yet, FromEnd
    // can then use this window for the first move.
    FDirection = TDirection::drForward;
    FFromEnd = true;
    FFetched = 0;
    FPlace = TPlace::plBeforeFirst;
}

bool TKeyWindows::Described() {
    const auto& columns = FBinding.Columns();
    const auto find = [&columns](const QString& name) {
        return static_cast<size_t>(std::find_if(columns.begin(), columns.end(),
                                                [&name](const TODBCColumn& column) {
                                                    return column.Name.compare(
                                                               name, Qt::CaseInsensitive) == 0;
                                                }) -
                                   columns.begin());
    };
    for (const TSortKey& sort : FQuery->Criteria().Order) {
        const size_t index = find(sort.Field);
        // A sort field missing from the result gets the index columns.size(), which the check at
        // the end turns into a false return before anything indexes with it.
        FOrder.push_back(
            {index, sort.Descending, index >= columns.size() || columns[index].Nullable});
    }
    SQLLEN room = 0;
    for (const QString& name : FKeyNames) {
        const size_t index = find(name);
        FKey.push_back(index);
        // Room for each key value and the length stored before it. With an 8-byte SQLLEN, a 4-byte
        // integer and a varying text of size 20 take 8 + 4 + 8 + 1024 = 1044 bytes.
        if (index < columns.size())
            room += SQLLEN(sizeof(SQLLEN)) + (columns[index].Varies()
                                                  ? std::max(columns[index].Size, VaryingKeyRoom)
                                                  : columns[index].Size);
        // A primary key's columns hold no NULL (SQLite ODBC describes every column as nullable).
        const auto sorted =
            std::find_if(FOrder.begin(), FOrder.end(),
                         [index](const TOrderColumn& order) { return order.Index == index; });
        if (sorted == FOrder.end())
            FOrder.push_back({index, false, false});
        else
            sorted->MayBeNull = false;
    }
    // A value compared as read must be the one the database holds, or rows are passed over.
    if (std::any_of(FOrder.begin(), FOrder.end(), [this, &columns](const TOrderColumn& order) {
            return order.Index >= columns.size() ||
                   !odbc::readExactly(columns[order.Index], FDialect.Driver);
        }))
        return false;
    FBinding.ResizeBookmark(room);
    return true;
}

bool TKeyWindows::Fetch(TGetMode mode) {
    switch (mode) {
    case TGetMode::gmFirst:
        FromEnd(TDirection::drForward);
        return FetchInWindow(TDirection::drForward);
    case TGetMode::gmLast:
        FromEnd(TDirection::drBackward);
        return FetchInWindow(TDirection::drBackward);
    case TGetMode::gmNext:
        return Step(TDirection::drForward);
    case TGetMode::gmPrior:
        return Step(TDirection::drBackward);
    }
    return false;
}

// FPlace decides what a step needs: past the end in this direction there is nothing and no
// statement runs, at the opposite end the walk starts from that end, and on a row the running
// window is kept unless it runs the other way or was given up.
bool TKeyWindows::Step(TDirection direction) {
    const bool forward = direction == TDirection::drForward;
    if (FPlace == (forward ? TPlace::plAfterLast : TPlace::plBeforeFirst))
        return false;
    if (FPlace == (forward ? TPlace::plBeforeFirst : TPlace::plAfterLast))
        FromEnd(direction);
    else if (FDirection != direction)
        Run(direction, false);
    return FetchInWindow(direction);
}

void TKeyWindows::FromEnd(TDirection direction) {
    // The window that the open ran is used as long as none of its rows was fetched.
    if (FDirection != direction || !FFromEnd || FFetched != 0)
        Run(direction, true);
}

void TKeyWindows::Run(TDirection direction, bool fromEnd) {
    // Grows only while one walk goes on: 100, 400, 1600, then 2000 rows. A turn, a jump to an end
    // or a window given up (direction none) starts at 100 again. This must be worked out before
    // Execute clears FDirection.
    FLimit =
        !fromEnd && direction == FDirection ? std::min(FLimit * 4, LargestWindow) : FirstWindow;
    TTableQuery::TConditionWriter seek;
    if (!fromEnd)
        seek = [this, direction](TStatementText& statement) {
            return SeekCondition(direction, statement);
        };
    Execute(FQuery->Window(FDialect, Order(direction), seek,
                           LimitsByMaxRows(FDialect.Driver) ? 0 : FLimit),
            FLimit);
    FDirection = direction;
    FFromEnd = fromEnd;
    FFetched = 0;
}

// Gives the next row of the running window or settles that the rows have ended. The loop runs a
// new window at most once, because after Run FFetched is 0 and a failed fetch then counts as the
// end.
bool TKeyWindows::FetchInWindow(TDirection direction) {
    for (;;) {
        FBinding.Fetch().Status[0] = SQL_ROW_SUCCESS;
        if (FStatement.CallDataLong(FetchActivity, FBinding.FetchShared(), SQLFetch)) {
            ++FFetched;
            FPlace = TPlace::plOnRow;
            return true;
        }
        // Fewer rows than the limit means the database had no more. With 250 rows, the first
        // window gives 100 and the second, limited to 400, gives 150 and ends the walk. With
        // exactly 100 rows, a second, empty window is needed to find the end.
        if (FFetched < FLimit) {
            FPlace =
                direction == TDirection::drForward ? TPlace::plAfterLast : TPlace::plBeforeFirst;
            FDirection = TDirection::drNone;
            return false;
        }
        // A full window: the next goes on from its last row, which was read.
        Run(direction, false);
    }
}

void TKeyWindows::Execute(TStatementText&& statement, qint64 limit) {
    if (LimitsByMaxRows(FDialect.Driver))
        FStatement.SetAttribute(SQL_ATTR_MAX_ROWS, static_cast<SQLULEN>(limit));
    // Cleared before the calls that can fail, so that after an exception the next move runs a
    // window of its own instead of fetching from a statement that never ran.
    FDirection = TDirection::drNone;
    // The window before is given up: a statement is prepared only on a closed cursor.
    FStatement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    // Replaced only once the cursor is closed, since the parameters of the statement before stay
    // bound to the old text while it runs.
    FText = std::make_shared<TStatementText>(std::move(statement));
    odbc::executeStatement(FStatement, FActivity.isEmpty() ? FetchActivity : FActivity, FText);
    FActivity.clear();
    // A new statement text on the handle: the fetch buffers are bound to it again.
    FBinding.Rebind(FStatement);
}

QList<TSortKey> TKeyWindows::Order(TDirection direction) const {
    const auto& columns = FBinding.Columns();
    QList<TSortKey> order;
    for (const TOrderColumn& column : FOrder)
        order << TSortKey{columns[column.Index].Name,
                          column.Descending != (direction == TDirection::drBackward)};
    return order;
}

// For a sort by a, b going forward from the row (5, 7), this gives a >= ? AND ((a > ?) OR (a = ?
// AND b > ?)) with the parameters 5, 5, 5, 7. Markers and parameters must be added in the same
// order, as they are matched by position.
QString TKeyWindows::SeekCondition(TDirection direction, TStatementText& statement) const {
    // The rows beyond the place begin with its value in the first column: a bound alone that
    // the database takes from that column's index, where the alternatives below are no range
    // (each window of a sort by an indexed column was a scan from the table's start).
    QString bound;
    if (FOrder.size() > 1) {
        const TOrderColumn& first = FOrder.front();
        const bool later = first.Descending == (direction == TDirection::drBackward);
        // The bound is left out where NULLs lie beyond the place, as a comparison is not true for
        // NULL and those rows would be lost. With NULLs sorted last, going up from 5 in a nullable
        // column still has the NULL rows ahead.
        if (FPlaceValues.front().Length != SQL_NULL_DATA &&
            (later == FDialect.NullsFirst || !first.MayBeNull)) {
            AddValue(statement, first.Index, FPlaceValues.front());
            bound = Quoted(first.Index) +
                    (later ? QStringLiteral(" >= ? AND (") : QStringLiteral(" <= ? AND ("));
        }
    }
    QStringList alternatives;
    for (size_t i = 0; i < FOrder.size(); ++i) {
        const TOrderColumn& order = FOrder[i];
        // Larger values lie ahead when an ascending column is read forward or a descending one
        // backward; otherwise smaller ones do.
        const bool later = order.Descending == (direction == TDirection::drBackward);
        // Each alternative has its own parameters, in the order of its markers.
        TStatementText part;
        QStringList terms;
        for (size_t j = 0; j < i; ++j)
            terms << Equal(FOrder[j].Index, FPlaceValues[j], part);
        const QString beyond = Beyond(order, FPlaceValues[i], later, part);
        // Nothing in this column lies beyond the place, so the alternative is dropped along with
        // the parameters its equalities put in part. Had they gone straight into the statement,
        // they would have no markers.
        if (beyond.isEmpty())
            continue;
        terms << beyond;
        alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        for (TRowParameter& parameter : part.Parameters)
            statement.AddParameter(*parameter.Column, std::move(parameter.Value), parameter.CType);
    }
    if (alternatives.isEmpty())
        return QStringLiteral("1 = 0");
    const QString beyond = alternatives.join(QStringLiteral(" OR "));
    return bound.isEmpty() ? beyond : bound + beyond + QLatin1Char(')');
}

// A NULL needs IS NULL and adds no parameter, since "= ?" with a NULL matches no row.
QString TKeyWindows::Equal(size_t column, const odbc::TValueToSend& value,
                           TStatementText& statement) const {
    if (value.Length == SQL_NULL_DATA)
        return Quoted(column) + QStringLiteral(" IS NULL");
    AddValue(statement, column, value);
    return Quoted(column) + QStringLiteral(" = ?");
}

QString TKeyWindows::Beyond(const TOrderColumn& column, const odbc::TValueToSend& value, bool later,
                            TStatementText& statement) const {
    const QString name = Quoted(column.Index);
    // NULL is the least value where NULLs sort first, the greatest where they sort last.
    const bool nullLeast = FDialect.NullsFirst;
    // From a NULL, the rows ahead are all the non-NULL ones if NULL sorts before them in this
    // direction, and none otherwise. Other NULL rows are equal here and are left to the next
    // column's alternative.
    if (value.Length == SQL_NULL_DATA)
        return later == nullLeast ? name + QStringLiteral(" IS NOT NULL") : QString();
    AddValue(statement, column.Index, value);
    const QString compared = name + (later ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
    // Without the NULLs the database can seek in an index.
    return later == nullLeast || !column.MayBeNull
               ? compared
               : QLatin1Char('(') + compared + QStringLiteral(" OR ") + name +
                     QStringLiteral(" IS NULL)");
}

void TKeyWindows::AddValue(TStatementText& statement, size_t column,
                           const odbc::TValueToSend& value) const {
    statement.AddParameter(FBinding.Columns()[column], value);
    // Adjusts the parameter just added, which is why it must directly follow AddParameter.
    odbc::sendAsDriverKeeps(statement.Parameters.back(), FDialect.Driver);
}

QString TKeyWindows::Quoted(size_t column) const {
    return odbc::quoteIdentifier(FBinding.Columns()[column].Name, FDialect.Quote);
}

// Packs the key into the bookmark as a length and then the bytes, for each key column in turn.
// With an 8-byte SQLLEN, a 4-byte integer and the text "ab" use 8 + 4 + 8 + 2 = 22 bytes. A NULL
// stores SQL_NULL_DATA and no bytes, which keeps it apart from an empty value.
void TKeyWindows::ReadRow(TODBCRecord& record) {
    FReader.ReadValues(record);
    // The key's values are the row's bookmark: the same row fetched again has the same one.
    const auto& columns = FBinding.Columns();
    qsizetype used = 0;
    for (const size_t key : FKey) {
        const QByteArrayView value = odbc::valueBytes(record, columns[key], key);
        const SQLLEN length = value.isNull() ? SQLLEN(SQL_NULL_DATA) : SQLLEN(value.size());
        // Checked before either copy, so a value that does not fit raises an error and nothing is
        // written past the record's room.
        if (used + qsizetype(sizeof length) + value.size() > record.BookmarkRoom())
            throw EODBCPack("A key value of this row is longer than the room kept for it.");
        std::memcpy(record.BookmarkAt() + used, &length, sizeof length);
        used += sizeof length;
        if (!value.isEmpty())
            std::memcpy(record.BookmarkAt() + used, value.data(), size_t(value.size()));
        used += value.size();
    }
    record.SetBookmarkLength(used);
    TakePlace(record);
}

// Runs no statement. With the direction set to none, the next step differs from it and seeks from
// these values with a first-sized window.
void TKeyWindows::SetTo(const TODBCRecord& record) {
    TakePlace(record);
    FPlace = TPlace::plOnRow;
    // The next move runs a window from here.
    FDirection = TDirection::drNone;
}

void TKeyWindows::TakePlace(const TODBCRecord& record) {
    // Once a row: the buffers of the row before are used again.
    const auto& columns = FBinding.Columns();
    FPlaceValues.resize(FOrder.size());
    for (size_t i = 0; i < FOrder.size(); ++i) {
        const QByteArrayView value =
            odbc::valueBytes(record, columns[FOrder[i].Index], FOrder[i].Index);
        odbc::TValueToSend& place = FPlaceValues[i];
        // The length alone tells NULL from an empty value, and the conditions choose between IS
        // NULL and a parameter by it.
        place.Length = value.isNull() ? SQLLEN(SQL_NULL_DATA) : SQLLEN(value.size());
        place.Data.resize(value.size());
        if (!value.isEmpty())
            std::memcpy(place.Data.data(), value.data(), size_t(value.size()));
    }
}

// Puts the handle on the record's row by its key and leaves FPlace and the place values as they
// were. The window that ran is given up by Execute, so a later step seeks again from the stored
// place.
void TKeyWindows::StandOn(const TODBCRecord& record) {
    const auto& columns = FBinding.Columns();
    TStatementText statement;
    QStringList terms;
    for (const size_t key : FKey)
        terms << Equal(key, odbc::valueToSend(record, columns[key], key), statement);
    statement.Text = QStringLiteral("SELECT * FROM ") +
                     odbc::quoteIdentifier(FQuery->Table(), FDialect.Quote) +
                     QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    Execute(std::move(statement), 1);
    FBinding.Fetch().Status[0] = SQL_ROW_SUCCESS;
    if (!FStatement.CallDataLong(FetchActivity, FBinding.FetchShared(), SQLFetch))
        throw EODBCPack("The row is no longer in the table: open the table again.");
}
