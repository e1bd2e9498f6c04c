#pragma once

#include "LongCall.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

/// A thread of its own that runs one ODBC call at a time for the window, which meanwhile goes on
/// painting. Between calls it looks for the next one for a moment before it sleeps: rows are
/// fetched one call right after another, and a quick call then costs about what it would on the
/// window's thread.
class TCallWorker {
public:
    TCallWorker();
    /// Ends the thread once it is idle; a worker whose call was given up has left already.
    ~TCallWorker();
    TCallWorker(const TCallWorker&) = delete;
    TCallWorker& operator=(const TCallWorker&) = delete;

    /// Runs `call` (the worker must be idle); `ended` runs on the worker's thread once the call
    /// has ended, unless it was given up.
    void Start(odbc::TLongCall& call, std::function<void()> ended);
    bool Ended() const;
    /// The ended call's result; the worker is idle again.
    SQLRETURN TakeResult();
    /// Leaves the running call to end alone: the thread keeps what the call uses, runs
    /// `aftermath` once it has ended, counts itself in `leftRunning` until then, and ends. The
    /// worker takes no other call. Returns false when the call had ended already: the
    /// aftermath has run then, and the result waits to be taken.
    bool GiveUp(const std::shared_ptr<odbc::TAftermath>& aftermath,
                const std::shared_ptr<std::atomic<int>>& leftRunning);

private:
    struct TState;
    static void Loop(std::shared_ptr<TState> state);

    std::shared_ptr<TState> FState;
    std::thread FThread;
};
