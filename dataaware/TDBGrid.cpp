#include "TDBGrid.h"

#include "TDBNavigator.h"
#include "TDBScrollBar.h"
#include "TDataLink.h"
#include "TDataSet.h"
#include "TDataSetModel.h"
#include "TExceptionRoute.h"
#include "TFilterHeader.h"
#include "TGridCriteria.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

/// Width of the row indicator column, in pixels.
constexpr int IndicatorWidth = 14;

/// Ctrl+Enter, on the main keys or the keypad.
bool isValueViewKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

/// A value on a line of copied rows: tabs and line breaks would split it into other cells or
/// rows.
QString oneLine(QString text) {
    for (QChar& character : text)
        if (character == QLatin1Char('\t') || character == QLatin1Char('\n') ||
            character == QLatin1Char('\r'))
            character = QLatin1Char(' ');
    return text;
}

/// The cell editors' delegate. An editor whose focus goes to another window (a message box,
/// another program) or into the grid itself stays open: the grid decides about it there. Only
/// a move to another control of the window commits and closes it, as the view would.
class TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(QWidget* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    /// While set, an open editor keeps its text when its cell's value is shown anew.
    bool FKeepTyping = false;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (!FKeepTyping)
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* cells = qobject_cast<TDataSetModel*>(model))
            cells->SetNextTextTyped(TypedIn(editor));
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    /// The user typed in the editor (even if the text came back to what it was).
    static bool TypedIn(const QWidget* editor) {
        const auto* line = qobject_cast<const QLineEdit*>(editor);
        return line && line->isModified();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const QWidget* now = QApplication::focusWidget();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !now ||
                now->window() != FGrid->window() || now == FGrid || FGrid->isAncestorOf(now))
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QWidget* FGrid;
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), FModel(new TDataSetModel(this)), FScrollBar(new TDBScrollBar(this)),
      FFilterHeader(new TFilterHeader(this)) {
    setModel(FModel);
    setHorizontalHeader(FFilterHeader);
    FCriteria = new TGridCriteria(FFilterHeader, FModel->DataLink(), this);
    setItemDelegate(new TCellDelegate(this));
    setShowGrid(true);
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    // The view never scrolls rows itself: the data set's window is what it shows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAutoScroll(false);

    horizontalHeader()->setVisible(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);

    // The vertical header is the row indicator: narrow, fixed, without row numbers.
    verticalHeader()->setVisible(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(IndicatorWidth);
    verticalHeader()->setMaximumWidth(IndicatorWidth);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // One line of text per row, as many rows as fit.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);

    connect(FModel, &TDataSetModel::RowsRefreshed, this, &TDBGrid::FollowActiveRecord);
    connect(FModel, &TDataSetModel::TextRefused, this, [this] { FKeepEditor = true; });
    FModel->DataLink()->SetOnUpdateData([this] { UpdateData(); });
    connect(qApp, &QApplication::focusChanged, this, &TDBGrid::FocusMoved);
    connect(FModel->DataLink(), &TDataLink::LayoutChanged, this, [this] {
        // Filter boxes come or go below the titles, and the rows that fit with them.
        FCriteria->LayoutChanged();
        updateGeometries();
        RowsReplaced();
        // New columns: the window follows the rows that fit.
        SizeColumns();
        TExceptionRoute::Guard([this] { UpdateBufferCount(); });
    });

    // The row indicator's clicks select rows; the header's own would select nothing here.
    verticalHeader()->viewport()->installEventFilter(this);
    // The rows' commands: on the row indicator, and on the cells (the menu key, a right-click).
    for (QWidget* area : std::initializer_list<QWidget*>{verticalHeader(), this}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this, [this, area](const QPoint& at) {
            const auto* scroll = qobject_cast<QAbstractScrollArea*>(area);
            ShowRowsMenu((scroll ? scroll->viewport() : area)->mapToGlobal(at));
        });
    }
    // A selected row is a place in the window: once it holds other rows, or the row is
    // edited, the selection would show rows that were never selected.
    connect(FModel->DataLink(), &TDataLink::StateChanged, this, &TDBGrid::RowsReplaced);
    connect(FModel->DataLink(), &TDataLink::DataChanged, this, &TDBGrid::RowsReplaced);
    connect(FModel->DataLink(), &TDataLink::Scrolled, this, &TDBGrid::RowsReplaced);
    // Any other selection (a click on a cell, a move of the current cell) replaces the rows'.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (FSelectingRows)
            return;
        FSelectedRows.clear();
        FRowAnchor = -1;
    });
}

