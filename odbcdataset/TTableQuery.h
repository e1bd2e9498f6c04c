#pragma once

#include "ColumnKinds.h"
#include "TRowCriteria.h"
#include "TStatementText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

    /// Writes a condition on the rows into a statement, adding its parameters to it.
    using TConditionWriter = std::function<QString(TStatementText& statement)>;
    /// "SELECT *" of the table's rows, filtered, that `seek` admits (none: all), in `order`, at
    /// most `limit` of them by the dialect's clause (0: no clause).
    TStatementText Window(const TSqlDialect& dialect, const QList<TSortKey>& order,
                          const TConditionWriter& seek, qint64 limit) const;

    /// Text for LIKE that matches `text` itself: "%", "_" and the escape character escaped.
    static QString LikePattern(const QString& text);

private:
    /// "SELECT " `what` of the rows, filtered and admitted by `more` (where given), in `order`, at
    /// most `limit` (0: no clause).
    TStatementText Compose(const TSqlDialect& dialect, const QString& what,
                           const QList<TSortKey>& order, const TConditionWriter& more,
                           qint64 limit) const;
    /// The condition's text, its parameter added to `statement`.
    QString ConditionText(const TFieldCondition& condition, const TODBCColumn& column,
                          const TSqlDialect& dialect, TStatementText& statement) const;

    QString FTable;
    TRowCriteria FCriteria;
    /// The column each condition of FCriteria is on, in the same order.
    std::vector<TODBCColumn> FConditionColumns;
};
