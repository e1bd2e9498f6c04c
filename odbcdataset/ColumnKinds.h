#pragma once

#include "TDriverTraits.h"
#include "TField.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

class TODBCRecord;

/// How the values of one kind of result column are bound, read and written, one row a kind
/// (ColumnKinds.cpp). Text and bytes vary in length: the bound buffer holds what fits and the
/// record keeps any other value whole on its own; the other kinds have a buffer of fixed size,
/// read and written by the kind. How values show and are typed is the field kind's matter
/// (dataset/FieldKinds).
struct TColumnKind {
    SQLSMALLINT CType;
    TFieldType FieldType;
    /// Not bound: read whole with SQLGetData after every fetch.
    bool Long;
    /// Bytes of the bound buffer of a column of `columnSize` characters or digits and
    /// `octetLength` bytes (as described); 0 for a long kind.
    qsizetype (*BufferSize)(SQLULEN columnSize, SQLLEN octetLength);
    /// A fixed-size value in its bound buffer as the data set hands it out; null for text and
    /// bytes, which the record reads.
    QVariant (*FromBuffer)(const char* data);
    /// A value in the form the field kind keeps (TField::Normalize) into a fixed-size bound
    /// buffer; `field` names it in a refusal.
    void (*ToBuffer)(char* data, const QVariant& value, const QString& field);
    /// A date or time in its bound buffer as the text a driver reads it as: ISO, a fraction of a
    /// second only where there is one ('2024-01-02 03:04:05.5'), the form the grid shows and the
    /// user types. Null for the kinds that go only as they are bound.
    QByteArray (*Literal)(const char* data);
};

/// How a result column is bound and read.
struct TODBCColumn {
    SQLUSMALLINT Number = 0;
    QString Name;
    SQLSMALLINT SqlType = 0;
    /// Its kind; null for a type the grid cannot show, which is left out.
    const TColumnKind* Kind = nullptr;
    SQLSMALLINT CType = 0;
    TFieldType FieldType = TFieldType::ftString;
    /// As described: characters or digits, and digits after the point.
    SQLULEN ColumnSize = 0;
    SQLSMALLINT DecimalDigits = 0;
    /// The name in the table that changes are written to, where the driver tells it apart
    /// from the result's name (an alias); empty otherwise.
    QString BaseName;
    /// Comes from another table than the one changes are written to.
    bool OtherTable = false;
    /// The driver says the column cannot be written (SQL_DESC_UPDATABLE), or it comes from
    /// another table.
    bool ReadOnly = false;
    /// Long values are not bound: read with SQLGetData after each fetch.
    bool Long = false;
    /// Where the value lies in the bound row, and its size there.
    qsizetype Offset = 0;
    qsizetype Size = 0;

    /// The name that generated statements write.
    const QString& TableColumnName() const { return BaseName.isEmpty() ? Name : BaseName; }
    /// Text or bytes of varying length (long ones included).
    bool Varies() const { return CType == SQL_C_CHAR || CType == SQL_C_BINARY; }
};

namespace odbc {

/// Gives `column` (its SQL type and size described) its kind, C type, field kind and buffer
/// size; false for a type the grid cannot show. Wide character types read as narrow ones, a
/// GUID as bytes, binary values of no size that bounds them (none told, more than a bound
/// buffer holds, or a database that keeps longer ones) as long binary.
bool bindColumn(TODBCColumn& column, SQLLEN octetLength, bool isUnsigned,
                const TDriverTraits& driver);

/// A column's value in a row as the data set hands it out, as the driver gave it (text with its
/// blanks); null for NULL.
QVariant recordValue(const TODBCRecord& record, const TODBCColumn& column, size_t index);
/// Puts a value in the form the field kind keeps into a row.
void setRecordValue(TODBCRecord& record, const TODBCColumn& column, size_t index,
                    const QVariant& value);

/// A column's value as it goes back to the driver: the exact bytes that were read or typed.
struct TValueToSend {
    QByteArray Data;
    /// Bytes of the value, or SQL_NULL_DATA.
    SQLLEN Length = SQL_NULL_DATA;
};
TValueToSend valueToSend(const TODBCRecord& record, const TODBCColumn& column, size_t index);
/// A date or time of a row, not NULL, as it goes back as text (TColumnKind::Literal): to a
/// driver that keeps dates and times as text, and a time read as a timestamp.
TValueToSend literalToSend(const TODBCRecord& record, const TODBCColumn& column);

} // namespace odbc
