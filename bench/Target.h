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
    QString Key;   ///< command-line name: "sqlite", "psql", "psql-declare"
    QString Title; ///< how the report names it
    QString Driver;
    QString UserName;
    QString Password;
    QStringList Attributes; ///< "KEYWORD=value", after the driver, user and password
    QString Table = QStringLiteral("bench");
    /// What of the table the contenders read (TableView), and its rows.
    QString View = QStringLiteral("table");
    qint64 Rows = 0;

    /// The connection string for SQLDriverConnect, built as the viewer builds its own.
    QString ConnectionString() const;
    /// Sets a viewer connection to connect to this target.
    void ApplyTo(THdbc& connection) const;

    QByteArray ToJson() const;
    static Target FromJson(const QByteArray& json);
};

} // namespace bench
