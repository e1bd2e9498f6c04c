#pragma once

#include "CallWorker.h"
#include "LongCall.h"

#include <QObject>

#include <atomic>
#include <memory>

class QEventLoop;
class TWaitDialog;

/// The program's waiter for calls that may wait for the database: each runs on a worker thread
/// while the windows go on painting and hold user input off, so that only one statement runs at
/// a time. After about a second the wait dialog shows what runs, with Cancel and, when the
/// database does not answer, Disconnect. Set for the program while it exists.
class TStatementWaiter : public QObject, public odbc::TWaiter {
    Q_OBJECT
public:
    /// How long a call runs before the wait dialog shows.
    static constexpr int ShowAfterMs = 1000;

    explicit TStatementWaiter(QObject* owner = nullptr);
    ~TStatementWaiter() override;

    std::shared_ptr<odbc::TAftermath> Wait(odbc::TLongCall& call, SQLRETURN& result) override;
    bool Busy() const override { return FRunning; }
    /// Whether a call given up still runs on its own.
    bool LeftRunning() const;

private:
    /// From the worker's thread: the call numbered `number` has ended.
    void CallEnded(quint64 number);
    /// Waits with the windows painting until the call ends or the dialog is due; true when it
    /// ended.
    bool WaitQuietly();
    std::shared_ptr<odbc::TAftermath> GiveUp();

    std::unique_ptr<TCallWorker> FWorker;
    bool FRunning = false;
    quint64 FCallNumber = 0;
    QEventLoop* FLoop = nullptr;
    TWaitDialog* FDialog = nullptr;
    /// Shared with the calls given up, which say when they end.
    std::shared_ptr<std::atomic<int>> FLeftRunning = std::make_shared<std::atomic<int>>(0);
};
