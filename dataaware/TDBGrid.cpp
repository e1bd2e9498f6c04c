#include "TDBGrid.h"

#include "TDBScrollBar.h"
#include "TDataLink.h"
#include "TDataSet.h"
#include "TDataSetModel.h"
#include "TExceptionRoute.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>

#include <utility>

namespace {

/// Width of the row indicator column, in pixels.
constexpr int IndicatorWidth = 14;

} // namespace

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), FModel(new TDataSetModel(this)), FScrollBar(new TDBScrollBar(this)) {
    setModel(FModel);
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
    connect(FModel->DataLink(), &TDataLink::LayoutChanged, this, [this] {
        // New columns: the window follows the rows that fit.
        SizeColumns();
        TExceptionRoute::Guard([this] { UpdateBufferCount(); });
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
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Fields(i);
        int characters = 10;
        switch (field->DataType()) {
        case TFieldType::ftString:
            characters = qBound(4, field->Size(), 30);
            break;
        case TFieldType::ftDateTime:
            characters = 19;
            break;
        case TFieldType::ftFloat:
        case TFieldType::ftLargeint:
            characters = 14;
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftWord:
        case TFieldType::ftBoolean:
            characters = 6;
            break;
        default:
            break;
        }
        const int title = titleMetrics.horizontalAdvance(field->FieldName()) + 2 * digit;
        setColumnWidth(i, qMin(qMax(title, characters * digit + digit), 40 * digit));
    }
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceScrollBar();
    TExceptionRoute::Guard([this] { UpdateBufferCount(); });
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
    QTableView::currentChanged(current, previous);
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    if (FFollowing || !current.isValid() || !dataSet || !dataSet->Active())
        return;
    // A click or a cell move onto another row moves the data set there.
    const int distance = current.row() - dataSet->ActiveRecord();
    if (distance != 0)
        Move(distance);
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

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (TabToNextRow(event))
        return;
    TDataSet* dataSet = FModel->DataLink()->DataSet();
    const bool active = dataSet && dataSet->Active();
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    if (active && (modifiers == Qt::NoModifier || control) && state() != EditingState) {
        auto run = [&](auto&& action) {
            TExceptionRoute::Guard(action);
            FollowActiveRecord();
            event->accept();
        };
        switch (event->key()) {
        case Qt::Key_Up:
            return run([&] { dataSet->Prior(); });
        case Qt::Key_Down:
            return run([&] { dataSet->Next(); });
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
