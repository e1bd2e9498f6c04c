#include "TStatementWaiter.h"

#include "EODBC.h"
#include "TWaitDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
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

/// How often the windows paint between the calls of a run.
constexpr int PaintEveryMs = 20;

/// How often the dialog asks a call that tells its progress how far it has come.
constexpr int ProgressEveryMs = 100;

enum TLoopEnd { leEnded = 1, leDialogDue = 2, leGivenUp = 3 };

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
    bool Started() {
        const std::lock_guard lock(FMutex);
        return FStarted;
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

/// What one wait window stands for, a call or a run of calls: the input held off meanwhile,
/// and the dialog once it shows.
struct TStatementWaiter::TSession {
    explicit TSession(QString what) : What(std::move(what)) {
        Since.start();
        Painted.start();
    }

    QString What;
    QElapsedTimer Since;
    /// Since the windows last painted between the calls of a run.
    QElapsedTimer Painted;
    TInputBlocker Blocker;
    QPointer<TWaitDialog> Dialog;
    /// Asks the driver to stop the call that runs now; empty between calls.
    std::function<void()> CancelCall;
    bool Stopped = false;
    /// Events ran, so held-off input may still be pending when the session ends.
    bool EventsRan = false;
};

TStatementWaiter::TStatementWaiter(QObject* owner)
    : QObject(owner), FWorker(std::make_unique<TCallWorker>()) {
    odbc::setWaiter(this);
}

TStatementWaiter::~TStatementWaiter() {
    if (odbc::waiter() == this)
        odbc::setWaiter(nullptr);
    if (FRun)
        Finish(*FRun);
}

bool TStatementWaiter::LeftRunning() const {
    return *FLeftRunning > 0;
}

void TStatementWaiter::BeginRun(const QString& what) {
    if (FRunning || FRun)
        throw EODBCPack("Another statement is still running.");
    FRun = std::make_unique<TSession>(what);
}

bool TStatementWaiter::RunProgress(qint64 done, qint64 total, const QString& told) {
    if (!FRun)
        return true;
    TSession& run = *FRun;
    if (!run.Dialog && run.Since.elapsed() >= ShowAfterMs)
        ShowDialog(run, true);
    if (run.Dialog)
        run.Dialog->SetProgress(done, total, told);
    // Between pieces the windows paint, and the dialog takes its clicks; nothing else does.
    if (run.Painted.elapsed() >= PaintEveryMs) {
        run.EventsRan = true;
        QCoreApplication::processEvents();
        run.Painted.restart();
    }
    return !run.Stopped;
}

void TStatementWaiter::EndRun() noexcept {
    if (!FRun)
        return;
    Finish(*FRun);
    FRun.reset();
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
        // A call of a run waits in the run's session; any other in a session of its own.
        std::unique_ptr<TSession> own;
        if (!FRun)
            own = std::make_unique<TSession>(call.What);
        TSession& session = FRun ? *FRun : *own;
        const auto finish = qScopeGuard([this, &own] {
            if (own)
                Finish(*own);
        });
        session.EventsRan = true;
        if (call.Cancel)
            session.CancelCall = [cancelling, request = call.Cancel] {
                cancelling->Start(request);
            };
        const auto noCall = qScopeGuard([&session] { session.CancelCall = nullptr; });
        if (session.Stopped && session.CancelCall)
            session.CancelCall();
        if (!WaitUntilDue(session)) {
            if (!session.Dialog)
                ShowDialog(session, FRun || call.Cancel);
            if (WaitInDialog(session, call) && !FWorker->Ended()) {
                if (auto aftermath = GiveUp()) {
                    // The handle goes once the cancel request is done with it too.
                    aftermath->Add([cancelling] { cancelling->WaitUntilEnded(); });
                    return aftermath;
                }
            }
        }
        // Ended; or the dialog ended with it just before Disconnect.
        while (!FWorker->Ended()) {
        }
        // The database answered, so a cancel request ends soon too; the handle is freed after
        // it. Input stays held off meanwhile.
        while (cancelling->Running())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    result = FWorker->TakeResult();
    call.Cancelled = cancelling->Started();
    // Within a run the run tells how far it came.
    if (!FRun && call.Cancelled && SQL_SUCCEEDED(result))
        TellDoneAnyway(call);
    return {};
}

bool TStatementWaiter::WaitUntilDue(const TSession& session) {
    if (session.Dialog)
        return FWorker->Ended();
    const qint64 left = ShowAfterMs - session.Since.elapsed();
    if (FWorker->Ended())
        return true;
    if (left <= 0)
        return false;
    QEventLoop loop;
    FLoop = &loop;
    const auto noLoop = qScopeGuard([this] { FLoop = nullptr; });
    QTimer::singleShot(static_cast<int>(left), &loop, [&loop] { loop.exit(leDialogDue); });
    return loop.exec() == leEnded || FWorker->Ended();
}

void TStatementWaiter::ShowDialog(TSession& session, bool cancellable) {
    std::function<void()> cancel;
    if (cancellable)
        cancel = [&session] {
            session.Stopped = true;
            if (session.CancelCall)
                session.CancelCall();
        };
    auto* dialog = new TWaitDialog(session.What, cancel, QApplication::activeWindow());
    session.Dialog = dialog;
    session.Blocker.Allowed = dialog;
    dialog->show();
    // The keyboard reaches it, without a window manager too; keys typed meanwhile for another
    // window it leaves alone (see TWaitDialog).
    dialog->activateWindow();
}

bool TStatementWaiter::WaitInDialog(TSession& session, const odbc::TLongCall& call) {
    if (FWorker->Ended() || !session.Dialog)
        return false;
    QEventLoop loop;
    FLoop = &loop;
    const auto noLoop = qScopeGuard([this] { FLoop = nullptr; });
    // The call counts on the worker's thread; the dialog reads the count from here.
    QTimer progress;
    if (call.Progress) {
        const auto tell = [&session, &call] {
            if (!session.Dialog)
                return;
            const odbc::TCallProgress made = call.Progress();
            session.Dialog->SetProgress(made.Done, made.Total, made.Told);
        };
        tell();
        connect(&progress, &QTimer::timeout, &loop, tell);
        progress.start(ProgressEveryMs);
    }
    const QMetaObject::Connection finished =
        connect(session.Dialog, &QDialog::finished, &loop, [&loop](int code) {
            loop.exit(code == TWaitDialog::GivenUp ? leGivenUp : leEnded);
        });
    const int end = loop.exec();
    disconnect(finished);
    return end == leGivenUp;
}

void TStatementWaiter::Finish(TSession& session) noexcept {
    delete session.Dialog.data();
    // What was typed during the wait and has not arrived yet goes now, while it is held off:
    // none of it reaches the window behind once the wait is over.
    if (session.EventsRan)
        QCoreApplication::processEvents();
}

void TStatementWaiter::CallEnded(quint64 number) {
    // A call that ended while its own wait was over long ago says nothing to this one.
    if (number != FCallNumber || !FRunning)
        return;
    if (FLoop)
        FLoop->exit(leEnded);
}

void TStatementWaiter::TellDoneAnyway(const odbc::TLongCall& call) {
    const QString text =
        call.Done.isEmpty()
            ? QStringLiteral("The database had finished before the cancel took effect: %1.")
                  .arg(call.What)
            : call.Done + QStringLiteral(" before the cancel took effect.");
    // Once the handler that waited is done: the box tells what happened, not what is to come.
    QTimer::singleShot(0, this, [text] {
        QMessageBox::information(QApplication::activeWindow(),
                                 QGuiApplication::applicationDisplayName(), text);
    });
}

std::shared_ptr<odbc::TAftermath> TStatementWaiter::GiveUp() {
    auto aftermath = std::make_shared<odbc::TAftermath>();
    if (!FWorker->GiveUp(aftermath, FLeftRunning))
        return {}; // it ended just now after all
    // The old thread goes on with the call; the next call gets a thread of its own.
    FWorker = std::make_unique<TCallWorker>();
    return aftermath;
}
