#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testsupport {

/// The PostgreSQL server that the CTest fixture "postgres" runs on loopback for the tests
/// (tests/support/pgserver.sh), known from the file the fixture writes. Tests that use it add
/// `PROPERTIES FIXTURES_REQUIRED postgres` to their ozm_add_test call and skip without it
/// (TESTSUPPORT_REQUIRE_POSTGRES). Its own statements go through psqlODBC by absolute path.
/// The databases it creates are dropped when it is destroyed.
class TestPostgresServer {
public:
    TestPostgresServer();
    /// The server that pgserver.sh described in `envFile` (its server.env).
    explicit TestPostgresServer(const QString& envFile);
    ~TestPostgresServer();
    TestPostgresServer(const TestPostgresServer&) = delete;
    TestPostgresServer& operator=(const TestPostgresServer&) = delete;

    bool isAvailable() const { return FPort != 0; }
    /// Why the server cannot be used; empty when it can.
    QString unavailableReason() const { return FUnavailableReason; }

    QString host() const { return FHost; }
    int port() const { return FPort; }
    /// A login role that may create databases and end its own sessions, with a password.
    QString user() const { return FUser; }
    QString password() const { return FPassword; }

    /// Creates an empty database with a name of its own (the prefix, the process and a count)
    /// and returns that name.
    QString createDatabase(const QString& prefix);
    void exec(const QString& database, const QString& sql) const;
    QList<QStringList> query(const QString& database, const QString& sql) const;
    /// Ends the sessions on a database, all of them or those with the given application_name,
    /// waiting until they are gone; returns how many were ended.
    int terminateBackends(const QString& database, const QString& applicationName = {}) const;

    /// Stops every process of the server (SIGSTOP) until resume(): it then takes connections
    /// and requests, and answers none, as a server that hangs. Run such a test alone
    /// (RUN_SERIAL): others share the server.
    void pause() const;
    void resume() const;

    /// Sets PGPORT and PGUSER for this process: a "SQL Server" connection string carries no
    /// port, and psqlODBC leaves it to libpq, which reads PGPORT.
    void exportLibpqEnvironment() const;
    /// "DRIVER=<psqlODBC path>;SERVER=..;PORT=..;DATABASE=..;UID=..;PWD=..;"
    QString connectionString(const QString& database) const;

private:
    QString FHost;
    int FPort = 0;
    QString FUser;
    QString FPassword;
    QString FUnavailableReason;
    /// The folder pgserver.sh keeps its state in (server.env, run-dir).
    QString FStateDir;
    QStringList FCreated;
};

} // namespace testsupport

/// Skips the current test, saying why, when the PostgreSQL test server is not running.
#define TESTSUPPORT_REQUIRE_POSTGRES(server)                                                       \
    do {                                                                                           \
        if (!(server).isAvailable())                                                               \
            QSKIP(qPrintable((server).unavailableReason()));                                       \
    } while (false)
