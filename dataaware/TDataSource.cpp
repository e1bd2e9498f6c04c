/*
 * Relays the signals of one data set to whatever is linked to this source, so the data set can be
 * exchanged without the links noticing more than a StateChanged.
 */
#include "TDataSource.h"

#include "TDataSet.h"

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (FDataSet == dataSet)
        return;
    // Without this the old data set would still reach the controls through this source.
    if (FDataSet)
        disconnect(FDataSet, nullptr, this, nullptr);
    FDataSet = dataSet;
    if (FDataSet) {
        connect(FDataSet, &TDataSet::StateChanged, this, &TDataSource::StateChanged);
        connect(FDataSet, &TDataSet::DataChanged, this, &TDataSource::DataChanged);
        // FDataSet is already null at this point, so listeners find no data set instead of a dying
        // one.
        connect(FDataSet, &QObject::destroyed, this, &TDataSource::StateChanged);
    }
    // Sent last, when the new data set is stored and connected, because listeners read it at once.
    Q_EMIT StateChanged();
}
