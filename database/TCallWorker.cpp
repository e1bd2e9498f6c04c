#include "TCallWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

enum TPhase { phIdle, phQueued, phRunning, phDone };

/// How long the thread looks for the next call before it sleeps.
constexpr std::chrono::microseconds LookForNextCall{100};

} // namespace

/// Shared by the worker and its thread, which may outlive it with a call given up.
struct TCallWorker::TState {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::atomic<int> Phase{phIdle};
    bool Quit = false;
    bool GivenUp = false;
    std::function<SQLRETURN()> Job;
    std::shared_ptr<void> KeepAlive;
    std::function<void()> Ended;
    SQLRETURN Result = SQL_ERROR;
    std::shared_ptr<odbc::TAftermath> Aftermath;
    std::shared_ptr<std::atomic<int>> LeftRunning;
};

TCallWorker::TCallWorker() : FState(std::make_shared<TState>()), FThread(Loop, FState) {}

TCallWorker::~TCallWorker() {
    if (!FThread.joinable())
        return;
    {
        const std::lock_guard lock(FState->Mutex);
        FState->Quit = true;
    }
    FState->Wake.notify_one();
    FThread.join();
}

void TCallWorker::Start(odbc::TLongCall& call, std::function<void()> ended) {
    {
        const std::lock_guard lock(FState->Mutex);
        FState->Job = call.Run;
        FState->KeepAlive = call.KeepAlive;
        FState->Ended = std::move(ended);
        FState->Phase = phQueued;
    }
    FState->Wake.notify_one();
}

bool TCallWorker::Ended() const {
    return FState->Phase.load(std::memory_order_acquire) == phDone;
}

SQLRETURN TCallWorker::TakeResult() {
    const std::lock_guard lock(FState->Mutex);
    FState->Phase = phIdle;
    return FState->Result;
}

bool TCallWorker::GiveUp(const std::shared_ptr<odbc::TAftermath>& aftermath,
                         const std::shared_ptr<std::atomic<int>>& leftRunning) {
    {
        std::unique_lock lock(FState->Mutex);
        if (FState->Phase != phDone) {
            FState->GivenUp = true;
            FState->Aftermath = aftermath;
            FState->LeftRunning = leftRunning;
            ++*leftRunning;
            lock.unlock();
            // The thread goes on alone with the call, and ends after it.
            FThread.detach();
            return true;
        }
    }
    aftermath->CallEnded();
    return false;
}

void TCallWorker::Loop(std::shared_ptr<TState> state) {
    while (true) {
        // The next call comes at once while rows are fetched: look for it a moment first.
        const auto lookUntil = std::chrono::steady_clock::now() + LookForNextCall;
        while (state->Phase.load(std::memory_order_acquire) != phQueued &&
               std::chrono::steady_clock::now() < lookUntil) {
        }
        std::unique_lock lock(state->Mutex);
        state->Wake.wait(lock, [&state] { return state->Quit || state->Phase == phQueued; });
        if (state->Quit)
            return;
        state->Phase = phRunning;
        const std::function<SQLRETURN()> job = std::move(state->Job);
        lock.unlock();
        const SQLRETURN result = job();
        lock.lock();
        state->Result = result;
        if (state->GivenUp) {
            // Nobody waits any more: what the call used goes, and then its handles.
            const std::shared_ptr<odbc::TAftermath> aftermath = std::move(state->Aftermath);
            const std::shared_ptr<std::atomic<int>> leftRunning = std::move(state->LeftRunning);
            state->KeepAlive.reset();
            lock.unlock();
            aftermath->CallEnded();
            --*leftRunning;
            return;
        }
        state->KeepAlive.reset();
        const std::function<void()> ended = std::move(state->Ended);
        state->Phase.store(phDone, std::memory_order_release);
        lock.unlock();
        if (ended)
            ended();
    }
}
