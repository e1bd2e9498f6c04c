#include "ColumnKinds.h"

#include "AnsiText.h"
#include "FieldKinds.h"
#include "TODBCRecord.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

/// A bound text buffer holds at most this many bytes; longer values are read whole on their own.
constexpr qsizetype MaxBoundText = 65536;

// ---- Buffer sizes ----------------------------------------------------------------------------

template <typename T> qsizetype sizeOf(SQLULEN, SQLLEN) {
    return sizeof(T);
}

qsizetype longSize(SQLULEN, SQLLEN) {
    return 0;
}

/// Column sizes count characters; a buffer needs bytes (UTF-8 takes up to four each), and a
/// character buffer its terminating zero.
qsizetype textSize(SQLULEN columnSize, SQLLEN octetLength) {
    const auto bytes = std::max<qsizetype>(static_cast<qsizetype>(columnSize),
                                           static_cast<qsizetype>(octetLength));
    // No size told (MDB Tools for Access's text and memo columns): the largest buffer.
    return (bytes <= 0 ? MaxBoundText : std::clamp<qsizetype>(bytes, 1, MaxBoundText)) + 1;
}

qsizetype bytesSize(SQLULEN columnSize, SQLLEN octetLength) {
    return textSize(columnSize, octetLength) - 1;
}

/// A decimal's text: its digits, a sign, a point and the terminating zero.
qsizetype decimalSize(SQLULEN columnSize, SQLLEN) {
    return std::clamp<qsizetype>(static_cast<qsizetype>(columnSize), 1, MaxBoundText) + 3;
}

// ---- Reading and writing fixed-size buffers -------------------------------------------------

template <typename T> T bound(const char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T> void put(char* data, T value) {
    std::memcpy(data, &value, sizeof value);
}

QVariant readNothing(const char*) {
    return {};
}

void writeNothing(char*, const QVariant&, const QString&) {}

template <typename T, typename Shown> QVariant readNumber(const char* data) {
    // QVariant's own constructor for the type: the generic one takes about a hundred instructions
    // more a value.
    return QVariant(static_cast<Shown>(bound<T>(data)));
}

template <typename T> void writeInteger(char* data, const QVariant& value, const QString&) {
    if constexpr (std::is_signed_v<T>)
        put(data, static_cast<T>(value.toLongLong()));
    else
        put(data, static_cast<T>(value.toULongLong()));
}

QVariant readReal(const char* data) {
    // As single precision: its own shortest digits show, not the double's.
    return bound<SQLREAL>(data);
}

void writeReal(char* data, const QVariant& value, const QString& field) {
    const double number = value.toDouble();
    // A double beyond single precision has no place in the buffer.
    if (std::abs(number) > std::numeric_limits<SQLREAL>::max())
        throw dataset::refusal(field, value.toString(),
                               QStringLiteral("out of range (single-precision number)"));
    put(data, static_cast<SQLREAL>(number));
}

void writeDouble(char* data, const QVariant& value, const QString&) {
    put(data, value.toDouble());
}

QVariant readBit(const char* data) {
    return bound<SQLCHAR>(data) != 0;
}

void writeBit(char* data, const QVariant& value, const QString&) {
    put<SQLCHAR>(data, value.toBool() ? 1 : 0);
}

QVariant readDate(const char* data) {
    const auto date = bound<SQL_DATE_STRUCT>(data);
    return QDate(date.year, date.month, date.day);
}

void writeDate(char* data, const QVariant& value, const QString&) {
    const QDate date = value.toDate();
    put(data, SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(date.year()),
                              static_cast<SQLUSMALLINT>(date.month()),
                              static_cast<SQLUSMALLINT>(date.day())});
}

/// A time of day as a field keeps it: a QTime, or a TSqlTimeStamp with a fraction.
TSqlTimeStamp timeOfDay(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>())
        return value.value<TSqlTimeStamp>();
    const QTime time = value.toTime();
    return {0,
            0,
            0,
            static_cast<std::uint16_t>(time.hour()),
            static_cast<std::uint16_t>(time.minute()),
            static_cast<std::uint16_t>(time.second()),
            static_cast<std::uint32_t>(time.msec()) * 1000000u};
}

QVariant readTime(const char* data) {
    const auto time = bound<SQL_TIME_STRUCT>(data);
    return QTime(time.hour, time.minute, time.second);
}

