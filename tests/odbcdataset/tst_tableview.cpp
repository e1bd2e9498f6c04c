// The ODBC data set on real drivers: column types, fetching, names, read-only refusals.
#include "ConnectionDetailsFor.h"
#include "ConnectionProperties.h"
#include "EODBC.h"
#include "LinkedDataSet.h"
#include "NameQuoting.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TODBCCatalog.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

const QString SqliteSource = QStringLiteral("View SQLite");
const QString BigTable = QStringLiteral("Big");
constexpr int BigRows = 300;
constexpr int Window = 10;

/// Calls of one ODBC function that the driver manager traced.
int tracedCalls(const QString& trace, const QString& function) {
    return static_cast<int>(
        trace.count(QRegularExpression(QStringLiteral("\\[%1\\.c\\]\\[\\d+\\]\\s*Entry:")
                                           .arg(QRegularExpression::escape(function)))));
}

/// The most room any traced SQLGetData call gave the driver for a value, in bytes.
qlonglong largestGetDataRoom(const QString& trace) {
    static const QRegularExpression Call(
        QStringLiteral("\\[SQLGetData\\.c\\]\\[\\d+\\]\\s*Entry:[^\\[]*Buffer Length = (\\d+)"));
    qlonglong largest = 0;
    for (const QRegularExpressionMatch& call : Call.globalMatch(trace))
        largest = std::max(largest, call.captured(1).toLongLong());
    return largest;
}

/// What the traced SQLGetInfo calls asked, by the driver manager's name for each item.
QStringList tracedInfoItems(const QString& trace) {
    static const QRegularExpression Call(
        QStringLiteral("\\[SQLGetInfo\\.c\\]\\[\\d+\\]\\s*Entry:[^\\[]*Info Type = (\\S+)"));
    QStringList items;
    for (const QRegularExpressionMatch& call : Call.globalMatch(trace))
        items << call.captured(1);
    return items;
}

/// A data set on a connection, with a control's window of rows.
struct View : LinkedDataSet {
    explicit View(int rows = Window) : LinkedDataSet(rows) {}

    void open(const QString& table, bool editable = false) { openTable(table, editable); }
    QString cell(int record, const QString& field) const {
        const TField* found = DataSet.FindField(field);
        return found ? found->Text(DataSet.FieldValue(record, found->Index())) : QString();
    }
    QString activeKey() const { return DataSet.Fields(0)->DisplayText(); }
};

/// The same case on SQLite ODBC and on psqlODBC, each with its copy of the large table.
void addBigTableRows() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::newRow("sqlite") << "sqlite" << BigTable;
    QTest::newRow("postgres") << "postgres"
                              << "big";
}

QStringList keyRange(int first, int last) {
    QStringList keys;
    for (int key = first; key <= last; ++key)
        keys << QString::number(key);
    return keys;
}

} // namespace

class TestTableView : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    TestSqliteDatabase FSqlite;
    TestPostgresServer FPostgres;
    QString FPostgresDatabase;

    void connectSqlite(THdbc& db) {
        setConnectionProperties(db, detailsfor::namedSource(SqliteSource));
    }
    void connectPostgres(THdbc& db) {
        detailsfor::connectToServer(db, FPostgres, FPostgresDatabase);
    }
    /// Connects `db` to the test database of `driver` ("sqlite", "postgres" or "access").
    void connectTo(const QString& driver, THdbc& db) {
        if (driver == QLatin1String("postgres")) {
            if (!FPostgres.isAvailable())
                QSKIP(qPrintable(FPostgres.unavailableReason()));
            connectPostgres(db);
        } else if (driver == QLatin1String("access")) {
            TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
            setConnectionProperties(db, detailsfor::accessFile(dateTestDatabasePath()));
        } else {
            connectSqlite(db);
        }
    }

    /// Opens `table` in `view` on a connection made first, and gives what the driver manager
    /// traced of the opening.
    QString tracedOpen(View& view, const QString& driver, const QString& table) {
        connectTo(driver, view.Db);
        view.Db.Connect();
        FOdbc.clearTrace();
        view.open(table);
        return FOdbc.traceText();
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void columnTypes_data();
    void columnTypes();
    void longValuesTellNullFromEmpty_data();
    void longValuesTellNullFromEmpty();
    void scrollingFetchesOnlyWhatIsShown_data();
    void scrollingFetchesOnlyWhatIsShown();
    void accessFileIsForwardOnly();
    void tableNamesAreQuoted_data();
    void tableNamesAreQuoted();
    void hostileTableNameIsOneIdentifier();
    void readOnlyRefusesChanges();
    void concurrencyStaysValuesAfterEditableOpen_data();
    void concurrencyStaysValuesAfterEditableOpen();
    void cursorAttributesOfTheCursorSet();
    void binaryValuesAreReadOnlyWhenAsked_data();
    void binaryValuesAreReadOnlyWhenAsked();
    void longTextIsNeverShownCut_data();
    void longTextIsNeverShownCut();
    void failedOpenLeavesClosed();
    void lostConnectionClosesDataSet();
    void connectionLostDuringFetchIsKnown();
    void driverAskedOnlyAtConnect_data();
    void driverAskedOnlyAtConnect();
};

