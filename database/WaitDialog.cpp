/*
 * Shows a modal dialog that counts the seconds of a running call and moves from running to
 * cancelling to not answering. FTicker calls Tick, which picks the text from FCancelled: not
 * started until a cancel is asked for, then the time since. Asking for a cancel leaves the dialog
 * open; it ends through done(GivenUp) or when its owner accepts it.
 */
#include "WaitDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TWaitDialog::TWaitDialog(const QString& what, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), FCancelCall(std::move(cancel)), FWhat(new QLabel(what, this)),
      FState(new QLabel(this)), FCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      FDisconnect(new QPushButton(QStringLiteral("Disconnect"), this)), FTicker(new QTimer(this)) {
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(QStringLiteral("Waiting for the database"));
    setWindowModality(Qt::ApplicationModal);
    FWhat->setWordWrap(true);
    FWhat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FWhat->setMinimumWidth(360);
    FState->setWordWrap(true);
    FCancel->setAccessibleName(FCancel->text());
    FDisconnect->setAccessibleName(FDisconnect->text());
    FDisconnect->setToolTip(QStringLiteral("Close the connection and use the program again; the "
                                           "statement is left to end on its own."));
    FDisconnect->setEnabled(!FCancelCall);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);
    buttons->addWidget(FDisconnect);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FWhat);
    layout->addWidget(FState);
    layout->addLayout(buttons);

    connect(FCancel, &QPushButton::clicked, this, &TWaitDialog::BtnCancelClick);
    connect(FDisconnect, &QPushButton::clicked, this, [this] { done(GivenUp); });
    connect(FTicker, &QTimer::timeout, this, &TWaitDialog::Tick);
    FRunning.start();
    FTicker->start(250);
    // Fills the state label at once; the timer's first tick comes 250 ms later.
    Tick();
}

// QDialog brings Escape and closing the window here; the base method is not called, so the dialog
// stays open.
void TWaitDialog::reject() {
    BtnCancelClick();
}

void TWaitDialog::BtnCancelClick() {
    // A started FCancelled marks the request as sent, so Escape after a click does not send it
    // again.
    if (FCancelled.isValid() || !FCancelCall)
        return;
    FCancelled.start();
    FCancel->setEnabled(false);
    FCancelCall();
    Tick();
}

void TWaitDialog::Tick() {
    const qint64 seconds = FRunning.elapsed() / 1000;
    if (!FCancelled.isValid()) {
        FState->setText(QStringLiteral("Running for %1 s.").arg(seconds));
        return;
    }
    // Measured from the cancel, not from the start: cancelled at 10 s, the text changes at the
    // first tick from 13 s on.
    if (FCancelled.elapsed() < DisconnectAfterMs) {
        FState->setText(QStringLiteral("Cancelling... (running for %1 s)").arg(seconds));
        return;
    }
    FState->setText(QStringLiteral("The database does not answer. Disconnect to go on without "
                                   "this connection (running for %1 s).")
                        .arg(seconds));
    FDisconnect->setEnabled(true);
}
