/*
 * Runs a private PostgreSQL server through a script and can freeze its processes with signals. The
 * script leaves its results in the state folder, where the connection settings and the
 * postmaster's process id are read. A suspension starts a watchdog thread that ends it at the
 * limit unless resume() comes first. The mutex guards the process lists and the limit flag shared
 * with that thread, and resume() joins the thread before another can start.
 */
#include "TestPostgresInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <stdexcept>

namespace testsupport {

namespace {

QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(path).toStdString());
    return QString::fromUtf8(file.readLine()).trimmed();
}

/// The children of a process, as the kernel lists them for each of its threads.
QList<pid_t> childrenOf(pid_t parent) {
    QList<pid_t> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        // A thread may end between the listing and the opening; its file is then skipped.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The ids are separated by blanks, with one at the end: "12 15 " also yields an empty
        // piece, which is dropped.
        for (const QByteArray& pid : file.readAll().split(' '))
            if (!pid.trimmed().isEmpty())
                children.append(static_cast<pid_t>(pid.trimmed().toLong()));
    }
    return children;
}

} // namespace

QChar processState(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last.
    const QByteArray stat = file.readAll();
    // In "42 (a (b) c) S 1" the last parenthesis precedes " S", so the state letter stands two
    // characters on.
    const auto end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? QChar::fromLatin1(stat.at(end + 2)) : QChar();
}

TestPostgresInstance::TestPostgresInstance()
    : state_(QDir::tempPath() + QStringLiteral("/ozm-pgstate-XXXXXX")) {
    if (!state_.isValid())
        throw std::runtime_error("cannot create a state folder for a PostgreSQL server");
    try {
        runScript(QStringLiteral("start"));
        server_ =
            std::make_unique<TestPostgresServer>(state_.filePath(QStringLiteral("server.env")));
        if (!server_->isAvailable())
            throw std::runtime_error(server_->unavailableReason().toStdString());
    } catch (...) {
        // The destructor will not run after this exception, so whatever the failed start left
        // behind is stopped here.
        try {
            runScript(QStringLiteral("stop"));
        } catch (const std::exception&) {
            // The start's failure is the one to report.
        }
        throw;
    }
}

// The order matters. Stopped processes could not act on a shutdown request, so they are resumed
// first, which also joins the watchdog. The server object goes next, while the server still runs,
// because its destructor drops databases there.
TestPostgresInstance::~TestPostgresInstance() {
    resume();
    server_.reset();
    // An exception leaving a destructor would end the program, so a failed stop is only logged.
    try {
        runScript(QStringLiteral("stop"));
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

void TestPostgresInstance::runScript(const QString& action) const {
    QProcess script;
    // Error output joins normal output, so the exception text below carries both.
    script.setProcessChannelMode(QProcess::MergedChannels);
    // The libpq settings that a test exported for its connections are not the script's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("PG")))
            environment.remove(name);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(OZM_PGSERVER_SCRIPT), action, state_.path()});
    const bool finished = script.waitForFinished(180000);
    // Ends a script that exceeded the 180 seconds and waits for it, so the QProcess is not
    // destroyed while running.
    if (!finished) {
        script.kill();
        script.waitForFinished();
    }
    if (!finished || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("pgserver.sh %1 failed: %2")
                                     .arg(action, QString::fromLocal8Bit(script.readAll()))
                                     .toStdString());
}

pid_t TestPostgresInstance::postmaster() const {
    const QString runDir = firstLine(state_.filePath(QStringLiteral("run-dir")));
    return static_cast<pid_t>(firstLine(runDir + QStringLiteral("/data/postmaster.pid")).toLong());
}

void TestPostgresInstance::suspend(std::chrono::seconds limit) {
    // Ends an earlier suspension first. This must come before the lock, which resume() takes
    // itself, and before a new watchdog is assigned over a joinable thread.
    resume();
    const pid_t main = postmaster();
    std::lock_guard lock(mutex_);
    // The postmaster first, so that it starts no new child while they are collected.
    if (main <= 0 || kill(main, SIGSTOP) != 0)
        throw std::runtime_error("cannot stop the postmaster");
    stopped_ = {main};
    // A child that ended meanwhile cannot be signalled and is left out of the list.
    for (pid_t child : childrenOf(main))
        if (kill(child, SIGSTOP) == 0)
            stopped_.append(child);
    lastSuspended_ = stopped_;
    limitReached_ = false;
    // The signal takes effect asynchronously: wait until each process really stands.
    for (pid_t pid : std::as_const(stopped_)) {
        // Waits at most 1000 times 5 ms, about five seconds, for each process; one that is gone or
        // a zombie needs no waiting.
        for (int wait = 0; wait < 1000; ++wait) {
            const QChar state = processState(pid);
            if (state.isNull() || state == QLatin1Char('T') || state == QLatin1Char('Z'))
                break;
            QThread::msleep(5);
        }
    }
    // The thread needs the mutex, so its limit starts to run once suspend() returns. An empty list
    // means that resume() came first; otherwise the limit has passed and the thread continues the
    // processes itself.
    watchdog_ = std::thread([this, limit] {
        std::unique_lock wait(mutex_);
        if (!resumed_.wait_for(wait, limit, [this] { return stopped_.isEmpty(); })) {
            limitReached_ = true;
            continueProcesses();
        }
    });
}

void TestPostgresInstance::resume() {
    {
        // The lock ends with this block: the watchdog needs the mutex to finish, so joining it
        // with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        continueProcesses();
    }
    resumed_.notify_all();
    // A watchdog that already ended at its limit is still joinable and must be joined too.
    if (watchdog_.joinable())
        watchdog_.join();
}

void TestPostgresInstance::continueProcesses() {
    for (pid_t pid : std::as_const(stopped_))
        kill(pid, SIGCONT);
    // The empty list is also the condition the watchdog waits for.
    stopped_.clear();
}

bool TestPostgresInstance::limitReached() const {
    std::lock_guard lock(mutex_);
    return limitReached_;
}

QList<pid_t> TestPostgresInstance::suspendedProcesses() const {
    std::lock_guard lock(mutex_);
    return lastSuspended_;
}

} // namespace testsupport
