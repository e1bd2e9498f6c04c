#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QTableView>

class QAction;
class TDataSetModel;
class TDataSource;
class TDBScrollBar;
class TFilterHeader;
class TGridCriteria;

/// The data grid: the rows of a data source's record window with the field names as column
/// titles, a row indicator before the rows, column and row lines, resizable columns and Tab
/// between cells. It shows as many rows as fit and asks the data set for that many; keys, the
/// wheel, clicks and its own position-only scroll bar move the data set, never the view.
/// Over a data set that accepts changes, typing in a cell edits the active row, and the keys
/// Insert, Down past the last row, Ctrl+Delete, Esc and Ctrl+0 (NULL) change rows; Ctrl+Z, with
/// no cell being typed in, takes the last change back.
/// A click on the row indicator selects that row (Shift+click the rows up to another, Ctrl+click
/// one more or one less); Ctrl+C copies the selected rows, or the current cell, and the context
/// menu offers the commands on the selected rows (AddRowsAction). A double-click or
/// Ctrl+Enter on a long or binary value's placeholder asks for the value to be viewed. Where the
/// data set can order its rows, a click on a column title sorts them and a filter box below each
/// title filters them (TGridCriteria).
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);
    TDBScrollBar* RowScrollBar() const { return FScrollBar; }
    /// The column titles, which sort the rows, with the filter boxes below them.
    TFilterHeader* FilterHeader() const { return FFilterHeader; }

    /// Rows that fit in the grid without being cut.
    int VisibleRowCount() const;
    /// Puts the current cell on the active row in the column of `field`, and scrolls it into
    /// view.
    void ShowField(int field);

    /// The rows selected with the row indicator, as rows of the window, top to bottom; empty
    /// when only the current cell is selected. The selection lasts while the window holds the
    /// same rows and the current cell stays where the last click put it.
    const QList<int>& SelectedRows() const { return FSelectedRows; }
    /// What Ctrl+C copies: the selected rows as tab-separated lines under a line of the column
    /// titles, each line ended with a line feed, or else the current cell's text as it is. Every
    /// value as the grid shows it, but a NULL long or binary value as an empty field; in rows, a
    /// tab or line break inside a value becomes a space.
    void CopyToClipboard() const;
    /// A command on the selected rows, in the context menu of the row indicator and the cells;
    /// it is enabled there only while rows are selected.
    void AddRowsAction(QAction* action);
    /// The context menu with the rows' commands, at `global`.
    void ShowRowsMenu(const QPoint& global);

Q_SIGNALS:
    /// The value of `field` (an index into the data set's fields) in the active row is to be
    /// shown whole: a double-click or Ctrl+Enter on the placeholder of a long or binary value.
    void ValueViewRequested(int field);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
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
    /// The width a title's section gives up to the sort arrow beside the title.
    int SortArrowRoom() const;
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

    /// A click on the row indicator of `row`: it moves there as a click on a cell does, and
    /// selects the row, extends the selection to it (Shift) or adds or takes it away (Ctrl).
    void IndicatorPressed(int row, Qt::KeyboardModifiers modifiers);
    /// Shows FSelectedRows as the view's selection; the current cell alone when empty.
    void ShowRowSelection();
    /// The window's rows changed (scrolled, read again, edited): a selection of them ends.
    void RowsReplaced();
    /// Asks to view the value of `index` when it shows the placeholder of a long or binary
    /// value on the active row; false for a cell without a placeholder.
    bool RequestValueView(const QModelIndex& index);
    /// A cell's text as Ctrl+C copies it: as shown, but a NULL long or binary value empty.
    QString CopiedText(const QModelIndex& index) const;

    QList<int> FSelectedRows;
    QList<QAction*> FRowsActions;
    /// The row a Shift+click extends the selection from; -1 for the active row.
    int FRowAnchor = -1;
    /// Set while the grid itself sets the selection, which otherwise ends the row selection.
    bool FSelectingRows = false;
    /// The window's rows changed since this was last cleared.
    bool FRowsReplaced = false;

    TDataSetModel* FModel;
    TDBScrollBar* FScrollBar;
    TFilterHeader* FFilterHeader;
    TGridCriteria* FCriteria = nullptr;
    bool FFollowing = false;
    /// The cell of the open editor.
    QPersistentModelIndex FEditIndex;
    /// The column of the last mouse press, before the grid scrolled to show it; -1 for none.
    int FPressedColumn = -1;
    /// A resize came while the data set fetched: the window's size is asked for again later.
    bool FBufferCountPending = false;
    static constexpr int RetryAfterFetch = 50;
    /// The text just committed was refused: its editor stays open.
    bool FKeepEditor = false;
};
