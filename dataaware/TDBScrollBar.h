#pragma once

#include <QScrollBar>

class TDataLink;
class TDataSource;

/// The grid's vertical scroll bar over a data set that has no row count: it only tells the
/// position (top on the first row, bottom on the last, in the middle otherwise). Dragging the
/// thumb to an end moves to the first or last row, a click above or below it moves a page, and
/// the arrows move one row.
class TDBScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int Top = 0;
    static constexpr int Middle = 2;
    static constexpr int Bottom = 4;

    explicit TDBScrollBar(QWidget* parent = nullptr);

    void SetDataSource(TDataSource* dataSource);
    /// Rows a page click moves.
    void SetPageRows(int rows) { FPageRows = qMax(rows, 1); }

    /// Puts the thumb where the data set stands.
    void UpdatePosition();

private:
    void ActionTriggered(int action);
    void SliderReleased();
    int PositionOfDataSet() const;

    TDataLink* FDataLink;
    int FPageRows = 1;
};