void TestTableView::initTestCase() {
    QStringList statements{
        QStringLiteral("CREATE TABLE Types (i INTEGER, r REAL, v VARCHAR(10), c CHAR(6), "
                       "ts TIMESTAMP, d DATE, b BLOB, m TEXT, lb LONGVARBINARY, "
                       "n NUMERIC(10,2), bi BIGINT, wide INTEGER, small SMALLINT)"),
        // SQLite keeps 64 bits whatever the column declares.
        QStringLiteral("INSERT INTO Types VALUES (42, 2.5, 'abc', 'pad   ', "
                       "'2024-01-02 03:04:05', '2024-01-02', X'0102', 'long text', X'0304', "
                       "12.34, 9000000000, 5000000000, 70000)"),
        QStringLiteral("INSERT INTO Types VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                       "NULL, NULL, NULL, NULL, NULL, NULL)"),
        // SQLite ODBC describes a blob as 255 bytes; SQLite keeps any length in any column.
        QStringLiteral("CREATE TABLE Blobs (id INTEGER PRIMARY KEY, b BLOB, vb VARBINARY(20))"),
        QStringLiteral("INSERT INTO Blobs VALUES (1, zeroblob(1048576), zeroblob(100000))"),
        QStringLiteral("INSERT INTO Blobs VALUES (2, NULL, X'01')"),
        QStringLiteral("CREATE TABLE Short (id INTEGER PRIMARY KEY, v VARCHAR(5))"),
        QStringLiteral("INSERT INTO Short VALUES (1, 'abcdefghijklmnopqrst')"),
        QStringLiteral("INSERT INTO Short VALUES (2, 'abc')"),
        QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER PRIMARY KEY, qty INTEGER)"),
        QStringLiteral("INSERT INTO \"Order Details\" VALUES (1, 5)"),
        QStringLiteral("CREATE TABLE \"Sheet1$\" (id INTEGER PRIMARY KEY)"),
        QStringLiteral("INSERT INTO \"Sheet1$\" VALUES (7)"),
        QStringLiteral("CREATE TABLE Secret (id INTEGER PRIMARY KEY, word VARCHAR(10))"),
        QStringLiteral("INSERT INTO Secret VALUES (1, 'hidden')"),
        QStringLiteral("CREATE TABLE \"t AS x; DROP TABLE Secret; --\" (id INTEGER)"),
        QStringLiteral("INSERT INTO \"t AS x; DROP TABLE Secret; --\" VALUES (3)"),
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(20))").arg(BigTable),
        QStringLiteral("CREATE VIEW SmallView AS SELECT id, name FROM %1 WHERE id <= 3")
            .arg(BigTable),
        QStringLiteral("BEGIN")};
    for (int key = 1; key <= BigRows; ++key)
        statements << QStringLiteral("INSERT INTO %1 VALUES (%2, 'row %2')").arg(BigTable).arg(key);
    statements << QStringLiteral("COMMIT");
    FSqlite.exec(statements);
    FOdbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FSqlite.path()}});

    if (FPostgres.isAvailable()) {
        FPostgres.exportLibpqEnvironment();
        FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("tableview"));
        for (const QString& sql : {
                 QStringLiteral("CREATE TABLE types (i integer, r real, v varchar(10), "
                                "c char(6), ts timestamp(6), d date, b bytea, m text, "
                                "n numeric(12,3), bi bigint, si smallint, dp double precision, "
                                "tm time, iv interval, flag boolean, u uuid)"),
                 QStringLiteral("INSERT INTO types VALUES (42, 0.1, 'abc', 'pad', "
                                "'2024-01-02 03:04:05.123456', '2024-01-02', '\\x0102', "
                                "'long text', 1234.5, 9000000000, -7, 0.1, '13:14:15.25', "
                                "'1 day', true, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11')"),
                 QStringLiteral("INSERT INTO types (i) VALUES (NULL)"),
                 QStringLiteral("CREATE TABLE blobs (id integer PRIMARY KEY, b bytea, u uuid)"),
                 QStringLiteral("INSERT INTO blobs VALUES (1, convert_to(repeat('x', 1048576), "
                                "'UTF8'), 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'), (2, NULL, "
                                "NULL)"),
                 QStringLiteral("CREATE TABLE short (id integer PRIMARY KEY, v varchar(5))"),
                 QStringLiteral("INSERT INTO short VALUES (1, 'äöüßé'), (2, 'abc')"),
                 QStringLiteral("CREATE TABLE big (id integer PRIMARY KEY, name varchar(20))"),
                 QStringLiteral("INSERT INTO big SELECT g, 'row ' || g FROM "
                                "generate_series(1, %1) g")
                     .arg(BigRows),
                 QStringLiteral("CREATE VIEW big_view AS SELECT id, name FROM big WHERE id <= 3"),
             })
            FPostgres.exec(FPostgresDatabase, sql);
    }
}

