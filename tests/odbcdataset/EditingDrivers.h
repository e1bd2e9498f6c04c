#pragma once

#include "ConnectionDetailsFor.h"
#include "ConnectionProperties.h"
#include "DriverSetups.h"
#include "THdbc.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QtTest>

/// The three configurations rows are written through, each with a database of its own:
/// "sqlite" (SQLite ODBC), "postgres" (psqlODBC with its positioned operations) and "generated"
/// (psqlODBC with UpdatableCursors=0, so the data set generates its statements). Construct it
/// after the test's ODBC configuration, in initTestCase.
class EditingDrivers {
public:
    EditingDrivers(testsupport::TestOdbcConfig& odbc, const QString& name)
        : FSqliteSource(name + QStringLiteral(" SQLite")),
          FGeneratedSource(name + QStringLiteral(" PostgreSQL generated")) {
        FSqlite.exec(QStringLiteral("CREATE TABLE placeholder (id integer)"));
        odbc.addSystemDataSource(FSqliteSource, QStringLiteral("SQLite3"),
                                 {{QStringLiteral("Database"), FSqlite.path()}});
        if (!FPostgres.isAvailable())
            return;
        FPostgres.exportLibpqEnvironment();
        FPostgresDatabase = FPostgres.createDatabase(name.toLower());
        testsupport::addGeneratedStatementsSource(odbc, FPostgres, FGeneratedSource,
                                                  FPostgresDatabase);
    }

    /// A "driver" column with a row per configuration.
    static void addRows() { testsupport::addDriverSetupRows(); }

    static bool isSqlite(const QString& driver) { return driver == QLatin1String("sqlite"); }
    /// Why the configuration cannot be used here; empty when it can.
    QString Unavailable(const QString& driver) const {
        return isSqlite(driver) ? QString() : FPostgres.unavailableReason();
    }

    void connectTo(const QString& driver, THdbc& db) const {
        if (isSqlite(driver)) {
            setConnectionProperties(db, detailsfor::namedSource(FSqliteSource));
            return;
        }
        db.SetUserName(FPostgres.user());
        db.SetPassword(FPostgres.password());
        setConnectionProperties(db,
                                driver == QLatin1String("generated")
                                    ? detailsfor::namedSource(FGeneratedSource)
                                    : detailsfor::sqlServer(FPostgres.host(), FPostgresDatabase));
    }
    /// Statements run by the database's own test helper, not by the data set.
    void exec(const QString& driver, const QStringList& statements) {
        if (isSqlite(driver))
            FSqlite.exec(statements);
        else
            for (const QString& sql : statements)
                FPostgres.exec(FPostgresDatabase, sql);
    }
    QList<QStringList> query(const QString& driver, const QString& sql) {
        return isSqlite(driver) ? FSqlite.query(sql) : FPostgres.query(FPostgresDatabase, sql);
    }

    testsupport::TestPostgresServer& postgres() { return FPostgres; }
    const QString& postgresDatabase() const { return FPostgresDatabase; }

private:
    QString FSqliteSource;
    QString FGeneratedSource;
    testsupport::TestSqliteDatabase FSqlite;
    testsupport::TestPostgresServer FPostgres;
    QString FPostgresDatabase;
};

/// Skips the test function (a skip in a helper would only leave the helper) when the
/// configuration's server is not running.
#define REQUIRE_EDITING_DRIVER(drivers, driver)                                                    \
    do {                                                                                           \
        const QString unavailable = (drivers).Unavailable(driver);                                 \
        if (!unavailable.isEmpty())                                                                \
            QSKIP(qPrintable(unavailable));                                                        \
    } while (false)
