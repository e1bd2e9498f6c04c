/*
 * Tells the user how long the database has been busy and lets them stop waiting in two steps.
 * Cancel, Escape and closing the window all end in one handler, which calls the cancel function at
 * most once and starts a clock. A quarter-second timer reads that clock and, three seconds on,
 * opens Disconnect, which alone ends the dialog from within. A filter on the whole application
 * holds keys back until typing pauses.
 */
#include "TWaitDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

/// Steps of the progress bar: a count of any size shows in these.
constexpr int ProgressSteps = 1000;

} // namespace

TWaitDialog::TWaitDialog(const QString& what, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), FCancelCall(std::move(cancel)), FWhat(new QLabel(what, this)),
      FProgress(new QProgressBar(this)), FTold(new QLabel(this)), FState(new QLabel(this)),
      FCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      FDisconnect(new QPushButton(QStringLiteral("Disconnect"), this)), FTicker(new QTimer(this)) {
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(QStringLiteral("Waiting for the database"));
    setWindowModality(Qt::ApplicationModal);
    FWhat->setWordWrap(true);
    FWhat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FWhat->setMinimumWidth(360);
    FProgress->setObjectName(QStringLiteral("Progress"));
    FProgress->hide();
    FTold->setObjectName(QStringLiteral("LblProgress"));
    FTold->hide();
    FState->setWordWrap(true);
    // Room for the longest state, two lines, from the start: the window keeps its size.
    FState->setMinimumHeight(2 * FState->fontMetrics().lineSpacing());
    FCancel->setAccessibleName(FCancel->text());
    FDisconnect->setAccessibleName(FDisconnect->text());
    FDisconnect->setToolTip(QStringLiteral("Close the connection and use the program again; the "
                                           "statement is left to end on its own."));
    // Without a cancel function BtnCancelClick never starts the clock Tick goes by, so Disconnect
    // has to be open from the start. The member is asked because `cancel` was moved from.
    FDisconnect->setEnabled(!FCancelCall);
    // No button presses itself on Enter, and none has the focus at first: the window holds it,
    // and Tab moves to the buttons.
    for (QPushButton* button : {FCancel, FDisconnect}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);
    buttons->addWidget(FDisconnect);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FWhat);
    layout->addWidget(FProgress);
    layout->addWidget(FTold);
    layout->addWidget(FState);
    layout->addLayout(buttons);

    connect(FCancel, &QPushButton::clicked, this, &TWaitDialog::BtnCancelClick);
    connect(FDisconnect, &QPushButton::clicked, this, [this] { done(GivenUp); });
    connect(FTicker, &QTimer::timeout, this, &TWaitDialog::Tick);
    // The filter sits on the application because the typing it has to notice may be aimed at other
    // windows.
    qApp->installEventFilter(this);
    FRunning.start();
    FTicker->start(250);
    Tick();
}

TWaitDialog::~TWaitDialog() {
    qApp->removeEventFilter(this);
}

QString TWaitDialog::ProgressText() const {
    return FTold->text();
}

void TWaitDialog::SetProgress(qint64 done, qint64 total, const QString& told) {
    FProgress->show();
    // An empty text leaves the words of an earlier call standing.
    if (!told.isEmpty()) {
        FTold->setText(told);
        FTold->show();
    }
    if (total <= 0) {
        // Not known: the bar only shows that work goes on.
        FProgress->setRange(0, 0);
        return;
    }
    FProgress->setRange(0, ProgressSteps);
    // Doubles keep a large `done` from overflowing when scaled: 3 of 8 gives 375. The clamp holds
    // a `done` past `total` at the end, so 12 of 10 shows a full bar.
    FProgress->setValue(static_cast<int>(std::clamp<qint64>(
        static_cast<qint64>(static_cast<double>(done) / static_cast<double>(total) * ProgressSteps),
        0, ProgressSteps)));
}

// QDialog's own reject is not called, as it would hide the dialog while the call may still run.
void TWaitDialog::reject() {
    BtnCancelClick();
}

void TWaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FStill.start();
    FKeysCount = false;
}

void TWaitDialog::keyPressEvent(QKeyEvent* event) {
    // A button the user moved to takes Enter as well as Space.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && button && button->isEnabled()) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A key press can pass the filter for the dialog's QWindow first and for the focused widget after,
// so both count as this dialog.
bool TWaitDialog::Mine(QObject* watched) const {
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget == this || isAncestorOf(widget);
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == windowHandle();
    return false;
}

// Shown at 0 ms, keys at 200 and 600 ms are swallowed and one at 1100 ms counts, as 500 ms have
// passed since the last. Keys for other windows restart the clock too, but go through.
bool TWaitDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!key || FKeysCount || !isVisible())
        return false;
    if (FStill.elapsed() >= KeysAfterStillMs) {
        FKeysCount = true;
        return false;
    }
    // Typing goes on: it was meant for another window, and this one takes none of it.
    if (event->type() == QEvent::KeyPress)
        FStill.restart();
    return Mine(watched);
}

void TWaitDialog::BtnCancelClick() {
    if (FCancelled.isValid() || !FCancelCall)
        return;
    // Started before the call, so that a second cancel, even from within it, finds the clock valid
    // and returns.
    FCancelled.start();
    FCancel->setEnabled(false);
    FCancelCall();
    Tick();
}

// Cancelled at 12 s, the text says so until 15 s; then Disconnect opens and stays open.
void TWaitDialog::Tick() {
    const qint64 seconds = FRunning.elapsed() / 1000;
    if (!FCancelled.isValid()) {
        FState->setText(QStringLiteral("Running for %1 s.").arg(seconds));
        return;
    }
    if (FCancelled.elapsed() < DisconnectAfterMs) {
        FState->setText(QStringLiteral("Cancelling... (running for %1 s)").arg(seconds));
        return;
    }
    FState->setText(QStringLiteral("The database does not answer. Disconnect to go on without "
                                   "this connection (running for %1 s).")
                        .arg(seconds));
    FDisconnect->setEnabled(true);
}
