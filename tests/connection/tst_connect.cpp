// Connecting with each method against the real drivers, the table list, and a lost connection.
#include "AnsiText.h"
#include "ConnectionDetailsFor.h"
#include "ConnectionProperties.h"
#include "EODBC.h"
#include "OZMDBConnectionFrame.h"
#include "OdbcEnvironment.h"
#include "OdbcStatement.h"
#include "SharedData.h"
#include "THdbc.h"
#include "TODBCCatalog.h"
#include "TestOdbcConfig.h"
#include "TestPostgresInstance.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace testsupport;
using namespace detailsfor;

namespace {

const QString DemoSource = QStringLiteral("Connect Demo");
const QString EmptySource = QStringLiteral("Connect Empty");
const QString ViewsSource = QStringLiteral("Connect Views");
const QString Secret = QStringLiteral("Wr0ng;Secret}");
/// How many characters of a string argument the driver manager writes to its trace.
constexpr qsizetype TracedTextLength = 128;

/// The connect call the driver manager traced: SQLConnect's three strings or SQLDriverConnect's
/// connection string.
QString tracedConnectCall(const QString& trace) {
    const auto at = trace.lastIndexOf(
        QRegularExpression(QStringLiteral("\\]\\[SQL(Driver)?Connect\\.c\\]\\[\\d+\\]\\s*Entry:")));
    if (at < 0)
        return {};
    const QString entry = trace.mid(at, trace.indexOf(QLatin1String("Exit:"), at) - at);
    QRegularExpression field(QStringLiteral("(Server Name|User Name|Authentication|Str In) = "
                                            "\\[(.*)\\]\\[length"));
    QStringList parts;
    for (auto match = field.globalMatch(entry); match.hasNext();) {
        const auto next = match.next();
        parts << next.captured(1) + QLatin1Char('=') + next.captured(2);
    }
    const bool driverConnect = entry.contains(QLatin1String("SQLDriverConnect"));
    // The trace masks a password with one star per character.
    parts.replaceInStrings(QRegularExpression(QStringLiteral("PWD=\\*+")),
                           QStringLiteral("PWD=****"));
    return (driverConnect ? QStringLiteral("SQLDriverConnect ") : QStringLiteral("SQLConnect ")) +
           parts.join(QLatin1String(" | "));
}

/// One connection attribute call or connect call of the driver manager's trace.
struct TracedCall {
    QString Function;     // "SQLGetConnectAttr", "SQLSetConnectAttr", "SQLConnect", ...
    int Attribute = 0;    // the attribute's number, for the two attribute calls
    qulonglong Value = 0; // the value given to SQLSetConnectAttr
};

/// The attribute and connect calls of a trace in their order. The trace names the attributes it
/// knows; they are given here by number (SQL_ATTR_TXN_ISOLATION 108, SQL_ATTR_ODBC_CURSORS 110).
QList<TracedCall> tracedAttributeCalls(const QString& trace) {
    static const QHash<QString, int> Numbers{
        {QStringLiteral("SQL_ATTR_TXN_ISOLATION"), SQL_ATTR_TXN_ISOLATION},
        {QStringLiteral("SQL_ATTR_ODBC_CURSORS"), SQL_ATTR_ODBC_CURSORS}};
    static const QRegularExpression Entry(
        QStringLiteral("\\[(SQL\\w+)\\.c\\]\\[\\d+\\]\\s*Entry:"));
    static const QRegularExpression Attribute(QStringLiteral("Attribute = (\\S+)"));
    static const QRegularExpression Value(QStringLiteral("Value = (\\S+)"));
    QList<TracedCall> calls;
    for (const QString& record : trace.split(QLatin1String("\n[ODBC]"))) {
        const auto header = Entry.match(record);
        if (!header.hasMatch())
            continue;
        TracedCall call{header.captured(1)};
        if (call.Function.endsWith(QLatin1String("ConnectAttr"))) {
            const QString name = Attribute.match(record).captured(1);
            bool number = false;
            call.Attribute = name.toInt(&number);
            if (!number)
                call.Attribute = Numbers.value(name, -1);
            // A pointer-sized value in C's %p: "(nil)" for zero.
            const QString given = Value.match(record).captured(1);
            call.Value = given == QLatin1String("(nil)") ? 0 : given.toULongLong(nullptr, 16);
        } else if (call.Function != QLatin1String("SQLConnect") &&
                   call.Function != QLatin1String("SQLDriverConnect")) {
            continue;
        }
        calls.append(call);
    }
    return calls;
}

} // namespace

