// Typed SQL on the ODBC data set, on real drivers: executed, or opened as a result set.
#include "ConnectionDetailsFor.h"
#include "ConnectionProperties.h"
#include "EODBC.h"
#include "LinkedDataSet.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QRegularExpression>
#include <QtTest>

#include <sqlext.h>

using namespace testsupport;

namespace {

const QString SqliteSource = QStringLiteral("Statements SQLite");
const QString EmptyTextMessage = QStringLiteral("SQL-, Table- or StoredProc-Property must be set.");

/// Calls of one ODBC function that the driver manager traced.
int tracedCalls(const QString& trace, const QString& function) {
    return static_cast<int>(
        trace.count(QRegularExpression(QStringLiteral("\\[%1\\.c\\]\\[\\d+\\]\\s*Entry:")
                                           .arg(QRegularExpression::escape(function)))));
}

/// The main window's data set on a connection, with a grid's window of rows.
struct Statements : LinkedDataSet {
    Statements() : LinkedDataSet(10) {}

    /// What the SQL window does: close, the text, the editable flag, then run it.
    void exec(const QString& sql) {
        prepare(sql, false);
        DataSet.ExecSQL();
    }
    void open(const QString& sql, bool editable = false) {
        prepare(sql, editable);
        DataSet.Open();
    }
    void prepare(const QString& sql, bool editable) {
        DataSet.Close();
        DataSet.SetSQL(sql);
        DataSet.SetEditable(editable);
    }
};

/// Skips the test function (a skip in a helper would only leave the helper) when the driver's
/// server is not running.
#define REQUIRE_DRIVER(driver)                                                                     \
    do {                                                                                           \
        if ((driver) == QLatin1String("postgres"))                                                 \
            TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);                                               \
    } while (false)

void addDrivers() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

} // namespace

class TestSqlStatements : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    TestSqliteDatabase FSqlite;
    TestPostgresServer FPostgres;
    QString FPostgresDatabase;

    /// Connects to the test database of `driver` (see REQUIRE_DRIVER).
    void connectTo(const QString& driver, THdbc& db) {
        if (driver == QLatin1String("postgres")) {
            detailsfor::connectToServer(db, FPostgres, FPostgresDatabase);
        } else {
            setConnectionProperties(db, detailsfor::namedSource(SqliteSource));
        }
        db.Connect();
    }
    /// Rows of a query, read apart from the data set.
    QList<QStringList> query(const QString& driver, const QString& sql) {
        if (driver == QLatin1String("postgres"))
            return FPostgres.query(FPostgresDatabase, sql);
        return FSqlite.query(sql);
    }
    void exec(const QString& driver, const QString& sql) {
        if (driver == QLatin1String("postgres"))
            FPostgres.exec(FPostgresDatabase, sql);
        else
            FSqlite.exec(sql);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void init();
    void openShowsResult_data() { addDrivers(); }
    void openShowsResult();
    void markersAreSentAsNull_data() { addDrivers(); }
    void markersAreSentAsNull();
    void markersAsTextWithoutDescribeParam();
    void openOfStatementWithoutColumns_data();
    void openOfStatementWithoutColumns();
    void exec_data();
    void exec();
    void execKeepsQuotesAndComments_data();
    void execKeepsQuotesAndComments();
    void failuresLeaveClosed_data();
    void failuresLeaveClosed();
    void longDriverMessagesShowWhole_data();
    void longDriverMessagesShowWhole();
    void sqlReplacesTable();
    void editingAnOpenedResultWritesBack_data() { addDrivers(); }
    void editingAnOpenedResultWritesBack();
};

void TestSqlStatements::initTestCase() {
    const QStringList statements{
        QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
        QStringLiteral("CREATE TABLE owners (item_id INTEGER, owner VARCHAR(20))"),
        QStringLiteral("INSERT INTO owners VALUES (1, 'ann')"),
        QStringLiteral("INSERT INTO owners VALUES (3, 'bob')"),
        QStringLiteral("CREATE TABLE counter (n INTEGER)"),
        QStringLiteral("CREATE TABLE edit (id INTEGER PRIMARY KEY, qty INTEGER, name VARCHAR(20))"),
    };
    FSqlite.exec(statements);
    FOdbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FSqlite.path()}});
    if (FPostgres.isAvailable()) {
        FPostgres.exportLibpqEnvironment();
        FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("sqlstatements"));
        for (const QString& sql : statements)
            FPostgres.exec(FPostgresDatabase, sql);
    }
}

