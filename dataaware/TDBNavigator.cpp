/*
 * Steers a data set through ten small buttons with painted pictures. Signals of the data link lead
 * to UpdateButtons, which sets only what is enabled, while a press goes the other way: clicked
 * runs BtnClick inside TExceptionRoute::Guard, and BtnClick calls the data set. The mouse and the
 * keyboard share FFocusedButton, the button that Space presses; ShowFocus draws its frame only
 * while the navigator itself has the focus. Buttons are found by casting TNavigateBtn to an index,
 * so the enum, ButtonNames and FButtons must keep the same order.
 */
#include "TDBNavigator.h"

#include "TDataLink.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

/// A navigator button; it never takes the focus itself but shows the navigator's.
class TNavButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    void SetFocusShown(bool shown) {
        // ShowFocus calls this on every button at each change, so the early return limits
        // repainting to the buttons whose frame really appears or disappears.
        if (FFocusShown == shown)
            return;
        FFocusShown = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The style paints the whole button first; the focus frame must come after it or it would
        // be painted over.
        QToolButton::paintEvent(event);
        if (!FFocusShown)
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The frame lies 3 pixels inside each edge, so a 24 by 20 button gets an 18 by 14 frame.
        option.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }

private:
    bool FFocusShown = false;
};

namespace {

constexpr int IconSize = 16;

// Indexed by the value of TNavigateBtn. Each entry serves as text, tool tip and accessible name,
// and with "nb" in front as object name, for example "nbFirst".
const char* const ButtonNames[TDBNavigator::ButtonCount] = {
    "First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"};

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.addPolygon(QPolygonF{a, b, c});
    // addPolygon leaves the outline open after the third point; closing it adds the edge back to
    // the first.
    path.closeSubpath();
    return path;
}

/// Draws a button's picture on a 16x16 canvas.
void drawPicture(QPainter& painter, TNavigateBtn button) {
    // Filled shapes are the default: a black brush and no pen. The cases that draw strokes set a
    // pen for themselves, and those with an open line also drop the brush.
    const QColor ink(Qt::black);
    painter.setBrush(ink);
    painter.setPen(Qt::NoPen);
    switch (button) {
    case TNavigateBtn::nbFirst:
        painter.drawRect(QRectF(3, 3, 2, 10));
        painter.drawPath(triangle({12, 3}, {12, 13}, {6, 8}));
        break;
    case TNavigateBtn::nbPrior:
        painter.drawPath(triangle({10.5, 3}, {10.5, 13}, {4.5, 8}));
        break;
    case TNavigateBtn::nbNext:
        painter.drawPath(triangle({5.5, 3}, {5.5, 13}, {11.5, 8}));
        break;
    case TNavigateBtn::nbLast:
        painter.drawRect(QRectF(11, 3, 2, 10));
        painter.drawPath(triangle({4, 3}, {4, 13}, {10, 8}));
        break;
    case TNavigateBtn::nbInsert:
        painter.drawRect(QRectF(7, 3, 2, 10));
        painter.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TNavigateBtn::nbDelete:
        painter.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TNavigateBtn::nbEdit:
        painter.drawPath(triangle({3, 11}, {13, 11}, {8, 5}));
        break;
    case TNavigateBtn::nbPost:
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{{3, 8}, {6.5, 11.5}, {13, 4}});
        break;
    case TNavigateBtn::nbCancel:
        painter.setPen(QPen(ink, 2));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case TNavigateBtn::nbRefresh:
        painter.setPen(QPen(ink, 1.6));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 60 degrees and sweeps 280 to end at 340, leaving an 80 degree gap at
        // the right. The arrow head below sits on the 60 degree end, near (10.3, 4.1).
        painter.drawArc(QRectF(3.5, 3.5, 9, 9), 60 * 16, 280 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(triangle({9, 1.5}, {9, 7.5}, {13, 4.5}));
        break;
    }
}

