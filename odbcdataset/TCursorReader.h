#pragma once

#include "TRowOrigin.h"

#include <sql.h>

struct TCursorTraits;
struct TODBCColumn;
class TODBCRecord;
class TResultBinding;

namespace odbc {
class Statement;
}

/// Moves a result's cursor and reads its rows into records: one row a fetch, in either
/// direction; back on a row by its bookmark, or by its number where the driver's bookmarks may
/// repeat; after each fetched row, whether its long values are NULL (their values are read
/// only when asked, TDataSet::ReadValue; whole on a cursor that moves only forward), values
/// longer than their buffers, and its bookmark.
class TCursorReader : public TRowOrigin {
public:
    TCursorReader(odbc::Statement& statement, TResultBinding& binding, TCursorTraits& cursor);

    /// A fresh cursor: before its first row.
    void Opened() { FRowNumber = 0; }
    /// Fetches the row `mode` names; false past an end. The row's status tells whether the
    /// cursor still holds it (RowStatus).
    bool Fetch(TGetMode mode) override;
    /// The fetched row's status (SQL_ROW_...); SQL_ROW_SUCCESS where the driver marks none.
    SQLUSMALLINT RowStatus() const override;
    /// Reads the fetched row into `record`, its bookmark included.
    void ReadRow(TODBCRecord& record) override;
    /// Reads the fetched row's values into `record`, without its bookmark.
    void ReadValues(TODBCRecord& record);
    /// Puts the cursor back on the row of `record`, fetching it.
    void SetTo(const TODBCRecord& record) override;
    /// SetTo fetched the row already.
    void StandOn(const TODBCRecord&) override {}
    /// Reads every column of `other`'s current row into `record` (laid out as the result's rows)
    /// with SQLGetData, in the result's order.
    void ReadByGetData(odbc::Statement& other, TODBCRecord& record);
    /// Empties `record` for a new row: laid out as the result's rows, every value NULL.
    void Clear(TODBCRecord& record) const;
    /// Has `rows` stand on `record`'s row and reads its long values whole into it, up to `limit`
    /// bytes in all; false, with what was read dropped, where they hold more. A cursor that
    /// moves only forward read them with the row already.
    bool ReadLongValues(TRowOrigin& rows, TODBCRecord& record, qsizetype limit);

private:
    /// The cursor's row number after a fetch in `mode` from row `from` found a row or not.
    SQLLEN RowNumberAfter(TGetMode mode, bool fetched, SQLLEN from) const;
    void ReadBookmark(TODBCRecord& record);
    /// The type a long value is asked in to tell whether it is NULL, and its length: its own,
    /// or text where the driver would decode all of it (TDriverTraits::DecodesBinaryToMeasureIt).
    SQLSMALLINT MeasuredAs(const TODBCColumn& column) const;
    /// Reads a text or byte value of `statement`'s current row into `record`, kept apart from
    /// the bound row: whole, or of a long value only whether it is NULL.
    void ReadApart(odbc::Statement& statement, TODBCRecord& record, size_t index,
                   SQLUSMALLINT number) const;

    odbc::Statement& FStatement;
    TResultBinding& FBinding;
    TCursorTraits& FCursor;
    /// The number of the row the cursor stands on where rows are numbered: 0 before the first,
    /// the row count + 1 after the last, -1 where not known.
    SQLLEN FRowNumber = -1;
};
