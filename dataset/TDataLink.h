#pragma once

#include "TDataSource.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TDataSet;

/// A data-aware control's link to its data source: it follows the source, and through it the
/// data set, tells the control what changed, and tells the data set how many rows the control
/// shows.
class TDataLink : public QObject {
    Q_OBJECT
public:
    explicit TDataLink(QObject* owner);
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    /// Links to `dataSource` (or to none) and tells the control with StateChanged.
    void SetDataSource(TDataSource* dataSource);
    /// The linked data set; null without a data source or data set.
    TDataSet* DataSet() const;
    /// Whether the linked data set is open.
    bool Active() const;

    /// The rows the control shows; 1 for a control that shows the active row only.
    int BufferCount() const { return FBufferCount; }
    /// Asks the data set for another window; the data set may fetch rows for it.
    void SetBufferCount(int count);

    void DataSourceGone(TDataSource* dataSource) noexcept;
    /// An event of the linked data set, told on as the signal of the same name.
    void DataEvent(TDataEvent event, int distance);

    /// What the control does to hand over a value still being typed before the row is posted;
    /// it may fail, and the post then fails with its error.
    void SetOnUpdateData(std::function<void()> onUpdateData) {
        FOnUpdateData = std::move(onUpdateData);
    }
    void UpdateData() {
        if (FOnUpdateData)
            FOnUpdateData();
    }

Q_SIGNALS:
    /// The data set was opened, closed, replaced or gone, or changed its state.
    void StateChanged();
    /// The fields changed: the data set was opened, closed or replaced.
    void LayoutChanged();
    /// The rows in the window changed.
    void DataChanged();
    void Scrolled(int distance);
    /// The active row moved inside the window, or its values changed.
    void RecordChanged();

private:
    /// The data source has another data set (or none): the control shows it afresh.
    void FollowDataSet();

    QPointer<TDataSource> FDataSource;
    int FBufferCount = 1;
    std::function<void()> FOnUpdateData;
};