void writeTime(char* data, const QVariant& value, const QString&) {
    const TSqlTimeStamp time = timeOfDay(value);
    put(data, SQL_TIME_STRUCT{time.Hour, time.Minute, time.Second});
}

TSqlTimeStamp boundStamp(const char* data) {
    const auto stamp = bound<SQL_TIMESTAMP_STRUCT>(data);
    return {stamp.year,   stamp.month,  stamp.day,     stamp.hour,
            stamp.minute, stamp.second, stamp.fraction};
}

QVariant readTimeStamp(const char* data) {
    return QVariant::fromValue(boundStamp(data));
}

void writeStamp(char* data, const TSqlTimeStamp& stamp) {
    put(data, SQL_TIMESTAMP_STRUCT{stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute,
                                   stamp.Second, stamp.Fraction});
}

void writeTimeStamp(char* data, const QVariant& value, const QString&) {
    writeStamp(data, value.value<TSqlTimeStamp>());
}

void writeTimeOfDay(char* data, const QVariant& value, const QString&) {
    // Read as a timestamp: its date only has to be one.
    const TSqlTimeStamp time = timeOfDay(value);
    writeStamp(data, {2000, 1, 1, time.Hour, time.Minute, time.Second, time.Fraction});
}

// ---- Dates and times as text ----------------------------------------------------------------

QByteArray dateLiteral(const char* data) {
    const auto date = bound<SQL_DATE_STRUCT>(data);
    return QDate(date.year, date.month, date.day).toString(Qt::ISODate).toUtf8();
}

QByteArray timeLiteral(const char* data) {
    const auto time = bound<SQL_TIME_STRUCT>(data);
    return QTime(time.hour, time.minute, time.second).toString(QStringLiteral("HH:mm:ss")).toUtf8();
}

QByteArray timeOfDayLiteral(const char* data) {
    return odbc::toAnsi(dataset::formatTimeOfDay(boundStamp(data)));
}

QByteArray timeStampLiteral(const char* data) {
    return odbc::toAnsi(dataset::formatTimeStamp(boundStamp(data)));
}

// ---- The kinds -------------------------------------------------------------------------------

using T = TFieldType;

// clang-format off
//                               C type         field kind   long  buffer size          read                              written                           as text
const TColumnKind Text          {SQL_C_CHAR,     T::ftString,   false, textSize,            readNothing,                      writeNothing,                 nullptr};
/// As exact text, every digit kept: a double holds 15 to 17 of them.
const TColumnKind Decimal       {SQL_C_CHAR,     T::ftBCD,      false, decimalSize,         readNothing,                      writeNothing,                 nullptr};
const TColumnKind Bytes         {SQL_C_BINARY,   T::ftBytes,    false, bytesSize,           readNothing,                      writeNothing,                 nullptr};
const TColumnKind LongText      {SQL_C_CHAR,     T::ftMemo,     true,  longSize,            readNothing,                      writeNothing,                 nullptr};
const TColumnKind LongBytes     {SQL_C_BINARY,   T::ftBlob,     true,  longSize,            readNothing,                      writeNothing,                 nullptr};
const TColumnKind Double        {SQL_C_DOUBLE,   T::ftFloat,    false, sizeOf<SQLDOUBLE>,   readNumber<SQLDOUBLE, double>,    writeDouble,                  nullptr};
const TColumnKind Real          {SQL_C_FLOAT,    T::ftFloat,    false, sizeOf<SQLREAL>,     readReal,                         writeReal,                    nullptr};
const TColumnKind Integer       {SQL_C_SLONG,    T::ftInteger,  false, sizeOf<SQLINTEGER>,  readNumber<SQLINTEGER, int>,      writeInteger<SQLINTEGER>,     nullptr};
const TColumnKind UnsignedInteger{SQL_C_ULONG,   T::ftInteger,  false, sizeOf<SQLUINTEGER>, readNumber<SQLUINTEGER, uint>,    writeInteger<SQLUINTEGER>,    nullptr};
const TColumnKind SmallInteger  {SQL_C_SSHORT,   T::ftSmallint, false, sizeOf<SQLSMALLINT>, readNumber<SQLSMALLINT, int>,     writeInteger<SQLSMALLINT>,    nullptr};
const TColumnKind UnsignedSmallInteger{SQL_C_USHORT, T::ftWord, false, sizeOf<SQLUSMALLINT>, readNumber<SQLUSMALLINT, int>,   writeInteger<SQLUSMALLINT>,   nullptr};
const TColumnKind TinyInteger   {SQL_C_STINYINT, T::ftSmallint, false, sizeOf<SQLSCHAR>,    readNumber<SQLSCHAR, int>,        writeInteger<SQLSCHAR>,       nullptr};
const TColumnKind UnsignedTinyInteger{SQL_C_UTINYINT, T::ftWord, false, sizeOf<SQLCHAR>,    readNumber<SQLCHAR, int>,         writeInteger<SQLCHAR>,        nullptr};
const TColumnKind BigInteger    {SQL_C_SBIGINT,  T::ftLargeint, false, sizeOf<SQLBIGINT>,   readNumber<SQLBIGINT, qlonglong>, writeInteger<SQLBIGINT>,      nullptr};
const TColumnKind UnsignedBigInteger{SQL_C_UBIGINT, T::ftLargeint, false, sizeOf<SQLUBIGINT>, readNumber<SQLUBIGINT, qulonglong>, writeInteger<SQLUBIGINT>, nullptr};
const TColumnKind Bit           {SQL_C_BIT,      T::ftBoolean,  false, sizeOf<SQLCHAR>,     readBit,                          writeBit,                     nullptr};
const TColumnKind Date          {SQL_C_TYPE_DATE, T::ftDate,    false, sizeOf<SQL_DATE_STRUCT>, readDate,                     writeDate,                    dateLiteral};
const TColumnKind Time          {SQL_C_TYPE_TIME, T::ftTime,    false, sizeOf<SQL_TIME_STRUCT>, readTime,                     writeTime,                    timeLiteral};
/// The time structure has no fraction of a second: a time that may hold one is read as a
/// timestamp, whose date is of no account.
const TColumnKind TimeOfDay     {SQL_C_TYPE_TIMESTAMP, T::ftTime, false, sizeOf<SQL_TIMESTAMP_STRUCT>, readTimeStamp,   writeTimeOfDay,                     timeOfDayLiteral};
const TColumnKind TimeStamp     {SQL_C_TYPE_TIMESTAMP, T::ftDateTime, false, sizeOf<SQL_TIMESTAMP_STRUCT>, readTimeStamp, writeTimeStamp,                   timeStampLiteral};
// clang-format on

