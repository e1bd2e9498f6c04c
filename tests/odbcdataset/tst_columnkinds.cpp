// The table of column kinds: how each SQL type is bound, and how its values go into and come out
// of a row's buffers as the driver would leave them, exactly, with no driver in between.
#include "ColumnKinds.h"
#include "EODBC.h"
#include "FieldKinds.h"
#include "TODBCRecord.h"

#include <QDate>
#include <QTime>
#include <QtTest>

#include <limits>

namespace {

/// A column of `sqlType` as SQLDescribeCol gives it, bound for a driver that describes integers
/// as they are, or narrower than they are, and whose columns keep no longer values than they
/// declare, or do.
TODBCColumn describedColumn(int sqlType, qulonglong columnSize, int digits, bool isUnsigned,
                            bool narrowIntegers, qlonglong octetLength = 0,
                            bool keepsLonger = false) {
    TODBCColumn column;
    // The name matters to singlePrecisionOutOfRange, whose expected message starts with "Field
    // 'C'".
    column.Number = 1;
    column.Name = QStringLiteral("C");
    column.SqlType = static_cast<SQLSMALLINT>(sqlType);
    column.ColumnSize = columnSize;
    column.DecimalDigits = static_cast<SQLSMALLINT>(digits);
    TDriverTraits driver;
    driver.DescribesIntegersNarrow = narrowIntegers;
    driver.KeepsValuesBeyondDeclaredSize = keepsLonger;
    // Works out Kind, CType, FieldType, Long and Size from the description set above, so it comes
    // last. For a type that is left out, Kind stays null, and a caller has to test it before using
    // the rest.
    odbc::bindColumn(column, static_cast<SQLLEN>(octetLength), isUnsigned, driver);
    return column;
}

/// A row of the one column, laid out as the data set lays out its rows, every value NULL.
TODBCRecord rowFor(const TODBCColumn& column) {
    TODBCRecord record;
    // A long value takes no room in the row itself. Other sizes are rounded up to a multiple of 8:
    // 11 bytes of text give (11 + 7) & ~7 = 16, a 4-byte integer gives 8.
    record.Shape(column.Long ? 0 : (column.Size + 7) & ~qsizetype(7), 1, 0);
    record.Apart.resize(1);
    return record;
}

// Takes plain ints and casts them, since an int variable in a braced list may not narrow to 16
// bits. The fraction counts billionths of a second, as in SQL_TIMESTAMP_STRUCT: 123456000 is
// .123456.
TSqlTimeStamp stamp(int year, int month, int day, int hour, int minute, int second,
                    std::uint32_t fraction) {
    return {static_cast<std::int16_t>(year),
            static_cast<std::uint16_t>(month),
            static_cast<std::uint16_t>(day),
            static_cast<std::uint16_t>(hour),
            static_cast<std::uint16_t>(minute),
            static_cast<std::uint16_t>(second),
            fraction};
}

} // namespace

// Lets the test table hold a TFieldType and QFETCH read it back. The macro has to stand at global
// scope, outside the namespace above.
Q_DECLARE_METATYPE(TFieldType)

class TestColumnKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void binding_data();
    void binding();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void boundTextAsTheDriverLeftIt();
    void singlePrecisionOutOfRange();
    void datesAndTimesAsText_data();
    void datesAndTimesAsText();
};

