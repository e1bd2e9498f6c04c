/*
 * Runs a PostgreSQL server of its own through a script and can freeze it to imitate a server that
 * stops answering. The constructor starts the server and the destructor stops it, both by way of
 * the state folder. suspend sends SIGSTOP to the postmaster and its children and starts a watchdog
 * thread, which continues them if resume has not done so within the limit. FMutex guards the list
 * of stopped processes and the limit flag, which both threads use.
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
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The list may end in a space: "101 102 " splits into 101, 102 and an empty piece, which
        // is skipped.
        for (const QByteArray& pid : file.readAll().split(' '))
            if (!pid.trimmed().isEmpty())
                children.append(static_cast<pid_t>(pid.trimmed().toLong()));
    }
    return children;
}

} // namespace

// A null character means that the process is gone or its entry could not be parsed.
QChar processState(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last.
    const QByteArray stat = file.readAll();
    // In "7 (x y) S 1" the last parenthesis is at index 6 and the state at index 8.
    const auto end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? QChar::fromLatin1(stat.at(end + 2)) : QChar();
}

TestPostgresInstance::TestPostgresInstance()
    : FState(QDir::tempPath() + QStringLiteral("/ozm-pgstate-XXXXXX")) {
    if (!FState.isValid())
        throw std::runtime_error("cannot create a state folder for a PostgreSQL server");
    try {
        runScript(QStringLiteral("start"));
        FServer =
            std::make_unique<TestPostgresServer>(FState.filePath(QStringLiteral("server.env")));
        if (!FServer->isAvailable())
            throw std::runtime_error(FServer->unavailableReason().toStdString());
    } catch (...) {
        // The destructor does not run after a throw here, so whatever the start left running is
        // stopped now, while the state folder still exists.
        try {
            runScript(QStringLiteral("stop"));
        } catch (const std::exception&) {
            // The start's failure is the one to report.
        }
        throw;
    }
}

TestPostgresInstance::~TestPostgresInstance() {
    // Stopped processes would not act on a shutdown request, so they are continued first. It also
    // joins the watchdog, since destroying a thread that is still joinable ends the program.
    resume();
    FServer.reset();
    try {
        // Failures are only logged, because an exception must not leave a destructor.
        runScript(QStringLiteral("stop"));
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

void TestPostgresInstance::runScript(const QString& action) const {
    QProcess script;
    // Error output joins the normal output, so the exception below can quote both.
    script.setProcessChannelMode(QProcess::MergedChannels);
    // The libpq settings that a test exported for its connections are not the script's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("PG")))
            environment.remove(name);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(OZM_PGSERVER_SCRIPT), action, FState.path()});
    const bool finished = script.waitForFinished(180000);
    if (!finished) {
        script.kill();
        // Waits for the killed script to end before its output is read.
        script.waitForFinished();
    }
    if (!finished || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("pgserver.sh %1 failed: %2")
                                     .arg(action, QString::fromLocal8Bit(script.readAll()))
                                     .toStdString());
}

pid_t TestPostgresInstance::postmaster() const {
    const QString runDir = firstLine(FState.filePath(QStringLiteral("run-dir")));
    // The first line of postmaster.pid is the process number; text that is no number gives 0,
    // which suspend refuses. Passing 0 to kill would signal the test's own process group.
    return static_cast<pid_t>(firstLine(runDir + QStringLiteral("/data/postmaster.pid")).toLong());
}

void TestPostgresInstance::suspend(std::chrono::seconds limit) {
    // Ends an earlier suspension and joins its watchdog, because assigning to a joinable thread
    // ends the program. It takes FMutex itself and so must come before the lock below.
    resume();
    const pid_t main = postmaster();
    std::lock_guard lock(FMutex);
    // The postmaster first, so that it starts no new child while they are collected.
    if (main <= 0 || kill(main, SIGSTOP) != 0)
        throw std::runtime_error("cannot stop the postmaster");
    FStopped = {main};
    for (pid_t child : childrenOf(main))
        if (kill(child, SIGSTOP) == 0)
            FStopped.append(child);
    // A copy for suspendedProcesses, as FStopped is emptied when the processes continue.
    FLastSuspended = FStopped;
    FLimitReached = false;
    // The signal takes effect asynchronously: wait until each process really stands.
    for (pid_t pid : std::as_const(FStopped)) {
        // Waits up to 1000 times 5 ms, about 5 seconds, for each process. One that has vanished or
        // is a zombie needs no more waiting.
        for (int wait = 0; wait < 1000; ++wait) {
            const QChar state = processState(pid);
            if (state.isNull() || state == QLatin1Char('T') || state == QLatin1Char('Z'))
                break;
            QThread::msleep(5);
        }
    }
    // Started last; it can only begin waiting once suspend releases the mutex, so the limit counts
    // from about then.
    FWatchdog = std::thread([this, limit] {
        std::unique_lock wait(FMutex);
        // The condition is checked before waiting too, so a resume that came earlier is not
        // missed. False means that the limit passed with processes still stopped.
        if (!FResumed.wait_for(wait, limit, [this] { return FStopped.isEmpty(); })) {
            FLimitReached = true;
            continueProcesses();
        }
    });
}

void TestPostgresInstance::resume() {
    {
        // Held only for this block: the watchdog needs the mutex to wake and finish, so joining it
        // with the lock held would deadlock.
        std::lock_guard lock(FMutex);
        continueProcesses();
    }
    FResumed.notify_all();
    if (FWatchdog.joinable())
        FWatchdog.join();
}

// The caller must hold FMutex. Emptying the list is also the watchdog's signal to finish, and
// makes a second call do nothing.
void TestPostgresInstance::continueProcesses() {
    for (pid_t pid : std::as_const(FStopped))
        kill(pid, SIGCONT);
    FStopped.clear();
}

bool TestPostgresInstance::limitReached() const {
    std::lock_guard lock(FMutex);
    // Stays set after resume, until the next suspend clears it.
    return FLimitReached;
}

QList<pid_t> TestPostgresInstance::suspendedProcesses() const {
    std::lock_guard lock(FMutex);
    return FLastSuspended;
}

} // namespace testsupport