void TestTableView::columnTypes_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("nulls");

    QTest::newRow("sqlite")
        << "sqlite"
        << "Types"
        << QStringList{"i", "r", "v", "c", "ts", "d", "b", "m", "lb", "n", "bi", "wide", "small"}
        << QStringList{"42",         "2.5",        "abc",    "pad",    "2024-01-02 03:04:05",
                       "2024-01-02", "(BLOB)",     "(MEMO)", "(BLOB)", "12.34",
                       "9000000000", "5000000000", "70000"}
        << QStringList{"", "", "", "", "", "", "(Blob)", "(Memo)", "(Blob)", "", "", "", ""};
    // psqlODBC hands intervals and Booleans over as text, a uuid as SQL_GUID (bytes); a numeric
    // shows exactly as the database keeps it, scale included.
    QTest::newRow("postgres") << "postgres"
                              << "types"
                              << QStringList{"i", "r",  "v",  "c",  "ts", "d",  "b",    "m",
                                             "n", "bi", "si", "dp", "tm", "iv", "flag", "u"}
                              << QStringList{"42",
                                             "0.1",
                                             "abc",
                                             "pad",
                                             "2024-01-02 03:04:05.123456",
                                             "2024-01-02",
                                             "(BLOB)",
                                             "(MEMO)",
                                             "1234.500",
                                             "9000000000",
                                             "-7",
                                             "0.1",
                                             "13:14:15.25",
                                             "1 day",
                                             "1",
                                             "(BYTES)"}
                              << QStringList{"", "", "", "", "", "", "(Blob)", "(Memo)",
                                             "", "", "", "", "", "", "",       "(Bytes)"};
}

void TestTableView::columnTypes() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QStringList, nulls);
    View view;
    connectTo(driver, view.Db);
    view.open(table);
    QCOMPARE(view.DataSet.FieldNames(), fields);
    QCOMPARE(view.DataSet.RecordCount(), 2);
    QCOMPARE(view.row(0), values);
    QCOMPARE(view.row(1), nulls);
}

void TestTableView::longValuesTellNullFromEmpty_data() {
    addBigTableRows();
}

