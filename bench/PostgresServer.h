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

    QString host() const { return host_; }
    int port() const { return port_; }
    /// A login role that may create databases, with a password.
    QString user() const { return user_; }
    QString password() const { return password_; }
    /// The server's own line, e.g. "PostgreSQL 15.18 on 127.0.0.1:41234, role ozm_test".
    QString description() const { return description_; }

private:
    QStringList scriptCommand(const QString& action) const;
    void stop() noexcept;
    void readEnvironmentFile();

    QTemporaryDir state_;
    QString bash_;
    QString host_;
    int port_ = 0;
    QString user_;
    QString password_;
    QString description_;
    std::unique_ptr<interrupt::CleanupCommand> cleanup_;
};

} // namespace bench