class TestConnect : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    TestPostgresServer FPostgres;
    TestSqliteDatabase FDemo;
    TestSqliteDatabase FEmpty;
    TestSqliteDatabase FViews;
    QString FPostgresDatabase;
    // The driver manager's trace keeps only the first 128 characters of a connection string:
    // the Access file is opened through a short link, so that the whole string can be compared
    // wherever the project sits.
    QTemporaryDir FShortFolder{QStringLiteral("/tmp/ozm-XXXXXX")};

    /// The shared Access file through a short link; the file itself stays where it is.
    QString shortMdbPath() const { return FShortFolder.filePath(QStringLiteral("Date.mdb")); }

    /// Connects through the "SQL Server" driver name to a database of the test server.
    void connectToPostgres(THdbc& db, const QString& database) {
        db.SetUserName(FPostgres.user());
        db.SetPassword(FPostgres.password());
        setConnectionProperties(db, sqlServer(FPostgres.host(), database));
        db.Connect();
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void connectMethod_data();
    void connectMethod();
    void methodSwitchUsesTheRightCall();
    void connectReadsBeforeSetting_data();
    void connectReadsBeforeSetting();
    void tableListKeepsDriverOrder_data();
    void tableListKeepsDriverOrder();
    void tableListOfPostgresHasViews();
    void tableListOfAccessFileHasNoSystemTables();
    void disconnectFreesStatements();
    void lostConnectionClosesAfterTheError();
    void serverDownReleasesHandle();
    void unansweredLoginGivesUp();
};

void TestConnect::initTestCase() {
    // Created in this order on purpose: the list must not come back sorted.
    FDemo.exec({QStringLiteral("CREATE TABLE Zebra (id INTEGER PRIMARY KEY)"),
                QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER, qty INTEGER)"),
                QStringLiteral("CREATE TABLE Apple (id INTEGER PRIMARY KEY)")});
    FEmpty.exec(QStringLiteral("PRAGMA user_version = 1"));
    FViews.exec({QStringLiteral("CREATE TABLE Zebra (id INTEGER PRIMARY KEY)"),
                 QStringLiteral("CREATE VIEW Middle AS SELECT id FROM Zebra"),
                 QStringLiteral("CREATE TABLE Apple (id INTEGER PRIMARY KEY)")});
    QVERIFY(FShortFolder.isValid());
    QVERIFY(QFile::link(dateTestDatabasePath(), shortMdbPath()));
    FOdbc.addSystemDataSource(DemoSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDemo.path()}});
    FOdbc.addSystemDataSource(EmptySource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FEmpty.path()}});
    FOdbc.addSystemDataSource(ViewsSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FViews.path()}});
    if (FPostgres.isAvailable()) {
        FPostgres.exportLibpqEnvironment();
        FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("connect"));
    }
}

void TestConnect::cleanupTestCase() {
    odbc::Environment::Release();
}

