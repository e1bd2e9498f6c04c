#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class TField;

/// How a filter compares a field's values with what the user typed.
enum class TCompare {
    cmContains,
    cmEqual,
    cmNotEqual,
    cmLess,
    cmLessOrEqual,
    cmGreater,
    cmGreaterOrEqual,
    cmIsNull,
    cmIsNotNull
};

/// One field of an order of rows.
struct TSortKey {
    QString Field;
    bool Descending = false;

    bool operator==(const TSortKey&) const = default;
};

/// What a filter box holds for one field: the text as typed, read as a comparison with a value of
/// the field's kind.
struct TFieldCondition {
    QString Field;
    QString Typed;
    TCompare Compare = TCompare::cmContains;
    /// Of the field's kind, text for cmContains; null for the NULL tests.
    QVariant Value;

    bool operator==(const TFieldCondition& other) const {
        return Field == other.Field && Typed == other.Typed;
    }
};

/// The order and filter of a data set's rows: the sort keys, first to last, and the conditions,
/// every one of which a row meets.
struct TRowCriteria {
    QList<TSortKey> Order;
    QList<TFieldCondition> Conditions;

    bool IsEmpty() const { return Order.isEmpty() && Conditions.isEmpty(); }
    /// The condition on `field`; null when there is none.
    const TFieldCondition* ConditionOn(const QString& field) const;
    /// The sort key of `field`; null when the rows are not ordered by it.
    const TSortKey* SortKeyOf(const QString& field) const;

    bool operator==(const TRowCriteria&) const = default;
};

namespace dataset {

/// Reads what a filter box holds for `field`. Plain text finds, in a text field, values that
/// contain it, and in any other, values equal to it; "=x", "<>x", "<x", "<=x", ">x" and ">=x"
/// compare with x; "IS NULL" and "IS NOT NULL" test for NULL. x is read as text typed into a
/// cell of the field is, and refused with the same message. Long text takes plain text and the
/// NULL tests, bytes and long binary values the NULL tests only.
TFieldCondition readCondition(const TField& field, const QString& typed);

/// The condition as the user reads it: `name contains "ab"`, `qty >= 5`, `note IS NULL`.
QString describeCondition(const TFieldCondition& condition, const TField* field);

} // namespace dataset
