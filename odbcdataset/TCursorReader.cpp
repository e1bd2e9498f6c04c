#include "TCursorReader.h"

#include "EODBC.h"
#include "OdbcStatement.h"
#include "TCursorTraits.h"
#include "THdbc.h"
#include "TResultBinding.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

const char* const NoTotalMessage =
    "Unable to retrieve blob.  You may have to increase the BlobSize property.";

const QString FetchActivity = QStringLiteral("Fetching rows");

} // namespace

TCursorReader::TCursorReader(odbc::Statement& statement, TResultBinding& binding,
                             TCursorTraits& cursor)
    : FStatement(statement), FBinding(binding), FCursor(cursor) {}

bool TCursorReader::Fetch(TGetMode mode) {
    TFetchBuffers& fetch = FBinding.Fetch();
    const std::shared_ptr<TFetchBuffers>& buffers = FBinding.FetchShared();
    fetch.Status[0] = TFetchBuffers::NoStatus;
    // Where a failed fetch left the cursor is not known.
    const SQLLEN from = std::exchange(FRowNumber, -1);
    bool fetched = false;
    switch (mode) {
    case TGetMode::gmNext:
        fetched = FStatement.CallDataLong(FetchActivity, buffers, SQLFetch);
        break;
    case TGetMode::gmPrior:
        fetched = FStatement.CallDataLong(FetchActivity, buffers, SQLFetchScroll,
                                          SQLSMALLINT(SQL_FETCH_PRIOR), SQLLEN(0));
        break;
    case TGetMode::gmFirst:
        fetched = FStatement.CallDataLong(FetchActivity, buffers, SQLFetchScroll,
                                          SQLSMALLINT(SQL_FETCH_FIRST), SQLLEN(0));
        break;
    case TGetMode::gmLast:
        fetched = FStatement.CallDataLong(FetchActivity, buffers, SQLFetchScroll,
                                          SQLSMALLINT(SQL_FETCH_LAST), SQLLEN(0));
        break;
    }
    if (FCursor.NumbersRows)
        FRowNumber = RowNumberAfter(mode, fetched, from);
    if (fetch.Status[0] != TFetchBuffers::NoStatus)
        FCursor.MarksRows = FCursor.MarksRows || fetched;
    else // drivers that do not fill the status array leave the row usable
        fetch.Status[0] = SQL_ROW_SUCCESS;
    return fetched;
}

SQLUSMALLINT TCursorReader::RowStatus() const {
    return FBinding.Fetch().Status[0];
}

SQLLEN TCursorReader::RowNumberAfter(TGetMode mode, bool fetched, SQLLEN from) const {
    switch (mode) {
    case TGetMode::gmFirst:
        return fetched ? 1 : 0;
    case TGetMode::gmLast:
        return fetched ? FCursor.RowCount : 0;
    case TGetMode::gmNext:
        return !fetched ? FCursor.RowCount + 1 : from < 0 ? -1 : from + 1;
    case TGetMode::gmPrior:
        return !fetched ? 0 : from < 0 ? -1 : from - 1;
    }
    return -1;
}

void TCursorReader::ReadRow(TODBCRecord& record) {
    ReadValues(record);
    ReadBookmark(record);
}

void TCursorReader::ReadValues(TODBCRecord& record) {
    record.Added = false;
    record.KeyChanged = false;
    // Values, indicators and cleared marks in one copy.
    record.CopyBlock(FBinding.Fetch().Row);
    const auto& columns = FBinding.Columns();
    if (record.Apart.size() != columns.size())
        record.Apart.resize(columns.size());
    for (const auto& [i, room] : FBinding.VaryingColumns()) {
        if (room >= 0) {
            const SQLLEN indicator = record.Indicator(i);
            if (indicator == SQL_NULL_DATA || (indicator != SQL_NO_TOTAL && indicator <= room))
                continue;
            // A value longer than its buffer (01004) is never shown cut as if it were whole.
            if (!FCursor.Driver.CanReadBoundColumns) {
                record.SetCutShort(i, true);
                continue;
            }
        }
        ReadApart(FStatement, record, i, columns[i].Number);
    }
}

void TCursorReader::ReadApart(odbc::Statement& statement, TODBCRecord& record, size_t index,
                              SQLUSMALLINT number) const {
    const TODBCColumn& column = FBinding.Columns()[index];
    if (column.Long && FCursor.UseBookmarks) {
        // The row holds whether there is a value, not the value: it shows as its placeholder,
        // is never written back, and a viewer has the row fetched again to read it.
        const bool present = statement.HoldsValue(number, MeasuredAs(column));
        if (!record.Apart[index].isEmpty())
            record.Apart[index].resize(0);
        record.SetHeldApart(index, present);
        record.SetIndicator(index, present ? 0 : SQL_NULL_DATA);
        return;
    }
    // A cursor that moves only forward cannot fetch the row again: its long values are read
    // with it.
    const bool present =
        statement.GetDataInto(record.Apart[index], number, column.CType, odbc::BlobSize,
                              column.Long ? NoTotalMessage : nullptr);
    record.SetHeldApart(index, present);
    record.SetIndicator(index, present ? record.Apart[index].size() : SQL_NULL_DATA);
}

