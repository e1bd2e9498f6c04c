// The ground the product tests stand on: the private ODBC configuration with the real driver
// manager and drivers, the SQLite and PostgreSQL helpers, and the shared Access file.
#include "OdbcTestConnection.h"
#include "OdbcTestEnvironment.h"
#include "OdbcTestError.h"
#include "SharedData.h"
#include "TestOdbcConfig.h"
#include "TestPostgresInstance.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlext.h>

#include <optional>

using namespace testsupport;

namespace {

// Builds the attribute list the data source helpers take, with one Database entry. The path is
// passed on unchecked: tests that only list data sources give names such as "x" or "a" and never
// open them.
OdbcAttributes databaseFile(const QString& path) {
    return {{QStringLiteral("Database"), path}};
}

} // namespace

// The slots share both fixtures, and Qt Test runs them in declaration order on one object. A
// system data source added by one slot stays registered for the next unless it is removed, so the
// slots use distinct names. Members are built in declaration order, which puts the ODBC
// configuration in place before the PostgreSQL helper and takes it down after it.
class TestSupport : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    TestPostgresServer FPostgres;

private Q_SLOTS:
    void dataSourceListsKeepSystemAndUserApart();
    void dataSourceAddedWhileRunningIsListed();
    void configurationFolderIsReadOncePerProcess();
    void traceRecordsCallsWithoutPasswordsAndClears();
    void traceMasksPasswordOnlyToSemicolonOrBracket_data();
    void traceMasksPasswordOnlyToSemicolonOrBracket();
    void sqliteRoundTrip();
    void postgresThroughSqlServerDriverName_data();
    void postgresThroughSqlServerDriverName();
    void terminateBackendsEndsTheSession();
    void ownServerSuspendsAndGoesOn();
    void mdbToolsOpensAccessFile();
};

// Registers one SQLite file under a system and a user name, then checks the two lists and reads
// through both names.
void TestSupport::dataSourceListsKeepSystemAndUserApart() {
    TestSqliteDatabase db;
    db.exec({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)"),
             QStringLiteral("INSERT INTO t VALUES (7)")});
    FOdbc.addSystemDataSource(QStringLiteral("Support System"), QStringLiteral("SQLite3"),
                              databaseFile(db.path()));
    FOdbc.addUserDataSource(QStringLiteral("Support User"), QStringLiteral("SQLite3"),
                            databaseFile(db.path()));

    OdbcTestEnvironment env;
    const QStringList system = env.systemDataSources();
    QVERIFY(system.contains(QStringLiteral("Support System")));
    QVERIFY(!system.contains(QStringLiteral("Support User")));
    // SQL_FETCH_FIRST_USER limits the enumeration to user data sources. The list is compared
    // whole, which holds as long as no other slot adds a user data source; the system list is only
    // searched, since other slots add to it.
    const QStringList user = env.dataSources(SQL_FETCH_FIRST_USER);
    QCOMPARE(user, QStringList{QStringLiteral("Support User")});

    // Both resolve to the driver registered by name in the private odbcinst.ini.
    for (const QString& name : {QStringLiteral("Support System"), QStringLiteral("Support User")})
        QCOMPARE(OdbcTestConnection(QStringLiteral("DSN=%1;").arg(name))
                     .scalar(QStringLiteral("SELECT id FROM t")),
                 QStringLiteral("7"));
}

void TestSupport::dataSourceAddedWhileRunningIsListed() {
    const QString name = QStringLiteral("Support Added Later");
    OdbcTestEnvironment env; // one environment throughout, as the program has
    QVERIFY(!env.systemDataSources().contains(name));

    // The file "x" is never opened: being listed is all that matters here.
    FOdbc.addSystemDataSource(name, QStringLiteral("SQLite3"), databaseFile(QStringLiteral("x")));
    QVERIFY(env.systemDataSources().contains(name));

    FOdbc.removeSystemDataSource(name);
    QVERIFY(!env.systemDataSources().contains(name));
}

// Points ODBCSYSINI at a second folder with a valid odbc.ini of its own and checks that its entry
// is not listed, because the driver manager has already settled on the first folder.
void TestSupport::configurationFolderIsReadOncePerProcess() {
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QFile file(elsewhere.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Support Elsewhere]\nDriver=SQLite3\n");
    file.close();

    // Kept so that the variable can be put back before the check below: a failing QVERIFY returns
    // from the slot at once and would leave later slots with the wrong folder.
    const QByteArray ours = qgetenv("ODBCSYSINI");
    qputenv("ODBCSYSINI", QFile::encodeName(elsewhere.path()));
    // A new environment, gone again at the end of the statement, so the result cannot come from a
    // handle allocated before the variable changed.
    const QStringList listed = OdbcTestEnvironment().systemDataSources();
    qputenv("ODBCSYSINI", ours);
    QVERIFY(!listed.contains(QStringLiteral("Support Elsewhere")));

    // Hence one configuration at a time, and a data source name keeps its settings.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, TestOdbcConfig{});
    FOdbc.addSystemDataSource(QStringLiteral("Support Kept"), QStringLiteral("SQLite3"),
                              databaseFile(QStringLiteral("a")));
    // Repeating a name with the same driver and attributes is accepted. The next call differs in
    // path ("b" for "a") and spells the name in lower case, and must be refused: names match
    // without regard to case.
    FOdbc.addSystemDataSource(QStringLiteral("Support Kept"), QStringLiteral("SQLite3"),
                              databaseFile(QStringLiteral("a")));
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             FOdbc.addSystemDataSource(QStringLiteral("support kept"),
                                                       QStringLiteral("SQLite3"),
                                                       databaseFile(QStringLiteral("b"))));
}