TDataSource* TDBGrid::DataSource() const {
    return FModel->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* dataSource) {
    FModel->SetDataSource(dataSource);
    FScrollBar->SetDataSource(dataSource);
    TExceptionRoute::Guard([this] { UpdateBufferCount(); });
}

int TDBGrid::VisibleRowCount() const {
    const int rowHeight = qMax(verticalHeader()->defaultSectionSize(), 1);
    return qMax(viewport()->height() / rowHeight, 1);
}

void TDBGrid::UpdateBufferCount() {
    FScrollBar->SetPageRows(VisibleRowCount());
    // While a fetch waits for the database the window lays itself out; the rows it wants now
    // are asked for once the fetch is done, not from inside it.
    const TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (dataSet && dataSet->Fetching()) {
        if (!FBufferCountPending) {
            FBufferCountPending = true;
            QTimer::singleShot(RetryAfterFetch, this, [this] {
                FBufferCountPending = false;
                TExceptionRoute::Guard([this] { UpdateBufferCount(); });
            });
        }
        return;
    }
    FModel->DataLink()->SetBufferCount(VisibleRowCount());
}

void TDBGrid::updateGeometries() {
    QTableView::updateGeometries();
    // The view keeps the headers in its margins and sets the right one to nothing each time.
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QMargins margins = viewportMargins();
    if (margins.right() != width)
        setViewportMargins(margins.left(), margins.top(), width, margins.bottom());
    PlaceScrollBar();
}

void TDBGrid::PlaceScrollBar() {
    const QRect area = viewport()->geometry();
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FScrollBar->setGeometry(area.right() + 1, area.top(), width, area.height());
    FScrollBar->raise();
}

void TDBGrid::SizeColumns() {
    // Wide enough for the title and a typical value of the field's kind, never the whole screen.
    const TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    const QFontMetrics metrics(font());
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int arrowRoom = SortArrowRoom();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Fields(i);
        const int characters = field->DisplayWidth();
        // A title that sorts is drawn beside its arrow.
        const int room = dataSet->CanOrderRows() && dataSet->CanSortBy(i) ? arrowRoom : 0;
        const int title =
            titleMetrics.horizontalAdvance(field->FieldName()) + qMax(2 * digit, room);
        setColumnWidth(i, qMin(qMax(title, characters * digit + digit), 40 * digit));
    }
}

int TDBGrid::SortArrowRoom() const {
    // What the style leaves of a title's section beside the sort arrow, as the header draws it.
    const QHeaderView* header = horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    constexpr int Wide = 1000;
    option.rect = QRect(0, 0, Wide, header->height());
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    return Wide - header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
}

TDBGrid::~TDBGrid() {
    // The widget's own destructor may still move the focus, after this object's part is gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceScrollBar();
    TExceptionRoute::Guard([this] { UpdateBufferCount(); });
}

void TDBGrid::ShowField(int field) {
    PlaceCurrentCell(field);
    ShowColumn(field);
}

void TDBGrid::FollowActiveRecord() {
    PlaceCurrentCell(qMax(currentIndex().column(), 0));
}

