/*
 * Connects a control to a data source and, through it, to the data set. The link registers itself
 * with its source, which then calls DataEvent directly; the link passes each event on as a signal.
 * A change of source or data set is announced as a new layout and state.
 */
#include "TDataLink.h"

#include "TDataSet.h"
#include "TDataSource.h"

TDataLink::TDataLink(QObject* owner) : QObject(owner) {}

TDataLink::~TDataLink() {
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    const TDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active();
}

void TDataLink::SetDataSource(TDataSource* dataSource) {
    if (FDataSource == dataSource)
        return;
    // A QPointer, because handlers of the signals below might delete the old source before it is
    // told to count again.
    const QPointer<TDataSource> previous = FDataSource;
    if (FDataSource) {
        disconnect(FDataSource, nullptr, this, nullptr);
        FDataSource->RemoveLink(this);
    }
    FDataSource = dataSource;
    if (FDataSource) {
        FDataSource->AddLink(this);
        connect(FDataSource, &TDataSource::DataSetChanged, this, &TDataLink::FollowDataSet);
    }
    FollowDataSet();
    // The rows this control shows count for the new source only.
    if (previous)
        previous->LinkBufferCountChanged();
    if (FDataSource)
        FDataSource->LinkBufferCountChanged();
}

void TDataLink::DataSourceGone(TDataSource* dataSource) noexcept {
    if (FDataSource != dataSource)
        return;
    FDataSource = nullptr;
    // Queued, so that handlers run later from the event loop, not in the middle of the source's
    // going, and find no source.
    QMetaObject::invokeMethod(this, &TDataLink::FollowDataSet, Qt::QueuedConnection);
}

void TDataLink::DataEvent(TDataEvent event, int distance) {
    sendDataEventSignal(*this, event, distance);
}

void TDataLink::FollowDataSet() {
    Q_EMIT LayoutChanged();
    Q_EMIT StateChanged();
}

void TDataLink::SetBufferCount(int count) {
    // A control without room for a row still counts as showing one.
    count = std::max(count, 1);
    if (count == FBufferCount)
        return;
    FBufferCount = count;
    if (FDataSource)
        FDataSource->LinkBufferCountChanged();
}
