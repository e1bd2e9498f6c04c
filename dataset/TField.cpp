/*
 * Gives a data set's column its identity, and converts its values between typed text, stored form
 * and shown text. A field holds no value of its own: reading and setting go through the owning
 * data set by the field's index, always to or from the active row. What differs between data types
 * comes mostly from the entry that dataset::fieldKind returns for the type. The functions at the
 * end write numbers and time stamps as text without using the locale.
 */
#include "TField.h"

#include "FieldKinds.h"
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
    return dataset::fieldKind(FDataType).Placeholder != nullptr;
}

QVariant TField::Value() const {
    return FDataSet.ActiveFieldValue(FIndex);
}

QString TField::DisplayText() const {
    return FDataSet.FieldText(FDataSet.ActiveRecord(), FIndex);
}

void TField::SetValue(const QVariant& value) {
    FDataSet.SetFieldValue(FIndex, value);
}

QVariant TField::ValueFromText(const QString& text) const {
    const TFieldKind& kind = dataset::fieldKind(FDataType);
    // Text is kept untrimmed, and a null QString becomes an empty one, so typing nothing gives an
    // empty string here. For the other kinds blank input means NULL.
    if (FDataType == TFieldType::ftString)
        return text.isNull() ? QString(QLatin1String("")) : text;
    if (IsBlob())
        throw EDatabaseError(QStringLiteral("Field '%1': a %2 is not edited in place")
                                 .arg(FFieldName, QLatin1String(kind.Name))
                                 .toStdString());
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    // Parse reports a broken limit by filling this; left empty, the refusal says that the text is
    // not valid at all.
    QString range;
    if (const auto value = kind.Parse(typed, range))
        return *value;
    throw dataset::refusal(
        FFieldName, text,
        range.isEmpty()
            ? QStringLiteral("not a valid ") + QLatin1String(kind.Name)
            : QStringLiteral("out of range (%1: %2)").arg(QLatin1String(kind.Name), range));
}

// NULL stays NULL for every kind. Binary kinds given text must bypass ValueFromText, which throws
// for them.
QVariant TField::Normalize(const QVariant& value) const {
    if (value.isNull())
        return {};
    // Text for another kind is what a user would type.
    if (value.metaType().id() == QMetaType::QString && FDataType != TFieldType::ftString &&
        !IsBlob())
        return ValueFromText(value.toString());
    const TFieldKind& kind = dataset::fieldKind(FDataType);
    QString range;
    if (const auto normalized = kind.Normalize(value, range))
        return *normalized;
    throw dataset::refusal(
        FFieldName, value.toString(),
        range.isEmpty()
            ? QStringLiteral("not a valid ") + QLatin1String(kind.Name)
            : QStringLiteral("out of range (%1: %2)").arg(QLatin1String(kind.Name), range));
}

void TField::SetText(const QString& text) {
    FDataSet.SetFieldText(FIndex, text);
}

QString TField::Text(const QVariant& value) const {
    const TFieldKind& kind = dataset::fieldKind(FDataType);
    // The value itself is not shown, only whether there is one: a placeholder "memo" would give
    // "(memo)" for NULL and "(MEMO)" otherwise.
    if (kind.Placeholder) {
        const QString placeholder =
            QLatin1Char('(') + QLatin1String(kind.Placeholder) + QLatin1Char(')');
        return value.isNull() ? placeholder : placeholder.toUpper();
    }
    if (value.isNull())
        return {};
    return kind.Text(value);
}

int TField::DisplayWidth() const {
    // The size is held between 4 and 30: size 2 gives 4, size 100 gives 30.
    if (FDataType == TFieldType::ftString)
        return qBound(4, FSize, 30);
    if (FDataType == TFieldType::ftBCD)
        return qBound(14, FSize, 30);
    return dataset::fieldKind(FDataType).Width;
}

namespace dataset {

QString formatDouble(double value) {
    // Fixed notation where it stays readable, scientific beyond; shortest digits either way.
    const double magnitude = std::fabs(value);
    // Zero is tested apart because its magnitude lies below 1e-5. So 0.00001 stays fixed, while
    // 1e16 becomes "1e+16".
    const bool fixed = value == 0 || (magnitude >= 1e-5 && magnitude < 1e16);
    return QString::number(value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
}

QString formatFloat(float value) {
    const float magnitude = std::fabs(value);
    const bool fixed = value == 0 || (magnitude >= 1e-5F && magnitude < 1e16F);
    // Shortest in either notation; exponents as formatDouble writes them ("1e-07").
    std::array<char, 64> text{};
    // Converted as a float, since widening 0.1F to double first would show 0.10000000149011612.
    // The bounds on fixed notation keep the text well within the buffer.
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
        // Padding to nine digits keeps the leading zeros that carry the place value: 5000000
        // becomes "005000000", then ".005". The loop ends because a nonzero fraction has a nonzero
        // digit.
        QString digits = QStringLiteral("%1").arg(value.Fraction, 9, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

} // namespace dataset
