/*
 * Reads the key=value file that describes a running PostgreSQL server and turns it into psqlODBC
 * connection strings. Construction does not throw for a missing driver or file: it records a
 * reason and leaves the port at 0, which marks the server unavailable. Each statement opens a
 * connection of its own, and administrative ones go to the "postgres" database. Created databases
 * are remembered and dropped by the destructor. Pausing and resuming bypass SQL and signal the
 * processes found through the state folder and /proc.
 */
#include "TestPostgresServer.h"

#include "OdbcDriverPaths.h"
#include "OdbcTestConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <signal.h>
#include <stdexcept>

namespace testsupport {

namespace {

// Makes an SQL string literal by doubling embedded single quotes: O'Brien becomes 'O''Brien'.
QString quoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

TestPostgresServer::TestPostgresServer()
    : TestPostgresServer(QStringLiteral(OZM_POSTGRES_ENV_FILE)) {}

TestPostgresServer::TestPostgresServer(const QString& envFile)
    : FStateDir(QFileInfo(envFile).absolutePath()) {
    QFile file(envFile);
    if (drivers::postgres().isEmpty()) {
        FUnavailableReason = QStringLiteral("psqlODBC (odbc-postgresql) is not installed");
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        FUnavailableReason =
            QStringLiteral(
                "the PostgreSQL test server is not running (%1 is absent): run the test through "
                "ctest, whose fixture \"postgres\" starts it")
                .arg(file.fileName());
        return;
    }
    int port = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a value may itself contain that sign:
        // "password=a=b" yields "a=b".
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            FHost = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
        else if (key == QLatin1String("user"))
            FUser = value;
        else if (key == QLatin1String("password"))
            FPassword = value;
    }
    // A port that is not a number was read as 0, so it is rejected here together with missing
    // keys.
    if (FHost.isEmpty() || port <= 0 || FUser.isEmpty() || FPassword.isEmpty()) {
        FUnavailableReason = QStringLiteral("%1 is incomplete").arg(file.fileName());
        return;
    }
    // Set last, because isAvailable() tests only the port: a failure above must leave it at 0.
    FPort = port;
}

TestPostgresServer::~TestPostgresServer() {
    for (const QString& database : std::as_const(FCreated)) {
        // An exception leaving a destructor would end the process, so each drop has its own try
        // and a failed one does not keep the others from running.
        try {
            exec(QStringLiteral("postgres"),
                 QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
        } catch (const std::exception&) {
            // The server goes away with the fixture anyway.
        }
    }
}

QString TestPostgresServer::connectionString(const QString& database) const {
    // One arg() call with all values replaces the markers in a single pass, so a password
    // containing "%1" stays as it is.
    return QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;")
        .arg(drivers::postgres(), FHost, QString::number(FPort), database, FUser, FPassword);
}

QString TestPostgresServer::createDatabase(const QString& prefix) {
    if (!isAvailable())
        throw std::logic_error(FUnavailableReason.toStdString());
    // Shared by all instances in the process, so two of them given the same prefix still get
    // different names.
    static int Count = 0;
    QString name = prefix.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    // Prefix "My-Test" in process 1234 gives "my_test_1234_1" at the first call. Cutting the
    // prefix to 30 characters keeps the count, which makes the name unique, within PostgreSQL's
    // 63-byte limit for identifiers.
    name = QStringLiteral("%1_%2_%3")
               .arg(name.left(30))
               .arg(QCoreApplication::applicationPid())
               .arg(++Count);
    exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    // Recorded only after CREATE DATABASE returned, so the destructor does not try to drop a
    // database whose creation threw.
    FCreated.append(name);
    return name;
}

void TestPostgresServer::exec(const QString& database, const QString& sql) const {
    OdbcTestConnection(connectionString(database)).exec(sql);
}

QList<QStringList> TestPostgresServer::query(const QString& database, const QString& sql) const {
    return OdbcTestConnection(connectionString(database)).query(sql);
}

int TestPostgresServer::terminateBackends(const QString& database,
                                          const QString& applicationName) const {
    // Connected to "postgres", so the own session is never among them. The targets are chosen
    // first, so no other condition can come after the termination; the timeout makes
    // pg_terminate_backend wait until each session is really gone.
    QString targets = QStringLiteral("datname = %1").arg(quoted(database));
    if (!applicationName.isEmpty())
        targets += QStringLiteral(" AND application_name = %1").arg(quoted(applicationName));
    // The count covers only sessions for which pg_terminate_backend returned true. The 10000 is in
    // milliseconds and applies to each session.
    const QString sql =
        QStringLiteral("WITH targets AS MATERIALIZED (SELECT pid FROM pg_stat_activity WHERE %1 "
                       "AND pid <> pg_backend_pid()) "
                       "SELECT count(*) FROM targets WHERE pg_terminate_backend(pid, 10000)")
            .arg(targets);
    return OdbcTestConnection(connectionString(QStringLiteral("postgres"))).scalar(sql).toInt();
}

namespace {

/// The server's processes: the postmaster named in its data folder, and its children.
QList<pid_t> serverProcesses(const QString& stateDir) {
    QFile runFile(stateDir + QStringLiteral("/run-dir"));
    if (!runFile.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the PostgreSQL test server keeps no run-dir");
    const QString runDir = QString::fromUtf8(runFile.readLine()).trimmed();
    QFile pidFile(runDir + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the PostgreSQL test server has no postmaster.pid");
    const pid_t postmaster = QString::fromUtf8(pidFile.readLine()).trimmed().toInt();
    QList<pid_t> processes{postmaster};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // /proc also holds folders that are not processes, and a process may end after the
        // listing; without a readable stat file the entry is passed over.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, so count from its end.
        const QString text = QString::fromUtf8(stat.readAll());
        // For "812 (postgres) S 800 ..." the text after ") " splits into "S", "800", and so on,
        // which puts the parent's id at index 1.
        const QStringList fields =
            text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields.at(1).toInt() == postmaster)
            processes << entry.toInt();
    }
    return processes;
}

void signalServer(const QString& stateDir, int signal) {
    // The list is read anew for each signal. Stopped processes still appear in /proc, so resume()
    // finds them again.
    for (const pid_t process : serverProcesses(stateDir))
        ::kill(process, signal);
}

} // namespace

void TestPostgresServer::pause() const {
    signalServer(FStateDir, SIGSTOP);
}

void TestPostgresServer::resume() const {
    signalServer(FStateDir, SIGCONT);
}

void TestPostgresServer::exportLibpqEnvironment() const {
    // Changes the environment of the whole process, and the values stay set after this object is
    // gone.
    qputenv("PGPORT", QByteArray::number(FPort));
    qputenv("PGUSER", FUser.toUtf8());
}

} // namespace testsupport
