/*
 * Deals with modal windows that block a test's own call, using timers that fire inside the
 * window's event loop and act on the active modal widget.
 */
#include "ModalWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace testsupport {

ModalAction::ModalAction(std::function<void(QWidget*)> action) : action_(std::move(action)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || ran_)
            return;
        // Stopped and marked before the action runs, since an action that spins an event loop
        // would otherwise be started again.
        timer_.stop();
        ran_ = true;
        action_(modal);
    });
    timer_.start(5);
}

MessageBoxCatcher::MessageBoxCatcher() {
    connect(&timer_, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        texts_.append(box->text());
        lastTitle_ = box->windowTitle();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    timer_.start(5);
}

void AnswerNextBox(std::function<void(QMessageBox*)> answer) {
    // Looks only once, on the next turn of the event loop, so call this right before the code that
    // shows the box.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY2(box, "no message box is showing");
        answer(box);
    });
}

} // namespace testsupport
