#pragma once

#include <QObject>

/// What a data set tells the controls linked to it. It calls its data sources, and they their
/// links, directly: a move sends one with every row, so they go without Qt's signal delivery
/// until the link, whose signals the controls follow.
enum class TDataEvent {
    stateChanged,
    layoutChanged,
    dataChanged,
    /// The window moved by a distance, in rows.
    scrolled,
    recordChanged
};

/// Sends an event as the signal of the same name of `object`: a data set or a link, which both
/// have the five.
template <typename Follower>
void sendDataEventSignal(Follower& object, TDataEvent event, int distance) {
    switch (event) {
    case TDataEvent::stateChanged:
        Q_EMIT object.StateChanged();
        break;
    case TDataEvent::layoutChanged:
        Q_EMIT object.LayoutChanged();
        break;
    case TDataEvent::dataChanged:
        Q_EMIT object.DataChanged();
        break;
    case TDataEvent::scrolled:
        Q_EMIT object.Scrolled(distance);
        break;
    case TDataEvent::recordChanged:
        Q_EMIT object.RecordChanged();
        break;
    }
}
