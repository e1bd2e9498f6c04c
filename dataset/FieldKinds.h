#pragma once

#include "EDatabaseError.h"
#include "TField.h"

#include <QString>
#include <QVariant>

#include <optional>

/// How the values of each kind of field show and are typed, one row a kind (FieldKinds.cpp):
/// every display decision but the mark of a value shown cut (TDataSet::FieldText) and the tint
/// of NULL (the grid's painting) is made here. How a kind is bound and read from a driver is the
/// database layer's table (odbcdataset/ColumnKinds).
struct TFieldKind {
    TFieldType Type;
    /// What the kind is called in a refusal, with the form its text takes where not plain.
    const char* Name;
    /// The placeholder shown in place of a value never shown whole ("Memo"); none otherwise.
    const char* Placeholder;
    /// Characters a column of the kind is wide by default; text takes its size (within bounds).
    int Width;
    /// A value (never NULL) as the grid shows it.
    QString (*Text)(const QVariant& value);
    /// Typed text (trimmed but for text kinds, not empty) as a value of the kind, in the form
    /// the kind keeps (Normalize); nothing when it is none. Out of range is `rangeError`.
    std::optional<QVariant> (*Parse)(const QString& text, QString& rangeError);
    /// Any value handed to a field, in the one form the kind keeps (an int for a small integer,
    /// a TSqlTimeStamp for a timestamp, ...); nothing when it is no value of the kind.
    std::optional<QVariant> (*Normalize)(const QVariant& value, QString& rangeError);
};

namespace dataset {

const TFieldKind& fieldKind(TFieldType type);

/// A refusal of a value for a field, worded alike wherever a value is checked:
/// "Field 'name': 'text' is what".
EDatabaseError refusal(const QString& field, const QString& text, const QString& what);

} // namespace dataset
