#include "TField.h"

#include "TDataSet.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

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
        return dataset::formatDouble(value.toDouble());
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate:
        return value.toDate().toString(Qt::ISODate);
    case TFieldType::ftTime:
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

QString formatTimeStamp(const TSqlTimeStamp& value) {
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                       .arg(value.Year, 4, 10, QLatin1Char('0'))
                       .arg(value.Month, 2, 10, QLatin1Char('0'))
                       .arg(value.Day, 2, 10, QLatin1Char('0'))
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
