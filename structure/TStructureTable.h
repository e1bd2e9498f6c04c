#pragma once

#include <QStringList>
#include <QTableWidget>

/// A read-only table of the structure window: rows of text under column titles, selected by
/// cell (Ctrl+A selects all); Ctrl+C copies the selection as tab-separated lines under a line of
/// the selected columns' titles, each line ended with a line feed.
class TStructureTable : public QTableWidget {
    Q_OBJECT
public:
    explicit TStructureTable(const QStringList& titles, QWidget* parent = nullptr);

    /// Adds a row of texts, one a column.
    void AddRow(const QStringList& texts);
    /// What Ctrl+C copies: the rows and shown columns that hold a selected cell, each selected
    /// cell's text (a tab or line break inside as a space), under the titles of those columns;
    /// empty when nothing is selected.
    QString SelectionText() const;
    void CopyToClipboard() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