QIcon buttonIcon(TNavigateBtn button) {
    QPixmap pixmap(IconSize, IconSize);
    // A new pixmap has undefined content, so it must be cleared before a picture that covers only
    // part of it is drawn.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while it is still being painted on.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawPicture(painter, button);
    }
    // The disabled picture is left to the style, which greys the normal one.
    return QIcon(pixmap);
}

} // namespace

bool dataaware::askDelete(QWidget* parent) {
    // OK is also the default button, so Enter confirms. Dismissing the box with Escape counts as
    // Cancel and gives false.
    return QMessageBox::question(
               parent, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), FDataLink(new TDataLink(this)) {
    // Reached by Tab only: a click acts on the data set and leaves the focus where the user
    // works (the grid, its editor), so that typing after Insert goes into the new row.
    setFocusPolicy(Qt::TabFocus);
    // Each button is a child of the navigator, which therefore deletes it. The loop fills every
    // slot of FButtons, and the other methods use the slots without a null check.
    for (int i = 0; i < ButtonCount; ++i) {
        const auto index = static_cast<TNavigateBtn>(i);
        auto* button = new TNavButton(this);
        const QString name = QString::fromLatin1(ButtonNames[i]);
        button->setObjectName(QStringLiteral("nb") + name);
        button->setText(name);
        button->setToolTip(name);
        button->setAccessibleName(name);
        button->setIcon(buttonIcon(index));
        button->setIconSize(QSize(IconSize, IconSize));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::NoFocus);
        // A press moves the mark at once, before the click is complete, so that arrow keys used
        // later start from the button last pressed.
        connect(button, &QAbstractButton::pressed, this, [this, i] { SetFocusedButton(i); });
        // BtnClick lets exceptions through, and they must not travel through Qt's signal delivery,
        // so Guard wraps the call here. Space takes the same route, because click() emits clicked.
        connect(button, &QAbstractButton::clicked, this,
                [this, index] { TExceptionRoute::Guard([&] { BtnClick(index); }); });
        FButtons[i] = button;
    }
    connect(FDataLink, &TDataLink::StateChanged, this, &TDBNavigator::UpdateButtons);
    connect(FDataLink, &TDataLink::DataChanged, this, &TDBNavigator::UpdateButtons);
    connect(FDataLink, &TDataLink::RecordChanged, this, &TDBNavigator::UpdateButtons);
    connect(FDataLink, &TDataLink::Scrolled, this, &TDBNavigator::UpdateButtons);
    // The connections report later changes only; without this call the buttons would stay enabled
    // while there is no data source yet.
    UpdateButtons();
}

QAbstractButton* TDBNavigator::Button(TNavigateBtn index) const {
    return FButtons[static_cast<int>(index)];
}

TDataSource* TDBNavigator::DataSource() const {
    return FDataLink->DataSource();
}

// No explicit refresh is needed: the link answers a new source with StateChanged, which is
// connected to UpdateButtons.
void TDBNavigator::SetDataSource(TDataSource* dataSource) {
    FDataLink->SetDataSource(dataSource);
}

void TDBNavigator::UpdateButtons() {
    // May be null. Every use below is behind `active`, which is true only with an open data set,
    // so the short-circuit order of the conditions matters.
    const TDataSet* dataSet = FDataLink->DataSet();
    const bool active = FDataLink->Active();
    const bool canModify = active && dataSet->CanModify();
    const bool browsing = active && dataSet->State() == TDataSetState::dsBrowse;
    const bool changing = active && (dataSet->State() == TDataSetState::dsEdit ||
                                     dataSet->State() == TDataSetState::dsInsert);
    // An open data set without rows reports both Bof and Eof, so all four moves and Delete are
    // disabled while Insert stays available if changes are accepted.
    const bool up = active && !dataSet->Bof();
    const bool down = active && !dataSet->Eof();

    Button(TNavigateBtn::nbFirst)->setEnabled(up);
    Button(TNavigateBtn::nbPrior)->setEnabled(up);
    Button(TNavigateBtn::nbNext)->setEnabled(down);
    Button(TNavigateBtn::nbLast)->setEnabled(down);
    Button(TNavigateBtn::nbInsert)->setEnabled(canModify);
    Button(TNavigateBtn::nbDelete)->setEnabled(canModify && !dataSet->IsEmpty());
    Button(TNavigateBtn::nbEdit)->setEnabled(canModify && browsing);
    Button(TNavigateBtn::nbPost)->setEnabled(canModify && changing);
    Button(TNavigateBtn::nbCancel)->setEnabled(canModify && changing);
    Button(TNavigateBtn::nbRefresh)->setEnabled(canModify);
}