// The columns up to keepsLonger describe the column as a driver would; the remaining ones are the
// binding expected for it, with bufferSize in bytes.
void TestColumnKinds::binding_data() {
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<qulonglong>("columnSize");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qlonglong>("octetLength");
    QTest::addColumn<bool>("isUnsigned");
    QTest::addColumn<bool>("narrowIntegers");
    QTest::addColumn<bool>("keepsLonger");
    // 0: left out, the grid cannot show it.
    QTest::addColumn<int>("cType");
    QTest::addColumn<TFieldType>("fieldType");
    QTest::addColumn<bool>("isLong");
    QTest::addColumn<qlonglong>("bufferSize");

    using T = TFieldType;
    // The values must be streamed in the order of the addColumn calls and in exactly their types,
    // which the typed parameters see to. keepsLonger is the last parameter, though not the last
    // column, so that rows without it can leave it out.
    auto row = [](const char* name, int sqlType, qulonglong size, int digits, qlonglong octets,
                  bool isUnsigned, bool narrow, int cType, T fieldType, bool isLong,
                  qlonglong buffer, bool keepsLonger = false) {
        QTest::newRow(name) << sqlType << size << digits << octets << isUnsigned << narrow
                            << keepsLonger << cType << fieldType << isLong << buffer;
    };
    // Text takes room for its bytes and the terminating zero.
    row("varchar(10)", SQL_VARCHAR, 10, 0, 0, false, false, SQL_C_CHAR, T::ftString, false, 11);
    // The larger of the two sizes counts: 40 octets for 10 characters, and one byte for the zero,
    // make 41.
    row("varchar(10) of four-byte characters", SQL_VARCHAR, 10, 0, 40, false, false, SQL_C_CHAR,
        T::ftString, false, 41);
    row("wide char read as narrow", SQL_WCHAR, 10, 0, 40, false, false, SQL_C_CHAR, T::ftString,
        false, 41);
    // 65536 bytes of text and the terminating zero. With no size told, a small buffer could cut
    // values short without need.
    row("text of no size told (MDB Tools): the largest buffer", SQL_VARCHAR, 0, 0, 0, false, false,
        SQL_C_CHAR, T::ftString, false, 65537);
    row("text without a size, bound in part", SQL_VARCHAR, 2147483647, 0, 0, false, false,
        SQL_C_CHAR, T::ftString, false, 65537);
    // 38 digits, a sign, a decimal point and the terminating zero: 38 + 1 + 1 + 1 = 41. As text
    // the number keeps digits that a double would lose.
    row("decimal(38,10) as exact text", SQL_DECIMAL, 38, 10, 0, false, false, SQL_C_CHAR, T::ftBCD,
        false, 41);
    row("double", SQL_DOUBLE, 15, 0, 0, false, false, SQL_C_DOUBLE, T::ftFloat, false, 8);
    row("float", SQL_FLOAT, 15, 0, 0, false, false, SQL_C_DOUBLE, T::ftFloat, false, 8);
    row("real", SQL_REAL, 7, 0, 0, false, false, SQL_C_FLOAT, T::ftFloat, false, 4);
    row("integer", SQL_INTEGER, 10, 0, 0, false, false, SQL_C_SLONG, T::ftInteger, false, 4);
    row("unsigned integer", SQL_INTEGER, 10, 0, 0, true, false, SQL_C_ULONG, T::ftInteger, false,
        4);
    // The driver's description may be narrower than its values, so the column is bound with 8
    // bytes, where 4 could overflow.
    row("integer of a driver that describes it narrow", SQL_INTEGER, 10, 0, 0, false, true,
        SQL_C_SBIGINT, T::ftLargeint, false, 8);
    row("smallint", SQL_SMALLINT, 5, 0, 0, false, false, SQL_C_SSHORT, T::ftSmallint, false, 2);
    row("unsigned smallint", SQL_SMALLINT, 5, 0, 0, true, false, SQL_C_USHORT, T::ftWord, false, 2);
    // The buffer has the one byte of the C type, although the field kind is the wider ftSmallint;
    // reading has to widen the value.
    row("tinyint", SQL_TINYINT, 3, 0, 0, false, false, SQL_C_STINYINT, T::ftSmallint, false, 1);
    row("unsigned tinyint", SQL_TINYINT, 3, 0, 0, true, false, SQL_C_UTINYINT, T::ftWord, false, 1);
    row("bigint", SQL_BIGINT, 19, 0, 0, false, false, SQL_C_SBIGINT, T::ftLargeint, false, 8);
    row("unsigned bigint", SQL_BIGINT, 20, 0, 0, true, false, SQL_C_UBIGINT, T::ftLargeint, false,
        8);
    row("bit", SQL_BIT, 1, 0, 0, false, false, SQL_C_BIT, T::ftBoolean, false, 1);
    row("date", SQL_TYPE_DATE, 10, 0, 0, false, false, SQL_C_TYPE_DATE, T::ftDate, false,
        sizeof(SQL_DATE_STRUCT));
    row("time", SQL_TYPE_TIME, 8, 0, 0, false, false, SQL_C_TYPE_TIME, T::ftTime, false,
        sizeof(SQL_TIME_STRUCT));
    // SQL_TIME_STRUCT has no place for a fraction, so the 6 digits call for a timestamp buffer.
    // The field is still a time: ftTime, not ftDateTime.
    row("time(6) read as a timestamp", SQL_TYPE_TIME, 15, 6, 0, false, false, SQL_C_TYPE_TIMESTAMP,
        T::ftTime, false, sizeof(SQL_TIMESTAMP_STRUCT));
    row("timestamp", SQL_TYPE_TIMESTAMP, 26, 6, 0, false, false, SQL_C_TYPE_TIMESTAMP,
        T::ftDateTime, false, sizeof(SQL_TIMESTAMP_STRUCT));
    row("varbinary(16)", SQL_VARBINARY, 16, 0, 16, false, false, SQL_C_BINARY, T::ftBytes, false,
        16);
    row("binary(8)", SQL_BINARY, 8, 0, 8, false, false, SQL_C_BINARY, T::ftBytes, false, 8);
    // Here the column size of 36 exceeds the 16 octets, and the buffer takes the larger.
    row("guid as its bytes", SQL_GUID, 36, 0, 16, false, false, SQL_C_BINARY, T::ftBytes, false,
        36);
    // Binary values that no bound buffer is sure to hold are read as long ones, only when asked.
    row("binary of no size told: long", SQL_BINARY, 0, 0, 0, false, false, SQL_C_BINARY, T::ftBlob,
        true, 0);
    row("varbinary larger than a bound buffer: long", SQL_VARBINARY, 65537, 0, 65537, false, false,
        SQL_C_BINARY, T::ftBlob, true, 0);
    // SQLULEN(-1) is the highest value of the type. It has to count as too large, without wrapping
    // to a small buffer when something is added to it.
    row("varbinary(max) of a size beyond any: long", SQL_VARBINARY, SQLULEN(-1), 0, -1, false,
        false, SQL_C_BINARY, T::ftBlob, true, 0);
    // The size of 255 alone would fit a bound buffer, as binary(8) does above; the last argument
    // is what makes the column long.
    row("blob of a database that keeps longer values (SQLite): long", SQL_BINARY, 255, 0, 255,
        false, false, SQL_C_BINARY, T::ftBlob, true, 0, true);
    // The same flag leaves text as it is: 10 bytes and the zero, 11.
    row("text of a database that keeps longer values stays bound", SQL_VARCHAR, 10, 0, 0, false,
        false, SQL_C_CHAR, T::ftString, false, 11, true);
    row("long varchar", SQL_LONGVARCHAR, 2147483647, 0, 0, false, false, SQL_C_CHAR, T::ftMemo,
        true, 0);
    row("wide long varchar", SQL_WLONGVARCHAR, 1073741823, 0, 0, false, false, SQL_C_CHAR,
        T::ftMemo, true, 0);
    row("long varbinary", SQL_LONGVARBINARY, 2147483647, 0, 0, false, false, SQL_C_BINARY,
        T::ftBlob, true, 0);
    row("interval: left out", SQL_INTERVAL_DAY, 10, 0, 0, false, false, 0, T::ftString, false, 0);
    row("a driver's own type: left out", -150, 10, 0, 0, false, false, 0, T::ftString, false, 0);
}

