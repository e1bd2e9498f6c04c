#pragma once

#include "DriverSetups.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QtTest>

/// The three driver set-ups the main window is tried on, each on a database of the test's own
/// and connected through the Open DB dialog as a user connects: "sqlite" (SQLite ODBC through a
/// system data source), "postgres" (psqlODBC with its positioned operations, through the "SQL
/// Server" choice) and "generated" (psqlODBC with UpdatableCursors=0, through a data source).
struct ProgramDrivers {
    testsupport::TestSqliteDatabase Sqlite;
    testsupport::TestPostgresServer Postgres;
    QString PostgresDatabase;
    QString SqliteSource;
    QString GeneratedSource;

    /// Registers the data sources, `name` and " PostgreSQL generated" after it, and creates the
    /// PostgreSQL database `database` where the server runs.
    void registerSources(testsupport::TestOdbcConfig& odbc, const QString& name,
                         const QString& database) {
        SqliteSource = name;
        GeneratedSource = name + QStringLiteral(" PostgreSQL generated");
        odbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                                 {{QStringLiteral("Database"), Sqlite.path()}});
        if (!Postgres.isAvailable())
            return;
        Postgres.exportLibpqEnvironment();
        PostgresDatabase = Postgres.createDatabase(database);
        testsupport::addGeneratedStatementsSource(odbc, Postgres, GeneratedSource,
                                                  PostgresDatabase);
    }

    /// A "driver" column with a row per set-up.
    static void addRows() { testsupport::addDriverSetupRows(); }
    static bool isSqlite(const QString& driver) { return driver == QLatin1String("sqlite"); }

    /// Statements on the set-up's database, by the database's own test helper.
    void exec(const QString& driver, const QStringList& statements) {
        if (isSqlite(driver))
            Sqlite.exec(statements);
        else
            for (const QString& sql : statements)
                Postgres.exec(PostgresDatabase, sql);
    }
    QList<QStringList> query(const QString& driver, const QString& sql) {
        return isSqlite(driver) ? Sqlite.query(sql) : Postgres.query(PostgresDatabase, sql);
    }

    /// Connects the program to the set-up's database through the Open DB dialog.
    void connectTo(TestProgram& program, const QString& driver, bool editable) {
        if (isSqlite(driver)) {
            program.connectThrough(chooseDataSource(SqliteSource, editable));
            return;
        }
        const bool generated = driver == QLatin1String("generated");
        program.connectThrough([&](TOpenDBDlg& dialog) {
            dialog.DBFrm->RGrpDatasource->SetItemIndex(generated ? 1 : 0);
            if (generated) {
                dialog.DBFrm->CboODBCDatasource->setEditText(GeneratedSource);
            } else {
                dialog.DBFrm->RGrpDatabase->SetItemIndex(0); // "MS SQL Server" is listed first
                dialog.DBFrm->EdtSQLSRVServer->setText(Postgres.host());
                dialog.DBFrm->EdtSQLSRVDatabase->setText(PostgresDatabase);
            }
            dialog.EdtUsername->setText(Postgres.user());
            dialog.EdtPassword->setText(Postgres.password());
            dialog.ChkOpenEditable->setChecked(editable);
            dialog.BtnOk->click();
        });
    }
};

/// Skips the test function (a skip in a helper would only leave the helper) where the set-up's
/// server does not run.
#define REQUIRE_PROGRAM_DRIVER(drivers, driver)                                                    \
    do {                                                                                           \
        if (!ProgramDrivers::isSqlite(driver))                                                     \
            TESTSUPPORT_REQUIRE_POSTGRES((drivers).Postgres);                                      \
    } while (false)
