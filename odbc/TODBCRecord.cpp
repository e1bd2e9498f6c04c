/*
 * Holds one row of a result as a single memory block (bound values, indicators, marks, room for a
 * bookmark) plus separate byte arrays for values kept whole, and converts between that form,
 * QVariant and the bytes sent to the driver. A record has to be shaped, or take over another's
 * block, before values are put into it. Reading and sending decide in the same order: the
 * indicator tells NULL, then a whole value wins, and only then do the bound bytes count. Writing
 * keeps this consistent by setting the indicator and both flags along with each value.
 */
#include "TODBCRecord.h"

#include "AnsiText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

/// Text as the grid shows it: trailing blanks and control characters trimmed.
QString trimmedText(const char* data, qsizetype length) {
    // The unsigned cast keeps bytes from 0x80 up, which a signed char would make negative and so
    // trim as if they were control characters. Leading blanks stay; a value of blanks only becomes
    // empty.
    while (length > 0 && static_cast<unsigned char>(data[length - 1]) <= ' ')
        --length;
    return odbc::fromAnsi(data, length);
}

// T has to be the C type the column is bound as, since its size decides how many bytes are read.
// Copying with memcpy makes the offset's alignment irrelevant.
template <typename T> T boundValue(const TODBCRecord& record, const TODBCColumn& column) {
    T value;
    std::memcpy(&value, record.Row() + column.Offset, sizeof value);
    return value;
}

template <typename T> void putBound(TODBCRecord& record, const TODBCColumn& column, T value) {
    std::memcpy(record.Row() + column.Offset, &value, sizeof value);
}

[[noreturn]] void refuse(const TODBCColumn& column, const QVariant& value) {
    throw EDatabaseError(QStringLiteral("'%1' is not a valid value for the column %2.")
                             .arg(value.toString(), column.Name)
                             .toStdString());
}

// Converts to the column's integer type, refusing whatever does not fit instead of wrapping: 255
// goes into an SQLCHAR, 256 throws.
template <typename T> T integerValue(const TODBCColumn& column, const QVariant& value) {
    bool ok = false;
    if constexpr (std::is_signed_v<T>) {
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
            refuse(column, value);
        return static_cast<T>(number);
    } else {
        // A negative number held in the variant converts to unsigned by wrapping, with ok still
        // true: -1 would arrive as 18446744073709551615 and pass the range check of a 64-bit
        // column. The sign is therefore looked for in the text.
        const QString text = value.toString().trimmed();
        const qulonglong number = value.toULongLong(&ok);
        if (!ok || text.startsWith(QLatin1Char('-')) || number > std::numeric_limits<T>::max())
            refuse(column, value);
        return static_cast<T>(number);
    }
}

double doubleValue(const TODBCColumn& column, const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Qt parses text such as "nan" and "inf" successfully, so ok alone would let them through.
    if (!ok || !std::isfinite(number))
        refuse(column, value);
    return number;
}

// Brings each accepted kind of value to one struct, from which writeValue takes the parts the
// column has. A date gets midnight as its time.
TSqlTimeStamp timeStampValue(const TODBCColumn& column, const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>())
        return value.value<TSqlTimeStamp>();
    if (value.metaType().id() == QMetaType::QDate) {
        const QDate date = value.toDate();
        return {static_cast<std::int16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
                static_cast<std::uint16_t>(date.day())};
    }
    if (value.metaType().id() == QMetaType::QTime) {
        const QTime time = value.toTime();
        // A bare time carries the date 0-0-0; writeValue recognises it by the year 0. The fraction
        // counts nanoseconds, so 250 ms becomes 250000000.
        return {0,
                0,
                0,
                static_cast<std::uint16_t>(time.hour()),
                static_cast<std::uint16_t>(time.minute()),
                static_cast<std::uint16_t>(time.second()),
                static_cast<std::uint32_t>(time.msec()) * 1000000u};
    }
    const QDateTime stamp = value.toDateTime();
    if (!stamp.isValid())
        refuse(column, value);
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    return {static_cast<std::int16_t>(date.year()),
            static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day()),
            static_cast<std::uint16_t>(time.hour()),
            static_cast<std::uint16_t>(time.minute()),
            static_cast<std::uint16_t>(time.second()),
            static_cast<std::uint32_t>(time.msec()) * 1000000u};
}

