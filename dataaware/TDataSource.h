#pragma once

#include "TDataSet.h"
#include <QObject>

#include <QPointer>

/// Links data-aware controls to one data set and tells them when it changes.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);

Q_SIGNALS:
    /// The data set was replaced, opened, closed or changed state.
    void StateChanged();
    /// The rows or the current row changed.
    void DataChanged();

private:
    QPointer<TDataSet> FDataSet;
};