void TestSupport::traceRecordsCallsWithoutPasswordsAndClears() {
    QVERIFY(FOdbc.tracing());
    TestSqliteDatabase db;
    // The password first: the trace keeps only the start of a long connection string, and the
    // paths after it vary from machine to machine.
    const QString connectionString = QStringLiteral("PWD=Secret-4711;") + db.connectionString();

    // Emptied first, so that what is found below was written by this one connection.
    FOdbc.clearTrace();
    // The connection is a temporary, closed at the end of the statement and so before the trace is
    // read.
    OdbcTestConnection(connectionString).exec(QStringLiteral("CREATE TABLE traced (a INTEGER)"));
    const QString trace = FOdbc.traceText();
    QVERIFY(trace.contains(QStringLiteral("SQLDriverConnect")));
    QVERIFY(trace.contains(QStringLiteral("CREATE TABLE traced")));
    // One asterisk stands for each masked character: eleven for Secret-4711.
    QVERIFY(trace.contains(QStringLiteral("PWD=***********;")));
    QVERIFY(!trace.contains(QStringLiteral("Secret-4711")));

    FOdbc.clearTrace();
    QCOMPARE(FOdbc.traceText(), QString());
    // Clearing empties the trace without ending it: a later connection is recorded again.
    OdbcTestConnection(connectionString).exec(QStringLiteral("SELECT a FROM traced"));
    QVERIFY(FOdbc.traceText().contains(QStringLiteral("SELECT a FROM traced")));
}

// The mask ends at the first semicolon or closing bracket, even within braces. "{Sec;ret-4711}"
// has four characters before the semicolon, hence four asterisks; "Sec]ret-4711" has three before
// the bracket. The final semicolon expected in the second row is the one the test puts after the
// value.
void TestSupport::traceMasksPasswordOnlyToSemicolonOrBracket_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // What the README warns administrators of: the tail after the character stays readable.
    QTest::newRow("braced, with ;") << "{Sec;ret-4711}"
                                    << "PWD=****;ret-4711}";
    QTest::newRow("with ]") << "Sec]ret-4711"
                            << "PWD=***]ret-4711;";
}

void TestSupport::traceMasksPasswordOnlyToSemicolonOrBracket() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    TestSqliteDatabase db;
    FOdbc.clearTrace();
    OdbcTestConnection(QStringLiteral("PWD=%1;").arg(value) + db.connectionString())
        .exec(QStringLiteral("SELECT 1"));
    QVERIFY(FOdbc.traceText().contains(shown));
}

void TestSupport::sqliteRoundTrip() {
    TestSqliteDatabase db;
    // 10 characters repeated 1000 times give 10,000, so the helper has to join several reads
    // without loss.
    const QString longText = QStringLiteral("0123456789").repeated(1000); // beyond one read
    db.exec({QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER PRIMARY KEY, "
                            "name VARCHAR(20), note TEXT)"),
             QStringLiteral("INSERT INTO \"Order Details\" VALUES (1, 'Ann', NULL)"),
             QStringLiteral("INSERT INTO \"Order Details\" VALUES (2, '', '%1')").arg(longText)});
    QVERIFY(QFileInfo::exists(db.path()));

    const QList<QStringList> rows =
        db.query(QStringLiteral("SELECT id, name, note FROM \"Order Details\" ORDER BY id"));
    // Checked before the rows are indexed: a failing QCOMPARE leaves the slot.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].mid(0, 2), (QStringList{QStringLiteral("1"), QStringLiteral("Ann")}));
    // QString compares a null string equal to an empty one, so QCOMPARE could not tell NULL from
    // ''. The NULL note must come back null, the empty name empty but not null.
    QVERIFY(rows[0][2].isNull());
    QVERIFY(!rows[1][1].isNull());
    QVERIFY(rows[1][1].isEmpty());
    QCOMPARE(rows[1][2], longText);
}