void TestTableView::longValuesTellNullFromEmpty() {
    // Only whether a long value is NULL is asked with its row, into a buffer of no room: an
    // empty value, a short one and one longer than a piece are values all the same.
    QFETCH(QString, driver);
    View view;
    connectTo(driver, view.Db);
    const bool sqlite = driver == QLatin1String("sqlite");
    const QString binary = sqlite ? QStringLiteral("LONGVARBINARY") : QStringLiteral("bytea");
    const QString emptyBinary = sqlite ? QStringLiteral("X''") : QStringLiteral("''::bytea");
    const QString shortBinary = sqlite ? QStringLiteral("X'01'") : QStringLiteral("'\\x01'");
    const QString longText = sqlite ? QStringLiteral("replace(hex(zeroblob(40000)), '0', 'x')")
                                    : QStringLiteral("repeat('x', 80000)");
    const QStringList statements{
        QStringLiteral("DROP TABLE IF EXISTS longs"),
        QStringLiteral("CREATE TABLE longs (id integer PRIMARY KEY, m text, b %1)").arg(binary),
        QStringLiteral("INSERT INTO longs VALUES (1, NULL, NULL)"),
        QStringLiteral("INSERT INTO longs VALUES (2, '', %1)").arg(emptyBinary),
        QStringLiteral("INSERT INTO longs VALUES (3, 'x', %1)").arg(shortBinary),
        QStringLiteral("INSERT INTO longs VALUES (4, %1, NULL)").arg(longText)};
    for (const QString& sql : statements) {
        if (sqlite)
            FSqlite.exec({sql});
        else
            FPostgres.exec(FPostgresDatabase, sql);
    }
    view.open(QStringLiteral("longs"));
    QCOMPARE(view.DataSet.RecordCount(), 4);
    QCOMPARE(view.row(0), (QStringList{"1", "(Memo)", "(Blob)"}));
    QCOMPARE(view.row(1), (QStringList{"2", "(MEMO)", "(BLOB)"}));
    QCOMPARE(view.row(2), (QStringList{"3", "(MEMO)", "(BLOB)"}));
    QCOMPARE(view.row(3), (QStringList{"4", "(MEMO)", "(Blob)"}));
}

void TestTableView::scrollingFetchesOnlyWhatIsShown_data() {
    addBigTableRows();
}

void TestTableView::scrollingFetchesOnlyWhatIsShown() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    View view;
    // Opening fetches the rows shown, one at a time, and nothing else: no count, no read-ahead.
    QString trace = tracedOpen(view, driver, table);
    QCOMPARE(view.keys(), keyRange(1, Window));
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLFetch")), Window);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLFetchScroll")), 0);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLRowCount")), 0);
    QVERIFY(view.DataSet.Bof());
    QVERIFY(!view.DataSet.Eof());

    // The last row: one jump and the rows above it, never a walk through the table.
    FOdbc.clearTrace();
    view.DataSet.Last();
    trace = FOdbc.traceText();
    QCOMPARE(view.keys(), keyRange(BigRows - Window + 1, BigRows));
    QCOMPARE(view.activeKey(), QString::number(BigRows));
    QVERIFY(view.DataSet.Eof());
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLFetchScroll")), Window);
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLFetch")), 0);

    // Back up past the top of the window: the cursor stands on the top row already.
    FOdbc.clearTrace();
    view.DataSet.MoveBy(-Window);
    QCOMPARE(view.activeKey(), QString::number(BigRows - Window));
    QCOMPARE(tracedCalls(FOdbc.traceText(), QStringLiteral("SQLFetchScroll")), 1);

    // Onward again from the window's last row: back on it by its bookmark first, or by its
    // number where the driver's bookmarks may repeat (SQLite ODBC).
    FOdbc.clearTrace();
    view.DataSet.MoveBy(Window);
    trace = FOdbc.traceText();
    QCOMPARE(view.activeKey(), QString::number(BigRows));
    // unixODBC spells it so; 8 is SQL_FETCH_BOOKMARK, 5 SQL_FETCH_ABSOLUTE.
    QVERIFY(trace.contains(driver == QLatin1String("sqlite")
                               ? QLatin1String("Fetch Orentation = 5")
                               : QLatin1String("Fetch Orentation = 8")));
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLFetch")), 1);

    // Next on the last row asks once and finds nothing; once the end is known, never again.
    FOdbc.clearTrace();
    view.DataSet.Next();
    QVERIFY(view.DataSet.Eof());
    QCOMPARE(tracedCalls(FOdbc.traceText(), QStringLiteral("SQLFetch")), 1);
    FOdbc.clearTrace();
    view.DataSet.Next();
    QVERIFY(view.DataSet.Eof());
    QCOMPARE(view.activeKey(), QString::number(BigRows));
    QCOMPARE(tracedCalls(FOdbc.traceText(), QStringLiteral("SQLFetch")), 0);

    view.DataSet.First();
    QCOMPARE(view.keys(), keyRange(1, Window));
    QVERIFY(view.DataSet.Bof());
}

