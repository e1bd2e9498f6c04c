/*
 * Stands between one data set and the links of its controls: events and requests for typed values
 * go out to the links, and the largest row count they ask for goes back to the data set. The
 * source is registered with the data set that FDataSet points to, so a switch unregisters from the
 * old one before registering with the new.
 */
#include "TDataSource.h"

#include "TDataLink.h"
#include "TDataSet.h"

#include <algorithm>

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource() {
    for (TDataLink* link : std::as_const(FLinks))
        link->DataSourceGone(this);
    if (FDataSet)
        FDataSet->UnregisterDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (FDataSet == dataSet)
        return;
    // Held as a QPointer because slots run by DataSetChanged may delete the old data set; the
    // pointer then reads null and the later call is skipped.
    const QPointer<TDataSet> previous = FDataSet;
    if (FDataSet)
        FDataSet->UnregisterDataSource(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->RegisterDataSource(this);
    Q_EMIT DataSetChanged();
    // Both data sets fit their windows to the controls they show to now.
    if (previous)
        previous->UpdateBufferCount();
    if (FDataSet)
        FDataSet->UpdateBufferCount();
}

void TDataSource::DataSetGone(TDataSet* dataSet) noexcept {
    if (FDataSet != dataSet)
        return;
    FDataSet = nullptr;
    // Queued: the data set is mid-destruction and the controls must not read it.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT DataSetChanged(); }, Qt::QueuedConnection);
}

int TDataSource::WantedBufferCount() const {
    // Starts at 1, so a source without links still asks for one row; links wanting 5 and 12 rows
    // give 12.
    int wanted = 1;
    for (const TDataLink* link : FLinks)
        wanted = std::max(wanted, link->BufferCount());
    return wanted;
}

void TDataSource::AddLink(TDataLink* link) {
    if (!FLinks.contains(link))
        FLinks.append(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
    FLinks.removeAll(link);
}

void TDataSource::DataEvent(TDataEvent event, int distance) {
    // The size is read anew on each pass, so the index stays in range when a link's handler
    // changes the list.
    for (qsizetype i = 0; i < FLinks.size(); ++i)
        FLinks.at(i)->DataEvent(event, distance);
}

void TDataSource::UpdateData() {
    for (TDataLink* link : QList<TDataLink*>(FLinks))
        link->UpdateData();
}

void TDataSource::LinkBufferCountChanged() {
    if (FDataSet)
        FDataSet->UpdateBufferCount();
}