void TestSupport::postgresThroughSqlServerDriverName_data() {
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

void TestSupport::postgresThroughSqlServerDriverName() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    QFETCH(bool, rightPassword);
    // The returned name is used from here on, in the connection string and in the comparison, not
    // the word passed in.
    const QString database = FPostgres.createDatabase(QStringLiteral("support"));
    FPostgres.exportLibpqEnvironment(); // the connection string has no port

    // What the program sends for a SQL Server database.
    const QString connectionString =
        QStringLiteral("UID=%1;PWD=%2;DRIVER=SQL Server;SERVER=127.0.0.1;DATABASE=%3;"
                       "LANGUAGE=British;")
            .arg(FPostgres.user(), rightPassword ? FPostgres.password() : QStringLiteral("wrong"),
                 database);
    if (rightPassword) {
        // current_database() is a PostgreSQL function: the answer shows both that the SQL Server
        // driver name led to PostgreSQL and that the right database was opened.
        QCOMPARE(OdbcTestConnection(connectionString)
                     .scalar(QStringLiteral("SELECT current_database()")),
                 database);
    } else {
        // Caught by hand because the error itself is examined. 08001 says only that no connection
        // could be established, which a server out of reach may also give; the word "password" in
        // the message pins down the cause.
        try {
            OdbcTestConnection connection(connectionString);
            QFAIL("connected with a wrong password");
        } catch (const OdbcTestError& error) {
            QCOMPARE(error.sqlState(), QStringLiteral("08001"));
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("password")));
        }
    }
}

void TestSupport::terminateBackendsEndsTheSession() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    const QString database = FPostgres.createDatabase(QStringLiteral("support"));
    FPostgres.exec(database, QStringLiteral("CREATE TABLE t (id INTEGER)"));
    FPostgres.exec(database, QStringLiteral("INSERT INTO t VALUES (1), (2)"));

    OdbcTestConnection victim(FPostgres.connectionString(database));
    // Proves the session alive before it is ended, so that the later failure can be put down to
    // the termination.
    QCOMPARE(victim.scalar(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("2"));
    // Exactly one: the helper's own statements above must not have left a session open in this
    // database.
    QCOMPARE(FPostgres.terminateBackends(database), 1);
    QVERIFY_THROWS_EXCEPTION(OdbcTestError, victim.exec(QStringLiteral("SELECT 1")));
    // Read through the helper, since the victim's session is gone. The committed rows outlive it.
    QCOMPARE(FPostgres.query(database, QStringLiteral("SELECT id FROM t ORDER BY id")),
             (QList<QStringList>{{QStringLiteral("1")}, {QStringLiteral("2")}}));
}

// Uses a server of its own, because suspending the shared one would stall whatever else relies on
// it.
void TestSupport::ownServerSuspendsAndGoesOn() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    // Declared outside the block so that the postmaster's id is still at hand after the server
    // object is destroyed.
    QList<pid_t> processes;
    {
        // An optional lets the construction stand inside the try while the object lives on to the
        // end of the block.
        std::optional<TestPostgresInstance> own;
        try {
            own.emplace();
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        const QString connectionString = own->server().connectionString(QStringLiteral("postgres"));
        QCOMPARE(OdbcTestConnection(connectionString).scalar(QStringLiteral("SELECT 1")),
                 QStringLiteral("1"));

        // The postmaster and its helpers stand until resumed.
        own->suspend(std::chrono::seconds(60));
        processes = own->suspendedProcesses();
        QVERIFY2(processes.size() > 1, "no children of the postmaster were found");
        // A backend whose session just closed may have ended meanwhile (a zombie until the
        // postmaster reaps it): it cannot stop, and need not. Every other one stands.
        QList<pid_t> stopped;
        for (pid_t pid : std::as_const(processes)) {
            const QChar state = processState(pid);
            if (state.isNull() || state == QLatin1Char('Z'))
                continue;
            QCOMPARE(state, QLatin1Char('T'));
            stopped << pid;
        }
        // The postmaster comes first in the list. Without this check the loop above could pass by
        // skipping all the processes.
        QVERIFY(stopped.contains(processes.front()));
        own->resume();
        // Only those seen stopped are looked at again; the others had already ended.
        for (pid_t pid : std::as_const(stopped))
            QVERIFY(processState(pid) != QLatin1Char('T'));
        // The resume came well within the 60 seconds, so the limit must not have played a part.
        QVERIFY(!own->limitReached());

        // A connect without a login timeout waits until the limit lets the server go on.
        own->suspend(std::chrono::seconds(1));
        QCOMPARE(OdbcTestConnection(connectionString).scalar(QStringLiteral("SELECT 2")),
                 QStringLiteral("2"));
        // Shows that the limit, not a call to resume, set the server going: none was made after
        // the second suspend.
        QVERIFY(own->limitReached());
    }
    // Stopped with the object: the postmaster is gone (or waits only to be reaped).
    const QChar state = processState(processes.front());
    QVERIFY2(state.isNull() || state == QLatin1Char('Z'), qPrintable(QString(state)));
}

// Names the driver in the connection string instead of a data source, and needs DateTest to hold
// at least one row.
void TestSupport::mdbToolsOpensAccessFile() {
    const QString path = dateTestDatabasePath();
    TESTSUPPORT_REQUIRE_SHARED_FILE(path);
    // What the program sends for an Access file.
    OdbcTestConnection access(
        QStringLiteral("DRIVER=Microsoft Access Driver (*.mdb);DBQ=%1;").arg(path));
    QVERIFY(!access.query(QStringLiteral("SELECT * FROM DateTest")).isEmpty());
}

// Runs without an application object. The test object, and with it the ODBC configuration, is
// built in main before the first slot runs.
QTEST_APPLESS_MAIN(TestSupport)
#include "tst_testsupport.moc"