void TestSqlStatements::init() {
    // Every case starts from the same rows.
    const QStringList reset{QStringLiteral("DELETE FROM items"),
                            QStringLiteral("INSERT INTO items VALUES (1, 'one')"),
                            QStringLiteral("INSERT INTO items VALUES (2, 'two')"),
                            QStringLiteral("INSERT INTO items VALUES (3, 'three')"),
                            QStringLiteral("DELETE FROM counter"),
                            QStringLiteral("INSERT INTO counter VALUES (0)"),
                            QStringLiteral("DELETE FROM edit"),
                            QStringLiteral("INSERT INTO edit VALUES (43, 1, 'old')")};
    FSqlite.exec(reset);
    if (FPostgres.isAvailable())
        for (const QString& sql : reset)
            FPostgres.exec(FPostgresDatabase, sql);
}

void TestSqlStatements::openShowsResult() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Statements statements;
    connectTo(driver, statements.Db);
    statements.open(QStringLiteral("SELECT i.id, i.name, o.owner FROM items i JOIN owners o "
                                   "ON o.item_id = i.id ORDER BY i.id"),
                    true);
    QVERIFY(statements.DataSet.Active());
    QCOMPARE(statements.DataSet.FieldNames(), (QStringList{"id", "name", "owner"}));
    QCOMPARE(statements.DataSet.RecordCount(), 2);
    QCOMPARE(statements.row(0), (QStringList{"1", "one", "ann"}));
    QCOMPARE(statements.row(1), (QStringList{"3", "three", "bob"}));
    // Opened with the flag handed over: editable here, read-only on the next open.
    QVERIFY(statements.DataSet.CanModify());
    statements.open(QStringLiteral("SELECT id FROM items ORDER BY id"), false);
    QCOMPARE(statements.keys(), (QStringList{"1", "2", "3"}));
    QVERIFY(!statements.DataSet.CanModify());
}

void TestSqlStatements::markersAreSentAsNull() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Statements statements;
    connectTo(driver, statements.Db);
    SQLUSMALLINT describes = SQL_FALSE;
    SQLGetFunctions(statements.Db.Handle(), SQL_API_SQLDESCRIBEPARAM, &describes);

    // Compared with NULL, no row matches: the table's columns and no rows.
    FOdbc.clearTrace();
    statements.open(QStringLiteral("SELECT * FROM items WHERE id = :id"));
    QString trace = FOdbc.traceText();
    QVERIFY(statements.DataSet.Active());
    QCOMPARE(statements.DataSet.FieldNames(), (QStringList{"id", "name"}));
    QCOMPARE(statements.DataSet.RecordCount(), 0);
    QVERIFY(trace.contains(QLatin1String("[SELECT * FROM items WHERE id = ?]")));
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLBindParameter")), 1);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLDescribeParam")), describes == SQL_TRUE ? 1 : 0);
    // No value buffer: the indicator alone says NULL.
    QVERIFY(trace.contains(QRegularExpression(QStringLiteral("Rgb Value = (0x0|\\(nil\\))"))));

    // Only NULL falls back to the second value; every marker is one parameter, the repeated
    // name included.
    FOdbc.clearTrace();
    statements.open(
        QStringLiteral("SELECT id FROM items WHERE id = COALESCE(:k, 2) OR id = COALESCE(:k, 2)"));
    QCOMPARE(statements.keys(), QStringList{"2"});
    QCOMPARE(tracedCalls(FOdbc.traceText(), QStringLiteral("SQLBindParameter")), 2);
}