void TestColumnKinds::binding() {
    QFETCH(int, sqlType);
    QFETCH(qulonglong, columnSize);
    QFETCH(int, digits);
    QFETCH(qlonglong, octetLength);
    QFETCH(bool, isUnsigned);
    QFETCH(bool, narrowIntegers);
    QFETCH(bool, keepsLonger);
    QFETCH(int, cType);
    QFETCH(TFieldType, fieldType);
    QFETCH(bool, isLong);
    QFETCH(qlonglong, bufferSize);

    const TODBCColumn column = describedColumn(sqlType, columnSize, digits, isUnsigned,
                                               narrowIntegers, octetLength, keepsLonger);
    // For a type left out there is no binding to compare, so the row's field type and buffer size
    // are mere fillers.
    if (cType == 0) {
        QVERIFY(column.Kind == nullptr);
        return;
    }
    QVERIFY(column.Kind != nullptr);
    QCOMPARE(column.CType, cType);
    QCOMPARE(column.FieldType, fieldType);
    QCOMPARE(column.Long, isLong);
    QCOMPARE(column.Size, bufferSize);
}

void TestColumnKinds::valueRoundTrip_data() {
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("isUnsigned");
    // In the form the field kind keeps, as the data set hands it on.
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");

    // For values that must come back unchanged: the value is its own expectation, and digits is 0.
    auto same = [](const char* name, int sqlType, bool isUnsigned, const QVariant& value) {
        QTest::newRow(name) << sqlType << 0 << isUnsigned << value << value;
    };
    // The limits of each type show a wrong width or sign at once: the highest unsigned integer,
    // 4294967295, would read as -1 through a signed buffer.
    same("integer, lowest", SQL_INTEGER, false, QVariant(std::numeric_limits<int>::min()));
    same("unsigned integer, highest", SQL_INTEGER, true,
         QVariant(std::numeric_limits<uint>::max()));
    // The variant holds an int, and valueRoundTrip compares types as well, so small integers must
    // come back as int and not as a 16-bit type.
    same("smallint, lowest", SQL_SMALLINT, false, QVariant(-32768));
    same("unsigned smallint, highest", SQL_SMALLINT, true, QVariant(65535));
    same("tinyint, lowest", SQL_TINYINT, false, QVariant(-128));
    same("bigint, lowest", SQL_BIGINT, false, QVariant(std::numeric_limits<qlonglong>::min()));
    same("unsigned bigint, highest", SQL_BIGINT, true,
         QVariant(std::numeric_limits<qulonglong>::max()));
    same("bit set", SQL_BIT, false, QVariant(true));
    same("bit clear", SQL_BIT, false, QVariant(false));
    same("double, a tenth", SQL_DOUBLE, false, QVariant(0.1));
    // The smallest positive double, about 5e-324, turns to zero at the slightest loss of range.
    same("double, smallest", SQL_DOUBLE, false,
         QVariant(std::numeric_limits<double>::denorm_min()));
    same("date, leap day", SQL_TYPE_DATE, false, QVariant(QDate(2024, 2, 29)));
    same("time", SQL_TYPE_TIME, false, QVariant(QTime(23, 59, 59)));
    // QDateTime stops at milliseconds, which is why a timestamp travels as TSqlTimeStamp: a
    // fraction of 1 would be gone.
    same("timestamp with nanoseconds", SQL_TYPE_TIMESTAMP, false,
         QVariant::fromValue(stamp(1, 1, 1, 0, 0, 0, 1)));
    same("text with its blanks", SQL_VARCHAR, false, QVariant(QStringLiteral("O'Brien  ")));
    same("text, accents", SQL_VARCHAR, false, QVariant(QStringLiteral("Müller")));
    // The length is given because QByteArray would otherwise stop at the zero byte and hold just
    // "a".
    same("bytes with a zero", SQL_VARBINARY, false, QVariant(QByteArray("a\0b", 3)));
    same("NULL", SQL_INTEGER, false, QVariant());
    // The double a field keeps goes in as single precision, and reads as it.
    QTest::newRow("real, a tenth")
        << int(SQL_REAL) << 0 << false << QVariant(0.1) << QVariant(0.1F);
    // A time with a fraction goes through a timestamp, whose date only has to be one.
    QTest::newRow("time(6)") << int(SQL_TYPE_TIME) << 6 << false
                             << QVariant::fromValue(stamp(0, 0, 0, 7, 8, 9, 123456000))
                             << QVariant::fromValue(stamp(2000, 1, 1, 7, 8, 9, 123456000));
}

