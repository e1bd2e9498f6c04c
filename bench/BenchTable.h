#pragma once

#include "Target.h"

#include <QString>
#include <QStringList>

namespace bench {

/// The table every contender reads: an integer key, a short text, an integer, a double, a
/// timestamp and a long text of a few hundred bytes that varies from row to row. SQLite and
/// PostgreSQL get the same values.
namespace table {

/// The statements that create and fill the table with `rows` rows, generated inside the
/// database in one statement.
QStringList sqliteStatements(qint64 rows);
QStringList postgresStatements(qint64 rows);

/// The SQLite database of `rows` rows, kept in `folder` between runs under a name of the row
/// count and of the statements; built (through the SQLite ODBC driver) when missing. Returns
/// its path.
QString cachedSqliteDatabase(const QString& folder, qint64 rows, const QString& driver);

} // namespace table

/// Runs statements one after the other on one connection to the target.
void runStatements(const Target& target, const QStringList& statements);

struct TargetInfo {
    /// The driver and the database, as their ODBC information names them, e.g.
    /// "psqlodbca.so 13.02.0000, PostgreSQL 15.18".
    QString Software;
    QString DriverManagerVersion;
};

TargetInfo describeTarget(const Target& target);

/// The result of a statement that gives one number (a count), run on the target by itself.
qint64 queryNumber(const Target& target, const QString& statement);

} // namespace bench