void TestTableView::accessFileIsForwardOnly() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    View view(2);
    connectTo(QStringLiteral("access"), view.Db);
    view.open(QStringLiteral("DateTest"));
    QVERIFY(view.DataSet.FieldCount() > 0);
    QCOMPARE(view.DataSet.RecordCount(), 2);
    // MDB Tools tells no size of its text and memo columns: their values still show whole.
    QCOMPARE(view.row(0).mid(4), (QStringList{"Hello", "Hello"}));
    QCOMPARE(view.row(1).mid(4), (QStringList{"Year 9999", "Year 1999"}));
    const QStringList firstRows = view.keys();
    // Onward works on a forward-only cursor...
    view.DataSet.MoveBy(2);
    QCOMPARE(view.DataSet.ActiveRecord(), 1);
    QVERIFY(view.keys() != firstRows);
    // ...back within the window too, but past it the driver refuses, in its own words.
    view.DataSet.Prior();
    try {
        view.DataSet.Prior();
        QFAIL("scrolled back past the window on a forward-only cursor");
    } catch (const EODBC& error) {
        QVERIFY(!error.Message().isEmpty());
    }
    // Still open and usable.
    QVERIFY(view.DataSet.Active());
    QCOMPARE(view.DataSet.RecordCount(), 2);
    view.DataSet.Next();
    QCOMPARE(view.DataSet.ActiveRecord(), 1);
}

void TestTableView::tableNamesAreQuoted_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("firstKey");
    QTest::newRow("blank") << "Order Details"
                           << "SELECT * FROM \"Order Details\""
                           << "1";
    QTest::newRow("dollar") << "Sheet1$"
                            << "SELECT * FROM \"Sheet1$\""
                            << "7";
    QTest::newRow("plain") << BigTable << "SELECT * FROM \"" + BigTable + "\""
                           << "1";
    QTest::newRow("view") << "SmallView"
                          << "SELECT * FROM \"SmallView\""
                          << "1";
}

void TestTableView::tableNamesAreQuoted() {
    QFETCH(QString, table);
    QFETCH(QString, statement);
    QFETCH(QString, firstKey);
    View view;
    connectSqlite(view.Db);
    FOdbc.clearTrace();
    view.open(table);
    QCOMPARE(view.DataSet.StatementText(), statement);
    QVERIFY(FOdbc.traceText().contains(QStringLiteral("[%1]").arg(statement)));
    QCOMPARE(view.activeKey(), firstKey);
}

void TestTableView::hostileTableNameIsOneIdentifier() {
    // A name stored in the database reads as one identifier: it runs no second statement.
    const QString hostile = QStringLiteral("t AS x; DROP TABLE Secret; --");
    View view;
    connectSqlite(view.Db);
    view.open(hostile);
    QCOMPARE(view.DataSet.StatementText(),
             QStringLiteral("SELECT * FROM \"t AS x; DROP TABLE Secret; --\""));
    QCOMPARE(view.activeKey(), QStringLiteral("3"));
    QCOMPARE(FSqlite.query(QStringLiteral("SELECT word FROM Secret")),
             (QList<QStringList>{{QStringLiteral("hidden")}}));
    // One with quotes in it stays one identifier as well.
    QCOMPARE(odbc::quoteIdentifier(QStringLiteral("a\" FROM Secret --"), QStringLiteral("\"")),
             QStringLiteral("\"a\"\" FROM Secret --\""));
}

void TestTableView::readOnlyRefusesChanges() {
    View view;
    connectSqlite(view.Db);
    view.open(BigTable);
    QVERIFY(!view.DataSet.CanModify());
    const std::function<void()> changes[] = {
        [&] { view.DataSet.Edit(); },
        [&] { view.DataSet.Insert(); },
        [&] { view.DataSet.Append(); },
        [&] { view.DataSet.Delete(); },
        [&] { view.DataSet.Fields(1)->SetValue(QStringLiteral("changed")); },
    };
    for (const auto& change : changes) {
        try {
            change();
            QFAIL("a read-only data set accepted a change");
        } catch (const EDatabaseError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Cannot modify a read-only dataset"));
        }
        QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    }
    QCOMPARE(view.cell(0, QStringLiteral("name")), QStringLiteral("row 1"));
    QCOMPARE(FSqlite.query(QStringLiteral("SELECT name FROM Big WHERE id = 1")),
             (QList<QStringList>{{QStringLiteral("row 1")}}));
}

