#pragma once

#include <QObject>

/// What a data set tells the controls linked to it. It calls its data sources, and they their
/// links, directly: a move sends one with every row, so they go without Qt's signal delivery
/// until the link, whose signals the controls follow.
enum class TDataEvent {
    StateChanged,
    LayoutChanged,
    DataChanged,
    /// The window moved by a distance, in rows.
    Scrolled,
    RecordChanged
};

/// Sends an event as the signal of the same name of `object`: a data set or a link, which both
/// have the five.
template <typename Follower>
void sendDataEventSignal(Follower& object, TDataEvent event, int distance) {
    switch (event) {
    case TDataEvent::StateChanged:
        Q_EMIT object.StateChanged();
        break;
    case TDataEvent::LayoutChanged:
        Q_EMIT object.LayoutChanged();
        break;
    case TDataEvent::DataChanged:
        Q_EMIT object.DataChanged();
        break;
    case TDataEvent::Scrolled:
        Q_EMIT object.Scrolled(distance);
        break;
    case TDataEvent::RecordChanged:
        Q_EMIT object.RecordChanged();
        break;
    }
}
