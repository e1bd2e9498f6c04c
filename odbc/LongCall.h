#pragma once

#include <QString>

#include <sql.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace odbc {

/// What is left to do once a call that was given up has ended on its own: freeing the handles it
/// ran on, which nobody else may touch until then. Thread-safe: the call ends on a thread of its
/// own.
class TAftermath {
public:
    /// Runs `work` once the call has ended: right away when it has.
    void Add(std::function<void()> work);
    /// The call has ended: runs what was added, and from now on what is added.
    void CallEnded();

private:
    std::mutex FMutex;
    bool FEnded = false;
    std::vector<std::function<void()>> FWork;
};

/// An ODBC call that may wait for the database (executing, fetching, writing a row).
struct TLongCall {
    /// What runs, for the one who waits ("Running SELECT ...").
    QString What;
    /// The call itself; may run on a thread of its own.
    std::function<SQLRETURN()> Run;
    /// Asks the driver to stop the call (SQLCancel on its statement). It may wait for the
    /// database itself, so it runs apart too.
    std::function<void()> Cancel;
    /// What the call reads or writes besides its handles (bound buffers, parameters): kept
    /// until the call has ended, even when it was given up.
    std::shared_ptr<void> KeepAlive;
};

/// Runs long calls so that the program stays usable meanwhile. The program sets one; without
/// it every call runs at once on the caller's thread.
class TWaiter {
public:
    virtual ~TWaiter() = default;
    /// Runs `call`; once it has ended, sets `result` and returns null. When the user gives it up
    /// (disconnecting) it returns at once with the call's aftermath: the call goes on alone,
    /// keeping `call.KeepAlive`, and what is added to the aftermath runs once it has ended.
    virtual std::shared_ptr<TAftermath> Wait(TLongCall& call, SQLRETURN& result) = 0;
    /// Whether a call runs now.
    virtual bool Busy() const = 0;
};

void setWaiter(TWaiter* waiter);
TWaiter* waiter();

/// `value` kept for a long call where a waiter may let the call outlive its caller's frame;
/// nothing otherwise (the call runs at once).
template <typename T> std::shared_ptr<void> keepAlive(T value) {
    if (!waiter())
        return {};
    return std::make_shared<T>(std::move(value));
}

} // namespace odbc
