/*
 * Stretches a control with its parent by watching the parent's resize events; the right margin is
 * fixed at construction, so the control must still have its design geometry then.
 */
#include "TRightAnchor.h"

#include <QEvent>
#include <QWidget>

TRightAnchor::TRightAnchor(QWidget* control, int designParentWidth)
    : QObject(control), FControl(control),
      FRightMargin(designParentWidth - control->x() - control->width()) {
    control->parentWidget()->installEventFilter(this);
    // With a design width of 632, a control at x 200 and 400 wide keeps a margin of 32: in a
    // parent 800 wide it becomes 568.
    Align();
}

bool TRightAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FControl->parentWidget() && event->type() == QEvent::Resize)
        Align();
    return QObject::eventFilter(watched, event);
}

void TRightAnchor::Align() {
    const QWidget* parent = FControl->parentWidget();
    // Narrower than the control's left edge plus the margin, the control shrinks to nothing.
    const int width = qMax(0, parent->width() - FRightMargin - FControl->x());
    FControl->setGeometry(FControl->x(), FControl->y(), width, FControl->height());
}
