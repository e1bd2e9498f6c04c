#include "TField.h"

#include "TDataSet.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

TField::TField(TDataSet& dataSet, int index, QString name, TFieldType type, int size)
    : FDataSet(dataSet), FIndex(index), FFieldName(std::move(name)), FDataType(type), FSize(size) {}

bool TField::IsBlob() const {
    return FDataType == TFieldType::ftBytes || FDataType == TFieldType::ftMemo ||
           FDataType == TFieldType::ftBlob;
}

QVariant TField::Value() const {
    return FDataSet.ActiveFieldValue(FIndex);
}

void TField::SetValue(const QVariant& value) {
    FDataSet.SetFieldValue(FIndex, value);
}

namespace {

/// What a kind is called in a refusal, with the form its text takes where that is not plain.
QString kindName(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return QStringLiteral("text");
    case TFieldType::ftSmallint:
        return QStringLiteral("small integer");
    case TFieldType::ftWord:
        return QStringLiteral("unsigned small integer");
    case TFieldType::ftInteger:
        return QStringLiteral("integer");
    case TFieldType::ftLargeint:
        return QStringLiteral("large integer");
    case TFieldType::ftFloat:
        return QStringLiteral("floating-point number");
    case TFieldType::ftBCD:
        return QStringLiteral("decimal number");
    case TFieldType::ftBoolean:
        return QStringLiteral("Boolean (True or False)");
    case TFieldType::ftDate:
        return QStringLiteral("date (yyyy-MM-dd)");
    case TFieldType::ftTime:
        return QStringLiteral("time (HH:mm:ss)");
    case TFieldType::ftDateTime:
        return QStringLiteral("date and time (yyyy-MM-dd HH:mm:ss)");
    case TFieldType::ftBytes:
        return QStringLiteral("bytes value");
    case TFieldType::ftMemo:
        return QStringLiteral("long text");
    case TFieldType::ftBlob:
        return QStringLiteral("long binary value");
    }
    return {};
}

/// An integer of the field's kind: digits with an optional sign, within the kind's range.
qint64 integerFromText(const QString& text, qint64 low, qint64 high, const auto& refuse,
                       const auto& outOfRange) {
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        refuse();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        outOfRange();
    return value;
}

