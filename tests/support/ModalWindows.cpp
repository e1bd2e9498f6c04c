/*
 * Handles modal windows in tests, where the call that opens one usually blocks until it closes.
 * Timers fire inside the window's own event loop and there run an action, close the box or hand it
 * over.
 */
#include "ModalWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace testsupport {

ModalAction::ModalAction(std::function<void(QWidget*)> action) : FAction(std::move(action)) {
    connect(&FTimer, &QTimer::timeout, this, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || FRan)
            return;
        // Stopped before the action runs, since an action that spins an event loop would let the
        // timer fire again.
        FTimer.stop();
        FRan = true;
        FAction(modal);
    });
    FTimer.start(5);
}

MessageBoxCatcher::MessageBoxCatcher() {
    connect(&FTimer, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        FTexts.append(box->text());
        FLastTitle = box->windowTitle();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    FTimer.start(5);
}

void answerNextBox(std::function<void(QMessageBox*)> answer) {
    // Looks once, at the next pass of the event loop, so call it just before opening the box.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY2(box, "no message box is showing");
        answer(box);
    });
}

} // namespace testsupport
