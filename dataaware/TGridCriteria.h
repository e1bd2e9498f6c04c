#pragma once

#include "TRowCriteria.h"

#include <QList>
#include <QObject>

class TDataLink;
class TFilterHeader;

/// Sorting and filtering a grid's rows by its column titles and filter boxes, where its data set
/// can order them: a click on a title sorts by that column ascending, a second descending, a
/// third returns to the rows' own order; Enter in a box, or leaving it changed, filters by every
/// box that holds text; the data set then opens its rows anew. Elsewhere (typed SQL) the titles
/// do nothing and no boxes show.
class TGridCriteria : public QObject {
    Q_OBJECT
public:
    TGridCriteria(TFilterHeader* header, TDataLink* link, QObject* owner);

    /// The data set opened or closed: the boxes, their texts and the sort indicator follow what
    /// it has in effect.
    void LayoutChanged();

private:
    void TitleClicked(int section);
    void FilterCommitted(int section);
    void FilterCleared(int section, bool held);
    /// Asks the data set for the rows in `order`, filtered by the boxes; a refusal, or the
    /// driver's, reaches the error box.
    void Apply(const QList<TSortKey>& order);
    /// The condition of each box that holds text, left to right.
    QList<TFieldCondition> BoxConditions() const;
    /// The sort indicator as the data set has the order.
    void ShowOrder();

    TFilterHeader* FHeader;
    TDataLink* FLink;
    /// Set while the boxes' own filter is asked for: a box refused keeps what was typed.
    bool FApplying = false;
};
