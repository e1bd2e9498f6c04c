#include "TDBGrid.h"

#include "TDataSetModel.h"

#include <QHeaderView>

namespace {

/// Width of the row indicator column, in pixels.
constexpr int IndicatorWidth = 11;

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FModel(new TDataSetModel(this)) {
    setModel(FModel);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);

    horizontalHeader()->setVisible(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);

    // The vertical header is the row indicator: narrow, fixed, without row numbers.
    verticalHeader()->setVisible(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(IndicatorWidth);
    verticalHeader()->setMaximumWidth(IndicatorWidth);
    verticalHeader()->setHighlightSections(false);
}

TDataSource* TDBGrid::DataSource() const {
    return FModel->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* dataSource) {
    FModel->SetDataSource(dataSource);
}
