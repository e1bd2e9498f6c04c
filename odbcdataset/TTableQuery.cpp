/*
 * Builds parameterized SELECT statements over one table from a stored filter and sort order.
 * Setting the criteria resolves each field name against the result's columns and keeps those
 * columns, so that building a statement later needs just the dialect. Row and count statements
 * share one builder, which quotes names by the dialect and hands values over as parameters while
 * it writes the condition text. The table must be set before the criteria, because setting it
 * drops both the filter and the order.
 */
#include "TTableQuery.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "NameQuoting.h"
#include "THdbc.h"
#include "TSqlDialect.h"

#include <algorithm>

namespace {

// The match is case-sensitive and the first of several equal names wins. The reference points into
// `columns`, so a caller that outlives that vector has to copy the column.
const TODBCColumn& columnNamed(const std::vector<TODBCColumn>& columns, const QString& name) {
    const auto found =
        std::find_if(columns.begin(), columns.end(),
                     [&name](const TODBCColumn& column) { return column.Name == name; });
    if (found == columns.end())
        throw EODBCPack(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    return *found;
}

// "Contains" yields an empty string here because ConditionText writes its operator and ESCAPE
// clause itself.
const char* comparison(TCompare compare) {
    switch (compare) {
    case TCompare::cmEqual:
        return " = ?";
    case TCompare::cmNotEqual:
        return " <> ?";
    case TCompare::cmLess:
        return " < ?";
    case TCompare::cmLessOrEqual:
        return " <= ?";
    case TCompare::cmGreater:
        return " > ?";
    case TCompare::cmGreaterOrEqual:
        return " >= ?";
    case TCompare::cmIsNull:
        return " IS NULL";
    case TCompare::cmIsNotNull:
        return " IS NOT NULL";
    case TCompare::cmContains:
        break;
    }
    return "";
}

} // namespace

// Conditions and their columns are cleared together, since Text pairs them by index.
void TTableQuery::SetTable(const QString& table) {
    FTable = table;
    FCriteria = {};
    FConditionColumns.clear();
}

// Every check runs before the first member changes, so an unknown field or an unsortable column
// throws and leaves the previous criteria in force.
void TTableQuery::SetCriteria(const TRowCriteria& criteria,
                              const std::vector<TODBCColumn>& columns) {
    std::vector<TODBCColumn> conditionColumns;
    for (const TFieldCondition& condition : criteria.Conditions)
        conditionColumns.push_back(columnNamed(columns, condition.Field));
    for (const TSortKey& key : criteria.Order) {
        const TODBCColumn& column = columnNamed(columns, key.Field);
        if (column.Long || column.CType == SQL_C_BINARY)
            throw EODBCPack(QStringLiteral("Field '%1': long and binary values are not sorted.")
                                .arg(key.Field)
                                .toStdString());
    }
    FCriteria = criteria;
    FConditionColumns = std::move(conditionColumns);
}

// For example, 50%_a becomes 50\%\_a. The surrounding "%" wildcards are left to the caller, as
// they would be escaped here.
QString TTableQuery::LikePattern(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == LikeEscape || c == u'%' || c == u'_')
            pattern += LikeEscape;
        pattern += c;
    }
    return pattern;
}

TStatementText TTableQuery::Select(const TSqlDialect& dialect) const {
    return Text(dialect, QStringLiteral("*"), FCriteria.Order);
}

TStatementText TTableQuery::Count(const TSqlDialect& dialect) const {
    // The order is left out, as sorting cannot change a count.
    return Text(dialect, QStringLiteral("COUNT(*)"), {});
}

TStatementText TTableQuery::Text(const TSqlDialect& dialect, const QString& what,
                                 const QList<TSortKey>& order) const {
    TStatementText statement;
    statement.Text = QStringLiteral("SELECT ") + what + QStringLiteral(" FROM ") +
                     odbc::quoteIdentifier(FTable, dialect.Quote);
    QStringList conditions;
    // Conditions are visited in the order they are joined, so the parameters ConditionText adds
    // line up with the "?" marks from left to right.
    for (qsizetype i = 0; i < FCriteria.Conditions.size(); ++i)
        conditions << ConditionText(FCriteria.Conditions.at(i),
                                    FConditionColumns.at(static_cast<size_t>(i)), dialect,
                                    statement);
    if (!conditions.isEmpty())
        statement.Text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QStringList keys;
    for (const TSortKey& key : order)
        keys << odbc::quoteIdentifier(key.Field, dialect.Quote) +
                    (key.Descending ? QStringLiteral(" DESC") : QString());
    if (!keys.isEmpty())
        statement.Text += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    return statement;
}

QString TTableQuery::ConditionText(const TFieldCondition& condition, const TODBCColumn& column,
                                   const TSqlDialect& dialect, TStatementText& statement) const {
    const QString name = odbc::quoteIdentifier(column.Name, dialect.Quote);
    switch (condition.Compare) {
    case TCompare::cmContains: {
        const QByteArray pattern =
            odbc::toAnsi(QLatin1Char('%') + LikePattern(condition.Value.toString()) + u'%');
        // Bound as character data whatever the column's own type, because the value is a pattern:
        // typing 5% sends %5\%%.
        statement.AddParameter(column, {pattern, pattern.size()}, SQL_C_CHAR);
        return name +
               (dialect.HasIlike ? QStringLiteral(" ILIKE ? ESCAPE '")
                                 : QStringLiteral(" LIKE ? ESCAPE '")) +
               LikeEscape + u'\'';
    }
    case TCompare::cmIsNull:
    case TCompare::cmIsNotNull:
        // Thrown while a statement is being built, so SetCriteria still accepts such a filter and
        // Select or Count then fails.
        if (dialect.MisreadsNullTests)
            throw EODBCPack("This database answers IS NULL and IS NOT NULL wrongly (it finds no "
                            "row either way): the filter is not run.");
        return name + QLatin1String(comparison(condition.Compare));
    default:
        statement.AddValue(column, condition.Value, dialect.Driver);
        return name + QLatin1String(comparison(condition.Compare));
    }
}
