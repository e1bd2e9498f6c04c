#include "StatementWaiter.h"

#include "EODBC.h"
#include "WaitDialog.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

/// Most calls end within this: waiting for them costs less than a turn of the event loop.
constexpr std::chrono::microseconds QuickCall{2000};

enum TLoopEnd { leEnded = 1, leDialogDue = 2 };

/// Holds the user's input off every window but the wait dialog while a call runs: nothing may
/// start another statement meanwhile. Held off, not kept: nothing happens later unasked.
class TInputBlocker : public QObject {
public:
    TInputBlocker() { qApp->installEventFilter(this); }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;

    /// The wait dialog, which takes input.
    QPointer<QWidget> Allowed;

protected:
    /// Input reaches a window before its widgets: both are let through for the dialog.
    bool Allows(QObject* watched) const {
        if (!Allowed)
            return false;
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget == Allowed || Allowed->isAncestorOf(widget);
        if (auto* window = qobject_cast<QWindow*>(watched))
            return window == Allowed->windowHandle();
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return !Allows(watched);
        default:
            return false;
        }
    }
};

/// The cancel request of a call, which runs on a thread of its own (a server that does not
/// answer holds it up too) and must have ended before the call's handle is freed.
class TCancelling : public std::enable_shared_from_this<TCancelling> {
public:
    void Start(const std::function<void()>& cancel) {
        {
            const std::lock_guard lock(FMutex);
            if (FStarted)
                return;
            FStarted = true;
            FRunning = true;
        }
        std::thread([self = shared_from_this(), cancel] {
            cancel();
            {
                const std::lock_guard lock(self->FMutex);
                self->FRunning = false;
            }
            self->FDone.notify_all();
        }).detach();
    }
    bool Running() {
        const std::lock_guard lock(FMutex);
        return FRunning;
    }
    void WaitUntilEnded() {
        std::unique_lock lock(FMutex);
        FDone.wait(lock, [this] { return !FRunning; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FStarted = false;
    bool FRunning = false;
};

} // namespace

TStatementWaiter::TStatementWaiter(QObject* owner)
    : QObject(owner), FWorker(std::make_unique<TCallWorker>()) {
    odbc::setWaiter(this);
}

TStatementWaiter::~TStatementWaiter() {
    if (odbc::waiter() == this)
        odbc::setWaiter(nullptr);
}

bool TStatementWaiter::LeftRunning() const {
    return *FLeftRunning > 0;
}

std::shared_ptr<odbc::TAftermath> TStatementWaiter::Wait(odbc::TLongCall& call, SQLRETURN& result) {
    // One statement at a time: a handler that runs meanwhile may not start another.
    if (FRunning)
        throw EODBCPack("Another statement is still running.");
    FRunning = true;
    const auto notRunning = qScopeGuard([this] { FRunning = false; });
    const quint64 number = ++FCallNumber;
    QPointer<TStatementWaiter> self(this);
    FWorker->Start(call, [self, number] {
        QMetaObject::invokeMethod(
            self.data(),
            [self, number] {
                if (self)
                    self->CallEnded(number);
            },
            Qt::QueuedConnection);
    });
    const auto quickUntil = std::chrono::steady_clock::now() + QuickCall;
    while (!FWorker->Ended() && std::chrono::steady_clock::now() < quickUntil) {
    }
    const auto cancelling = std::make_shared<TCancelling>();
    if (!FWorker->Ended()) {
        TInputBlocker blocker;
        if (!WaitQuietly()) {
            std::function<void()> cancel;
            if (call.Cancel)
                cancel = [cancelling, request = call.Cancel] { cancelling->Start(request); };
            TWaitDialog dialog(call.What, cancel, QApplication::activeWindow());
            blocker.Allowed = &dialog;
            FDialog = &dialog;
            const auto noDialog = qScopeGuard([this] { FDialog = nullptr; });
            if (!FWorker->Ended() && dialog.exec() == TWaitDialog::GivenUp && !FWorker->Ended()) {
                if (auto aftermath = GiveUp()) {
                    // The handle goes once the cancel request is done with it too.
                    aftermath->Add([cancelling] { cancelling->WaitUntilEnded(); });
                    return aftermath;
                }
            }
        }
    }
    // Ended; or the dialog ended with it just before Disconnect.
    while (!FWorker->Ended()) {
    }
    // The database answered, so a cancel request ends soon too; the handle is freed after it.
    while (cancelling->Running())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    result = FWorker->TakeResult();
    return {};
}

bool TStatementWaiter::WaitQuietly() {
    QEventLoop loop;
    FLoop = &loop;
    const auto noLoop = qScopeGuard([this] { FLoop = nullptr; });
    QTimer::singleShot(ShowAfterMs, &loop, [&loop] { loop.exit(leDialogDue); });
    if (FWorker->Ended())
        return true;
    return loop.exec() == leEnded || FWorker->Ended();
}

void TStatementWaiter::CallEnded(quint64 number) {
    // A call that ended while its own wait was over long ago says nothing to this one.
    if (number != FCallNumber || !FRunning)
        return;
    if (FLoop)
        FLoop->exit(leEnded);
    if (FDialog)
        FDialog->accept();
}

std::shared_ptr<odbc::TAftermath> TStatementWaiter::GiveUp() {
    auto aftermath = std::make_shared<odbc::TAftermath>();
    if (!FWorker->GiveUp(aftermath, FLeftRunning))
        return {}; // it ended just now after all
    // The old thread goes on with the call; the next call gets a thread of its own.
    FWorker = std::make_unique<TCallWorker>();
    return aftermath;
}
