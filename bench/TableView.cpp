/*
 * Translates the key of a view into a sort, a filter or a search, and those into SQL. Of fills the
 * fields, and the other methods work from them alone: StatementText writes a statement with at
 * most one "?", Parameter gives the text of its value, and CountText writes that value into the
 * statement itself.
 */
#include "TableView.h"

#include <stdexcept>

namespace bench {

QStringList TableView::Keys() {
    return {QStringLiteral("table"),          QStringLiteral("sort-indexed"),
            QStringLiteral("sort-unindexed"), QStringLiteral("filter-key"),
            QStringLiteral("filter-text"),    QStringLiteral("find")};
}

// Fields that a view does not set stay empty, and the SQL methods read that as no sort or no
// filter.
TableView TableView::Of(const QString& key, qint64 rows) {
    TableView view;
    view.Key = key;
    if (key == QLatin1String("table")) {
        view.Title = QStringLiteral("the table in its own order");
    } else if (key == QLatin1String("sort-indexed")) {
        view.Title = QStringLiteral("sorted by the key, descending (its index)");
        view.SortField = QStringLiteral("id");
        view.Descending = true;
    } else if (key == QLatin1String("sort-unindexed")) {
        view.Title = QStringLiteral("sorted by price (no index)");
        view.SortField = QStringLiteral("price");
    } else if (key == QLatin1String("filter-key")) {
        // Integer division: 1001 rows give the bound 500 and the filter text ">500".
        view.Title = QStringLiteral("filtered on the key, id > %1 (half the rows)").arg(rows / 2);
        view.FilterField = QStringLiteral("id");
        view.FilterText = QStringLiteral(">%1").arg(rows / 2);
    } else if (key == QLatin1String("filter-text")) {
        view.Title = QStringLiteral("filtered on a text column, name contains \"99\"");
        view.FilterField = QStringLiteral("name");
        view.FilterText = QStringLiteral("99");
    } else if (key == QLatin1String("find")) {
        view.Title = QStringLiteral("found: the name of the last row, \"%1\", from the first")
                         .arg(SoughtName(rows));
        // Sort and filter stay empty, so the statement is that of the whole table.
        view.Finds = true;
    } else {
        // The message lists Keys(), so a new view has to be added both there and in the chain
        // above.
        throw std::invalid_argument("unknown view \"" + key.toStdString() +
                                    "\"; known: " + Keys().join(", ").toStdString());
    }
    return view;
}

QString TableView::SoughtName(qint64 rows) {
    return QStringLiteral("Item %1").arg(rows);
}

QString TableView::StatementText(const QString& table, bool postgres) const {
    QString text = QStringLiteral("SELECT * FROM \"%1\"").arg(table);
    if (IntegerParameter())
        text += QStringLiteral(" WHERE \"id\" > ?");
    else if (!FilterField.isEmpty())
        text += QStringLiteral(" WHERE \"%1\" %2 ? ESCAPE '\\'")
                    .arg(FilterField, postgres ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"));
    // ORDER BY has to follow WHERE, so the sort is added last.
    if (!SortField.isEmpty())
        text += QStringLiteral(" ORDER BY \"%1\"%2")
                    .arg(SortField, Descending ? QStringLiteral(" DESC") : QString());
    return text;
}

// LIKE serves every database here: the text filter "99" has no letters, so case can't change the
// count.
QString TableView::CountText(const QString& table) const {
    QString text = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
    if (IntegerParameter())
        text += QStringLiteral(" WHERE id > %1").arg(Parameter());
    else if (!FilterField.isEmpty())
        text += QStringLiteral(" WHERE %1 LIKE '%2'").arg(FilterField, Parameter());
    return text;
}

QString TableView::Parameter() const {
    if (FilterField.isEmpty())
        return {};
    // The key's filter text loses its leading ">", so ">500" gives "500"; the other kind is
    // wrapped, so "99" gives "%99%".
    return IntegerParameter() ? FilterText.mid(1)
                              : QLatin1Char('%') + FilterText + QLatin1Char('%');
}

} // namespace bench
