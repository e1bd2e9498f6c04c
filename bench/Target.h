#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class THdbc;

namespace bench {

/// One configuration that the contenders read the table through: a driver by absolute path and
/// its connection attributes. It reaches the child processes on their standard input, so the
/// password shows up on no command line.
struct Target {
    QString key;   ///< command-line name: "sqlite", "psql", "psql-declare"
    QString title; ///< how the report names it
    QString driver;
    QString userName;
    QString password;
    QStringList attributes; ///< "KEYWORD=value", after the driver, user and password
    QString table = QStringLiteral("bench");

    /// The connection string for SQLDriverConnect, built as the viewer builds its own.
    QString connectionString() const;
    /// Sets a viewer connection to connect to this target.
    void applyTo(THdbc& connection) const;

    QByteArray toJson() const;
    static Target fromJson(const QByteArray& json);
};

} // namespace bench