void TestSqlStatements::markersAsTextWithoutDescribeParam() {
    // MDB Tools offers no SQLDescribeParam (and cannot parse a "?" either).
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    Statements statements;
    setConnectionProperties(statements.Db, detailsfor::accessFile(dateTestDatabasePath()));
    FOdbc.clearTrace();
    QVERIFY_THROWS_EXCEPTION(
        EODBC, statements.open(QStringLiteral("SELECT * FROM DateTest WHERE ID = :id")));
    const QString trace = FOdbc.traceText();
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLDescribeParam")), 0);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLBindParameter")), 1);
    QVERIFY(trace.contains(QRegularExpression(QStringLiteral(
        "C Type = 1 SQL_C_CHAR\\s*SQL Type = 1 SQL_CHAR[\\s\\S]*Rgb Value = (0x0|\\(nil\\))"))));
    QVERIFY(!statements.DataSet.Active());
}

void TestSqlStatements::openOfStatementWithoutColumns_data() {
    QTest::addColumn<QString>("driver");
    // What the first fetch raises: SQLite ODBC fails without a diagnostic record, psqlODBC
    // reports no rows instead.
    QTest::addColumn<QString>("fetchError");
    QTest::newRow("sqlite") << "sqlite"
                            << "Unable to Retrieve ODBC Error";
    QTest::newRow("postgres") << "postgres"
                              << "";
}

void TestSqlStatements::openOfStatementWithoutColumns() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QFETCH(QString, fetchError);
    Statements statements;
    connectTo(driver, statements.Db);
    FOdbc.clearTrace();
    QString message;
    try {
        statements.open(QStringLiteral("UPDATE counter SET n = n + 1"));
    } catch (const EODBC& error) {
        message = error.Message();
    }
    // Nothing checks for the missing columns: the first fetch tells, as the driver sees it.
    QCOMPARE(message, fetchError);
    QCOMPARE(tracedCalls(FOdbc.traceText(), QStringLiteral("SQLFetch")), 1);
    // The statement took effect once; the data set stays open, without fields or rows.
    QCOMPARE(query(driver, QStringLiteral("SELECT n FROM counter")),
             (QList<QStringList>{{QStringLiteral("1")}}));
    QVERIFY(statements.DataSet.Active());
    QCOMPARE(statements.DataSet.FieldCount(), 0);
    QCOMPARE(statements.DataSet.RecordCount(), 0);
    // The same data set goes on to the next statement.
    statements.open(QStringLiteral("SELECT n FROM counter"));
    QCOMPARE(statements.keys(), QStringList{"1"});
}

void TestSqlStatements::exec_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");
    for (const char* driver : {"sqlite", "postgres"}) {
        const QString name = QString::fromLatin1(driver);
        QTest::addRow("%s, update", driver)
            << name << "UPDATE items SET name = 'changed' WHERE id = 2"
            << "SELECT name FROM items WHERE id = 2" << QStringList{"changed"};
        QTest::addRow("%s, update reaching no row", driver)
            << name << "UPDATE items SET name = 'none' WHERE id = 99"
            << "SELECT COUNT(*) FROM items WHERE name = 'none'" << QStringList{"0"};
        QTest::addRow("%s, insert with a NULL marker", driver)
            << name << "INSERT INTO items VALUES (4, :name)"
            << "SELECT COUNT(*) FROM items WHERE id = 4 AND name IS NULL" << QStringList{"1"};
        QTest::addRow("%s, DDL", driver)
            << name << QStringLiteral("CREATE TABLE made_%1 (id INTEGER)").arg(name)
            << QStringLiteral("SELECT COUNT(*) FROM made_%1").arg(name) << QStringList{"0"};
        QTest::addRow("%s, select", driver) << name << "SELECT * FROM items"
                                            << "SELECT COUNT(*) FROM items" << QStringList{"3"};
    }
}

void TestSqlStatements::exec() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    Statements statements;
    connectTo(driver, statements.Db);
    FOdbc.clearTrace();
    statements.exec(sql);
    const QString trace = FOdbc.traceText();
    // Nothing is opened, fetched or counted; a pending result waits for the next statement.
    QVERIFY(!statements.DataSet.Active());
    QCOMPARE(statements.DataSet.FieldCount(), 0);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLExecute")), 1);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLFetch")), 0);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLRowCount")), 0);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLMoreResults")), 0);
    QCOMPARE(query(driver, check), QList<QStringList>{expected});
    // The next statement frees the pending one and runs.
    statements.open(QStringLiteral("SELECT COUNT(*) FROM counter"));
    QCOMPARE(statements.keys(), QStringList{"1"});
}

