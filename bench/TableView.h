#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

/// The table as a user has the grid show it: in its own order, sorted by a title's click,
/// filtered by a box, or searched with the find bar for the value of its last row. Each view's
/// statement is the one the viewer's table view writes for it, so that plain ODBC runs the very
/// same statement with the same parameter.
struct TableView {
    QString Key;
    /// How the report names it.
    QString Title;
    /// The grid's sort: the column and whether descending; empty for the table's own order.
    QString SortField;
    bool Descending = false;
    /// The grid's filter box: the column and what is typed into it; empty for none.
    QString FilterField;
    QString FilterText;
    /// The find bar looks for the last row's name.
    bool Finds = false;

    /// The view of `key` on a table of `rows` rows; raises std::invalid_argument for an unknown
    /// one.
    static TableView Of(const QString& key, qint64 rows);
    static QStringList Keys();

    bool IsTable() const { return SortField.isEmpty() && FilterField.isEmpty(); }
    /// The statement the viewer writes for the view of `table` on PostgreSQL (ILIKE) or
    /// elsewhere (LIKE).
    QString StatementText(const QString& table, bool postgres) const;
    /// The value the statement's one parameter holds, as text: the key's bound or the LIKE
    /// pattern; empty for a statement without one.
    QString Parameter() const;
    /// Whether the parameter is the key's integer bound (else text for LIKE).
    bool IntegerParameter() const { return FilterField == QLatin1String("id"); }
    /// What the find bar looks for: the name of the last row, which no other row's contains.
    static QString SoughtName(qint64 rows);
    /// The statement that counts the view's rows, values written into it: not the viewer's.
    QString CountText(const QString& table) const;
};

} // namespace bench
