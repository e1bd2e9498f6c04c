#pragma once

#include <QObject>

namespace dataset {

/// Passes a data set's events on, unchanged, from `from` (a data set or a data source) to `to`
/// (a data source or a link): each has the same five signals.
template <typename From, typename To> void relayDataEvents(From* from, To* to) {
    QObject::connect(from, &From::StateChanged, to, &To::StateChanged);
    QObject::connect(from, &From::LayoutChanged, to, &To::LayoutChanged);
    QObject::connect(from, &From::DataChanged, to, &To::DataChanged);
    QObject::connect(from, &From::Scrolled, to, &To::Scrolled);
    QObject::connect(from, &From::RecordChanged, to, &To::RecordChanged);
}

} // namespace dataset
