/*
 * Uses a scroll bar as a three-position indicator and as a source of move commands, because its
 * value stands for no row number. User actions become moves of the data set, and afterwards the
 * thumb is put where PositionOfDataSet says, not where Qt moved it. Changes from elsewhere arrive
 * through the data link and end in UpdatePosition.
 */
#include "TDBScrollBar.h"

#include "TDataLink.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"

TDBScrollBar::TDBScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), FDataLink(new TDataLink(this)) {
    setRange(Top, Bottom);
    setPageStep(1);
    setSingleStep(1);
    // The position is only read when the thumb is let go.
    setTracking(false);
    setAccessibleName(QStringLiteral("Rows"));
    connect(this, &QAbstractSlider::actionTriggered, this, &TDBScrollBar::ActionTriggered);
    connect(this, &QAbstractSlider::sliderReleased, this, &TDBScrollBar::SliderReleased);
    connect(FDataLink, &TDataLink::StateChanged, this, &TDBScrollBar::UpdatePosition);
    connect(FDataLink, &TDataLink::DataChanged, this, &TDBScrollBar::UpdatePosition);
    connect(FDataLink, &TDataLink::Scrolled, this, &TDBScrollBar::UpdatePosition);
    connect(FDataLink, &TDataLink::RecordChanged, this, &TDBScrollBar::UpdatePosition);
    UpdatePosition();
}

void TDBScrollBar::SetDataSource(TDataSource* dataSource) {
    FDataLink->SetDataSource(dataSource);
}

// Active() is false for a missing data set, so the pointer is not used then. Anything between the
// two ends gives Middle, however many rows there are.
int TDBScrollBar::PositionOfDataSet() const {
    const TDataSet* dataSet = FDataLink->DataSet();
    if (!FDataLink->Active() || dataSet->IsEmpty())
        return Top;
    if (dataSet->Bof())
        return Top;
    if (dataSet->Eof())
        return Bottom;
    return Middle;
}

// While the user holds the thumb it is left alone, or a change in the data would pull it away;
// SliderReleased puts it right afterwards.
void TDBScrollBar::UpdatePosition() {
    setEnabled(FDataLink->Active() && !FDataLink->DataSet()->IsEmpty());
    // Without tracking, moving the thumb alone would leave the value, which screen readers
    // report, where it was.
    if (!isSliderDown())
        setValue(PositionOfDataSet());
}

// Qt emits this signal after moving the slider position but before taking it over as the value, so
// the position can still be replaced.
void TDBScrollBar::ActionTriggered(int action) {
    TDataSet* dataSet = FDataLink->DataSet();
    if (!FDataLink->Active())
        return;
    TExceptionRoute::Guard([&] {
        switch (action) {
        case SliderSingleStepAdd:
            dataSet->Next();
            break;
        case SliderSingleStepSub:
            dataSet->Prior();
            break;
        case SliderPageStepAdd:
            dataSet->MoveBy(FPageRows);
            break;
        case SliderPageStepSub:
            dataSet->MoveBy(-FPageRows);
            break;
        case SliderToMinimum:
            dataSet->First();
            break;
        case SliderToMaximum:
            dataSet->Last();
            break;
        default:
            // Dragging: acted on when the thumb is let go.
            return;
        }
    });
    // Overrides Qt's own step, also when the move failed. One step down from Middle would give 3;
    // if the data set is still between its ends, the thumb goes back to 2.
    setSliderPosition(PositionOfDataSet());
}

void TDBScrollBar::SliderReleased() {
    TDataSet* dataSet = FDataLink->DataSet();
    if (FDataLink->Active()) {
        // Read before the data set moves, since a move can lead to UpdatePosition and change the
        // position.
        const int released = sliderPosition();
        TExceptionRoute::Guard([&] {
            // Only the ends count: a thumb let go at 1, 2 or 3 moves no row and springs back
            // below.
            if (released <= Top)
                dataSet->First();
            else if (released >= Bottom)
                dataSet->Last();
        });
    }
    setValue(PositionOfDataSet());
}
