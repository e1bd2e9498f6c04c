// How each kind of field shows its values and reads typed text: the display forms, the values
// that round-trip through them, and the refusals of text that is no value of the kind.
#include "ErrorOf.h"
#include "MemoryCursorDataSet.h"
#include "TField.h"

#include <QDate>
#include <QTime>
#include <QtTest>

#include <bit>
#include <cfloat>
#include <functional>
#include <limits>

using testsupport::errorOf;
using testsupport::MemoryCursorDataSet;

// Qt Test runs a _data slot first and then the slot of the same name once for each row, so a new
// case is a new row. The two formatters are called directly, while fieldText and fieldFromText go
// through a TField. As fieldFromText also feeds its result back through Text, a change to a
// display form can fail there too.
class TestField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatDouble_data();
    void formatDouble();
    void doubleRoundTrip_data();
    void doubleRoundTrip();
    void formatTimeStamp_data();
    void formatTimeStamp();
    void fieldText_data();
    void fieldText();
    void fieldFromText_data();
    void fieldFromText();
};

// The rows fix where plain digits give way to an exponent: 0.00012 and fifteen whole digits stay
// plain, 1e-7 and 1e300 do not.
void TestField::formatDouble_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("a tenth") << 0.1 << "0.1";
    QTest::newRow("a million") << 1e6 << "1000000";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("large, fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("small, fixed") << 0.00012 << "0.00012";
    // The sum is the double next above 0.3. Sixteen digits would give 0.3, which reads back as
    // another number, so all seventeen are needed.
    QTest::newRow("binary rounding shows") << 0.1 + 0.2 << "0.30000000000000004";
    // The exponent carries a sign and at least two digits, hence 1e-07 and not 1e-7.
    QTest::newRow("tiny") << 1e-7 << "1e-07";
    QTest::newRow("negative tiny") << -1.5e-10 << "-1.5e-10";
    QTest::newRow("huge") << 1e300 << "1e+300";
}

void TestField::formatDouble() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(dataset::formatDouble(value), text);
}

void TestField::doubleRoundTrip_data() {
    QTest::addColumn<double>("value");

    QTest::newRow("a third") << 1.0 / 3;
    QTest::newRow("two thirds") << 2.0 / 3;
    QTest::newRow("negative third") << -1.0 / 3;
    QTest::newRow("tenth plus fifth") << 0.1 + 0.2;
    QTest::newRow("tiny") << 1e-7;
    QTest::newRow("huge") << 1e300;
    // From 2^53 to 2^54 doubles lie 2 apart, so this one needs all sixteen digits; fifteen would
    // round it to 1e16.
    QTest::newRow("just below fixed") << 9999999999999998.0;
    QTest::newRow("smallest denormal") << 5e-324;
    // Rounding up to sixteen digits, 1.797693134862316e+308, would pass the largest double, and
    // the text would no longer read back as a finite number.
    QTest::newRow("largest") << DBL_MAX;
    QTest::newRow("many digits") << 123456.78901234567;
}

void TestField::doubleRoundTrip() {
    QFETCH(double, value);
    const QString text = dataset::formatDouble(value);
    bool ok = false;
    const double read = text.toDouble(&ok);
    QVERIFY2(ok, qPrintable(text));
    // Exactly the same bits, not merely close.
    QCOMPARE(std::bit_cast<quint64>(read), std::bit_cast<quint64>(value));
}

// The last member counts nanoseconds. The fraction loses its trailing zeros, and a fraction of
// zero loses its point as well.
void TestField::formatTimeStamp_data() {
    QTest::addColumn<TSqlTimeStamp>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole seconds")
        << TSqlTimeStamp{2024, 2, 29, 13, 5, 9, 0} << "2024-02-29 13:05:09";
    QTest::newRow("midnight") << TSqlTimeStamp{2000, 1, 1, 0, 0, 0, 0} << "2000-01-01 00:00:00";
    QTest::newRow("early year") << TSqlTimeStamp{987, 1, 2, 3, 4, 5, 0} << "0987-01-02 03:04:05";
    QTest::newRow("half a second")
        << TSqlTimeStamp{2024, 2, 29, 13, 5, 9, 500000000} << "2024-02-29 13:05:09.5";
    QTest::newRow("milliseconds") << TSqlTimeStamp{2024, 2, 29, 13, 5, 9, 120000000}
                                  << "2024-02-29 13:05:09.12";
    // The fraction must be padded to nine digits before trailing zeros go: 1000 becomes 000001000
    // and then .000001. Without the padding it would read .1.
    QTest::newRow("a microsecond")
        << TSqlTimeStamp{2024, 2, 29, 13, 5, 9, 1000} << "2024-02-29 13:05:09.000001";
    QTest::newRow("nanoseconds") << TSqlTimeStamp{2024, 2, 29, 13, 5, 9, 123456789}
                                 << "2024-02-29 13:05:09.123456789";
}