void TCursorReader::ReadBookmark(TODBCRecord& record) {
    if (!FCursor.UseBookmarks) {
        record.SetBookmarkLength(0);
        return;
    }
    if (FCursor.NumbersRows) {
        // A row that cannot be told apart from others must not be found again as one of them.
        if (FRowNumber <= 0 || FRowNumber > FCursor.RowCount)
            throw EODBCPack("The row's number in the result is not known.");
        std::memcpy(record.BookmarkAt(), &FRowNumber, sizeof FRowNumber);
        record.SetBookmarkLength(sizeof FRowNumber);
        return;
    }
    FStatement.Call(SQLSetPos, SQLSETPOSIROW(1), SQLUSMALLINT(SQL_POSITION),
                    SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
    // Straight into the record's block, which has the room described for it.
    SQLLEN length = 0;
    const SQLRETURN status = FStatement.Call(
        SQLGetData, SQLUSMALLINT(0), SQLSMALLINT(SQL_C_VARBOOKMARK),
        static_cast<SQLPOINTER>(record.BookmarkAt()), FCursor.BookmarkLength, &length);
    if (status == SQL_SUCCESS_WITH_INFO && length > FCursor.BookmarkLength)
        throw EODBCPack("Bookmark longer than its buffer.");
    record.SetBookmarkLength(length > 0 ? std::min(length, FCursor.BookmarkLength)
                                        : FCursor.BookmarkLength);
}

void TCursorReader::SetTo(const TODBCRecord& record) {
    TFetchBuffers& fetch = FBinding.Fetch();
    const std::shared_ptr<TFetchBuffers>& buffers = FBinding.FetchShared();
    if (FCursor.NumbersRows) {
        SQLLEN number = 0;
        if (record.BookmarkLength() == sizeof number)
            std::memcpy(&number, record.BookmarkAt(), sizeof number);
        FRowNumber = -1;
        fetch.Status[0] = SQL_ROW_SUCCESS;
        // A row without a number (added here) is no row of the result: the driver says so.
        FStatement.CallLong(FetchActivity, buffers, SQLFetchScroll, SQLSMALLINT(SQL_FETCH_ABSOLUTE),
                            number);
        FRowNumber = number;
        return;
    }
    // Without bookmarks the driver refuses this, and says so in its own words.
    fetch.Bookmark = record.BookmarkLength() == 0 ? QByteArray(8, '\0') : record.Bookmark();
    FStatement.Call(SQLSetStmtAttr, SQLINTEGER(SQL_ATTR_FETCH_BOOKMARK_PTR),
                    static_cast<SQLPOINTER>(fetch.Bookmark.data()), SQLINTEGER(SQL_IS_POINTER));
    fetch.Status[0] = SQL_ROW_SUCCESS;
    FStatement.CallLong(FetchActivity, buffers, SQLFetchScroll, SQLSMALLINT(SQL_FETCH_BOOKMARK),
                        SQLLEN(0));
}

void TCursorReader::Clear(TODBCRecord& record) const {
    record.ShapeLike(FBinding.Fetch().Row);
    record.Apart.assign(FBinding.Columns().size(), QByteArray());
    record.Added = false;
    record.KeyChanged = false;
}

bool TCursorReader::ReadLongValues(TRowOrigin& rows, TODBCRecord& record, qsizetype limit) {
    if (!FCursor.UseBookmarks)
        return true;
    const auto& columns = FBinding.Columns();
    std::vector<size_t> present;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Long && record.Indicator(i) != SQL_NULL_DATA)
            present.push_back(i);
    if (present.empty())
        return true;
    const auto standOn = [&rows, &record] {
        rows.SetTo(record);
        rows.StandOn(record);
    };
    // Measured first, as a fetch asks whether they are NULL: a value too large is never read.
    standOn();
    qint64 total = 0;
    for (const size_t i : present) {
        const SQLSMALLINT measuredAs = MeasuredAs(columns[i]);
        const SQLLEN length = FStatement.ValueLength(columns[i].Number, measuredAs);
        // Bytes measured as text come as two hexadecimal digits each.
        if (length > 0)
            total += measuredAs == columns[i].CType ? length : length / 2;
    }
    if (total > limit)
        return false;
    standOn();
    qsizetype left = limit;
    for (const size_t i : present) {
        const TODBCColumn& column = columns[i];
        QByteArray& value = record.Apart[i];
        value.clear();
        // Large pieces: few calls for a value of megabytes.
        constexpr qsizetype PieceSize = 1024 * 1024;
        const bool read = FStatement.ReadPieces(column.Number, column.CType, PieceSize,
                                                [&value, &left](QByteArrayView piece, qint64) {
                                                    left -= piece.size();
                                                    if (left < 0)
                                                        return false;
                                                    value.append(piece);
                                                    return true;
                                                });
        if (left < 0) {
            for (const size_t j : present)
                record.Apart[j].clear();
            return false;
        }
        record.SetHeldApart(i, read);
        record.SetIndicator(i, read ? value.size() : SQL_NULL_DATA);
    }
    return true;
}

SQLSMALLINT TCursorReader::MeasuredAs(const TODBCColumn& column) const {
    return column.CType == SQL_C_BINARY && FCursor.Driver.Measured.DecodesBinaryToMeasureIt
               ? SQLSMALLINT(SQL_C_CHAR)
               : column.CType;
}

void TCursorReader::ReadByGetData(odbc::Statement& other, TODBCRecord& record) {
    // Every field starts without a value; the caller keeps the row's bookmark.
    Clear(record);
    const auto& columns = FBinding.Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const TODBCColumn& column = columns[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        if (column.Varies()) {
            ReadApart(other, record, i, number);
            continue;
        }
        other.Call(SQLGetData, number, column.CType,
                   static_cast<SQLPOINTER>(record.Row() + column.Offset),
                   static_cast<SQLLEN>(column.Size), record.IndicatorPointer(i));
    }
}
