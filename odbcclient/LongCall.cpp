/*
 * Holds the program's one waiter, reports runs of calls to it, and keeps the work that must wait
 * for an abandoned call to end.
 */
#include "LongCall.h"

#include <atomic>

namespace odbc {

namespace {

std::atomic<TWaiter*> TheWaiter{nullptr};

} // namespace

void TAftermath::Add(std::function<void()> work) {
    {
        const std::lock_guard lock(FMutex);
        if (!FEnded) {
            FWork.push_back(std::move(work));
            return;
        }
    }
    // Runs outside the lock, so the work may itself call Add without a deadlock.
    work();
}

void TAftermath::CallEnded() {
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard lock(FMutex);
        // Set under the same lock that takes the list, so work added meanwhile is either in the
        // list or run by Add, and never lost.
        FEnded = true;
        work.swap(FWork);
    }
    for (const auto& step : work)
        step();
}

void setWaiter(TWaiter* waiter) {
    TheWaiter = waiter;
}

TWaiter* waiter() {
    return TheWaiter;
}

// The waiter is remembered, so EndRun reaches the one that got BeginRun even if setWaiter is
// called in between.
TWaitRun::TWaitRun(const QString& what) : FWaiter(waiter()) {
    if (FWaiter)
        FWaiter->BeginRun(what);
}

TWaitRun::~TWaitRun() {
    if (FWaiter)
        FWaiter->EndRun();
}

bool TWaitRun::Progress(qint64 done, qint64 total, const QString& told) {
    return !FWaiter || FWaiter->RunProgress(done, total, told);
}

} // namespace odbc