void TestField::formatTimeStamp() {
    QFETCH(TSqlTimeStamp, value);
    QFETCH(QString, text);
    QCOMPARE(dataset::formatTimeStamp(value), text);
}

// For memo, blob and bytes the text only tells whether there is a value: capitals for a value,
// mixed case for NULL. The other kinds show NULL as empty text.
void TestField::fieldText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    const auto row = [](const char* name, TFieldType type, const QVariant& value,
                        const char* text) {
        QTest::newRow(name) << int(type) << value << QString::fromUtf8(text);
    };
    const QVariant null;
    // A QVariant made from a type alone is null and yet valid, so a field that tests only
    // isValid() would take it for a value.
    const auto typedNull = [](QMetaType type) { return QVariant(type); };

    row("memo NULL", TFieldType::ftMemo, null, "(Memo)");
    row("memo typed NULL", TFieldType::ftMemo, typedNull(QMetaType::fromType<QString>()), "(Memo)");
    row("memo", TFieldType::ftMemo, QString("long text"), "(MEMO)");
    row("memo empty, not NULL", TFieldType::ftMemo, QString(""), "(MEMO)");
    row("blob NULL", TFieldType::ftBlob, null, "(Blob)");
    row("blob", TFieldType::ftBlob, QByteArray("\x01\x02"), "(BLOB)");
    row("bytes NULL", TFieldType::ftBytes, null, "(Bytes)");
    row("bytes", TFieldType::ftBytes, QByteArray("\xff"), "(BYTES)");
    row("true", TFieldType::ftBoolean, true, "True");
    row("false", TFieldType::ftBoolean, false, "False");
    row("boolean NULL", TFieldType::ftBoolean, null, "");
    row("text", TFieldType::ftString, QString("abc"), "abc");
    row("text NULL", TFieldType::ftString, null, "");
    row("integer", TFieldType::ftInteger, 42, "42");
    row("integer typed NULL", TFieldType::ftInteger, typedNull(QMetaType::fromType<int>()), "");
    // This is 2^53 + 1, which no double holds; on a way through double it would show as
    // 9007199254740992.
    row("large integer", TFieldType::ftLargeint, qint64(9007199254740993), "9007199254740993");
    row("float", TFieldType::ftFloat, 1e6, "1000000");
    // A time field takes a TSqlTimeStamp as well as the QTime of a later row, and shows only its
    // time of day; the date given here must not appear.
    row("time with a fraction", TFieldType::ftTime,
        QVariant::fromValue(TSqlTimeStamp{2026, 12, 16, 23, 59, 59, 500000000}), "23:59:59.5");
    // A single-precision value in the fewest digits that read back as the same single value.
    row("real, a tenth", TFieldType::ftFloat, 0.1f, "0.1");
    // Negative zero compares equal to zero, so its sign is lost if zero is handled as a special
    // case by comparison.
    row("real, negative zero", TFieldType::ftFloat, -0.0f, "-0");
    row("real, largest", TFieldType::ftFloat, 3.4028235e38f, "3.4028235e+38");
    row("real, least normal", TFieldType::ftFloat, 1.1754944e-38f, "1.1754944e-38");
    // 2^24 + 1 does not fit a float. The literal itself already rounds to 16777216, and that is
    // the value shown.
    row("real, beyond its digits", TFieldType::ftFloat, 16777217.0f, "16777216");
    // Widened to double before formatting, a float would show digits it never had, as 0.1f becomes
    // 0.10000000149011612.
    row("real, many digits", TFieldType::ftFloat, 0.12345679f, "0.12345679");
    // The decimal travels as text. Its thirty digits are more than a double keeps, and the final
    // zero has to stay.
    row("decimal", TFieldType::ftBCD, QString("-12345678901234567890.1234567890"),
        "-12345678901234567890.1234567890");
    row("float NULL", TFieldType::ftFloat, null, "");
    row("date", TFieldType::ftDate, QDate(2024, 2, 29), "2024-02-29");
    row("date NULL", TFieldType::ftDate, null, "");
    row("time", TFieldType::ftTime, QTime(13, 5, 9), "13:05:09");
    row("timestamp", TFieldType::ftDateTime,
        QVariant::fromValue(TSqlTimeStamp{2024, 2, 29, 13, 5, 9, 500000000}),
        "2024-02-29 13:05:09.5");
    row("timestamp NULL", TFieldType::ftDateTime, null, "");
}

void TestField::fieldText() {
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    MemoryCursorDataSet dataSet(0);
    const TField field(dataSet, 0, "F", TFieldType(type), 0);
    // The value is passed to Text, so the data set is not moved to a row first.
    QCOMPARE(field.Text(value), text);
}

