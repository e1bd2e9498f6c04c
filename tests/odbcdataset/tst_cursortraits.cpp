// What the data set learns of each real driver and the cursor it makes, as TCursorTraits reads
// it once the statement has run: the cursor type, bookmarks or numbered rows, what the cursor is
// trusted to write, long values, the row status array. A failure here means a driver changed.
#include "EditingDrivers.h"
#include "OdbcEnvironment.h"
#include "OdbcStatement.h"
#include "SharedData.h"
#include "TCursorTraits.h"

#include <QtTest>

#include <optional>

using namespace testsupport;

namespace {

/// The access file's table of two rows.
const QString AccessTable = QStringLiteral("SELECT * FROM DateTest");
const QString TableOfThree = QStringLiteral("SELECT * FROM Three");
const QString ViewOfThree = QStringLiteral("SELECT * FROM ThreeSeen");

} // namespace

class TestCursorTraits : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;

    void connectTo(const QString& driver, THdbc& db) {
        if (driver == QLatin1String("access"))
            setConnectionProperties(db, detailsfor::accessFile(dateTestDatabasePath()));
        else
            FDrivers->connectTo(driver, db);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void probedAfterExecution_data();
    void probedAfterExecution();
};

void TestCursorTraits::initTestCase() {
    FDrivers.emplace(FOdbc, QStringLiteral("Traits"));
    const QStringList table{QStringLiteral("CREATE TABLE Three (id integer primary key, note "
                                           "varchar(10))"),
                            QStringLiteral("INSERT INTO Three VALUES (1, 'a'), (2, 'b'), (3, 'c')"),
                            QStringLiteral("CREATE VIEW ThreeSeen AS SELECT * FROM Three")};
    FDrivers->exec(QStringLiteral("sqlite"), table);
    if (FDrivers->Unavailable(QStringLiteral("postgres")).isEmpty())
        FDrivers->exec(QStringLiteral("postgres"), table);
}

void TestCursorTraits::probedAfterExecution_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<qulonglong>("cursorType");
    QTest::addColumn<bool>("useBookmarks");
    QTest::addColumn<bool>("numbersRows");
    QTest::addColumn<qlonglong>("rowCount");
    QTest::addColumn<bool>("canReadBoundColumns");
    QTest::addColumn<bool>("needLongDataLen");
    QTest::addColumn<bool>("marksRows");
    // What the cursor is used for, less what the driver was measured to get wrong.
    QTest::addColumn<bool>("positionedUpdate");
    QTest::addColumn<bool>("bulkAdd");
    QTest::addColumn<bool>("positionedDelete");
    QTest::addColumn<bool>("refresh");

    // SQLite ODBC: a static cursor in place of the keyset-driven one, whose bookmarks repeat on
    // composite keys: rows are numbered. Its positioned operations write columns they were
    // told to ignore and reach other rows: none is used.
    QTest::newRow("sqlite, editable")
        << "sqlite" << TableOfThree << true << qulonglong(SQL_CURSOR_STATIC) << true << true
        << qlonglong(3) << true << true << true << false << false << false << true;
    QTest::newRow("sqlite, read-only")
        << "sqlite" << TableOfThree << false << qulonglong(SQL_CURSOR_STATIC) << true << true
        << qlonglong(3) << true << true << true << false << false << false << true;
    // psqlODBC: a static cursor too, set only at execution, with bookmarks and positioned
    // operations.
    QTest::newRow("postgres, editable")
        << "postgres" << TableOfThree << true << qulonglong(SQL_CURSOR_STATIC) << true << false
        << qlonglong(0) << true << false << true << true << true << true << true;
    // A view, which it opens read-only only: nothing is written by its cursor, nor read again.
    QTest::newRow("postgres, view")
        << "postgres" << ViewOfThree << false << qulonglong(SQL_CURSOR_KEYSET_DRIVEN) << true
        << false << qlonglong(0) << true << false << true << false << false << false << false;
    // ... and without them (UpdatableCursors=0): the data set generates statements; the cursor
    // still reads a row again.
    QTest::newRow("postgres, generated statements")
        << "generated" << TableOfThree << true << qulonglong(SQL_CURSOR_STATIC) << true << false
        << qlonglong(0) << true << false << true << false << false << false << true;
    // MDB Tools: forward-only whatever is asked, though it answers for the cursor type without
    // writing it (so the type asked for stands), and offers nothing on it: no bookmarks, no
    // row status array.
    QTest::newRow("access") << "access" << AccessTable << false
                            << qulonglong(SQL_CURSOR_KEYSET_DRIVEN) << false << false
                            << qlonglong(0) << false << false << false << false << false << false
                            << false;
}

void TestCursorTraits::probedAfterExecution() {
    QFETCH(QString, driver);
    QFETCH(QString, sql);
    QFETCH(bool, editable);
    if (driver == QLatin1String("access"))
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    else
        REQUIRE_EDITING_DRIVER(*FDrivers, driver);

    THdbc db;
    connectTo(driver, db);
    db.Connect();
    odbc::Statement statement;
    statement.SetConnection(&db);
    statement.Allocate();
    TCursorTraits traits;
    traits.Prepare(statement, editable ? SQL_CONCUR_VALUES : SQL_CONCUR_READ_ONLY);
    QByteArray text = sql.toUtf8();
    statement.Call(SQLExecDirect, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(SQL_NTS));
    traits.Probe(statement);
    // Whether rows are marked is seen on a fetch (the data set's reader records it).
    SQLUSMALLINT status[1] = {0xFFFF};
    statement.Run(SQLSetStmtAttr, SQLINTEGER(SQL_ATTR_ROW_STATUS_PTR),
                  static_cast<SQLPOINTER>(status), SQLINTEGER(0));
    QVERIFY(SQL_SUCCEEDED(statement.Run(SQLFetch)));
    const bool marksRows = status[0] != 0xFFFF;

    QTEST(qulonglong(traits.CursorType), "cursorType");
    QTEST(traits.UseBookmarks, "useBookmarks");
    QTEST(traits.NumbersRows, "numbersRows");
    if (traits.NumbersRows)
        QTEST(qlonglong(traits.RowCount), "rowCount");
    // A bookmark has room; a row's number is one.
    QCOMPARE(traits.BookmarkLength > 0, traits.UseBookmarks);
    if (traits.NumbersRows)
        QCOMPARE(traits.BookmarkLength, SQLLEN(sizeof(SQLLEN)));
    QTEST(traits.Driver.CanReadBoundColumns, "canReadBoundColumns");
    QTEST(traits.Driver.NeedLongDataLen, "needLongDataLen");
    QTEST(marksRows, "marksRows");
    QTEST(traits.Offers(SQL_CA1_POS_UPDATE), "positionedUpdate");
    QTEST(traits.Offers(SQL_CA1_BULK_ADD), "bulkAdd");
    QTEST(traits.Offers(SQL_CA1_POS_DELETE), "positionedDelete");
    QTEST(traits.Offers(SQL_CA1_POS_REFRESH), "refresh");
}

QTEST_GUILESS_MAIN(TestCursorTraits)
#include "tst_cursortraits.moc"
