#pragma once

#include "LongCall.h"
#include "TCallWorker.h"

#include <QObject>

#include <atomic>
#include <memory>

class QEventLoop;

/// The program's waiter for calls that may wait for the database: each runs on a worker thread
/// while the windows go on painting and hold user input off, so that only one statement runs at
/// a time. After about a second the wait dialog shows what runs, with Cancel and, when the
/// database does not answer, Disconnect; a run of calls (a value read in pieces) has one such
/// dialog for all of its calls, with its progress. Keys typed during a wait are dropped, never
/// delivered afterwards. Set for the program while it exists.
class TStatementWaiter : public QObject, public odbc::TWaiter {
    Q_OBJECT
public:
    /// How long a call, or a run of calls, goes on before the wait dialog shows.
    static constexpr int ShowAfterMs = 1000;

    explicit TStatementWaiter(QObject* owner = nullptr);
    ~TStatementWaiter() override;

    std::shared_ptr<odbc::TAftermath> Wait(odbc::TLongCall& call, SQLRETURN& result) override;
    bool Busy() const override { return FRunning || FRun; }
    void BeginRun(const QString& what) override;
    bool RunProgress(qint64 done, qint64 total, const QString& told) override;
    void EndRun() noexcept override;
    /// Whether a call given up still runs on its own.
    bool LeftRunning() const;

private:
    struct TSession;

    /// From the worker's thread: the call numbered `number` has ended.
    void CallEnded(quint64 number);
    /// Waits with the windows painting until the call ends (true) or the session's dialog is
    /// due (false).
    bool WaitUntilDue(const TSession& session);
    /// Shows the session's dialog; its Cancel stops the session and the call that runs.
    void ShowDialog(TSession& session, bool cancellable);
    /// Waits in the dialog until the call ends (false) or the user gives it up (true), showing
    /// the call's progress where it tells any.
    bool WaitInDialog(TSession& session, const odbc::TLongCall& call);
    /// Ends a session: its dialog goes, and the input held off meanwhile is dropped.
    void Finish(TSession& session) noexcept;
    std::shared_ptr<odbc::TAftermath> GiveUp();
    /// Tells the user, once the program is back at rest, that a cancel came too late.
    void TellDoneAnyway(const odbc::TLongCall& call);

    std::unique_ptr<TCallWorker> FWorker;
    bool FRunning = false;
    quint64 FCallNumber = 0;
    QEventLoop* FLoop = nullptr;
    /// The run of calls under way, if any.
    std::unique_ptr<TSession> FRun;
    /// Shared with the calls given up, which say when they end.
    std::shared_ptr<std::atomic<int>> FLeftRunning = std::make_shared<std::atomic<int>>(0);
};