void TestConnect::connectMethod_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("tracedCall");
    QTest::addColumn<QString>("error");

    QTest::newRow("named data source, empty user and password")
        << "named" << DemoSource << ""
        << "SQLConnect Server Name=" + DemoSource + " | User Name= | Authentication="
        << "";
    QTest::newRow("unknown data source") << "named"
                                         << "No Such Source"
                                         << ""
                                         << ""
                                         << "Data source name not found";
    QTest::newRow("empty data source name") << "named"
                                            << ""
                                            << ""
                                            << "SQLConnect Server Name= | "
                                               "User Name= | "
                                               "Authentication="
                                            << "Data source name not found";
    QTest::newRow("access file") << "access"
                                 << "%MDB%"
                                 << ""
                                 << "SQLDriverConnect Str In=DRIVER=Microsoft Access Driver "
                                    "(*.mdb);DEFAULTDIR=%MDBDIR%;DBQ=%MDB%;"
                                 << "";
    QTest::newRow("access file missing") << "access"
                                         << "/nonexistent/Shop.mdb"
                                         << ""
                                         << ""
                                         << "Unable to Retrieve ODBC Error";
    QTest::newRow("sql server") << "sqlserver"
                                << "%PGDB%"
                                << "%PGPASSWORD%"
                                << "SQLDriverConnect Str In=UID=%PGUSER%;PWD=****"
                                << "";
    // A typed value cannot add keywords: it stays one value (psqlODBC keeps the braces).
    QTest::newRow("sql server, database name with ; and }")
        << "sqlserver"
        << "odd;DATABASE=x}y"
        << "%PGPASSWORD%"
        << "SQLDriverConnect Str In=UID=%PGUSER%;PWD=****;DRIVER=SQL Server;SERVER=127.0.0.1;"
           "DATABASE={odd;DATABASE=x}}y};LANGUAGE=British;"
        << "odd;DATABASE=x";
    QTest::newRow("sql server, wrong password with ; and }") << "sqlserver"
                                                             << "%PGDB%" << Secret << ""
                                                             << "password authentication failed";
    QTest::newRow("sql server, unknown database") << "sqlserver"
                                                  << "no_such_database"
                                                  << "%PGPASSWORD%"
                                                  << ""
                                                  << "no_such_database";
}

void TestConnect::connectMethod() {
    QFETCH(QString, method);
    QFETCH(QString, target);
    QFETCH(QString, password);
    QFETCH(QString, tracedCall);
    QFETCH(QString, error);

    if (method == QLatin1String("access") && target == QLatin1String("%MDB%"))
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    const QString mdb = shortMdbPath();
    if (method == QLatin1String("sqlserver"))
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    auto expand = [&](QString text) {
        return text.replace(QLatin1String("%MDBDIR%"), QFileInfo(mdb).absolutePath() + '/')
            .replace(QLatin1String("%MDB%"), mdb)
            .replace(QLatin1String("%PGDB%"), FPostgresDatabase)
            .replace(QLatin1String("%PGUSER%"), FPostgres.user())
            .replace(QLatin1String("%PGPASSWORD%"), FPostgres.password());
    };
    target = expand(target);
    password = expand(password);

    TOZMDBConnectionDetails details = method == QLatin1String("named") ? namedSource(target)
                                      : method == QLatin1String("access")
                                          ? accessFile(target)
                                          : sqlServer(FPostgres.host(), target);
    THdbc db;
    db.SetUserName(method == QLatin1String("sqlserver") ? FPostgres.user() : QString());
    db.SetPassword(password);
    setConnectionProperties(db, details);
    FOdbc.clearTrace();

    std::optional<EODBC> failure;
    try {
        db.Connect();
    } catch (const EODBC& raised) {
        failure = raised;
    }
    if (error.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->Message()) : "");
        QVERIFY(db.Connected());
        db.Disconnect();
        QVERIFY(!db.Connected());
    } else {
        QVERIFY(failure);
        QVERIFY2(failure->Message().contains(error), qPrintable(failure->Message()));
        QVERIFY(!db.Connected());
        // No password in any message the program would show.
        if (!password.isEmpty())
            for (const auto& record : failure->Records())
                QVERIFY(!record.Message.contains(password));
    }
    if (!tracedCall.isEmpty()) {
        // What the trace cuts off could not be compared.
        QVERIFY2(expand(tracedCall).section(QLatin1Char('='), 1).size() <= TracedTextLength,
                 qPrintable(expand(tracedCall)));
        QVERIFY2(tracedConnectCall(FOdbc.traceText()).startsWith(expand(tracedCall)),
                 qPrintable(tracedConnectCall(FOdbc.traceText())));
    }
    // The driver manager's trace masks a password up to its first ";" or "]" only.
    if (!password.isEmpty() && !password.contains(QLatin1Char(';')) &&
        !password.contains(QLatin1Char(']')))
        QVERIFY(!FOdbc.traceText().contains(password));
}

