#pragma once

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
