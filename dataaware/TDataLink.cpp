/*
 * Relays the signals of one data source to a control, so the control need not reconnect when the
 * source or its data set changes.
 */
#include "TDataLink.h"

TDataLink::TDataLink(QObject* owner) : QObject(owner) {}

void TDataLink::SetDataSource(TDataSource* dataSource) {
    if (FDataSource == dataSource)
        return;
    // Drops the connections from the old source to this link, or it would go on driving the
    // control.
    if (FDataSource)
        disconnect(FDataSource, nullptr, this, nullptr);
    FDataSource = dataSource;
    if (FDataSource) {
        connect(FDataSource, &TDataSource::StateChanged, this, &TDataLink::StateChanged);
        connect(FDataSource, &TDataSource::DataChanged, this, &TDataLink::DataChanged);
        // The QPointer is already null when destroyed is emitted, so a control that reads
        // DataSet() now gets null.
        connect(FDataSource, &QObject::destroyed, this, &TDataLink::StateChanged);
    }
    Q_EMIT StateChanged();
}