SQLSMALLINT narrowType(SQLSMALLINT type) {
    // Wide text reads as narrow text (UTF-8 from the drivers here), a GUID as its bytes.
    static constexpr std::pair<SQLSMALLINT, SQLSMALLINT> Narrow[] = {
        {SQL_WCHAR, SQL_CHAR},
        {SQL_WVARCHAR, SQL_VARCHAR},
        {SQL_WLONGVARCHAR, SQL_LONGVARCHAR},
        {SQL_GUID, SQL_BINARY}};
    for (const auto& [wide, narrow] : Narrow)
        if (type == wide)
            return narrow;
    return type;
}

/// Whether every value of a binary column fits a bound buffer: its size is told, within the
/// largest buffer, and the database keeps no longer values. The values of any other are read as
/// long ones: with the row only whether each is NULL, the bytes when a viewer asks.
bool boundedBytes(SQLULEN columnSize, SQLLEN octetLength, const TDriverTraits& driver) {
    const auto bytes = std::max<qsizetype>(static_cast<qsizetype>(columnSize),
                                           static_cast<qsizetype>(octetLength));
    return !driver.KeepsValuesBeyondDeclaredSize && bytes > 0 && bytes <= MaxBoundText;
}

/// The kind of a column of an SQL type; null for one the grid cannot show.
const TColumnKind* kindOf(const TODBCColumn& column, SQLLEN octetLength, bool isUnsigned,
                          const TDriverTraits& driver) {
    switch (column.SqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        return &Text;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return &Decimal;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return &Double;
    case SQL_REAL:
        return &Real;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
        if (driver.DescribesIntegersNarrow)
            return isUnsigned ? &UnsignedBigInteger : &BigInteger;
        if (column.SqlType == SQL_INTEGER)
            return isUnsigned ? &UnsignedInteger : &Integer;
        if (column.SqlType == SQL_SMALLINT)
            return isUnsigned ? &UnsignedSmallInteger : &SmallInteger;
        return isUnsigned ? &UnsignedTinyInteger : &TinyInteger;
    case SQL_BIGINT:
        return isUnsigned ? &UnsignedBigInteger : &BigInteger;
    case SQL_BIT:
        return &Bit;
    case SQL_TYPE_DATE:
        return &Date;
    case SQL_TYPE_TIME:
        return column.DecimalDigits > 0 ? &TimeOfDay : &Time;
    case SQL_TYPE_TIMESTAMP:
        return &TimeStamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
        return boundedBytes(column.ColumnSize, octetLength, driver) ? &Bytes : &LongBytes;
    case SQL_LONGVARCHAR:
        return &LongText;
    case SQL_LONGVARBINARY:
        return &LongBytes;
    default:
        return nullptr;
    }
}

