/*
 * Turns clicks on column titles and changes in the filter boxes into row criteria for the data
 * set, and shows the criteria in effect back in the header. Both kinds of request end in Apply,
 * which reads all boxes afresh, while the current order is asked of the data set each time. The
 * only state kept between calls is FApplying, which tells LayoutChanged that the reopening was
 * asked for from here.
 */
#include "TGridCriteria.h"

#include "TDataLink.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"
#include "TFilterHeader.h"

#include <QLineEdit>
#include <QScopeGuard>

#include <utility>

TGridCriteria::TGridCriteria(TFilterHeader* header, TDataLink* link, QObject* owner)
    : QObject(owner), FHeader(header), FLink(link) {
    connect(FHeader, &QHeaderView::sectionClicked, this, &TGridCriteria::TitleClicked);
    connect(FHeader, &TFilterHeader::FilterCommitted, this, &TGridCriteria::FilterCommitted);
    connect(FHeader, &TFilterHeader::FilterCleared, this, &TGridCriteria::FilterCleared);
}

void TGridCriteria::LayoutChanged() {
    const TDataSet* dataSet = FLink->DataSet();
    const bool orders = dataSet && dataSet->CanOrderRows();
    // Closed on the way to the rows anew: the boxes stay as they are, the one typed in too.
    if (FApplying && !orders)
        return;
    FHeader->setSectionsClickable(orders);
    FHeader->SetBoxes(orders ? dataSet->FieldNames() : QStringList());
    if (orders) {
        const TRowCriteria criteria = dataSet->RowCriteria();
        // SetBoxes made one box per field name, so section indexes boxes and fields alike.
        for (int section = 0; section < FHeader->BoxCount(); ++section) {
            const TFieldCondition* condition =
                criteria.ConditionOn(dataSet->Fields(section)->FieldName());
            const QString typed = condition ? condition->Typed : QString();
            // What the user typed stays where the rows came back as they were.
            if (!FApplying || typed == FHeader->Box(section)->text())
                FHeader->SetBoxText(section, typed);
        }
    }
    ShowOrder();
}

void TGridCriteria::ShowOrder() {
    const TDataSet* dataSet = FLink->DataSet();
    const TRowCriteria criteria =
        dataSet && dataSet->CanOrderRows() ? dataSet->RowCriteria() : TRowCriteria();
    // Without a data set the criteria are default-built and their order empty, so dataSet is used
    // only where it exists.
    const TField* field =
        criteria.Order.isEmpty() ? nullptr : dataSet->FindField(criteria.Order.first().Field);
    FHeader->setSortIndicatorShown(field != nullptr);
    FHeader->setSortIndicator(field ? field->Index() : -1,
                              field && criteria.Order.first().Descending ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder);
}

void TGridCriteria::TitleClicked(int section) {
    const TDataSet* dataSet = FLink->DataSet();
    if (!dataSet || !dataSet->CanSortBy(section)) {
        // The header turned its indicator round by itself.
        ShowOrder();
        return;
    }
    const QString field = dataSet->Fields(section)->FieldName();
    const QList<TSortKey> order = dataSet->RowCriteria().Order;
    // Only the leading key counts, and the new order replaces all keys: with the order a, b, a
    // click on b gives b ascending alone.
    if (order.isEmpty() || order.first().Field != field)
        Apply({{field, false}});
    else if (!order.first().Descending)
        Apply({{field, true}});
    else
        Apply({});
}

void TGridCriteria::FilterCommitted(int section) {
    Q_UNUSED(section);
    // The present order is passed on, so a new filter keeps the sorting.
    if (const TDataSet* dataSet = FLink->DataSet(); dataSet && dataSet->CanOrderRows())
        Apply(dataSet->RowCriteria().Order);
}

void TGridCriteria::FilterCleared(int section, bool held) {
    // Text that was never committed does not filter the rows, so emptying it needs no reopening.
    if (held)
        FilterCommitted(section);
}

QList<TFieldCondition> TGridCriteria::BoxConditions() const {
    QList<TFieldCondition> conditions;
    const TDataSet* dataSet = FLink->DataSet();
    for (int section = 0; section < FHeader->BoxCount(); ++section) {
        const QString typed = FHeader->Box(section)->text();
        if (!typed.trimmed().isEmpty())
            conditions << dataset::readCondition(*dataSet->Fields(section), typed);
    }
    return conditions;
}

void TGridCriteria::Apply(const QList<TSortKey>& order) {
    TDataSet* dataSet = FLink->DataSet();
    // A second request while the rows open anew waits for nothing: the first one decides.
    if (!dataSet || FApplying)
        return;
    TExceptionRoute::Guard([&] {
        // Read before the post below: an exception from a box's text leaves the edited row
        // unposted.
        TRowCriteria criteria{order, BoxConditions()};
        // A row being typed into is posted first, as moving off it would.
        dataSet->CheckBrowseMode();
        const bool wasApplying = std::exchange(FApplying, true);
        // Restores the flag on an exception too; left set, it would make each later Apply return
        // at once.
        const auto restore = qScopeGuard([&] { FApplying = wasApplying; });
        dataSet->SetRowCriteria(criteria);
    });
    // After a failure too, the indicator must go back to the order in effect.
    ShowOrder();
}