void TDBGrid::PlaceCurrentCell(int column) {
    const TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->ActiveRecord() < 0 || FModel->columnCount() == 0)
        return;
    const QModelIndex active = FModel->index(dataSet->ActiveRecord(), column);
    if (!active.isValid() || active == currentIndex())
        return;
    const bool wasFollowing = std::exchange(FFollowing, true);
    selectionModel()->setCurrentIndex(active, QItemSelectionModel::ClearAndSelect);
    FFollowing = wasFollowing;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    const bool moving = !FFollowing && current.isValid() && dataSet && dataSet->Active() &&
                        current.row() != dataSet->ActiveRecord();
    int target = current.row();
    if (moving && dataSet->Editing()) {
        // The row being left is posted first, with the text of its open editor; a refusal
        // keeps the user on that row.
        const int rows = dataSet->RecordCount();
        const int from = dataSet->ActiveRecord();
        bool posted = false;
        TExceptionRoute::Guard([&] {
            dataSet->CheckBrowseMode();
            posted = true;
        });
        if (!posted) {
            FollowActiveRecord();
            if (QWidget* editor = Editor())
                editor->setFocus();
            return;
        }
        // A new row with nothing in it was dropped: the rows below it moved up.
        if (dataSet->RecordCount() < rows && target > from)
            --target;
    }
    QTableView::currentChanged(current, previous);
    // The view scrolls to no cell by itself (rows are the data set's window): the current cell
    // is brought into view sideways, so that nobody types into a cell out of sight.
    if (current.isValid() && current.column() != previous.column())
        ShowColumn(current.column());
    // A click or a cell move onto another row moves the data set there.
    if (moving && dataSet->Active() && target != dataSet->ActiveRecord())
        Move(target - dataSet->ActiveRecord());
}

void TDBGrid::ShowColumn(int column) {
    const int left = columnViewportPosition(column);
    const int right = left + columnWidth(column);
    const int width = viewport()->width();
    if (left >= 0 && right <= width)
        return;
    // In columns with the default per-item scrolling, in pixels otherwise.
    QScrollBar* bar = horizontalScrollBar();
    if (horizontalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        bar->setValue(bar->value() + (left < 0 ? left : std::min(left, right - width)));
        return;
    }
    int first = bar->value();
    if (left < 0) {
        first = column;
    } else {
        // The fewest columns off the left that let this one show whole.
        while (first < column && columnViewportPosition(column) + columnWidth(column) > width) {
            bar->setValue(++first);
        }
    }
    bar->setValue(first);
}

void TDBGrid::Move(int distance) {
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    TExceptionRoute::Guard([&] { dataSet->MoveBy(distance); });
    FollowActiveRecord();
}

bool TDBGrid::TabToNextRow(QKeyEvent* event) {
    // The view would wrap round to the other end of the window, which is not the next row.
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    const int last = FModel->columnCount() - 1;
    if (!dataSet || !dataSet->Active() || last < 0 || !tabKeyNavigation() ||
        state() == EditingState)
        return false;
    const auto modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const int column = currentIndex().column();
    const bool forward = event->key() == Qt::Key_Tab && column == last;
    const bool backward = event->key() == Qt::Key_Backtab && column == 0;
    if (modifiers != Qt::NoModifier || (!forward && !backward))
        return false;
    int moved = 0;
    TExceptionRoute::Guard([&] { moved = dataSet->MoveBy(forward ? 1 : -1); });
    if (moved != 0)
        PlaceCurrentCell(forward ? 0 : last);
    else
        FollowActiveRecord();
    event->accept();
    return true;
}

