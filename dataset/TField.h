#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>

class TDataSet;

/// What a field holds; the grid shows the last three as placeholders.
enum class TFieldType {
    ftString,
    ftSmallint,
    ftWord,
    ftInteger,
    ftLargeint,
    ftFloat,
    /// An exact decimal number, held as its text ("-12345678901234567890.1234567890").
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftMemo,
    ftBlob
};

/// A date and time with the fraction of a second that databases keep (nanoseconds), which
/// QDateTime would cut to milliseconds.
struct TSqlTimeStamp {
    std::int16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint32_t Fraction = 0; ///< nanoseconds

    bool operator==(const TSqlTimeStamp&) const = default;
};
// Plain data: a QVariant keeps it inline, with no allocation per value read.
Q_DECLARE_TYPEINFO(TSqlTimeStamp, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(TSqlTimeStamp)

/// One column of a data set's rows: its name, kind and size, and how its values read as text.
class TField {
public:
    TField(TDataSet& dataSet, int index, QString name, TFieldType type, int size);

    TDataSet& DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }
    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    /// Characters of a text field, bytes of a bytes field; 0 for the other kinds.
    int Size() const { return FSize; }
    /// Bytes, memo and blob fields: shown as a placeholder, never edited in place.
    bool IsBlob() const;
    /// The database does not let this field be written (a computed column, for example).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    /// The value in the active record (the edited one while editing); null for NULL.
    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    /// The active record's value as the grid shows it (a value shown cut marked so).
    QString DisplayText() const;
    /// A value of this field as the grid shows it: empty for NULL, the placeholder "(Memo)" of a
    /// long field, "(MEMO)" when it holds a value.
    QString Text(const QVariant& value) const;
    /// Changes the active record's value; the data set must be editing or inserting.
    void SetValue(const QVariant& value);
    /// The value that text typed into a cell stands for, read in the forms Text writes: a text
    /// field takes the text as it is; for the other kinds an empty text is NULL. Text that is
    /// no value of the field's kind is refused with an EDatabaseError naming it, the kind and
    /// the field.
    QVariant ValueFromText(const QString& text) const;
    /// Changes the active record's value to what `text` stands for (ValueFromText).
    void SetText(const QString& text);
    /// A value handed to the field, in the one form its kind keeps (text for a decimal, an int
    /// for a small integer, ...): text is read as typed text; anything that is no value of the
    /// kind is refused as typed text is. Null stays null.
    QVariant Normalize(const QVariant& value) const;
    /// Characters the field's column is wide by default.
    int DisplayWidth() const;

private:
    TDataSet& FDataSet;
    int FIndex;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    bool FReadOnly = false;
};

namespace dataset {

/// The display forms, kept the same wherever a value is shown: ISO dates and times, a dot as
/// the decimal separator, no digit grouping, and a double with just enough digits to read back
/// the same value.
QString formatDouble(double value);
/// A single-precision value in the same forms, with just enough digits to read back the same
/// single-precision value ("0.1", not the double nearest to it).
QString formatFloat(float value);
QString formatTimeStamp(const TSqlTimeStamp& value);
/// The time of day of a value, "HH:mm:ss" and the fraction of a second where there is one.
QString formatTimeOfDay(const TSqlTimeStamp& value);

} // namespace dataset
