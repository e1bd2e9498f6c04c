#pragma once

#include "ColumnKinds.h"
#include "TODBCRecord.h"

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

struct TCursorTraits;

namespace odbc {
class Statement;
}

/// What the driver writes as it fetches: shared with a call that may outlive the data set's use
/// of it (a call given up goes on with them).
struct TFetchBuffers {
    /// No status of a row (SQL_ROW_...): what a driver that does not fill the array leaves.
    static constexpr SQLUSMALLINT NoStatus = 0xFFFF;

    /// The bound values and indicators, laid out as in every record, which takes them with one
    /// copy.
    TODBCRecord Row;
    SQLUSMALLINT Status[1] = {SQL_ROW_SUCCESS};
    /// The bookmark the cursor is put back on a row by.
    QByteArray Bookmark;
};

/// The columns of a result and the buffers its rows are fetched into: described, each given its
/// kind (those the grid cannot show left out), laid out and bound once the statement has run.
class TResultBinding {
public:
    /// Describes the result of `statement`'s execution and lays out the fetch buffers.
    void Describe(odbc::Statement& statement, const TCursorTraits& cursor);
    /// Binds the fetch buffers and the row status array to `statement`.
    void Bind(odbc::Statement& statement);
    /// Binds the fetch buffers again after a positioned operation bound others, however it
    /// ended. Binding is the driver's own bookkeeping and reaches no server: the same arguments
    /// as before, which a driver only checks for itself.
    void Rebind(odbc::Statement& statement) noexcept;
    /// Forgets the result; the statement's bindings are gone already.
    void Clear() noexcept;

    std::vector<TODBCColumn>& Columns() { return FColumns; }
    const std::vector<TODBCColumn>& Columns() const { return FColumns; }
    /// The text, bytes and long columns, each with the longest value its buffer holds whole;
    /// -1 for a long column, read whole after every fetch. Kept beside the columns: it is
    /// read for every fetched row.
    const std::vector<std::pair<size_t, SQLLEN>>& VaryingColumns() const { return FVaryingColumns; }
    TFetchBuffers& Fetch() { return *FFetch; }
    const TFetchBuffers& Fetch() const { return *FFetch; }
    /// The fetch buffers, for a long call that writes into them (see TLongCall::KeepAlive).
    const std::shared_ptr<TFetchBuffers>& FetchShared() const { return FFetch; }

private:
    SQLRETURN BindColumn(odbc::Statement& statement, size_t index) noexcept;

    std::vector<TODBCColumn> FColumns;
    std::vector<std::pair<size_t, SQLLEN>> FVaryingColumns;
    std::shared_ptr<TFetchBuffers> FFetch = std::make_shared<TFetchBuffers>();
};
