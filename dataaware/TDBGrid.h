#pragma once

#include <QTableView>

class TDataSetModel;
class TDataSource;
class TDBScrollBar;

/// The data grid: the rows of a data source's record window with the field names as column
/// titles, a row indicator before the rows, column and row lines, resizable columns and Tab
/// between cells. It shows as many rows as fit and asks the data set for that many; keys, the
/// wheel, clicks and its own position-only scroll bar move the data set, never the view.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);
    TDBScrollBar* RowScrollBar() const { return FScrollBar; }

    /// Rows that fit in the grid without being cut.
    int VisibleRowCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString& search) override;
    void updateGeometries() override;

private:
    void UpdateBufferCount();
    void PlaceScrollBar();
    void SizeColumns();
    /// Puts the current cell on the active row, keeping its column.
    void FollowActiveRecord();
    /// Puts the current cell on the active row, in `column`.
    void PlaceCurrentCell(int column);
    /// Tab past a row's last cell (Shift+Tab before its first): on to the next (previous) row
    /// of the data set. False for any other key.
    bool TabToNextRow(QKeyEvent* event);
    void Move(int distance);

    TDataSetModel* FModel;
    TDBScrollBar* FScrollBar;
    bool FFollowing = false;
};