void TestConnect::methodSwitchUsesTheRightCall() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    const QString mdb = shortMdbPath();
    THdbc db;
    setConnectionProperties(db, namedSource(DemoSource));
    db.Connect();
    db.Disconnect();

    // After a named data source the driver method carries no "DSN=" element...
    setConnectionProperties(db, accessFile(mdb));
    FOdbc.clearTrace();
    db.Connect();
    QVERIFY(db.Connected());
    QVERIFY(tracedConnectCall(FOdbc.traceText())
                .startsWith(QLatin1String("SQLDriverConnect Str In=DRIVER=")));
    db.Disconnect();

    // ...and after a driver the named method goes back to SQLConnect.
    setConnectionProperties(db, namedSource(DemoSource));
    FOdbc.clearTrace();
    db.Connect();
    QVERIFY(tracedConnectCall(FOdbc.traceText())
                .startsWith(QLatin1String("SQLConnect Server Name=") + DemoSource));
    db.Disconnect();
}

void TestConnect::connectReadsBeforeSetting_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<qulonglong>("cursorLib");
    QTest::addColumn<qulonglong>("isolationLevel");
    QTest::addColumn<bool>("setsCursorLib");
    QTest::addColumn<bool>("setsIsolationLevel");
    QTest::addColumn<QString>("serverIsolation"); // as PostgreSQL shows it; empty: not asked

    const qulonglong driverCursors = SQL_CUR_USE_DRIVER;
    const qulonglong readCommitted = SQL_TXN_READ_COMMITTED;
    QTest::newRow("PostgreSQL, its own read committed: nothing to set")
        << "postgres" << driverCursors << readCommitted << false << false << "read committed";
    QTest::newRow("PostgreSQL, serializable: set and in effect")
        << "postgres" << driverCursors << qulonglong(SQL_TXN_SERIALIZABLE) << false << true
        << "serializable";
    QTest::newRow("PostgreSQL, repeatable read: set and in effect")
        << "postgres" << driverCursors << qulonglong(SQL_TXN_REPEATABLE_READ) << false << true
        << "repeatable read";
    QTest::newRow("cursor library if needed: set before connecting")
        << "postgres" << qulonglong(SQL_CUR_USE_IF_NEEDED) << readCommitted << true << false
        << "read committed";
    // MDB Tools reports success without writing the level: no reason to set it.
    QTest::newRow("MDB Tools, level left unwritten: nothing to set")
        << "access" << driverCursors << readCommitted << false << false << "";
}

void TestConnect::connectReadsBeforeSetting() {
    QFETCH(QString, target);
    QFETCH(qulonglong, cursorLib);
    QFETCH(qulonglong, isolationLevel);
    QFETCH(bool, setsCursorLib);
    QFETCH(bool, setsIsolationLevel);
    QFETCH(QString, serverIsolation);

    THdbc db;
    db.SetCursorLib(cursorLib);
    db.SetIsolationLevel(isolationLevel);
    FOdbc.clearTrace();
    if (target == QLatin1String("postgres")) {
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
        connectToPostgres(db, FPostgresDatabase);
    } else {
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
        setConnectionProperties(db, accessFile(shortMdbPath()));
        db.Connect();
    }
    QVERIFY(db.Connected());

    const QList<TracedCall> calls = tracedAttributeCalls(FOdbc.traceText());
    const auto connect = std::find_if(calls.begin(), calls.end(), [](const TracedCall& call) {
        return !call.Function.endsWith(QLatin1String("ConnectAttr"));
    });
    QVERIFY(connect != calls.end());
    auto check = [&](int attribute, bool beforeConnect, bool sets, qulonglong wanted) {
        const auto from = beforeConnect ? calls.begin() : connect + 1;
        const auto to = beforeConnect ? connect : calls.end();
        bool read = false;
        bool set = false;
        for (auto call = calls.begin(); call != calls.end(); ++call) {
            if (call->Attribute != attribute)
                continue;
            QVERIFY2(call >= from && call < to,
                     beforeConnect ? "after the connect" : "before the connect");
            if (call->Function == QLatin1String("SQLGetConnectAttr")) {
                read = true;
            } else {
                QVERIFY2(read, "set without reading first");
                QCOMPARE(call->Value, wanted);
                set = true;
            }
        }
        QVERIFY(read);
        QCOMPARE(set, sets);
    };
    check(SQL_ATTR_ODBC_CURSORS, true, setsCursorLib, cursorLib);
    if (QTest::currentTestFailed())
        return;
    check(SQL_ATTR_TXN_ISOLATION, false, setsIsolationLevel, isolationLevel);
    if (QTest::currentTestFailed())
        return;

    SQLULEN cursors = 99;
    QVERIFY(
        SQL_SUCCEEDED(SQLGetConnectAttr(db.Handle(), SQL_ATTR_ODBC_CURSORS, &cursors, 0, nullptr)));
    QCOMPARE(qulonglong(cursors), cursorLib);
    if (!serverIsolation.isEmpty()) {
        odbc::Statement statement;
        statement.SetConnection(&db);
        statement.Allocate();
        QByteArray sql("SHOW transaction_isolation");
        statement.Call(SQLExecDirect, odbc::sqlText(sql), SQLINTEGER(SQL_NTS));
        QVERIFY(statement.CallData(SQLFetch));
        bool isNull = false;
        QCOMPARE(QString::fromLocal8Bit(statement.GetData(1, SQL_C_CHAR, 256, &isNull)),
                 serverIsolation);
    }
}

