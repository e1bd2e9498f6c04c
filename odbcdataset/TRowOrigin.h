#pragma once

#include "TDataSet.h"

#include <sql.h>

class TODBCRecord;

/// Where an open data set's rows come from: moved one row a fetch in either direction, the row
/// fetched read into a record, and put back on a row read before. The driver's cursor is one
/// (TCursorReader), windows of a table's rows read by its key another (TKeyWindows).
class TRowOrigin {
public:
    virtual ~TRowOrigin() = default;

    /// Fetches the row `mode` names; false past an end.
    virtual bool Fetch(TGetMode mode) = 0;
    /// The fetched row's status (SQL_ROW_...): whether the source still holds it.
    virtual SQLUSMALLINT RowStatus() const = 0;
    /// Reads the fetched row into `record`, its bookmark included, before the next move.
    virtual void ReadRow(TODBCRecord& record) = 0;
    /// Puts the source back on the row of `record`: the next move goes on from there.
    virtual void SetTo(const TODBCRecord& record) = 0;
    /// After SetTo: the statement stands on that row fetched anew, so that its values can be read
    /// with SQLGetData.
    virtual void StandOn(const TODBCRecord& record) = 0;
};
