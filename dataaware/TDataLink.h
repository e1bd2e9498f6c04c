#pragma once

#include "TDataSet.h"
#include "TDataSource.h"

#include <QObject>
#include <QPointer>

/// A data-aware control's link to its data source: it follows the source, and through it the
/// data set, and tells the control when to read the data set again.
class TDataLink : public QObject {
    Q_OBJECT
public:
    explicit TDataLink(QObject* owner);

    TDataSource* DataSource() const { return FDataSource; }
    /// Links to `dataSource` (or to none) and tells the control with StateChanged.
    void SetDataSource(TDataSource* dataSource);
    /// The linked data set; null without a data source or data set.
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    /// Whether the linked data set is open.
    bool Active() const { return DataSet() && DataSet()->Active(); }

Q_SIGNALS:
    /// The data set was opened, closed, replaced or gone, or changed its state.
    void StateChanged();
    /// The rows or the current row changed.
    void DataChanged();

private:
    QPointer<TDataSource> FDataSource;
};