void TestConnect::tableListKeepsDriverOrder_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("creation order, not sorted")
        << DemoSource << QStringList{"Zebra", "Order Details", "Apple"};
    QTest::newRow("views among the tables")
        << ViewsSource << QStringList{"Zebra", "Middle", "Apple"};
    QTest::newRow("no tables") << EmptySource << QStringList{};
}

void TestConnect::tableListKeepsDriverOrder() {
    QFETCH(QString, source);
    QFETCH(QStringList, tables);
    THdbc db;
    TODBCCatalog catalog;
    catalog.SethDbc(&db);
    setConnectionProperties(db, namedSource(source));
    db.Connect();
    FOdbc.clearTrace();
    catalog.MarkTablesStale();
    QCOMPARE(catalog.TableNames(), tables);
    // Without blanks, the only form in which SQLite ODBC reads more than the first type.
    QVERIFY(
        FOdbc.traceText().contains(QLatin1String("Table Type = ['TABLE','VIEW'][length = 14]")));
    QVERIFY(FOdbc.traceText().contains(QLatin1String("Table Name = [%][length = 1]")));
}

void TestConnect::tableListOfPostgresHasViews() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    const QString database = FPostgres.createDatabase(QStringLiteral("catalog"));
    FPostgres.exec(database, QStringLiteral("CREATE VIEW a_view AS SELECT 1 AS one"));
    FPostgres.exec(database, QStringLiteral("CREATE TABLE z_table (id integer)"));
    THdbc db;
    TODBCCatalog catalog;
    catalog.SethDbc(&db);
    connectToPostgres(db, database);
    // Views are listed too, in psqlODBC's own order (by schema and name).
    QCOMPARE(catalog.TableNames(), (QStringList{"a_view", "z_table"}));
}

void TestConnect::tableListOfAccessFileHasNoSystemTables() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    THdbc db;
    TODBCCatalog catalog;
    catalog.SethDbc(&db);
    setConnectionProperties(db, accessFile(shortMdbPath()));
    db.Connect();
    FOdbc.clearTrace();
    // MDB Tools answers the filter with MSysObjects and the other system tables as well.
    QCOMPARE(catalog.TableNames(), QStringList{QStringLiteral("DateTest")});
    QVERIFY(
        FOdbc.traceText().contains(QLatin1String("Table Type = ['TABLE', 'VIEW'][length = 15]")));
}

void TestConnect::disconnectFreesStatements() {
    THdbc db;
    TODBCCatalog catalog;
    catalog.SethDbc(&db);
    setConnectionProperties(db, namedSource(DemoSource));
    // Allocating the catalog's statement connects by itself.
    QCOMPARE(catalog.TableNames().size(), 3);
    QVERIFY(db.Connected());
    FOdbc.clearTrace();
    db.Disconnect();
    const QString trace = FOdbc.traceText();
    const auto freed = trace.indexOf(QLatin1String("Handle Type = 3"));
    const auto disconnected = trace.indexOf(QLatin1String("SQLDisconnect.c"));
    QVERIFY2(freed >= 0 && disconnected > freed, "statement not freed before SQLDisconnect");
}

