/*
 * Stores a new state before announcing it, so listeners already read the new one; setting the same
 * state again is silent.
 */
#include "TDataSet.h"

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

void TDataSet::SetState(TDataSetState state) {
    if (FState == state)
        return;
    FState = state;
    Q_EMIT StateChanged();
}