// A good row has an empty error, and a bad row has a null value that is never compared. The
// expected value counts with its type: the three smaller integer kinds all expect an int.
void TestField::fieldFromText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error"); // empty: the text is taken

    const auto good = [](const char* name, TFieldType type, const QString& text,
                         const QVariant& value) {
        QTest::newRow(name) << int(type) << text << value << QString();
    };
    const auto bad = [](const char* name, TFieldType type, const QString& text, const char* error) {
        QTest::newRow(name) << int(type) << text << QVariant() << QString::fromUtf8(error);
    };
    const QVariant null;
    // The casts are needed because brace initialization refuses to narrow an int to the 16-bit
    // members.
    const auto stamp = [](int year, int month, int day, int hour, int minute, int second,
                          quint32 fraction) {
        return QVariant::fromValue(TSqlTimeStamp{
            std::int16_t(year), std::uint16_t(month), std::uint16_t(day), std::uint16_t(hour),
            std::uint16_t(minute), std::uint16_t(second), fraction});
    };
    using T = TFieldType;

    // Text as typed: quotes, inner and trailing blanks, other scripts; empty text is not NULL.
    good("text", T::ftString, "O'Brien \"Jr\"  ", QString("O'Brien \"Jr\"  "));
    good("text with leading blanks", T::ftString, "  x", QString("  x"));
    good("text, other scripts", T::ftString, "Grüße 東京", QString("Grüße 東京"));
    good("text emptied", T::ftString, "", QString(""));
    good("text of blanks", T::ftString, "   ", QString("   "));

    good("small integer", T::ftSmallint, "-32768", -32768);
    // Blanks around a number and a plus sign are accepted, whereas a string field keeps its
    // blanks.
    good("small integer, blanks around", T::ftSmallint, " +12 ", 12);
    // A whole number outside the limits gets a message that names them, while text such as 12a is
    // called not valid. To tell the two apart, the number must be read in a wider range than the
    // field has.
    bad("small integer above its range", T::ftSmallint, "32768",
        "Field 'F': '32768' is out of range (small integer: -32768 to 32767)");
    bad("small integer, letters", T::ftSmallint, "12a",
        "Field 'F': '12a' is not a valid small integer");
    good("unsigned small integer", T::ftWord, "65535", 65535);
    bad("unsigned small integer below zero", T::ftWord, "-1",
        "Field 'F': '-1' is out of range (unsigned small integer: 0 to 65535)");
    good("integer", T::ftInteger, "2147483647", 2147483647);
    bad("integer above its range", T::ftInteger, "2147483648",
        "Field 'F': '2147483648' is out of range (integer: -2147483648 to 2147483647)");
    bad("integer with a fraction", T::ftInteger, "1.5", "Field 'F': '1.5' is not a valid integer");
    bad("integer grouped", T::ftInteger, "1,000", "Field 'F': '1,000' is not a valid integer");
    // For numbers and timestamps, empty text means NULL, and the result is a QVariant without a
    // type, since the meta types are compared too.
    good("integer emptied", T::ftInteger, "", null);
    good("integer of blanks", T::ftInteger, "  ", null);
    // The limit comes from numeric_limits because C++ applies the minus to 9223372036854775808,
    // which no qint64 literal can hold. A parser that reads the digits first and negates them
    // afterwards meets the same obstacle.
    good("large integer", T::ftLargeint, "-9223372036854775808",
         std::numeric_limits<qint64>::min());
    // One above the largest value: it must neither wrap round to the smallest one nor be taken for
    // text that is no number.
    bad("large integer above its range", T::ftLargeint, "9223372036854775808",
        "Field 'F': '9223372036854775808' is out of range "
        "(large integer: -9223372036854775808 to 9223372036854775807)");

    good("float", T::ftFloat, "0.1", 0.1);
    good("float with an exponent", T::ftFloat, "1.5e-07", 1.5e-07);
    good("float, capital exponent", T::ftFloat, "-2E+20", -2e20);
    good("float, shortest digits", T::ftFloat, "0.30000000000000004", 0.1 + 0.2);
    good("float, largest", T::ftFloat, "1.7976931348623157e+308", DBL_MAX);
    bad("float with a decimal comma", T::ftFloat, "0,5",
        "Field 'F': '0,5' is not a valid floating-point number");
    // Unlike an integer that is too large, a float beyond the range gets the plain "not valid"
    // message.
    bad("float beyond a double", T::ftFloat, "1e999",
        "Field 'F': '1e999' is not a valid floating-point number");
    good("float emptied", T::ftFloat, "", null);

    good("True", T::ftBoolean, "True", true);
    good("false in small letters", T::ftBoolean, "false", false);
    good("1", T::ftBoolean, "1", true);
    good("0", T::ftBoolean, "0", false);
    bad("yes", T::ftBoolean, "yes", "Field 'F': 'yes' is not a valid Boolean (True or False)");
    bad("2", T::ftBoolean, "2", "Field 'F': '2' is not a valid Boolean (True or False)");

    good("date", T::ftDate, "2024-02-29", QDate(2024, 2, 29));
    bad("date that does not exist", T::ftDate, "2023-02-29",
        "Field 'F': '2023-02-29' is not a valid date (yyyy-MM-dd)");
    bad("date in another order", T::ftDate, "29.02.2024",
        "Field 'F': '29.02.2024' is not a valid date (yyyy-MM-dd)");
    bad("date without leading zeros", T::ftDate, "2024-2-9",
        "Field 'F': '2024-2-9' is not a valid date (yyyy-MM-dd)");
    good("time", T::ftTime, "23:59:59", QTime(23, 59, 59));
    // QTime stops at milliseconds, so a time with microseconds becomes a TSqlTimeStamp with a zero
    // date: .123456 is 123456000 nanoseconds. Without a fraction the result is a QTime.
    good("time with microseconds", T::ftTime, "07:08:09.123456",
         stamp(0, 0, 0, 7, 8, 9, 123456000));
    bad("time past midnight", T::ftTime, "24:00:00",
        "Field 'F': '24:00:00' is not a valid time (HH:mm:ss)");
    bad("time without seconds", T::ftTime, "12:30",
        "Field 'F': '12:30' is not a valid time (HH:mm:ss)");

    good("timestamp", T::ftDateTime, "2024-02-29 13:05:09", stamp(2024, 2, 29, 13, 5, 9, 0));
    good("timestamp, tenths", T::ftDateTime, "2024-02-29 13:05:09.5",
         stamp(2024, 2, 29, 13, 5, 9, 500000000));
    good("timestamp, nanoseconds", T::ftDateTime, "0001-01-01 00:00:00.000000001",
         stamp(1, 1, 1, 0, 0, 0, 1));
    // A date alone means midnight. Text then shows it with 00:00:00, which reads back as the same
    // value.
    good("timestamp, a date alone", T::ftDateTime, "9999-12-31", stamp(9999, 12, 31, 0, 0, 0, 0));
    // Nine digits already reach the nanosecond. A tenth is refused, not dropped, even where it is
    // a zero as here.
    bad("timestamp, ten fraction digits", T::ftDateTime, "2024-02-29 13:05:09.1234567890",
        "Field 'F': '2024-02-29 13:05:09.1234567890' is not a valid date and time "
        "(yyyy-MM-dd HH:mm:ss)");
    bad("timestamp, minute 60", T::ftDateTime, "2024-02-29 13:60:00",
        "Field 'F': '2024-02-29 13:60:00' is not a valid date and time (yyyy-MM-dd HH:mm:ss)");
    bad("timestamp, day that does not exist", T::ftDateTime, "2024-04-31 00:00:00",
        "Field 'F': '2024-04-31 00:00:00' is not a valid date and time (yyyy-MM-dd HH:mm:ss)");
    good("timestamp emptied", T::ftDateTime, "", null);

    // Here the kind of field is refused, whatever the text.
    bad("memo", T::ftMemo, "text", "Field 'F': a long text is not edited in place");
}

