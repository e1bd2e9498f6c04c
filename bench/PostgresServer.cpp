/*
 * Runs a PostgreSQL server for the lifetime of one object by calling a shell script through bash,
 * with a temporary folder as the state both sides share. The constructor makes the folder,
 * registers a cleanup command, starts the server and reads host, port and login from the
 * server.env file in that folder. The destructor runs the script's stop action, and so does a
 * failed start, so a constructed object has a complete set of connection values.
 */
#include "PostgresServer.h"

#include "Interrupt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace bench {

namespace {

QString bash() {
    const QString path = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (path.isEmpty())
        throw std::runtime_error("bash is needed to start the PostgreSQL server");
    return path;
}

} // namespace

PostgresServer::PostgresServer()
    : FState(QDir::tempPath() + QStringLiteral("/ozm-bench-pg-XXXXXX")) {
    if (!FState.isValid())
        throw std::runtime_error("cannot create a folder for the PostgreSQL server's state");
    // Has to be set before the cleanup command and any ScriptCommand call, as both run this path.
    FBash = bash();
    // Set before starting: an interrupted start leaves things behind as well.
    FCleanup = std::make_unique<interrupt::CleanupCommand>(QStringList{
        FBash, QStringLiteral("-c"), QStringLiteral("bash \"$0\" stop \"$1\"; rm -rf -- \"$1\""),
        QStringLiteral(OZM_PGSERVER_SCRIPT), FState.path()});

    try {
        const QStringList command = ScriptCommand(QStringLiteral("start"));
        QProcess process;
        process.start(command.constFirst(), command.mid(1));
        // Waits at most three minutes; a script that cannot be launched also ends up here.
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            throw std::runtime_error("the PostgreSQL server did not start: " +
                                     output.toStdString());
        }
        FDescription = QString::fromLocal8Bit(process.readAllStandardOutput())
                           .trimmed()
                           .remove(QStringLiteral("pgserver: "));
        ReadEnvironmentFile();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the server is stopped here;
        // FState is still destroyed afterwards.
        Stop();
        throw;
    }
}

PostgresServer::~PostgresServer() {
    Stop();
}

void PostgresServer::Stop() noexcept {
    const QStringList command = ScriptCommand(QStringLiteral("stop"));
    QProcess::execute(command.constFirst(), command.mid(1));
    // Dropped only once the stop script has returned.
    FCleanup.reset();
}

QStringList PostgresServer::ScriptCommand(const QString& action) const {
    return {FBash, QStringLiteral(OZM_PGSERVER_SCRIPT), action, FState.path()};
}

void PostgresServer::ReadEnvironmentFile() {
    QFile file(FState.filePath(QStringLiteral("server.env")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the PostgreSQL server left no " + file.fileName().toStdString());
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QString text = QString::fromUtf8(line).trimmed();
        const QString key = text.section(QLatin1Char('='), 0, 0);
        // Everything after the first equals sign is the value, so "password=a=b" gives "a=b".
        const QString value = text.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            FHost = value;
        else if (key == QLatin1String("port"))
            FPort = value.toInt();
        else if (key == QLatin1String("user"))
            FUser = value;
        else if (key == QLatin1String("password"))
            FPassword = value;
    }
    // A port that is not a number was read as 0 and is refused here too.
    if (FHost.isEmpty() || FPort <= 0 || FUser.isEmpty() || FPassword.isEmpty())
        throw std::runtime_error("the PostgreSQL server's " + file.fileName().toStdString() +
                                 " is incomplete");
}

} // namespace bench
