/*
 * Converts field values between what is stored, shown and typed, with one table row of functions
 * for each field type. One function writes a value as text, one reads typed text, and one brings a
 * value of another type into the field's own form. The last two answer std::nullopt for what they
 * refuse, and the integer ones also tell the allowed range when a number lies outside it.
 * fieldKind finds the row by the type's number, and refusal words the error for a caller to throw.
 */
#include "FieldKinds.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

using Value = std::optional<QVariant>;

// ---- Text ------------------------------------------------------------------------------------

QString plainText(const QVariant& value) {
    return value.toString();
}

QString trimmedText(const QVariant& value) {
    // Trailing blanks and control characters are the padding of fixed-width text.
    QString text = value.toString();
    qsizetype length = text.size();
    // Every character up to and including the space goes, from the end only: "  ab" followed by a
    // blank and a tab gives "  ab", and a text of blanks alone gives an empty one.
    while (length > 0 && text.at(length - 1).unicode() <= u' ')
        --length;
    text.truncate(length);
    return text;
}

// A single-precision value is formatted as such: widened to a double first, 0.1 would become
// 0.10000000149 and show digits that were never stored.
QString floatText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Float)
        return dataset::formatFloat(value.toFloat());
    return dataset::formatDouble(value.toDouble());
}

// Writes the words parseBoolean reads back, whatever the locale.
QString booleanText(const QVariant& value) {
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

QString dateText(const QVariant& value) {
    return value.toDate().toString(Qt::ISODate);
}

// A time of day comes in two forms, as parseTime gives it: a QTime for whole seconds, a
// TSqlTimeStamp where a fraction was typed.
QString timeText(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>())
        return dataset::formatTimeOfDay(value.value<TSqlTimeStamp>());
    return value.toTime().toString(QStringLiteral("HH:mm:ss"));
}

QString timeStampText(const QVariant& value) {
    return dataset::formatTimeStamp(value.value<TSqlTimeStamp>());
}

// ---- Parse -----------------------------------------------------------------------------------

Value parseText(const QString& text, QString&) {
    return QVariant(text);
}

// For bytes and long values, which cannot be typed in: even an empty text is refused.
Value refuseAll(const QString&, QString&) {
    return std::nullopt;
}

// Refuses in two ways: text that is no whole number leaves `rangeError` alone, a number out of
// range fills it. For a small integer "abc" does the first, and "70000" the second with "-32768 to
// 32767".
template <qint64 Low, qint64 High> Value parseInteger(const QString& text, QString& rangeError) {
    static const QRegularExpression Digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!Digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // The pattern has matched by now, so a failed conversion can only mean more than 64 bits hold,
    // which is a range error too.
    if (!ok || value < Low || value > High) {
        rangeError = QStringLiteral("%1 to %2").arg(Low).arg(High);
        return std::nullopt;
    }
    // The range picks the stored type: an int wherever High fits one, as for the unsigned 65535,
    // and a qlonglong for large integers only.
    if constexpr (High <= std::numeric_limits<int>::max())
        return QVariant(static_cast<int>(value));
    else
        return QVariant(static_cast<qlonglong>(value));
}

/// A converted double, none where the conversion failed or gave no finite number.
Value finiteNumber(double value, bool ok) {
    return ok && std::isfinite(value) ? Value(QVariant(value)) : std::nullopt;
}

Value parseFloat(const QString& text, QString&) {
    // The C locale's form, as the grid writes it: a dot, no grouping, an exponent allowed.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return finiteNumber(value, ok);
}

Value parseDecimal(const QString& text, QString&) {
    // Digits with an optional sign, point and exponent: kept as typed, every digit exact.
    static const QRegularExpression Decimal(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    // A digit is needed on at least one side of the point: "5." and ".5" pass, "." does not. With
    // no conversion to a double, "1.20" keeps its last zero.
    if (!Decimal.match(text).hasMatch())
        return std::nullopt;
    return QVariant(text);
}

Value parseBoolean(const QString& text, QString&) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return QVariant(true);
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        text == QLatin1String("0"))
        return QVariant(false);
    return std::nullopt;
}

Value parseDate(const QString& text, QString&) {
    static const QRegularExpression Form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // The pattern holds the text to four, two and two plain digits, and the calendar check refuses
    // what only looks like a date, such as "2023-02-30".
    if (!Form.match(text).hasMatch() || !date.isValid())
        return std::nullopt;
    return QVariant(date);
}

