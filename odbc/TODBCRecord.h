#pragma once

#include "TDataSet.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <vector>

/// How a result column is bound and read.
struct TODBCColumn {
    SQLUSMALLINT Number = 0;
    QString Name;
    SQLSMALLINT SqlType = 0;
    SQLSMALLINT CType = 0;
    TFieldType FieldType = TFieldType::ftString;
    /// As described: characters or digits, and digits after the point.
    SQLULEN ColumnSize = 0;
    SQLSMALLINT DecimalDigits = 0;
    /// The driver says the column cannot be written (SQL_DESC_UPDATABLE).
    bool ReadOnly = false;
    /// Long values are not bound: read with SQLGetData after each fetch.
    bool Long = false;
    /// Where the value lies in the bound row, and its size there.
    qsizetype Offset = 0;
    qsizetype Size = 0;
};

/// One row: the bound values as the driver wrote them (or as the user changed them), the values
/// held whole on their own, and the row's bookmark.
struct TODBCRecord : TRecordBuffer {
    std::vector<char> Row;
    std::vector<SQLLEN> Indicators;
    /// Long values, text or bytes that did not fit their bound buffer, and changed text or bytes.
    std::vector<QByteArray> Whole;
    // Bytes, not std::vector<bool>: set for every column of every fetched row.
    std::vector<std::uint8_t> HasWhole;
    /// Bound values cut short that could not be read whole: shown with a mark.
    std::vector<std::uint8_t> Cut;
    QByteArray Bookmark;
    /// Added by this data set since it opened: the cursor does not hold it.
    bool Added = false;
};

namespace odbc {

/// A column's value in a row as the data set hands it out; null for NULL.
QVariant readValue(const TODBCRecord& record, const TODBCColumn& column, size_t index);
/// Puts a value given as the field's kind (or as text) into a row; refuses what does not fit.
void writeValue(TODBCRecord& record, const TODBCColumn& column, size_t index,
                const QVariant& value);

/// A column's value as it goes back to the driver: the exact bytes that were read or typed.
struct TSendValue {
    QByteArray Data;
    /// Bytes of the value, or SQL_NULL_DATA.
    SQLLEN Length = SQL_NULL_DATA;
};
TSendValue sendValue(const TODBCRecord& record, const TODBCColumn& column, size_t index);

} // namespace odbc