// Writes a value into an empty row, reads it back, and then compares what would be sent to the
// driver. Both ways must agree, or a row saved without a change would alter the database.
void TestColumnKinds::valueRoundTrip() {
    QFETCH(int, sqlType);
    QFETCH(int, digits);
    QFETCH(bool, isUnsigned);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);

    // A size of 10 holds every text and byte value of the table: "Müller" has 6 characters but 7
    // bytes in UTF-8.
    const TODBCColumn column = describedColumn(sqlType, 10, digits, isUnsigned, false);
    TODBCRecord record = rowFor(column);
    odbc::setRecordValue(record, column, 0, written);

    const QVariant value = odbc::recordValue(record, column, 0);
    QCOMPARE(value.isNull(), read.isNull());
    // Checked apart from the value, since QVariant compares numbers across types: an int 7 equals
    // a qlonglong 7.
    QCOMPARE(value.metaType(), read.metaType());
    QCOMPARE(value, read);
    // What goes back to the driver is the value's exact bytes, in the column's C type.
    const odbc::TValueToSend sent = odbc::valueToSend(record, column, 0);
    if (written.isNull()) {
        QCOMPARE(sent.Length, SQLLEN(SQL_NULL_DATA));
    } else if (column.Varies()) {
        // The bytes go without the terminating zero: "O'Brien  " is sent as 9 bytes from a buffer
        // of 11.
        const QByteArray bytes =
            column.CType == SQL_C_CHAR ? written.toString().toUtf8() : written.toByteArray();
        QCOMPARE(sent.Data, bytes);
        QCOMPARE(sent.Length, SQLLEN(bytes.size()));
    } else {
        // A fixed-size value goes as its whole buffer. For time(6) that is the full timestamp
        // structure, with the date 2000-01-01 in it.
        QCOMPARE(sent.Length, SQLLEN(column.Size));
        QCOMPARE(sent.Data, QByteArray(record.Row() + column.Offset, column.Size));
    }
}

