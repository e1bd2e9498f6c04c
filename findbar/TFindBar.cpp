/*
 * Routes the keys of a find bar to the subclass's FindOn and moves the focus between the text box
 * and the view. Enter in the text box is caught by an event filter before the box sees it; keys
 * that the focused child ignores climb to keyPressEvent of the bar.
 */
#include "TFindBar.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Enter on the numeric keypad carries the keypad modifier, which would otherwise make the
// comparisons with NoModifier fail.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent* event) {
    return event->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

// The view is kept as a plain pointer and not owned, so it must still exist whenever HideBar runs.
TFindBar::TFindBar(QWidget* view, QWidget* parent)
    : QWidget(parent), FView(view), FFindBox(new QLineEdit(this)) {
    FFindBox->installEventFilter(this);
    hide();
}

void TFindBar::ShowBar() {
    show();
    FFindBox->setFocus(Qt::ShortcutFocusReason);
    FFindBox->selectAll();
}

void TFindBar::HideBar() {
    hide();
    FView->setFocus(Qt::OtherFocusReason);
}

QPushButton* TFindBar::AddButton(const QString& caption, const char* name) {
    auto* made = new QPushButton(caption, this);
    made->setObjectName(QLatin1String(name));
    // A push button answers Enter only when it is auto-default or default, and outside a dialog
    // auto-default starts off.
    made->setAutoDefault(true);
    return made;
}

QCheckBox* TFindBar::AddCheckBox(const QString& caption, const char* name) {
    auto* made = new QCheckBox(caption, this);
    made->setObjectName(QLatin1String(name));
    return made;
}

void TFindBar::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        HideBar();
    } else if (event->key() == Qt::Key_F3 &&
               (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        // Only plain F3 and Shift+F3 get here; F3 with Ctrl, for one, goes on to the base class.
        FindOn(modifiers == Qt::NoModifier);
    } else if (!isEnter(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter that a box or button of the bar left goes no further, to the window's default button.
    event->accept();
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FFindBox || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key))
        return QWidget::eventFilter(watched, event);
    // Shift alone decides the direction, so Ctrl+Enter also searches forward. Returning true keeps
    // the key from the line edit and from keyPressEvent, so one press searches once.
    FindOn(!(modifiersOf(key) & Qt::ShiftModifier));
    return true;
}
