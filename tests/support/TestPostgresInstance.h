#pragma once

#include "TestPostgresServer.h"

#include <QChar>
#include <QList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace testsupport {

/// The state letter of a process as /proc shows it (R, S, T for stopped, Z, ...); null when the
/// process is gone.
QChar processState(pid_t pid);

/// A PostgreSQL server of the test's own, started with pgserver.sh into a temporary state
/// folder, for what would disturb the tests that share the fixture's server: its processes can
/// be suspended. It is resumed and stopped when it goes. Start failures throw
/// std::runtime_error with the script's output.
class TestPostgresInstance {
public:
    TestPostgresInstance();
    ~TestPostgresInstance();
    TestPostgresInstance(const TestPostgresInstance&) = delete;
    TestPostgresInstance& operator=(const TestPostgresInstance&) = delete;

    /// Host, port, role and password of this server.
    const TestPostgresServer& server() const { return *FServer; }

    /// Stops the postmaster, then its children, with SIGSTOP: the kernel still takes new
    /// connections, but nothing answers them. After `limit` the processes go on by themselves,
    /// so that a call that waits for the server forever comes to an end.
    void suspend(std::chrono::seconds limit);
    /// Lets suspended processes go on; nothing happens when none are suspended.
    void resume();
    /// Whether the last suspension lasted until its limit.
    bool limitReached() const;
    /// The processes the last suspend() stopped, the postmaster first.
    QList<pid_t> suspendedProcesses() const;

private:
    void runScript(const QString& action) const;
    pid_t postmaster() const;
    void continueProcesses(); // with mutex_ held

    QTemporaryDir FState;
    std::unique_ptr<TestPostgresServer> FServer;
    mutable std::mutex FMutex;
    std::condition_variable FResumed;
    QList<pid_t> FStopped;
    QList<pid_t> FLastSuspended;
    bool FLimitReached = false;
    std::thread FWatchdog;
};

} // namespace testsupport