void TestColumnKinds::boundTextAsTheDriverLeftIt() {
    // A size of 6 gives a buffer of 7 bytes, which the copy below fills exactly: six characters
    // and the terminating zero.
    const TODBCColumn column = describedColumn(SQL_CHAR, 6, 0, false, false);
    TODBCRecord record = rowFor(column);
    // A fixed-width value with its padding, as the driver writes it into the bound buffer.
    std::memcpy(record.Row(), "abc   ", 7);
    // The length as a driver reports it, without the zero. It also ends the NULL state in which
    // rowFor leaves the row.
    record.SetIndicator(0, 6);
    QCOMPARE(odbc::recordValue(record, column, 0), QVariant(QStringLiteral("abc   ")));
    QCOMPARE(odbc::valueToSend(record, column, 0).Data, QByteArray("abc   "));

    // Cut short: the part that came is handed on as it is; marking it is the data set's matter.
    record.SetIndicator(0, 40);
    // On truncation ODBC reports the full length, here 40, while the buffer holds 6 characters. A
    // reader that took the 40 for the length would run past the end of the value.
    record.SetCutShort(0, true);
    QCOMPARE(odbc::recordValue(record, column, 0), QVariant(QStringLiteral("abc   ")));
}

void TestColumnKinds::singlePrecisionOutOfRange() {
    const TODBCColumn column = describedColumn(SQL_REAL, 7, 0, false, false);
    TODBCRecord record = rowFor(column);
    // Something valid has to be there first, to show that the refused value does not overwrite it.
    // 2.5 is exact in single precision, so it compares equal later.
    odbc::setRecordValue(record, column, 0, QVariant(2.5));
    try {
        // The highest float is about 3.4e38, so 1e39 would become infinity if it were simply
        // converted.
        odbc::setRecordValue(record, column, 0, QVariant(1e39));
        QFAIL("A value beyond single precision was taken.");
    } catch (const EDatabaseError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Field 'C': '1e+39' is out of range (single-precision number)"));
    }
    // The value before stays.
    QCOMPARE(odbc::recordValue(record, column, 0), QVariant(2.5F));
}