/// The fraction's digits are tenths, hundredths and so on: in nanoseconds.
std::uint32_t nanoseconds(const QString& digits) {
    // Padding on the right gives each digit its place: "25" becomes "250000000", a quarter of a
    // second. The callers' patterns allow nine digits at most, so the result stays below a
    // thousand million and fits 32 bits.
    return digits.leftJustified(9, QLatin1Char('0')).toUInt();
}

Value parseTime(const QString& text, QString&) {
    static const QRegularExpression Form(
        QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?$"));
    const QRegularExpressionMatch match = Form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    // Any typed fraction, even ".0", leads to the time stamp form below; "08:15:30.5" gets a
    // Fraction of 500000000.
    if (!match.hasCaptured(4))
        return QVariant(time);
    // A fraction beyond QTime's milliseconds: a time of day without a date.
    TSqlTimeStamp stamp;
    stamp.Hour = static_cast<std::uint16_t>(time.hour());
    stamp.Minute = static_cast<std::uint16_t>(time.minute());
    stamp.Second = static_cast<std::uint16_t>(time.second());
    stamp.Fraction = nanoseconds(match.captured(4));
    return QVariant::fromValue(stamp);
}

Value parseTimeStamp(const QString& text, QString&) {
    // "yyyy-MM-dd", optionally followed by " HH:mm:ss" and a fraction of up to nine digits.
    static const QRegularExpression Form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?: ([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?)?$"));
    const QRegularExpressionMatch match = Form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern lets only digits into the groups, so toInt cannot fail on a group that took
    // part.
    const auto number = [&](int part) { return match.captured(part).toInt(); };
    // Checked before the parts are narrowed: four digits fit the 16-bit year, and QDate has no
    // year 0, so "0000-01-01" is refused.
    if (!QDate(number(1), number(2), number(3)).isValid())
        return std::nullopt;
    TSqlTimeStamp stamp;
    stamp.Year = static_cast<std::int16_t>(number(1));
    stamp.Month = static_cast<std::uint16_t>(number(2));
    stamp.Day = static_cast<std::uint16_t>(number(3));
    // Hour, minute and second stand in one optional group, so the fourth capture answers for all
    // three.
    if (match.hasCaptured(4)) {
        if (!QTime::isValid(number(4), number(5), number(6)))
            return std::nullopt;
        stamp.Hour = static_cast<std::uint16_t>(number(4));
        stamp.Minute = static_cast<std::uint16_t>(number(5));
        stamp.Second = static_cast<std::uint16_t>(number(6));
        if (match.hasCaptured(7))
            stamp.Fraction = nanoseconds(match.captured(7));
    }
    return QVariant::fromValue(stamp);
}

// ---- Normalize -------------------------------------------------------------------------------
// Text never comes here: TField::Normalize reads it as typed text first.

Value keepText(const QVariant& value, QString&) {
    return QVariant(value.toString());
}

Value keepBytes(const QVariant& value, QString&) {
    return QVariant(value.toByteArray());
}

template <qint64 Low, qint64 High> Value normalizeInteger(const QVariant& value, QString& error) {
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The detour through text lets parseInteger check the range and choose the stored type, so a
    // value set by a program meets the same limits as a typed one.
    return parseInteger<Low, High>(QString::number(number), error);
}

Value normalizeFloat(const QVariant& value, QString&) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    return finiteNumber(number, ok);
}

Value normalizeDecimal(const QVariant& value, QString& error) {
    // The pattern allows no blanks, hence the trim. An exponent in the value's text, as in
    // "1e+20", passes.
    return parseDecimal(value.toString().trimmed(), error);
}

// Refuses nothing: a number other than zero becomes true.
Value normalizeBoolean(const QVariant& value, QString&) {
    return QVariant(value.toBool());
}

Value normalizeDate(const QVariant& value, QString&) {
    if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>()) {
        const auto stamp = value.value<TSqlTimeStamp>();
        // Only the date part is taken; the time of day is dropped.
        return QVariant(QDate(stamp.Year, stamp.Month, stamp.Day));
    }
    const QDate date = value.toDate();
    return date.isValid() ? Value(QVariant(date)) : std::nullopt;
}

