#pragma once

#include "Interrupt.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace bench {

/// A PostgreSQL server on 127.0.0.1 for the run, started and stopped by the tests' pgserver.sh
/// (in a temporary folder, on a free port, as the postgres user when run as root). It stops when
/// this object goes, and on Ctrl+C through the interrupt handler.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    QString Host() const { return FHost; }
    int Port() const { return FPort; }
    /// A login role that may create databases, with a password.
    QString User() const { return FUser; }
    QString Password() const { return FPassword; }
    /// The server's own line, e.g. "PostgreSQL 15.18 on 127.0.0.1:41234, role ozm_test".
    QString Description() const { return FDescription; }

private:
    QStringList ScriptCommand(const QString& action) const;
    void Stop() noexcept;
    void ReadEnvironmentFile();

    QTemporaryDir FState;
    QString FBash;
    QString FHost;
    int FPort = 0;
    QString FUser;
    QString FPassword;
    QString FDescription;
    std::unique_ptr<interrupt::CleanupCommand> FCleanup;
};

} // namespace bench
