/*
 * Supplies the test rows that name the driver set-ups, and registers the data source that the
 * "generated" one connects through.
 */
#include "DriverSetups.h"

#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"

#include <QtTest>

namespace testsupport {

void addDriverSetupRows() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
    // The row title and the column value differ here: a test fetches just "generated".
    QTest::newRow("postgres, generated statements") << "generated";
}

void addGeneratedStatementsSource(TestOdbcConfig& odbc, const TestPostgresServer& server,
                                  const QString& source, const QString& database) {
    // Attribute values are text, so the port is converted; "0" turns psqlODBC's positioned
    // operations off.
    odbc.addSystemDataSource(source, QStringLiteral("PostgreSQL"),
                             {{QStringLiteral("Servername"), server.host()},
                              {QStringLiteral("Port"), QString::number(server.port())},
                              {QStringLiteral("Database"), database},
                              {QStringLiteral("UpdatableCursors"), QStringLiteral("0")}});
}

} // namespace testsupport