Value normalizeTime(const QVariant& value, QString&) {
    // Kept whole, since a QTime holds no more than milliseconds and would cut a finer fraction.
    if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>())
        return value;
    const QTime time = value.toTime();
    return time.isValid() ? Value(QVariant(time)) : std::nullopt;
}

Value normalizeTimeStamp(const QVariant& value, QString&) {
    if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>())
        return value;
    const QDateTime stamp = value.toDateTime();
    if (!stamp.isValid())
        return std::nullopt;
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    // The values go in by position, so their order has to follow the members of TSqlTimeStamp.
    // Milliseconds become nanoseconds: 250 gives 250000000, and the largest, 999, still fits 32
    // bits.
    return QVariant::fromValue(TSqlTimeStamp{
        static_cast<std::int16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
        static_cast<std::uint16_t>(date.day()), static_cast<std::uint16_t>(time.hour()),
        static_cast<std::uint16_t>(time.minute()), static_cast<std::uint16_t>(time.second()),
        static_cast<std::uint32_t>(time.msec()) * 1000000u});
}

// All limits are qint64, the type of the templates' Low and High, so each compares with the parsed
// number without a change of sign or width.
constexpr qint64 Int16Min = std::numeric_limits<qint16>::min();
constexpr qint64 Int16Max = std::numeric_limits<qint16>::max();
constexpr qint64 Word16Max = std::numeric_limits<quint16>::max();
constexpr qint64 Int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();
constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

/// In the order of TFieldType.
const TFieldKind Kinds[] = {
    {TFieldType::ftString, "text", nullptr, 0, trimmedText, parseText, keepText},
    {TFieldType::ftSmallint, "small integer", nullptr, 6, plainText,
     parseInteger<Int16Min, Int16Max>, normalizeInteger<Int16Min, Int16Max>},
    {TFieldType::ftWord, "unsigned small integer", nullptr, 6, plainText,
     parseInteger<0, Word16Max>, normalizeInteger<0, Word16Max>},
    {TFieldType::ftInteger, "integer", nullptr, 10, plainText, parseInteger<Int32Min, Int32Max>,
     normalizeInteger<Int32Min, Int32Max>},
    {TFieldType::ftLargeint, "large integer", nullptr, 14, plainText,
     parseInteger<Int64Min, Int64Max>, normalizeInteger<Int64Min, Int64Max>},
    {TFieldType::ftFloat, "floating-point number", nullptr, 14, floatText, parseFloat,
     normalizeFloat},
    {TFieldType::ftBCD, "decimal number", nullptr, 14, trimmedText, parseDecimal, normalizeDecimal},
    {TFieldType::ftBoolean, "Boolean (True or False)", nullptr, 6, booleanText, parseBoolean,
     normalizeBoolean},
    {TFieldType::ftDate, "date (yyyy-MM-dd)", nullptr, 10, dateText, parseDate, normalizeDate},
    {TFieldType::ftTime, "time (HH:mm:ss)", nullptr, 10, timeText, parseTime, normalizeTime},
    {TFieldType::ftDateTime, "date and time (yyyy-MM-dd HH:mm:ss)", nullptr, 19, timeStampText,
     parseTimeStamp, normalizeTimeStamp},
    {TFieldType::ftBytes, "bytes value", "Bytes", 10, plainText, refuseAll, keepBytes},
    {TFieldType::ftMemo, "long text", "Memo", 10, plainText, refuseAll, keepText},
    {TFieldType::ftBlob, "long binary value", "Blob", 10, plainText, refuseAll, keepBytes},
};

} // namespace

namespace dataset {

// The type's number is the index, so a new TFieldType needs its row at the same place in Kinds.
// The assert notices a row out of order, in debug builds only. The reference is to a static table
// and stays valid while the program runs.
const TFieldKind& fieldKind(TFieldType type) {
    const TFieldKind& kind = Kinds[static_cast<size_t>(type)];
    Q_ASSERT(kind.Type == type);
    return kind;
}

// Builds the error without throwing it. `what` has to read on after "is". The three texts are
// filled in by one arg call, so that a "%3" within the typed text is not taken for a place to
// fill.
EDatabaseError refusal(const QString& field, const QString& text, const QString& what) {
    return EDatabaseError(
        QStringLiteral("Field '%1': '%2' is %3").arg(field, text, what).toStdString());
}

} // namespace dataset
