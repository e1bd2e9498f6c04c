/*
 * Turns the text of a filter box into a condition with a value of the field's kind, and a
 * condition back into readable text. readCondition settles the NULL tests first, then looks for an
 * operator, and last lets the field's kind decide what plain text means. Values are read by
 * TField::ValueFromText, and input that makes no condition ends in an exception, so a returned
 * condition is complete.
 */
#include "TRowCriteria.h"

#include "FieldKinds.h"
#include "TField.h"

#include <array>
#include <utility>

namespace {

/// The comparisons typed before a value, longest first: "<=" is not "<" and "=".
constexpr std::array<std::pair<const char*, TCompare>, 6> Operators{{
    {"<=", TCompare::cmLessOrEqual},
    {">=", TCompare::cmGreaterOrEqual},
    {"<>", TCompare::cmNotEqual},
    {"<", TCompare::cmLess},
    {">", TCompare::cmGreater},
    {"=", TCompare::cmEqual},
}};

const char* operatorText(TCompare compare) {
    for (const auto& [text, each] : Operators)
        if (each == compare)
            return text;
    // Reached for cmContains and the NULL tests, which have no operator; describeCondition words
    // those itself before it gets here.
    return "";
}

} // namespace

// Names are compared with regard to case, and the first match wins. The pointer leads into
// Conditions, so it holds only until that list changes.
const TFieldCondition* TRowCriteria::ConditionOn(const QString& field) const {
    for (const TFieldCondition& condition : Conditions)
        if (condition.Field == field)
            return &condition;
    return nullptr;
}

const TSortKey* TRowCriteria::SortKeyOf(const QString& field) const {
    for (const TSortKey& key : Order)
        if (key.Field == field)
            return &key;
    return nullptr;
}

namespace dataset {

TFieldCondition readCondition(const TField& field, const QString& typed) {
    TFieldCondition condition{field.FieldName(), typed, TCompare::cmContains, {}};
    // Blanks are trimmed and joined for this test alone, so "  is   null " counts too. It comes
    // before the look at the field's kind, so it works for every field; a text field finds these
    // words themselves with "=is null".
    const QString words = typed.simplified();
    if (words.compare(QLatin1String("IS NULL"), Qt::CaseInsensitive) == 0) {
        condition.Compare = TCompare::cmIsNull;
        return condition;
    }
    if (words.compare(QLatin1String("IS NOT NULL"), Qt::CaseInsensitive) == 0) {
        condition.Compare = TCompare::cmIsNotNull;
        return condition;
    }
    const TFieldKind& kind = fieldKind(field.DataType());
    const bool text = field.DataType() == TFieldType::ftString;
    const bool longText = field.DataType() == TFieldType::ftMemo;
    // What follows an operator is the value; blanks before it are not part of it.
    QString operand = typed;
    // The operator must be the first character typed: ">= 5" gives cmGreaterOrEqual and "5", while
    // " >=5" stays plain text.
    for (const auto& [prefix, compare] : Operators) {
        if (typed.startsWith(QLatin1String(prefix))) {
            condition.Compare = compare;
            operand = typed.mid(qstrlen(prefix));
            while (!operand.isEmpty() && operand.front() == u' ')
                operand.remove(0, 1);
            break;
        }
    }
    const bool contains = condition.Compare == TCompare::cmContains;
    // Plain text on a memo is the one comparison let through for long fields.
    if (field.IsBlob() && !(longText && contains))
        throw refusal(field.FieldName(), typed,
                      QStringLiteral("no filter for a %1, which takes %2IS NULL or IS NOT NULL")
                          .arg(QLatin1String(kind.Name),
                               longText ? QStringLiteral("text it contains, ") : QString()));
    if (contains && (text || longText)) {
        condition.Value = operand;
        return condition;
    }
    // Plain text in any other field is the value it equals.
    if (contains)
        condition.Compare = TCompare::cmEqual;
    condition.Value = field.ValueFromText(operand);
    // An empty operand, as in ">=" alone on a number field, reads as NULL, which no comparison can
    // use.
    if (condition.Value.isNull())
        throw refusal(field.FieldName(), typed,
                      QStringLiteral("not a valid ") + QLatin1String(kind.Name));
    return condition;
}

QString describeCondition(const TFieldCondition& condition, const TField* field) {
    switch (condition.Compare) {
    case TCompare::cmIsNull:
        return condition.Field + QStringLiteral(" IS NULL");
    case TCompare::cmIsNotNull:
        return condition.Field + QStringLiteral(" IS NOT NULL");
    case TCompare::cmContains:
        // Both arguments go in with one call, so a "%1" or "%2" inside the value stays as it is.
        return QStringLiteral("%1 contains \"%2\"")
            .arg(condition.Field, condition.Value.toString());
    default:
        break;
    }
    // Without a field the value is shown in its plain string form and gets no quotes.
    const QString value = field ? field->Text(condition.Value) : condition.Value.toString();
    const QString shown = field && field->DataType() == TFieldType::ftString
                              ? QLatin1Char('"') + value + u'"'
                              : value;
    return condition.Field + QLatin1Char(' ') + QLatin1String(operatorText(condition.Compare)) +
           QLatin1Char(' ') + shown;
}

} // namespace dataset