// Does not look at whether the button is enabled; a direct caller reaches the data set in any
// state, and only a missing data set is ignored.
void TDBNavigator::BtnClick(TNavigateBtn index) {
    TDataSet* dataSet = FDataLink->DataSet();
    if (!dataSet)
        return;
    switch (index) {
    case TNavigateBtn::nbFirst:
        return dataSet->First();
    case TNavigateBtn::nbPrior:
        return dataSet->Prior();
    case TNavigateBtn::nbNext:
        return dataSet->Next();
    case TNavigateBtn::nbLast:
        return dataSet->Last();
    case TNavigateBtn::nbInsert:
        return dataSet->Insert();
    case TNavigateBtn::nbDelete:
        if (!FConfirmDelete || dataaware::askDelete(this))
            dataSet->Delete();
        return;
    case TNavigateBtn::nbEdit:
        return dataSet->Edit();
    case TNavigateBtn::nbPost:
        return dataSet->Post();
    case TNavigateBtn::nbCancel:
        return dataSet->Cancel();
    case TNavigateBtn::nbRefresh:
        return dataSet->Refresh();
    }
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
    // The buttons share the width exactly, the spare pixels spread over them, so the
    // navigator has no minimum width of its own and can be narrowed to nothing.
    const int width = this->width();
    for (int i = 0; i < ButtonCount; ++i) {
        // Each edge is computed from the full width, so the right edge of one button is the left
        // edge of the next and rounding never adds up. With width 105 the edges are 0, 10, 21, 31,
        // 42 and so on to 105, giving widths of 10 and 11.
        const int left = i * width / ButtonCount;
        const int right = (i + 1) * width / ButtonCount;
        FButtons[i]->setGeometry(left, 0, right - left, height());
    }
    QWidget::resizeEvent(event);
}

void TDBNavigator::keyPressEvent(QKeyEvent* event) {
    // Arrow keys of the numeric keypad carry KeypadModifier and are welcome; a key with Shift,
    // Ctrl, Alt or the like is passed on.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // The mark stops at the ends and does not wrap: Left on 0 gives max(0, -1) = 0, and Right
        // on 9 gives min(9, 10) = 9. It may rest on a disabled button.
        SetFocusedButton(qMax(0, FFocusedButton - 1));
        break;
    case Qt::Key_Right:
        SetFocusedButton(qMin(ButtonCount - 1, FFocusedButton + 1));
        break;
    // On a disabled button Space does nothing, yet the key is still accepted below and does not
    // reach the parent.
    case Qt::Key_Space:
        if (FButtons[FFocusedButton]->isEnabled())
            FButtons[FFocusedButton]->click();
        break;
    default:
        // Enter and the rest are not the navigator's: they go on to the window.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDBNavigator::focusInEvent(QFocusEvent* event) {
    // Qt has already updated hasFocus() when it delivers focus events, so the same call shows the
    // frame here and removes it in focusOutEvent.
    ShowFocus();
    QWidget::focusInEvent(event);
}

void TDBNavigator::focusOutEvent(QFocusEvent* event) {
    ShowFocus();
    QWidget::focusOutEvent(event);
}

// The index must lie in 0 to ButtonCount - 1, since keyPressEvent uses it on FButtons unchecked;
// the callers here clamp it or pass a loop index.
void TDBNavigator::SetFocusedButton(int index) {
    FFocusedButton = index;
    ShowFocus();
}

void TDBNavigator::ShowFocus() {
    // Visits all the buttons, so the former one loses its frame in the same pass and no previous
    // index has to be kept.
    for (int i = 0; i < ButtonCount; ++i)
        FButtons[i]->SetFocusShown(hasFocus() && i == FFocusedButton);
}