void TestSqlStatements::execKeepsQuotesAndComments_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    // The row afterwards: qty ("null" for NULL) and name.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("refused");
    const QStringList unchanged{"1", "old"};
    for (const char* driver : {"sqlite", "postgres"}) {
        const QString name = QString::fromLatin1(driver);
        // SQLite ODBC counts the "?" itself, knowing quotes but no comments: an apostrophe in
        // a comment hides the markers after it, and the statement is refused.
        const bool sqlite = name == QLatin1String("sqlite");
        QTest::addRow("%s, apostrophe in a line comment, marker", driver)
            << name << "-- it's the fix\nUPDATE edit SET qty = :p, name = 'x:y' WHERE id = 43"
            << (sqlite ? unchanged : QStringList{"null", "x:y"}) << sqlite;
        QTest::addRow("%s, apostrophe in a line comment, no marker", driver)
            << name << "-- it's the fix\nUPDATE edit SET qty = 7, name = 'x:y' WHERE id = 43"
            << QStringList{"7", "x:y"} << false;
        QTest::addRow("%s, marker, then a block comment", driver)
            << name << "UPDATE edit SET qty = :p, name = /* it's */ 'x:y' WHERE id = 43"
            << QStringList{"null", "x:y"} << false;
    }
    QTest::newRow("postgres, dollar quotes")
        << "postgres"
        << "UPDATE edit SET qty = 8, name = $$it's$$ || 'x:y' WHERE id = 43"
        << QStringList{"8", "it'sx:y"} << false;
    QTest::newRow("postgres, escape string")
        << "postgres"
        << "UPDATE edit SET qty = 9, name = E'\\'' || 'x:y' WHERE id = 43"
        << QStringList{"9", "'x:y"} << false;
}

void TestSqlStatements::execKeepsQuotesAndComments() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QFETCH(bool, refused);
    Statements statements;
    connectTo(driver, statements.Db);
    if (refused)
        QVERIFY_THROWS_EXCEPTION(EODBC, statements.exec(sql));
    else
        statements.exec(sql);
    QCOMPARE(query(driver, QStringLiteral("SELECT CASE WHEN qty IS NULL THEN 'null' ELSE "
                                          "CAST(qty AS VARCHAR(10)) END, name FROM edit")),
             QList<QStringList>{expected});
}

void TestSqlStatements::failuresLeaveClosed_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    for (const char* driver : {"sqlite", "postgres"}) {
        const QString name = QString::fromLatin1(driver);
        for (const bool open : {false, true}) {
            const char* run = open ? "open" : "exec";
            QTest::addRow("%s, %s, empty text", driver, run)
                << name << "" << open << EmptyTextMessage;
            QTest::addRow("%s, %s, colon at the end", driver, run)
                << name << "SELECT * FROM items WHERE id = :" << open
                << "Invalid parameter token in SQL statement.";
            // The driver refuses in its own words: any message will do.
            QTest::addRow("%s, %s, typed question mark", driver, run)
                << name << "SELECT * FROM items WHERE id = ?" << open << "";
            QTest::addRow("%s, %s, no such table", driver, run)
                << name << "SELECT * FROM missing" << open << "";
        }
    }
}

void TestSqlStatements::failuresLeaveClosed() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QFETCH(QString, sql);
    QFETCH(bool, open);
    QFETCH(QString, message);
    Statements statements;
    connectTo(driver, statements.Db);
    statements.open(QStringLiteral("SELECT id FROM items"));
    FOdbc.clearTrace();
    QString caught;
    try {
        if (open)
            statements.open(sql);
        else
            statements.exec(sql);
        QFAIL("the statement ran");
    } catch (const std::exception& error) {
        caught = QString::fromUtf8(error.what());
    }
    if (message.isEmpty())
        QVERIFY(!caught.isEmpty());
    else
        QCOMPARE(caught, message);
    QVERIFY(!statements.DataSet.Active());
    QCOMPARE(statements.DataSet.FieldCount(), 0);
    // The data set's own checks come before the driver sees any text.
    if (!message.isEmpty())
        QCOMPARE(tracedCalls(FOdbc.traceText(), QStringLiteral("SQLPrepare")), 0);
}