/// "yyyy-MM-dd", optionally followed by " HH:mm:ss" and a fraction of up to nine digits.
bool timeStampFromText(const QString& text, TSqlTimeStamp& stamp) {
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?: ([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    const auto number = [&](int part) { return match.captured(part).toInt(); };
    if (!QDate(number(1), number(2), number(3)).isValid())
        return false;
    stamp = TSqlTimeStamp();
    stamp.Year = static_cast<std::int16_t>(number(1));
    stamp.Month = static_cast<std::uint16_t>(number(2));
    stamp.Day = static_cast<std::uint16_t>(number(3));
    if (match.hasCaptured(4)) {
        if (!QTime::isValid(number(4), number(5), number(6)))
            return false;
        stamp.Hour = static_cast<std::uint16_t>(number(4));
        stamp.Minute = static_cast<std::uint16_t>(number(5));
        stamp.Second = static_cast<std::uint16_t>(number(6));
        // The fraction's digits are tenths, hundredths and so on: padded to nanoseconds.
        if (match.hasCaptured(7))
            stamp.Fraction = match.captured(7).leftJustified(9, QLatin1Char('0')).toUInt();
    }
    return true;
}

} // namespace

QVariant TField::ValueFromText(const QString& text) const {
    if (FDataType == TFieldType::ftString)
        return text.isNull() ? QString(QLatin1String("")) : text;
    const QString typed = text.trimmed();
    const auto refusal = [&](const QString& what) {
        return EDatabaseError(
            QStringLiteral("Field '%1': '%2' is %3").arg(FFieldName, text, what).toStdString());
    };
    const auto refuse = [&]() {
        throw refusal(QStringLiteral("not a valid ") + kindName(FDataType));
    };
    if (IsBlob())
        throw EDatabaseError(QStringLiteral("Field '%1': a %2 is not edited in place")
                                 .arg(FFieldName, kindName(FDataType))
                                 .toStdString());
    if (typed.isEmpty())
        return {};
    const auto integer = [&](qint64 low, qint64 high) {
        return integerFromText(typed, low, high, refuse, [&] {
            throw refusal(QStringLiteral("out of range (%1: %2 to %3)")
                              .arg(kindName(FDataType))
                              .arg(low)
                              .arg(high));
        });
    };
    switch (FDataType) {
    case TFieldType::ftSmallint:
        return static_cast<int>(
            integer(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
    case TFieldType::ftWord:
        return static_cast<int>(integer(0, std::numeric_limits<quint16>::max()));
    case TFieldType::ftInteger:
        return static_cast<int>(
            integer(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    case TFieldType::ftLargeint:
        return integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case TFieldType::ftFloat: {
        // The C locale's form, as Text writes it: a dot, no grouping, an exponent allowed.
        bool ok = false;
        const double value = typed.toDouble(&ok);
        if (!ok)
            refuse();
        return value;
    }
    case TFieldType::ftBCD: {
        // Digits with an optional sign, point and exponent: kept as typed, every digit exact.
        static const QRegularExpression decimal(
            QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
        if (!decimal.match(typed).hasMatch())
            refuse();
        return typed;
    }
    case TFieldType::ftBoolean:
        if (typed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            typed == QLatin1String("1"))
            return true;
        if (typed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
            typed == QLatin1String("0"))
            return false;
        refuse();
        break;
    case TFieldType::ftDate: {
        static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        const QDate date = QDate::fromString(typed, QStringLiteral("yyyy-MM-dd"));
        if (!form.match(typed).hasMatch() || !date.isValid())
            refuse();
        return date;
    }
    case TFieldType::ftTime: {
        static const QRegularExpression form(
            QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?$"));
        const QRegularExpressionMatch match = form.match(typed);
        if (!match.hasMatch())
            refuse();
        const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        if (!time.isValid())
            refuse();
        if (!match.hasCaptured(4))
            return time;
        // A fraction of a second beyond QTime's milliseconds: a time of day without a date.
        TSqlTimeStamp stamp;
        stamp.Hour = static_cast<std::uint16_t>(time.hour());
        stamp.Minute = static_cast<std::uint16_t>(time.minute());
        stamp.Second = static_cast<std::uint16_t>(time.second());
        stamp.Fraction = match.captured(4).leftJustified(9, QLatin1Char('0')).toUInt();
        return QVariant::fromValue(stamp);
    }
    case TFieldType::ftDateTime: {
        TSqlTimeStamp stamp;
        if (!timeStampFromText(typed, stamp))
            refuse();
        return QVariant::fromValue(stamp);
    }
    default:
        break;
    }
    refuse();
    return {};
}

void TField::SetText(const QString& text) {
    SetValue(ValueFromText(text));
}

QString TField::Text(const QVariant& value) const {
    if (IsBlob()) {
        const char* name = FDataType == TFieldType::ftBytes  ? "Bytes"
                           : FDataType == TFieldType::ftMemo ? "Memo"
                                                             : "Blob";
        const QString placeholder = QLatin1Char('(') + QLatin1String(name) + QLatin1Char(')');
        return value.isNull() ? placeholder : placeholder.toUpper();
    }
    if (value.isNull())
        return {};
    switch (FDataType) {
    case TFieldType::ftFloat:
        if (value.metaType().id() == QMetaType::Float)
            return dataset::formatFloat(value.toFloat());
        return dataset::formatDouble(value.toDouble());
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate:
        return value.toDate().toString(Qt::ISODate);
    case TFieldType::ftTime:
        if (value.metaType() == QMetaType::fromType<TSqlTimeStamp>())
            return dataset::formatTimeOfDay(value.value<TSqlTimeStamp>());
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TFieldType::ftDateTime:
        return dataset::formatTimeStamp(value.value<TSqlTimeStamp>());
    default:
        return value.toString();
    }
}

namespace dataset {

QString formatDouble(double value) {
    // Fixed notation where it stays readable, scientific beyond; shortest digits either way.
    const double magnitude = std::fabs(value);
    const bool fixed = value == 0 || (magnitude >= 1e-5 && magnitude < 1e16);
    return QString::number(value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
}

QString formatFloat(float value) {
    const float magnitude = std::fabs(value);
    const bool fixed = value == 0 || (magnitude >= 1e-5F && magnitude < 1e16F);
    // Shortest in either notation; exponents as formatDouble writes them ("1e-07").
    std::array<char, 64> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value,
                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    return QString::fromLatin1(text.data(), written.ptr - text.data());
}

QString formatTimeStamp(const TSqlTimeStamp& value) {
    return QStringLiteral("%1-%2-%3 ")
               .arg(value.Year, 4, 10, QLatin1Char('0'))
               .arg(value.Month, 2, 10, QLatin1Char('0'))
               .arg(value.Day, 2, 10, QLatin1Char('0')) +
           formatTimeOfDay(value);
}

QString formatTimeOfDay(const TSqlTimeStamp& value) {
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(value.Hour, 2, 10, QLatin1Char('0'))
                       .arg(value.Minute, 2, 10, QLatin1Char('0'))
                       .arg(value.Second, 2, 10, QLatin1Char('0'));
    if (value.Fraction != 0) {
        QString digits = QStringLiteral("%1").arg(value.Fraction, 9, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

} // namespace dataset