void TestTableView::concurrencyStaysValuesAfterEditableOpen_data() {
    addBigTableRows();
}

void TestTableView::concurrencyStaysValuesAfterEditableOpen() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    View view;
    connectTo(driver, view.Db);
    const QRegularExpression askedForValues(
        QStringLiteral("Attribute = SQL_ATTR_CONCURRENCY\\s*Value = 0x4\\b"));
    auto concurrency = [&] {
        SQLULEN value = 0;
        SQLGetStmtAttr(view.DataSet.StatementHandle(), SQL_ATTR_CONCURRENCY, &value, 0, nullptr);
        return value;
    };
    FOdbc.clearTrace();
    view.open(table, false);
    QCOMPARE(view.DataSet.ConcurrencyType(), SQLULEN(SQL_CONCUR_READ_ONLY));
    QVERIFY(!FOdbc.traceText().contains(askedForValues));

    FOdbc.clearTrace();
    view.open(table, true);
    QVERIFY(FOdbc.traceText().contains(askedForValues));
    QVERIFY(view.DataSet.CanModify());

    // Read-only again, even on a new connection: the statement still asks for values
    // concurrency, and the data set alone keeps it read-only.
    view.Db.Disconnect();
    FOdbc.clearTrace();
    view.open(table, false);
    QVERIFY(FOdbc.traceText().contains(askedForValues));
    QCOMPARE(view.DataSet.ConcurrencyType(), SQLULEN(SQL_CONCUR_VALUES));
    QVERIFY(!view.DataSet.CanModify());
    // What the driver makes of it is its own: with the keyset cursor set after it, SQLite ODBC
    // answers SQL_CONCUR_LOCK and psqlODBC SQL_CONCUR_ROWVER; never read-only again.
    QVERIFY(concurrency() != SQLULEN(SQL_CONCUR_READ_ONLY));
}

void TestTableView::cursorAttributesOfTheCursorSet() {
    // SQLite ODBC substitutes a static cursor: what it offers there counts, bookmarks included.
    View view;
    connectSqlite(view.Db);
    view.open(BigTable);
    QVERIFY(view.DataSet.CursorAttributes() & SQL_CA1_BOOKMARK);
    QVERIFY(view.DataSet.CursorAttributes() & SQL_CA1_POS_UPDATE);
    view.DataSet.Last();
    view.DataSet.MoveBy(-Window);
    QCOMPARE(view.activeKey(), QString::number(BigRows - Window));
}

void TestTableView::binaryValuesAreReadOnlyWhenAsked_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Every binary column of SQLite is long binary: none of its declared sizes bounds a value.
    QTest::newRow("sqlite") << "sqlite"
                            << "Blobs" << QStringList{"1", "(BLOB)", "(BLOB)"}
                            << QStringList{"2", "(Blob)", "(BLOB)"};
    // A uuid's 16 bytes stay bound.
    QTest::newRow("postgres") << "postgres"
                              << "blobs" << QStringList{"1", "(BLOB)", "(BYTES)"}
                              << QStringList{"2", "(Blob)", "(Bytes)"};
}

void TestTableView::binaryValuesAreReadOnlyWhenAsked() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    View view;
    const QString trace = tracedOpen(view, driver, table);
    // Of a long value only whether it is NULL is asked, into no room for its bytes (a bookmark
    // takes 8).
    QVERIFY(tracedCalls(trace, QStringLiteral("SQLGetData")) >= 2);
    QVERIFY2(largestGetDataRoom(trace) <= 8,
             qPrintable(QString::number(largestGetDataRoom(trace))));
    QCOMPARE(view.row(0), first);
    QCOMPARE(view.row(1), second);
}

void TestTableView::longTextIsNeverShownCut_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // SQLite keeps text longer than a declared VARCHAR size.
    QTest::newRow("sqlite, 20 characters in VARCHAR(5)") << "sqlite"
                                                         << "Short"
                                                         << "abcdefghijklmnopqrst";
    // Five characters take ten bytes in UTF-8.
    QTest::newRow("postgres, non-ASCII text") << "postgres"
                                              << "short"
                                              << "äöüßé";
}

void TestTableView::longTextIsNeverShownCut() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    View view;
    connectTo(driver, view.Db);
    view.open(table);
    QCOMPARE(view.cell(0, QStringLiteral("v")), expected);
    QCOMPARE(view.cell(1, QStringLiteral("v")), QStringLiteral("abc"));
}

