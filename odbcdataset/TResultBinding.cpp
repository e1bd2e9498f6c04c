#include "TResultBinding.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "OdbcStatement.h"
#include "TCursorTraits.h"
#include "THdbc.h"

#include <optional>

namespace {

/// The number of result columns. Some drivers (SQLite ODBC) do not answer the count of column 0
/// (07009); SQLNumResultCols counts then. A statement without a result set (an UPDATE, DDL) has
/// no column 0 to describe either: it opens with no fields, and its first fetch says what the
/// driver thinks.
SQLLEN columnCount(odbc::Statement& statement) {
    SQLLEN count = 0;
    const SQLRETURN counted =
        statement.Run(SQLColAttribute, SQLUSMALLINT(0), SQLUSMALLINT(SQL_DESC_COUNT),
                      static_cast<SQLPOINTER>(nullptr), SQLSMALLINT(0),
                      static_cast<SQLSMALLINT*>(nullptr), &count);
    if (SQL_SUCCEEDED(counted) && count > 0)
        return count;
    std::optional<EODBC> failure;
    if (!SQL_SUCCEEDED(counted)) {
        try {
            statement.Check(counted);
        } catch (const EODBC& error) {
            failure = error;
        }
    }
    SQLSMALLINT resultColumns = 0;
    statement.Call(SQLNumResultCols, &resultColumns);
    if (resultColumns > count)
        return resultColumns;
    if (failure && (resultColumns != 0 || failure->IsConnectionFailure()))
        throw *failure;
    return count;
}

} // namespace

void TResultBinding::Describe(odbc::Statement& statement, const TCursorTraits& cursor) {
    const SQLLEN count = columnCount(statement);
    FColumns.clear();
    qsizetype offset = 0;
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        TODBCColumn column;
        SQLSMALLINT nullable = 0;
        statement.Call(SQLDescribeCol, number, name, SQLSMALLINT(sizeof name), &nameLength,
                       &column.SqlType, &column.ColumnSize, &column.DecimalDigits, &nullable);
        column.Number = number;
        column.Name = odbc::fromAnsi(name, sizeof name);
        const bool isUnsigned =
            statement.NumericColumnAttribute(number, SQL_DESC_UNSIGNED, SQL_FALSE) == SQL_TRUE;
        column.ReadOnly =
            statement.NumericColumnAttributeOr(number, SQL_DESC_UPDATABLE,
                                               SQL_ATTR_READWRITE_UNKNOWN) == SQL_ATTR_READONLY;
        // Column sizes count characters; a buffer needs bytes.
        const bool sized = column.SqlType == SQL_CHAR || column.SqlType == SQL_VARCHAR ||
                           column.SqlType == SQL_WCHAR || column.SqlType == SQL_WVARCHAR ||
                           column.SqlType == SQL_BINARY || column.SqlType == SQL_VARBINARY ||
                           column.SqlType == SQL_GUID;
        const SQLLEN octetLength =
            sized ? statement.NumericColumnAttributeOr(number, SQL_DESC_OCTET_LENGTH, 0) : 0;
        // A type the grid cannot show is left out; the rest shows.
        if (!odbc::bindColumn(column, octetLength, isUnsigned, cursor.Driver.Measured))
            continue;
        if (!column.Long) {
            column.Offset = offset;
            // Every value aligned for its type.
            offset += (column.Size + 7) & ~qsizetype(7);
        }
        FColumns.push_back(column);
    }
    FVaryingColumns.clear();
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const TODBCColumn& column = FColumns[i];
        // A number, date or time always fits its buffer: only text and bytes can come cut.
        if (column.Long)
            FVaryingColumns.emplace_back(i, SQLLEN(-1));
        else if (column.CType == SQL_C_CHAR)
            FVaryingColumns.emplace_back(i, SQLLEN(column.Size - 1));
        else if (column.CType == SQL_C_BINARY)
            FVaryingColumns.emplace_back(i, SQLLEN(column.Size));
    }
    FFetch->Row.Shape(offset, FColumns.size(), cursor.BookmarkLength);
}

void TResultBinding::Bind(odbc::Statement& statement) {
    for (size_t i = 0; i < FColumns.size(); ++i)
        statement.Check(BindColumn(statement, i));
    // MDB Tools refuses a row status array (HY092): its rows are then all taken as usable (the
    // refusal is an answer).
    statement.Run(SQLSetStmtAttr, SQLINTEGER(SQL_ATTR_ROW_STATUS_PTR),
                  static_cast<SQLPOINTER>(FFetch->Status), SQLINTEGER(0));
}

void TResultBinding::Rebind(odbc::Statement& statement) noexcept {
    for (size_t i = 0; i < FColumns.size(); ++i)
        BindColumn(statement, i);
}

SQLRETURN TResultBinding::BindColumn(odbc::Statement& statement, size_t index) noexcept {
    const TODBCColumn& column = FColumns[index];
    TODBCRecord& row = FFetch->Row;
    return statement.Run(SQLBindCol, column.Number, column.CType,
                         column.Long ? nullptr : static_cast<SQLPOINTER>(row.Row() + column.Offset),
                         column.Long ? SQLLEN(0) : static_cast<SQLLEN>(column.Size),
                         column.Long ? nullptr : row.IndicatorPointer(index));
}

void TResultBinding::Clear() noexcept {
    FColumns.clear();
    FVaryingColumns.clear();
    // A call given up may still write into the fetch buffers: it keeps them, and new ones
    // take their place.
    if (FFetch.use_count() > 1)
        FFetch = std::make_shared<TFetchBuffers>();
    else
        FFetch->Row.Shape(0, 0, 0);
}