void TestConnect::lostConnectionClosesAfterTheError() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    THdbc db;
    TODBCCatalog catalog;
    catalog.SethDbc(&db);
    connectToPostgres(db, FPostgresDatabase);
    QVERIFY(FPostgres.terminateBackends(FPostgresDatabase) >= 1);

    // psqlODBC first reports the server's own shutdown message (57P01), which leaves the
    // connection as it is; the next call reports the lost link (08S01).
    bool lost = false;
    for (int attempt = 0; attempt < 3 && !lost; ++attempt) {
        try {
            catalog.MarkTablesStale();
            catalog.TableNames();
            QFAIL("listing on a terminated session succeeded");
        } catch (const EODBC& error) {
            lost = error.IsConnectionFailure();
            // Still open while the error is being shown.
            QVERIFY(db.Connected());
            QVERIFY(db.Handle() != nullptr);
        }
    }
    QVERIFY(lost);
    QVERIFY(!db.Connected());
    QVERIFY(db.Handle() == nullptr);

    // The next connect allocates a new handle with the same settings.
    db.Connect();
    QVERIFY(db.Connected());
    catalog.MarkTablesStale();
    QVERIFY(catalog.TableNames().isEmpty());
}

void TestConnect::serverDownReleasesHandle() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    THdbc db;
    db.SetUserName(FPostgres.user());
    setConnectionProperties(db, sqlServer(QStringLiteral("127.0.0.1"), FPostgresDatabase));
    qputenv("PGPORT", "1"); // nothing listens there
    try {
        db.Connect();
        QFAIL("connected to a server that is down");
    } catch (const EODBC& error) {
        QVERIFY2(error.IsConnectionFailure(), qPrintable(error.Message()));
        QVERIFY(!error.Message().isEmpty());
    }
    FPostgres.exportLibpqEnvironment();
    QVERIFY(!db.Connected());
    QVERIFY(db.Handle() == nullptr);
}

void TestConnect::unansweredLoginGivesUp() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    // A server of its own: the shared one must go on answering the tests running beside.
    std::optional<TestPostgresInstance> started;
    try {
        started.emplace();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    TestPostgresInstance& own = *started;
    const TestPostgresServer& server = own.server();
    qputenv("PGPORT", QByteArray::number(server.port()));
    const auto sharedServerAgain = qScopeGuard([this] { FPostgres.exportLibpqEnvironment(); });
    THdbc db;
    TODBCCatalog catalog;
    catalog.SethDbc(&db);
    db.SetUserName(server.user());
    db.SetPassword(server.password());
    setConnectionProperties(db, sqlServer(server.host(), QStringLiteral("postgres")));

    // Far beyond the login timeout; only there so that a connect without one ends at all.
    own.suspend(std::chrono::seconds(120));
    std::optional<EODBC> failure;
    // Whatever fails below, the connection goes before a stopped server could hold it.
    const auto goOn = qScopeGuard([&own] { own.resume(); });
    try {
        db.Connect();
    } catch (const EODBC& raised) {
        failure = raised;
    }
    QVERIFY2(failure, own.limitReached() ? "the connect waited until the server went on"
                                         : "connected to a server that does not answer");
    QVERIFY2(failure->IsConnectionFailure(), qPrintable(failure->Message()));
    qInfo("%s %s", qPrintable(failure->Records().front().SqlState),
          qPrintable(failure->Message().trimmed()));
    QVERIFY(!db.Connected());
    failure.reset(); // the error has been handled
    QVERIFY(db.Handle() == nullptr);

    // Once the server answers again, the same settings connect.
    own.resume();
    db.Connect();
    QVERIFY(db.Connected());
    QVERIFY(catalog.TableNames().isEmpty());
}

QTEST_GUILESS_MAIN(TestConnect)
#include "tst_connect.moc"