void TestTableView::failedOpenLeavesClosed() {
    View view;
    connectSqlite(view.Db);
    view.DataSet.SetTable(QStringLiteral("NoSuchTable"));
    QVERIFY_THROWS_EXCEPTION(EODBC, view.DataSet.Open());
    QVERIFY(!view.DataSet.Active());
    QCOMPARE(view.DataSet.FieldCount(), 0);
    // The same data set opens the next table.
    view.open(BigTable);
    QCOMPARE(view.activeKey(), QStringLiteral("1"));
}

void TestTableView::lostConnectionClosesDataSet() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    View view;
    connectPostgres(view.Db);
    view.Db.Connect();
    view.open(QStringLiteral("big"));
    QVERIFY(FPostgres.terminateBackends(FPostgresDatabase) >= 1);
    // The rows are in the driver already: reopening reaches the server and finds it gone.
    bool lost = false;
    for (int attempt = 0; attempt < 3 && !lost; ++attempt) {
        try {
            view.open(QStringLiteral("big"));
        } catch (const EODBC& error) {
            lost = error.IsConnectionFailure();
        }
    }
    QVERIFY(lost);
    QVERIFY(!view.Db.Connected());
    QVERIFY(!view.DataSet.Active());
    // The next open connects again with the same settings.
    view.open(QStringLiteral("big_view"));
    QCOMPARE(view.keys(), keyRange(1, 3));
}

void TestTableView::connectionLostDuringFetchIsKnown() {
    // psqlODBC through a server-side cursor: the session ends between two blocks of rows, and
    // the driver says so as 57P01, not as a connection failure; asked, it says the connection is
    // dead.
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    View view;
    connectPostgres(view.Db);
    view.Db.Attributes() << QStringLiteral("UseDeclareFetch=1") << QStringLiteral("Fetch=10");
    view.open(QStringLiteral("big"));
    QVERIFY(FPostgres.terminateBackends(FPostgresDatabase) >= 1);
    try {
        view.DataSet.MoveBy(50);
        QFAIL("moved on though the session was gone");
    } catch (const EODBC& error) {
        QVERIFY2(error.IsConnectionFailure(), qPrintable(error.Message()));
    }
    // Closed once the error was handled, as for any lost connection.
    QVERIFY(!view.Db.Connected());
    QVERIFY(!view.DataSet.Active());
}

void TestTableView::driverAskedOnlyAtConnect_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::newRow("sqlite") << "sqlite" << BigTable;
    QTest::newRow("postgres") << "postgres"
                              << "big";
    QTest::newRow("access") << "access"
                            << "DateTest";
}

// What the driver is (its name, quote character, functions, long values) is asked once as it
// connects; an open asks only what its cursor offers, of the cursor type the driver set.
void TestTableView::driverAskedOnlyAtConnect() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    // Skipped here: a skip in the helper that connects would only leave the helper.
    if (driver == QLatin1String("access"))
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    if (driver == QLatin1String("postgres"))
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    View view;
    connectTo(driver, view.Db);
    FOdbc.clearTrace();
    view.Db.Connect();
    QString trace = FOdbc.traceText();
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLGetFunctions")), 1);
    QVERIFY(tracedInfoItems(trace).contains(QLatin1String("SQL_DRIVER_NAME")));

    FOdbc.clearTrace();
    view.open(table);
    view.DataSet.Close();
    view.open(table);
    view.DataSet.KeyFields();
    // MDB Tools cannot parse a parameter marker.
    if (driver != QLatin1String("access")) {
        view.DataSet.Close();
        view.DataSet.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE id = :id").arg(table));
        view.DataSet.Open();
    }
    TODBCCatalog catalog;
    catalog.SethDbc(&view.Db);
    catalog.TableNames();
    trace = FOdbc.traceText();
    QCOMPARE(tracedCalls(trace, QStringLiteral("SQLGetFunctions")), 0);
    const QStringList items = tracedInfoItems(trace);
    QVERIFY(!items.isEmpty());
    for (const QString& item : items)
        QVERIFY2(item.endsWith(QLatin1String("_CURSOR_ATTRIBUTES1")), qPrintable(item));
}

QTEST_GUILESS_MAIN(TestTableView)
#include "tst_tableview.moc"
