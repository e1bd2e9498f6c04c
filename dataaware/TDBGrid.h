#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class TDataSetModel;
class TDataSource;
class TDBScrollBar;

/// The data grid: the rows of a data source's record window with the field names as column
/// titles, a row indicator before the rows, column and row lines, resizable columns and Tab
/// between cells. It shows as many rows as fit and asks the data set for that many; keys, the
/// wheel, clicks and its own position-only scroll bar move the data set, never the view.
/// Over a data set that accepts changes, typing in a cell edits the active row, and the keys
/// Insert, Down past the last row, Ctrl+Delete, Esc and Ctrl+0 (NULL) change rows.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);
    TDBScrollBar* RowScrollBar() const { return FScrollBar; }

    /// Rows that fit in the grid without being cut.
    int VisibleRowCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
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
    /// Scrolls sideways until the column shows whole, or starts at the left edge.
    void ShowColumn(int column);
    /// Puts the current cell on the active row, in `column`.
    void PlaceCurrentCell(int column);
    /// Tab past a row's last cell (Shift+Tab before its first): on to the next (previous) row
    /// of the data set. False for any other key.
    bool TabToNextRow(QKeyEvent* event);
    void Move(int distance);

    /// The open cell editor; null when none is open.
    QWidget* Editor() const;
    QString EditorText(QWidget* editor) const;
    /// Whether the open editor holds other text than its cell shows.
    bool EditorChanged() const;
    /// Whether anything was typed into the row being edited, in its fields or its open editor.
    bool RowTouched() const;
    /// Hands the text of the open editor to its field before the row is posted, and closes the
    /// editor. A refused text throws, out of the post, and stays in the editor.
    void UpdateData();
    /// The keys that change rows; false for any other key or a data set that takes no changes.
    bool ChangeKey(QKeyEvent* event);
    /// Ctrl+0: the current cell becomes NULL, whatever was being typed in it.
    void SetCurrentCellNull();
    /// The focus went from `old` to `now`: leaving the grid drops a new row with nothing in it.
    void FocusMoved(QWidget* old, QWidget* now);
    bool Contains(const QWidget* widget) const;

    TDataSetModel* FModel;
    TDBScrollBar* FScrollBar;
    bool FFollowing = false;
    /// The cell of the open editor.
    QPersistentModelIndex FEditIndex;
    /// The text just committed was refused: its editor stays open.
    bool FKeepEditor = false;
};