void TestSqlStatements::longDriverMessagesShowWhole_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("named");
    // Names and texts that the drivers repeat in their messages, longer than a short buffer.
    const QString name = QStringLiteral("t") + QString(400, QLatin1Char('x')) + QStringLiteral("z");
    QTest::newRow("sqlite, no such table")
        << "sqlite" << QStringLiteral("SELECT * FROM %1").arg(name) << name;
    QTest::newRow("postgres, raised exception")
        << "postgres" << QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '%1'; END $$").arg(name)
        << name;
    // Longer than the room a message is first asked with, too.
    const QString longer = QString(600, QLatin1Char('w'));
    QTest::newRow("postgres, longer still")
        << "postgres" << QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '%1'; END $$").arg(longer)
        << longer;
}

void TestSqlStatements::longDriverMessagesShowWhole() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QFETCH(QString, sql);
    QFETCH(QString, named);
    Statements statements;
    connectTo(driver, statements.Db);
    try {
        statements.exec(sql);
        QFAIL("the statement ran");
    } catch (const EODBC& error) {
        // The first record's text is the message, whole.
        QVERIFY2(error.Message().contains(named), qPrintable(error.Message()));
        QCOMPARE(QString::fromUtf8(error.what()), error.Records().front().Message);
        QVERIFY(error.Message().size() > named.size());
    }
}

void TestSqlStatements::sqlReplacesTable() {
    Statements statements;
    connectTo(QStringLiteral("sqlite"), statements.Db);
    statements.DataSet.SetTable(QStringLiteral("items"));
    statements.DataSet.Open();
    QVERIFY(statements.DataSet.Active());
    // New text closes the data set and wins over the table.
    statements.DataSet.SetSQL(QStringLiteral("SELECT name FROM items WHERE id = 3"));
    QVERIFY(!statements.DataSet.Active());
    QVERIFY(statements.DataSet.Table().isEmpty());
    QCOMPARE(statements.DataSet.StatementText(),
             QStringLiteral("SELECT name FROM items WHERE id = 3"));
    statements.DataSet.Open();
    QCOMPARE(statements.keys(), QStringList{"three"});
    // A table chosen afterwards replaces the text in turn.
    statements.DataSet.SetTable(QStringLiteral("owners"));
    QVERIFY(statements.DataSet.SQL().isEmpty());
    statements.DataSet.Open();
    QCOMPARE(statements.DataSet.FieldNames(), (QStringList{"item_id", "owner"}));
}

void TestSqlStatements::editingAnOpenedResultWritesBack() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Statements statements;
    connectTo(driver, statements.Db);
    statements.open(QStringLiteral("SELECT id, name FROM items\r\nWHERE id >= 2 ORDER BY id"),
                    true);
    statements.DataSet.FindField(QStringLiteral("name"))->SetText(QStringLiteral("TWO"));
    statements.DataSet.Post();
    QCOMPARE(query(driver, QStringLiteral("SELECT name FROM items WHERE id = 2")),
             (QList<QStringList>{{"TWO"}}));
    // A change still pending when the next statement runs is dropped, not posted.
    statements.DataSet.Next();
    statements.DataSet.FindField(QStringLiteral("name"))->SetText(QStringLiteral("never"));
    statements.exec(QStringLiteral("UPDATE counter SET n = n + 1"));
    QCOMPARE(query(driver, QStringLiteral("SELECT name FROM items WHERE id = 3")),
             (QList<QStringList>{{"three"}}));
    QCOMPARE(query(driver, QStringLiteral("SELECT n FROM counter")), (QList<QStringList>{{"1"}}));
}

QTEST_GUILESS_MAIN(TestSqlStatements)
#include "tst_sqlstatements.moc"