void setWhole(TODBCRecord& record, size_t index, QByteArray bytes) {
    // The size has to be taken before the bytes are moved away in the next statement.
    record.SetIndicator(index, bytes.size());
    record.Whole[index] = std::move(bytes);
    record.SetHasWhole(index, true);
    record.SetCut(index, false);
}

} // namespace

// Sets the layout and clears the block. Past the marks' start come two bytes per column and then
// the bookmark: 3 columns and a bookmark room of 4 need 10 bytes there. A negative room counts as
// none.
void TODBCRecord::Shape(qsizetype rowSize, size_t count, SQLLEN bookmarkRoom) {
    FIndicatorsAt = static_cast<size_t>(rowSize);
    FCount = count;
    FBlock.assign(MarksAt() + 2 * count + static_cast<size_t>(std::max<SQLLEN>(bookmarkRoom, 0)),
                  0);
    // The zeroes just assigned would otherwise read as values, such as 0 in an integer column, so
    // each column starts as NULL.
    for (size_t i = 0; i < count; ++i)
        SetIndicator(i, SQL_NULL_DATA);
    SetBookmarkLength(0);
}

// Gives a record of the same layout with every column NULL; no values are taken from the model.
std::unique_ptr<TODBCRecord> TODBCRecord::LaidOutLike(const TODBCRecord& layout) {
    std::unique_ptr<TODBCRecord> record(new TODBCRecord(NoBlock{}));
    record->ShapeLike(layout);
    return record;
}

void TODBCRecord::ShapeLike(const TODBCRecord& other) {
    Shape(static_cast<qsizetype>(other.FIndicatorsAt), other.FCount, other.BookmarkRoom());
}

void TODBCRecord::SetBookmark(const QByteArray& bookmark) {
    // A bookmark longer than the room is cut to it, and the length stored is that of the bytes
    // kept.
    const qsizetype length = std::min(bookmark.size(), BookmarkRoom());
    if (length > 0)
        std::memcpy(BookmarkAt(), bookmark.constData(), static_cast<size_t>(length));
    SetBookmarkLength(length);
}

// Copies the layout and the block, but not the byte arrays in Whole. Records of the same layout
// keep their memory, as the resize happens only when the sizes differ.
void TODBCRecord::CopyBlock(const TODBCRecord& fetched) {
    FIndicatorsAt = fetched.FIndicatorsAt;
    FCount = fetched.FCount;
    if (FBlock.size() != fetched.FBlock.size())
        FBlock.resize(fetched.FBlock.size());
    if (!FBlock.empty())
        std::memcpy(FBlock.data(), fetched.FBlock.data(), FBlock.size());
}