bool TDBGrid::event(QEvent* event) {
    // Ctrl+C in the grid copies from the grid, whatever the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // An open editor copies its own selection; what it leaves is not the grid's.
        if (!Editor())
            CopyToClipboard();
        event->accept();
        return;
    }
    if (isValueViewKey(event) && RequestValueView(currentIndex())) {
        event->accept();
        return;
    }
    if (TabToNextRow(event) || ChangeKey(event))
        return;
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    const bool active = dataSet && dataSet->Active();
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    // The keys an open editor leaves move as well: the move posts the row with the editor's text.
    if (active && (modifiers == Qt::NoModifier || control)) {
        auto run = [&](auto&& action) {
            TExceptionRoute::Guard(action);
            FollowActiveRecord();
            event->accept();
        };
        switch (event->key()) {
        case Qt::Key_Up:
            return run([&] { dataSet->Prior(); });
        case Qt::Key_Down:
            return run([&] {
                // A new row at the end stays until something is typed into it; past the last
                // row a new one is appended.
                if (dataSet->State() == TDataSetState::dsInsert && dataSet->Eof() && !RowTouched())
                    return;
                if (dataSet->MoveBy(1) == 0 && dataSet->Eof() && dataSet->CanModify())
                    dataSet->Append();
            });
        case Qt::Key_PageUp:
            return run([&] { dataSet->MoveBy(-VisibleRowCount()); });
        case Qt::Key_PageDown:
            return run([&] { dataSet->MoveBy(VisibleRowCount()); });
        case Qt::Key_Home:
            if (control)
                return run([&] { dataSet->First(); });
            break;
        case Qt::Key_End:
            if (control)
                return run([&] { dataSet->Last(); });
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::wheelEvent(QWheelEvent* event) {
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (!dataSet || !dataSet->Active() || notches == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    Move(-notches * QApplication::wheelScrollLines());
    event->accept();
}

void TDBGrid::keyboardSearch(const QString& search) {
    // Typed letters never jump to a matching row: in a grid they are input, not a search.
    Q_UNUSED(search);
}

// ---------------------------------------------------------------------------------------------
// Changing rows

QWidget* TDBGrid::Editor() const {
    return state() == EditingState && FEditIndex.isValid() ? indexWidget(FEditIndex) : nullptr;
}

QString TDBGrid::EditorText(QWidget* editor) const {
    const QMetaProperty text = editor->metaObject()->userProperty();
    return text.isValid() ? text.read(editor).toString() : QString();
}

bool TDBGrid::EditorChanged() const {
    QWidget* editor = Editor();
    return editor && EditorText(editor) != FModel->data(FEditIndex, Qt::EditRole).toString();
}

bool TDBGrid::RowTouched() const {
    const TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!dataSet || !dataSet->Editing())
        return false;
    for (int field = 0; field < dataSet->FieldCount(); ++field)
        if (dataSet->FieldModified(field))
            return true;
    return EditorChanged();
}

bool TDBGrid::Contains(const QWidget* widget) const {
    return widget == this || isAncestorOf(widget);
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool wasEditing = state() == EditingState;
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (wasEditing || state() != EditingState)
        return true;
    // The row is being edited from the moment an editor opens on it.
    FEditIndex = index;
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    bool started = false;
    TExceptionRoute::Guard([&] {
        if (dataSet)
            dataSet->Edit();
        started = dataSet != nullptr;
    });
    if (!started) {
        if (QWidget* editor = Editor())
            QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    return started;
}

void TDBGrid::commitData(QWidget* editor) {
    FKeepEditor = false;
    QTableView::commitData(editor);
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (std::exchange(FKeepEditor, false)) {
        // A refused text stays in its editor, to be put right or undone with Esc; the keys go
        // back to it unless the user went on to another control.
        if (Contains(QApplication::focusWidget())) {
            if (currentIndex() != FEditIndex)
                PlaceCurrentCell(FEditIndex.column());
            editor->setFocus();
        }
        return;
    }
    // Esc on a cell whose text is unchanged undoes the whole row.
    const bool cancelRow =
        hint == QAbstractItemDelegate::RevertModelCache && editor == Editor() && !EditorChanged();
    QTableView::closeEditor(editor, hint);
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (cancelRow && dataSet && dataSet->Active()) {
        TExceptionRoute::Guard([&] { dataSet->Cancel(); });
        FollowActiveRecord();
    }
}

void TDBGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QList<int>& roles) {
    // The view would put the cell's value back into its open editor: what is typed stays.
    auto* delegate = static_cast<TCellDelegate*>(itemDelegate());
    const bool wasKeeping = std::exchange(delegate->FKeepTyping, true);
    QTableView::dataChanged(topLeft, bottomRight, roles);
    delegate->FKeepTyping = wasKeeping;
}

void TDBGrid::UpdateData() {
    QWidget* editor = Editor();
    if (!editor)
        return;
    FModel->SetCellText(FEditIndex, EditorText(editor), TCellDelegate::TypedIn(editor));
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
    // A right-click on a selected row opens the rows' menu and keeps them selected.
    if (event->button() == Qt::RightButton &&
        FSelectedRows.contains(indexAt(event->position().toPoint()).row())) {
        event->accept();
        return;
    }
    // Before the click brings its column into view, which may scroll the grid sideways.
    FPressedColumn = indexAt(event->position().toPoint()).column();
    QTableView::mousePressEvent(event);
    // A click that left the editor open (beside the rows, or refused) gives it the keys back.
    if (QWidget* editor = Editor())
        editor->setFocus();
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // A placeholder is never edited: its double-click asks to view the value instead. The
    // first click moved to the row; where that was refused, nothing is asked for.
    // The column is the one the first click pressed on: bringing it into view may have
    // scrolled another under the pointer.
    const QModelIndex under = indexAt(event->position().toPoint());
    const QModelIndex pressed =
        FPressedColumn >= 0 && under.isValid() ? under.siblingAtColumn(FPressedColumn) : under;
    if (event->button() == Qt::LeftButton && RequestValueView(pressed)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool TDBGrid::RequestValueView(const QModelIndex& index) {
    const TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!index.isValid() || !dataSet || !dataSet->Active() ||
        index.column() >= dataSet->FieldCount() || !dataSet->Fields(index.column())->IsBlob())
        return false;
    // The value is read from the active row.
    if (index.row() == dataSet->ActiveRecord())
        Q_EMIT ValueViewRequested(index.column());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selecting rows and copying

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == verticalHeader()->viewport() && press) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Each click of a double-click counts: two Ctrl+clicks take a row away again.
            const int row = verticalHeader()->logicalIndexAt(mouse->position().toPoint());
            IndicatorPressed(row, mouse->modifiers());
            return true;
        }
        // A right-click opens the rows' menu and keeps the rows selected.
        if (mouse->button() == Qt::RightButton)
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::IndicatorPressed(int row, Qt::KeyboardModifiers modifiers) {
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!dataSet || !dataSet->Active() || row < 0 || row >= FModel->rowCount() ||
        FModel->columnCount() == 0)
        return;
    setFocus(Qt::MouseFocusReason);
    const int anchor = FRowAnchor >= 0 ? FRowAnchor : dataSet->ActiveRecord();
    FRowsReplaced = false;
    // The current cell moves to the row in its column, posting the row left, as a click on a
    // cell does; the selection is set below.
    const QModelIndex target = FModel->index(row, qMax(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    // Text being typed (on this row, or refused) keeps its editor; a row being typed into
    // is not selected.
    if (QWidget* editor = Editor()) {
        editor->setFocus();
        return;
    }
    // A refused post keeps the row being left.
    if (!dataSet->Active() || (dataSet->Editing() && dataSet->ActiveRecord() != row))
        return;
    const int at = dataSet->ActiveRecord();
    QList<int> rows;
    if (FRowsReplaced || !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        // Posting moved the rows or read them again: what was selected is gone.
        rows = {at};
        FRowAnchor = at;
    } else if (modifiers & Qt::ShiftModifier) {
        for (int between = qMin(anchor, at); between <= qMax(anchor, at); ++between)
            rows << between;
        FRowAnchor = anchor;
    } else {
        rows = FSelectedRows;
        if (!rows.removeOne(at))
            rows << at;
        std::sort(rows.begin(), rows.end());
        FRowAnchor = at;
    }
    FSelectedRows = rows;
    ShowRowSelection();
}

void TDBGrid::ShowRowSelection() {
    QItemSelection selection;
    const int last = FModel->columnCount() - 1;
    for (int row : std::as_const(FSelectedRows))
        selection.select(FModel->index(row, 0), FModel->index(row, last));
    if (selection.isEmpty() && currentIndex().isValid())
        selection.select(currentIndex(), currentIndex());
    const bool wasSelecting = std::exchange(FSelectingRows, true);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FSelectingRows = wasSelecting;
}

void TDBGrid::RowsReplaced() {
    FRowsReplaced = true;
    FRowAnchor = -1;
    if (FSelectedRows.isEmpty())
        return;
    FSelectedRows.clear();
    ShowRowSelection();
}

void TDBGrid::AddRowsAction(QAction* action) {
    FRowsActions << action;
}

void TDBGrid::ShowRowsMenu(const QPoint& global) {
    if (FRowsActions.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RowsMenu"));
    for (QAction* action : std::as_const(FRowsActions)) {
        action->setEnabled(!FSelectedRows.isEmpty());
        menu.addAction(action);
    }
    menu.exec(global);
}

QString TDBGrid::CopiedText(const QModelIndex& index) const {
    // A NULL long or binary value copies as nothing, as NULL does elsewhere: its placeholder
    // tells only the grid.
    const TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (dataSet && index.column() < dataSet->FieldCount() &&
        dataSet->Fields(index.column())->IsBlob() &&
        dataSet->FieldValue(index.row(), index.column()).isNull())
        return {};
    return FModel->data(index).toString();
}

void TDBGrid::CopyToClipboard() const {
    const QModelIndex current = currentIndex();
    if (FSelectedRows.isEmpty()) {
        // One cell's text is the whole value: nothing else shares its line.
        if (current.isValid())
            QGuiApplication::clipboard()->setText(CopiedText(current));
        return;
    }
    // The columns in the order they show, and only rows the window holds: nothing is fetched.
    const QHeaderView* header = horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns << column;
    }
    QString text;
    const auto addLine = [&](auto&& cellText) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += oneLine(cellText(columns.at(i)));
        }
        text += QLatin1Char('\n');
    };
    addLine([&](int column) {
        return FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    });
    for (int row : FSelectedRows) {
        if (row < FModel->rowCount())
            addLine([&](int column) { return CopiedText(FModel->index(row, column)); });
    }
    QGuiApplication::clipboard()->setText(text);
}

bool TDBGrid::ChangeKey(QKeyEvent* event) {
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!dataSet || !dataSet->CanModify())
        return false;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool control = modifiers == Qt::ControlModifier;
    const auto run = [&](auto&& action) {
        TExceptionRoute::Guard(action);
        FollowActiveRecord();
        event->accept();
        return true;
    };
    // In an open editor Ctrl+Z takes back what was typed there: the editor takes the key.
    if (event->matches(QKeySequence::Undo) && !Editor())
        return run([&] { dataSet->Undo(); });
    switch (event->key()) {
    case Qt::Key_Insert:
        if (plain)
            return run([&] { dataSet->Insert(); });
        break;
    case Qt::Key_Delete:
        // In an open editor Ctrl+Delete deletes a word.
        if (control && !Editor() && !dataSet->IsEmpty()) {
            if (!dataaware::askDelete(this)) {
                event->accept();
                return true;
            }
            return run([&] { dataSet->Delete(); });
        }
        break;
    case Qt::Key_Escape:
        if (plain && !Editor() && dataSet->Editing())
            return run([&] { dataSet->Cancel(); });
        break;
    case Qt::Key_0:
        if (control) {
            SetCurrentCellNull();
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TDBGrid::SetCurrentCellNull() {
    const QModelIndex index = currentIndex();
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (!index.isValid() || !(FModel->flags(index) & Qt::ItemIsEditable) || !dataSet ||
        index.row() != dataSet->ActiveRecord())
        return;
    // What was being typed gives way to the NULL.
    if (QWidget* editor = Editor())
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    TExceptionRoute::Guard([&] { dataSet->Fields(index.column())->SetValue(QVariant()); });
}

void TDBGrid::FocusMoved(QWidget* old, QWidget* now) {
    // Only a move to another control of this window leaves the grid: from a message box or
    // another program the user comes back.
    if (!old || !now || now->window() != window() || !Contains(old) || Contains(now))
        return;
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (dataSet && dataSet->Active() && dataSet->State() == TDataSetState::dsInsert &&
        !RowTouched())
        TExceptionRoute::Guard([&] { dataSet->Cancel(); });
}
