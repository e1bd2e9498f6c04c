#pragma once

#include <QObject>

class QWidget;

/// Keeps a control's right edge at the distance from its parent's right edge that it had in
/// the form's design, so that the control widens and narrows with the parent; its left edge
/// stays put.
class TRightAnchor : public QObject {
    Q_OBJECT
public:
    /// `DesignParentWidth` is the parent's width in the design for which the control's current
    /// geometry was laid out.
    TRightAnchor(QWidget* control, int designParentWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Align();

    QWidget* FControl;
    int FRightMargin;
};