// The expected texts are bare, without quotes or a type name around them.
void TestColumnKinds::datesAndTimesAsText_data() {
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QVariant>("written");
    // Empty: the kind goes only as it is bound.
    QTest::addColumn<QString>("text");

    QTest::newRow("date") << int(SQL_TYPE_DATE) << 0 << QVariant(QDate(2024, 2, 29))
                          << "2024-02-29";
    QTest::newRow("time") << int(SQL_TYPE_TIME) << 0 << QVariant(QTime(23, 59, 59)) << "23:59:59";
    // A time read as a timestamp goes as the time of day, without the date it was given.
    QTest::newRow("time(6)") << int(SQL_TYPE_TIME) << 6
                             << QVariant::fromValue(stamp(0, 0, 0, 7, 8, 9, 123456000))
                             << "07:08:09.123456";
    // With a fraction of 0 the decimal point goes too, even though the column has 6 digits.
    QTest::newRow("time(6) on the second")
        << int(SQL_TYPE_TIME) << 6 << QVariant::fromValue(stamp(0, 0, 0, 7, 8, 9, 0)) << "07:08:09";
    QTest::newRow("timestamp") << int(SQL_TYPE_TIMESTAMP) << 0
                               << QVariant::fromValue(stamp(2024, 1, 2, 3, 4, 5, 0))
                               << "2024-01-02 03:04:05";
    // Trailing zeros are dropped, so 500000000 gives ".5". The text follows the value and not the
    // described digits, which are 0 in this row.
    QTest::newRow("timestamp, half a second")
        << int(SQL_TYPE_TIMESTAMP) << 0
        << QVariant::fromValue(stamp(2024, 1, 2, 3, 4, 5, 500000000)) << "2024-01-02 03:04:05.5";
    // The year is filled up to four places and the fraction to nine, since without its leading
    // zeros a 1 would mean a tenth.
    QTest::newRow("timestamp, a nanosecond")
        << int(SQL_TYPE_TIMESTAMP) << 0 << QVariant::fromValue(stamp(1, 1, 1, 0, 0, 0, 1))
        << "0001-01-01 00:00:00.000000001";
    QTest::newRow("integer") << int(SQL_INTEGER) << 0 << QVariant(7) << "";
    // The SQL type decides, not the content: text that looks like a date is still sent as bound.
    QTest::newRow("text") << int(SQL_VARCHAR) << 0 << QVariant(QStringLiteral("2024-01-02")) << "";
}

void TestColumnKinds::datesAndTimesAsText() {
    QFETCH(int, sqlType);
    QFETCH(int, digits);
    QFETCH(QVariant, written);
    QFETCH(QString, text);

    const TODBCColumn column = describedColumn(sqlType, 10, digits, false, false);
    // Such a kind has no Literal, so the test ends here and literalToSend is not called for it.
    if (text.isEmpty()) {
        QVERIFY(column.Kind->Literal == nullptr);
        return;
    }
    TODBCRecord record = rowFor(column);
    odbc::setRecordValue(record, column, 0, written);
    const odbc::TValueToSend sent = odbc::literalToSend(record, column);
    QCOMPARE(QString::fromUtf8(sent.Data), text);
    QCOMPARE(sent.Length, SQLLEN(sent.Data.size()));
    // The form the grid shows, in which the user typed it.
    QCOMPARE(dataset::fieldKind(column.FieldType).Text(odbc::recordValue(record, column, 0)), text);
}

QTEST_GUILESS_MAIN(TestColumnKinds)
#include "tst_columnkinds.moc"
