#include "TStructureTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <set>

namespace {

/// A text as one field of a tab-separated line.
QString field(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace

TStructureTable::TStructureTable(const QStringList& titles, QWidget* parent)
    : QTableWidget(0, static_cast<int>(titles.size()), parent) {
    setHorizontalHeaderLabels(titles);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void TStructureTable::AddRow(const QStringList& texts) {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount() && column < texts.size(); ++column)
        setItem(row, column, new QTableWidgetItem(texts.at(column)));
}

QString TStructureTable::SelectionText() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& index : selected) {
        // A hidden column tells nothing here.
        if (isColumnHidden(index.column()))
            continue;
        rows.insert(index.row());
        columns.insert(index.column());
    }
    if (rows.empty())
        return {};
    const auto line = [&](const auto& textOf) {
        QStringList fields;
        for (const int column : columns)
            fields << field(textOf(column));
        return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    QString text = line([this](int column) { return horizontalHeaderItem(column)->text(); });
    for (const int row : rows)
        text += line([this, row](int column) {
            const QTableWidgetItem* cell = item(row, column);
            return cell && cell->isSelected() ? cell->text() : QString();
        });
    return text;
}

void TStructureTable::CopyToClipboard() const {
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TStructureTable::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
