#pragma once

#include <QString>

namespace testsupport {

class TestOdbcConfig;
class TestPostgresServer;

/// The three driver set-ups that rows are read and written through: "sqlite" (SQLite ODBC),
/// "postgres" (psqlODBC with its positioned operations) and "generated" (psqlODBC with
/// UpdatableCursors=0, so the data set generates its statements). Adds a "driver" column with a
/// row per set-up.
void addDriverSetupRows();

/// Registers the system data source `source` of the "generated" set-up: psqlODBC with
/// UpdatableCursors=0 on `database` of `server`.
void addGeneratedStatementsSource(TestOdbcConfig& odbc, const TestPostgresServer& server,
                                  const QString& source, const QString& database);

} // namespace testsupport