namespace odbc {

QVariant readValue(const TODBCRecord& record, const TODBCColumn& column, size_t index) {
    if (index >= record.ColumnCount())
        return {};
    const SQLLEN indicator = record.Indicator(index);
    if (indicator == SQL_NULL_DATA)
        return {};
    if (record.HasWhole(index)) {
        const QByteArray& whole = record.Whole[index];
        // Short text is trimmed just as it is when read from its buffer; long text and binary
        // values are handed out as raw bytes.
        if (column.CType == SQL_C_CHAR && !column.Long)
            return trimmedText(whole.constData(), whole.size());
        return whole;
    }
    const char* data = record.Row() + column.Offset;
    switch (column.CType) {
    case SQL_C_CHAR: {
        // The length comes from the terminator, not the indicator, because ODBC reports the full
        // length there even when the buffer took only part of the text.
        const qsizetype length = qstrnlen(data, static_cast<size_t>(column.Size));
        QString text = trimmedText(data, length);
        if (record.Cut(index))
            text += QChar(0x2026); // the rest could not be read: never shown as whole
        return text;
    }
    case SQL_C_BINARY: {
        // The indicator may exceed the buffer: with Size 10 and an indicator of 25, 10 bytes are
        // returned. SQL_NO_TOTAL is negative and would clamp to 0, so it is replaced by the
        // buffer's size first.
        const qsizetype length = std::clamp<qsizetype>(
            indicator == SQL_NO_TOTAL ? column.Size : indicator, 0, column.Size);
        return QByteArray(data, length);
    }
    case SQL_C_DOUBLE:
        return boundValue<SQLDOUBLE>(record, column);
    case SQL_C_FLOAT:
        // As single precision: its own shortest digits show, not the double's.
        return boundValue<SQLREAL>(record, column);
    case SQL_C_SLONG:
        return boundValue<SQLINTEGER>(record, column);
    case SQL_C_ULONG:
        return boundValue<SQLUINTEGER>(record, column);
    case SQL_C_SSHORT:
        return boundValue<SQLSMALLINT>(record, column);
    case SQL_C_USHORT:
        return boundValue<SQLUSMALLINT>(record, column);
    case SQL_C_STINYINT:
        return static_cast<int>(boundValue<SQLSCHAR>(record, column));
    case SQL_C_UTINYINT:
        return static_cast<int>(boundValue<SQLCHAR>(record, column));
    case SQL_C_SBIGINT:
        return static_cast<qlonglong>(boundValue<SQLBIGINT>(record, column));
    case SQL_C_UBIGINT:
        return static_cast<qulonglong>(boundValue<SQLUBIGINT>(record, column));
    case SQL_C_BIT:
        return boundValue<SQLCHAR>(record, column) != 0;
    case SQL_C_TYPE_DATE: {
        const auto date = boundValue<SQL_DATE_STRUCT>(record, column);
        return QDate(date.year, date.month, date.day);
    }
    case SQL_C_TYPE_TIME: {
        const auto time = boundValue<SQL_TIME_STRUCT>(record, column);
        return QTime(time.hour, time.minute, time.second);
    }
    case SQL_C_TYPE_TIMESTAMP: {
        const auto stamp = boundValue<SQL_TIMESTAMP_STRUCT>(record, column);
        // Kept in its own type because QDateTime stops at milliseconds: a fraction of 123456789
        // would come back as 123 ms.
        return QVariant::fromValue(TSqlTimeStamp{stamp.year, stamp.month, stamp.day, stamp.hour,
                                                 stamp.minute, stamp.second, stamp.fraction});
    }
    default:
        return {};
    }
}

void writeValue(TODBCRecord& record, const TODBCColumn& column, size_t index,
                const QVariant& value) {
    // Only the indicator makes the value NULL; the old bound bytes stay in place and are ignored.
    if (value.isNull()) {
        record.SetIndicator(index, SQL_NULL_DATA);
        record.SetHasWhole(index, false);
        record.SetCut(index, false);
        return;
    }
    // Each conversion finishes before anything is stored, so a refused value throws with the
    // record unchanged.
    switch (column.CType) {
    case SQL_C_CHAR:
        // Exactly as typed: the bytes go back unchanged, blanks and all.
        setWhole(record, index, odbc::toAnsi(value.toString()));
        return;
    case SQL_C_BINARY:
        setWhole(record, index, value.toByteArray());
        return;
    case SQL_C_DOUBLE:
        putBound<SQLDOUBLE>(record, column, doubleValue(column, value));
        break;
    case SQL_C_FLOAT: {
        const double number = doubleValue(column, value);
        // 1e39 is a finite double but beyond single precision, so it has to be refused before the
        // narrowing cast.
        if (std::abs(number) > std::numeric_limits<SQLREAL>::max())
            refuse(column, value);
        putBound<SQLREAL>(record, column, static_cast<SQLREAL>(number));
        break;
    }
    case SQL_C_SLONG:
        putBound(record, column, integerValue<SQLINTEGER>(column, value));
        break;
    case SQL_C_ULONG:
        putBound(record, column, integerValue<SQLUINTEGER>(column, value));
        break;
    case SQL_C_SSHORT:
        putBound(record, column, integerValue<SQLSMALLINT>(column, value));
        break;
    case SQL_C_USHORT:
        putBound(record, column, integerValue<SQLUSMALLINT>(column, value));
        break;
    case SQL_C_STINYINT:
        putBound(record, column, integerValue<SQLSCHAR>(column, value));
        break;
    case SQL_C_UTINYINT:
        putBound(record, column, integerValue<SQLCHAR>(column, value));
        break;
    case SQL_C_SBIGINT:
        putBound(record, column, integerValue<SQLBIGINT>(column, value));
        break;
    case SQL_C_UBIGINT:
        putBound(record, column, integerValue<SQLUBIGINT>(column, value));
        break;
    case SQL_C_BIT:
        putBound<SQLCHAR>(record, column, value.toBool() ? 1 : 0);
        break;
    case SQL_C_TYPE_DATE: {
        const TSqlTimeStamp stamp = timeStampValue(column, value);
        // The time of day is dropped here, as the fraction is for a time column below.
        putBound(record, column, SQL_DATE_STRUCT{stamp.Year, stamp.Month, stamp.Day});
        break;
    }
    case SQL_C_TYPE_TIME: {
        const TSqlTimeStamp stamp = timeStampValue(column, value);
        putBound(record, column, SQL_TIME_STRUCT{stamp.Hour, stamp.Minute, stamp.Second});
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        // For a time column bound as a timestamp, a QTime of 14:30 goes out as 2000-01-01 14:30,
        // while a value that came with a date keeps it.
        TSqlTimeStamp stamp = timeStampValue(column, value);
        // A time of day read as a timestamp: its date only has to be one.
        if (column.SqlType == SQL_TYPE_TIME && stamp.Year == 0)
            stamp = {2000, 1, 1, stamp.Hour, stamp.Minute, stamp.Second, stamp.Fraction};
        putBound(record, column,
                 SQL_TIMESTAMP_STRUCT{stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute,
                                      stamp.Second, stamp.Fraction});
        break;
    }
    default:
        refuse(column, value);
    }
    // Only fixed-size types get here, text and binary having returned above. The indicator
    // replaces a former NULL, and clearing the whole flag makes readers use the bytes just bound.
    record.SetIndicator(index, column.Size);
    record.SetHasWhole(index, false);
    record.SetCut(index, false);
}

// Copies the value out as bytes, so the result does not depend on the record's block afterwards.
TSendValue sendValue(const TODBCRecord& record, const TODBCColumn& column, size_t index) {
    TSendValue value;
    const SQLLEN indicator = record.Indicator(index);
    if (indicator == SQL_NULL_DATA) {
        // NULL still gets a zeroed buffer of the column's size, at least one byte long, and
        // returns before Length is set from the data.
        value.Data = QByteArray(std::max<qsizetype>(column.Size, 1), '\0');
        return value;
    }
    if (record.HasWhole(index)) {
        value.Data = record.Whole[index];
    } else if (column.Long) {
        // A long column with no whole value goes as zero bytes, not as NULL; its bound buffer is
        // not consulted.
        value.Data = QByteArray();
    } else {
        const char* data = record.Row() + column.Offset;
        switch (column.CType) {
        case SQL_C_CHAR:
            // Unlike readValue, this keeps trailing blanks: "abc" followed by two blanks shows as
            // 3 characters but is sent as 5 bytes.
            value.Data = QByteArray(data, qstrnlen(data, static_cast<size_t>(column.Size)));
            break;
        case SQL_C_BINARY:
            value.Data = QByteArray(
                data, std::clamp<qsizetype>(indicator == SQL_NO_TOTAL ? column.Size : indicator, 0,
                                            column.Size));
            break;
        default:
            // Fixed-size values go in their binary C form, exactly as they lie in the row.
            value.Data = QByteArray(data, column.Size);
            break;
        }
    }
    value.Length = value.Data.size();
    return value;
}

} // namespace odbc
