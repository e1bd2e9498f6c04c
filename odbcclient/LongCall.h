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

/// What a long call does, as the one who waits is told.
struct TActivity {
    TActivity() = default;
    /// Most calls are told by what they do alone.
    TActivity(QString what) : What(std::move(what)) {}
    TActivity(QString what, QString done) : What(std::move(what)), Done(std::move(done)) {}

    /// While it runs: "Saving the changed row".
    QString What;
    /// Once it has ended by succeeding although the user cancelled it (a driver that does not
    /// stop while it waits for a lock): "The row was saved". Empty: told by `What`.
    QString Done;
};

/// How far a long call that does many things in a row has come: `Done` of `Total` (-1 where not
/// known), told in words where `Told` is not empty ("1200 rows written").
struct TCallProgress {
    qint64 Done = 0;
    qint64 Total = -1;
    QString Told;
};

/// An ODBC call that may wait for the database (executing, fetching, writing a row).
struct TLongCall {
    /// What runs, for the one who waits ("Running SELECT ...").
    QString What;
    /// What it did, where it ended by succeeding though cancelled (see TActivity::Done); a call
    /// with such a text writes, or may.
    QString Done;
    /// The call itself; may run on a thread of its own.
    std::function<SQLRETURN()> Run;
    /// Asks the driver to stop the call (SQLCancel on its statement). It may wait for the
    /// database itself, so it runs apart too.
    std::function<void()> Cancel;
    /// What the call reads or writes besides its handles (bound buffers, parameters): kept
    /// until the call has ended, even when it was given up.
    std::shared_ptr<void> KeepAlive;
    /// How far the call has come, asked now and then on the waiter's thread while the call
    /// runs on its own (it reads what the call counts, atomically); empty for most calls.
    std::function<TCallProgress()> Progress = nullptr;
    /// Set by the waiter: the user asked to cancel the call.
    bool Cancelled = false;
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
    /// Whether a call, or a run of calls, runs now.
    virtual bool Busy() const = 0;

    /// A run of calls that the one who waits sees as one (a long value read in pieces): one
    /// wait for all of them, told as `what`, showing the progress made, whose Cancel stops the
    /// run between its calls as well as the call that runs. Runs do not nest.
    virtual void BeginRun(const QString& what) = 0;
    /// Between the calls of a run: `done` of `total` (-1 where not known) are made, told as
    /// `told` where it is not empty ("1200 rows written"). False once the user has stopped the
    /// run.
    virtual bool RunProgress(qint64 done, qint64 total, const QString& told) = 0;
    virtual void EndRun() noexcept = 0;
};

void setWaiter(TWaiter* waiter);
TWaiter* waiter();

/// A run of calls told to the program's waiter as one while it lives (see TWaiter::BeginRun).
/// Without a waiter every call runs at once, and the run shows nothing and is never stopped.
class TWaitRun {
public:
    explicit TWaitRun(const QString& what);
    ~TWaitRun();
    TWaitRun(const TWaitRun&) = delete;
    TWaitRun& operator=(const TWaitRun&) = delete;

    /// `done` of `total` (-1 where not known) are made, told as `told` where it is not empty;
    /// false once the user stopped the run.
    bool Progress(qint64 done, qint64 total, const QString& told = {});

private:
    TWaiter* FWaiter;
};

/// `value` kept for a long call where a waiter may let the call outlive its caller's frame;
/// nothing otherwise (the call runs at once).
template <typename T> std::shared_ptr<void> keepAlive(T value) {
    if (!waiter())
        return {};
    return std::make_shared<T>(std::move(value));
}

} // namespace odbc