void TestField::fieldFromText() {
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(QString, error);

    MemoryCursorDataSet dataSet(0);
    const TField field(dataSet, 0, "F", TFieldType(type), 0);
    QVariant converted;
    // A good row expects empty text here, a bad one the whole message with the field's name F in
    // it.
    QCOMPARE(errorOf<EDatabaseError>([&] { converted = field.ValueFromText(text); }), error);
    if (!error.isEmpty())
        return;
    QCOMPARE(converted.isNull(), value.isNull());
    // QVariant compares numbers of different types by value, so an int 12 equals a qint64 12. Only
    // this line notices the wrong type.
    QCOMPARE(converted.metaType(), value.metaType());
    QCOMPARE(converted, value);
    // What the grid shows of the value reads back as the same value, text without the trailing
    // blanks it shows without (a fixed-width column's padding).
    QVariant shown = converted;
    if (field.DataType() == TFieldType::ftString) {
        QString text = converted.toString();
        // Everything up to the blank in character order goes, control characters included. The row
        // of three blanks ends as empty text.
        while (!text.isEmpty() && text.back() <= QLatin1Char(' '))
            text.chop(1);
        shown = text;
    }
    // A NULL goes the same way: Text gives empty text, which reads as NULL again for the kinds
    // that have such a row.
    QCOMPARE(field.ValueFromText(field.Text(converted)), shown);
}

QTEST_GUILESS_MAIN(TestField)
#include "tst_field.moc"