void setApart(TODBCRecord& record, size_t index, QByteArray bytes) {
    record.SetIndicator(index, bytes.size());
    record.Apart[index] = std::move(bytes);
    record.SetHeldApart(index, true);
    record.SetCutShort(index, false);
}

/// The bytes of text or bytes in a bound buffer; what a driver that cannot tell the whole
/// length (SQL_NO_TOTAL) filled.
QByteArray boundBytes(const char* data, const TODBCColumn& column, SQLLEN indicator) {
    if (column.CType == SQL_C_CHAR)
        return QByteArray(data, qstrnlen(data, static_cast<size_t>(column.Size)));
    return QByteArray(
        data,
        std::clamp<qsizetype>(indicator == SQL_NO_TOTAL ? column.Size : indicator, 0, column.Size));
}

} // namespace

namespace odbc {

bool bindColumn(TODBCColumn& column, SQLLEN octetLength, bool isUnsigned,
                const TDriverTraits& driver) {
    column.SqlType = narrowType(column.SqlType);
    column.Kind = kindOf(column, octetLength, isUnsigned, driver);
    if (!column.Kind)
        return false;
    column.CType = column.Kind->CType;
    column.FieldType = column.Kind->FieldType;
    column.Long = column.Kind->Long;
    column.Size = column.Kind->BufferSize(column.ColumnSize, octetLength);
    return true;
}

QVariant recordValue(const TODBCRecord& record, const TODBCColumn& column, size_t index) {
    if (index >= record.ColumnCount())
        return {};
    const SQLLEN indicator = record.Indicator(index);
    if (indicator == SQL_NULL_DATA)
        return {};
    if (record.HeldApart(index)) {
        const QByteArray& apart = record.Apart[index];
        if (column.CType == SQL_C_CHAR && !column.Long)
            return odbc::fromAnsi(apart);
        return apart;
    }
    const char* data = record.Row() + column.Offset;
    if (column.CType == SQL_C_CHAR)
        return odbc::fromAnsi(data, qstrnlen(data, static_cast<size_t>(column.Size)));
    if (column.CType == SQL_C_BINARY)
        return boundBytes(data, column, indicator);
    return column.Kind->FromBuffer(data);
}

void setRecordValue(TODBCRecord& record, const TODBCColumn& column, size_t index,
                    const QVariant& value) {
    if (value.isNull()) {
        record.SetIndicator(index, SQL_NULL_DATA);
        record.SetHeldApart(index, false);
        record.SetCutShort(index, false);
        return;
    }
    if (column.CType == SQL_C_CHAR) {
        // Exactly as typed: the bytes go back unchanged, blanks and all.
        setApart(record, index, odbc::toAnsi(value.toString()));
        return;
    }
    if (column.CType == SQL_C_BINARY) {
        setApart(record, index, value.toByteArray());
        return;
    }
    column.Kind->ToBuffer(record.Row() + column.Offset, value, column.Name);
    record.SetIndicator(index, column.Size);
    record.SetHeldApart(index, false);
    record.SetCutShort(index, false);
}

TValueToSend literalToSend(const TODBCRecord& record, const TODBCColumn& column) {
    TValueToSend value;
    value.Data = column.Kind->Literal(record.Row() + column.Offset);
    value.Length = value.Data.size();
    return value;
}

TValueToSend valueToSend(const TODBCRecord& record, const TODBCColumn& column, size_t index) {
    TValueToSend value;
    const SQLLEN indicator = record.Indicator(index);
    if (indicator == SQL_NULL_DATA) {
        value.Data = QByteArray(std::max<qsizetype>(column.Size, 1), '\0');
        return value;
    }
    if (record.HeldApart(index))
        value.Data = record.Apart[index];
    else if (column.Long)
        value.Data = QByteArray();
    else if (column.Varies())
        value.Data = boundBytes(record.Row() + column.Offset, column, indicator);
    else
        value.Data = QByteArray(record.Row() + column.Offset, column.Size);
    value.Length = value.Data.size();
    return value;
}

} // namespace odbc
