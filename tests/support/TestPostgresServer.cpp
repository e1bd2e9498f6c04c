#include "TestPostgresServer.h"

#include "OdbcDriverPaths.h"
#include "OdbcTestConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace testsupport {

namespace {

QString quoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

TestPostgresServer::TestPostgresServer()
    : TestPostgresServer(QStringLiteral(OZM_POSTGRES_ENV_FILE)) {}

TestPostgresServer::TestPostgresServer(const QString& envFile) {
    QFile file(envFile);
    if (drivers::postgres().isEmpty()) {
        unavailableReason_ = QStringLiteral("psqlODBC (odbc-postgresql) is not installed");
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        unavailableReason_ =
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
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            host_ = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
        else if (key == QLatin1String("user"))
            user_ = value;
        else if (key == QLatin1String("password"))
            password_ = value;
    }
    if (host_.isEmpty() || port <= 0 || user_.isEmpty() || password_.isEmpty()) {
        unavailableReason_ = QStringLiteral("%1 is incomplete").arg(file.fileName());
        return;
    }
    port_ = port;
}

TestPostgresServer::~TestPostgresServer() {
    for (const QString& database : std::as_const(created_)) {
        try {
            exec(QStringLiteral("postgres"),
                 QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
        } catch (const std::exception&) {
            // The server goes away with the fixture anyway.
        }
    }
}

QString TestPostgresServer::connectionString(const QString& database) const {
    return QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;")
        .arg(drivers::postgres(), host_, QString::number(port_), database, user_, password_);
}

QString TestPostgresServer::createDatabase(const QString& prefix) {
    if (!isAvailable())
        throw std::logic_error(unavailableReason_.toStdString());
    static int count = 0;
    QString name = prefix.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    name = QStringLiteral("%1_%2_%3")
               .arg(name.left(30))
               .arg(QCoreApplication::applicationPid())
               .arg(++count);
    exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    created_.append(name);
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
    const QString sql =
        QStringLiteral("WITH targets AS MATERIALIZED (SELECT pid FROM pg_stat_activity WHERE %1 "
                       "AND pid <> pg_backend_pid()) "
                       "SELECT count(*) FROM targets WHERE pg_terminate_backend(pid, 10000)")
            .arg(targets);
    return OdbcTestConnection(connectionString(QStringLiteral("postgres"))).scalar(sql).toInt();
}

void TestPostgresServer::exportLibpqEnvironment() const {
    qputenv("PGPORT", QByteArray::number(port_));
    qputenv("PGUSER", user_.toUtf8());
}

} // namespace testsupport
