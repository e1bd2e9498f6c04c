/*
 * Runs a shell script to start a PostgreSQL server in a temporary folder and to stop it again. The
 * constructor registers a cleanup command, starts the server and then takes the connection data
 * from the server.env file in that folder. The accessors hand out what was read there. Both the
 * destructor and a failed start end in stop(), which runs the script once more and then drops the
 * cleanup command.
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
    : state_(QDir::tempPath() + QStringLiteral("/ozm-bench-pg-XXXXXX")) {
    if (!state_.isValid())
        throw std::runtime_error("cannot create a folder for the PostgreSQL server's state");
    // Needed before the cleanup command and scriptCommand(), which both start with this path. In
    // the command text below, $0 is the script and $1 the state folder.
    bash_ = bash();
    // Set before starting: an interrupted start leaves things behind as well.
    cleanup_ = std::make_unique<interrupt::CleanupCommand>(QStringList{
        bash_, QStringLiteral("-c"), QStringLiteral("bash \"$0\" stop \"$1\"; rm -rf -- \"$1\""),
        QStringLiteral(OZM_PGSERVER_SCRIPT), state_.path()});

    try {
        const QStringList command = scriptCommand(QStringLiteral("start"));
        QProcess process;
        process.start(command.constFirst(), command.mid(1));
        // The script has three minutes; running out of time counts as a failure, like a crash or a
        // non-zero exit code.
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            throw std::runtime_error("the PostgreSQL server did not start: " +
                                     output.toStdString());
        }
        description_ = QString::fromLocal8Bit(process.readAllStandardOutput())
                           .trimmed()
                           .remove(QStringLiteral("pgserver: "));
        readEnvironmentFile();
    } catch (...) {
        // The destructor does not run when a constructor throws, so a half-started server has to
        // be stopped here.
        stop();
        throw;
    }
}

PostgresServer::~PostgresServer() {
    stop();
}

void PostgresServer::stop() noexcept {
    const QStringList command = scriptCommand(QStringLiteral("stop"));
    QProcess::execute(command.constFirst(), command.mid(1));
    // Dropped only after the script has run, so an interrupt during the stop still finds the
    // cleanup command registered.
    cleanup_.reset();
}

QStringList PostgresServer::scriptCommand(const QString& action) const {
    return {bash_, QStringLiteral(OZM_PGSERVER_SCRIPT), action, state_.path()};
}

void PostgresServer::readEnvironmentFile() {
    QFile file(state_.filePath(QStringLiteral("server.env")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the PostgreSQL server left no " + file.fileName().toStdString());
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QString text = QString::fromUtf8(line).trimmed();
        const QString key = text.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign, so password=a=b gives a=b.
        const QString value = text.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            host_ = value;
        else if (key == QLatin1String("port"))
            port_ = value.toInt();
        else if (key == QLatin1String("user"))
            user_ = value;
        else if (key == QLatin1String("password"))
            password_ = value;
    }
    // A port that is not a number becomes 0 in toInt() and is caught here together with missing
    // entries.
    if (host_.isEmpty() || port_ <= 0 || user_.isEmpty() || password_.isEmpty())
        throw std::runtime_error("the PostgreSQL server's " + file.fileName().toStdString() +
                                 " is incomplete");
}

} // namespace bench
