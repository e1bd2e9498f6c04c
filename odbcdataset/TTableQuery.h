#pragma once

#include "ColumnKinds.h"
#include "TRowCriteria.h"
#include "TStatementText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct TSqlDialect;

/// The statement of a table view: the table, its filter and its order, from which the view's
/// statements come (its rows, their count). Every name in them is one delimited identifier, every
/// value the user typed a parameter of its column's type, never part of the text.
class TTableQuery {
public:
    /// The escape character of the patterns that "contains" compares with.
    static constexpr char16_t LikeEscape = u'\\';

    const QString& Table() const { return FTable; }
    /// Another table (or none), in its own order and unfiltered.
    void SetTable(const QString& table);

    const TRowCriteria& Criteria() const { return FCriteria; }
    /// Orders and filters the table's rows by its result's `columns` (as described at its last
    /// opening), which name every field of `criteria`. A long or binary column sorts nothing.
    void SetCriteria(const TRowCriteria& criteria, const std::vector<TODBCColumn>& columns);

    /// "SELECT * FROM" the table, filtered and ordered.
    TStatementText Select(const TSqlDialect& dialect) const;
    /// "SELECT COUNT(*) FROM" the table, filtered.
    TStatementText Count(const TSqlDialect& dialect) const;
    /// "SELECT " `what` " FROM" the table, filtered, in `order` (none: the table's own).
    TStatementText Text(const TSqlDialect& dialect, const QString& what,
                        const QList<TSortKey>& order) const;

    /// Text for LIKE that matches `text` itself: "%", "_" and the escape character escaped.
    static QString LikePattern(const QString& text);

private:
    /// The condition's text, its parameter added to `statement`.
    QString ConditionText(const TFieldCondition& condition, const TODBCColumn& column,
                          const TSqlDialect& dialect, TStatementText& statement) const;

    QString FTable;
    TRowCriteria FCriteria;
    /// The column each condition of FCriteria is on, in the same order.
    std::vector<TODBCColumn> FConditionColumns;
};
