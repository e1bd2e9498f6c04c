// Whatever the data set writes reaches the value changed and nothing else: every other value of
// the row and of the table stays byte for byte as it was, read by the database itself on another
// connection. On each driver configuration: SQLite ODBC, psqlODBC with its positioned operations,
// and psqlODBC without them (generated statements).
#include "EODBC.h"
#include "EditingDrivers.h"
#include "ErrorOf.h"
#include "IntegrityTables.h"
#include "OdbcEnvironment.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"

#include <QtTest>

#include <functional>
#include <optional>

using namespace testsupport;

namespace {

using View = EditedView;

} // namespace

// Drives the data set through an EditedView on its own connection and judges the outcome by
// Snapshots that FTables reads apart from it. The usual path is a new table, a snapshot, typed
// changes with Post or Delete, and a second snapshot compared with the first after the expected
// change is worked into one of them. Snapshots are sorted by key, so the tests address rows by
// fixed index. The driver configuration arrives as the data column "driver" and is checked before
// a test touches a database. initTestCase has to run first, because the helpers dereference
// FDrivers and FTables.
class TestRowIntegrity : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    // Empty until initTestCase fills them. FTables is built from FDrivers and FDrivers from FOdbc,
    // so the order of declaration makes them go away in reverse, the dependent one first.
    std::optional<EditingDrivers> FDrivers;
    std::optional<IntegrityTables> FTables;

    static bool isSqlite(const QString& driver) { return EditingDrivers::isSqlite(driver); }
    /// A number as Take gives it: SQLite quotes only text.
    static QString number(const QString& driver, const QString& digits) {
        return IntegrityTables::number(driver, digits);
    }
    void connectTo(const QString& driver, THdbc& db) { FDrivers->connectTo(driver, db); }
    void exec(const QString& driver, const QStringList& statements) {
        FDrivers->exec(driver, statements);
    }
    // Gives rows in the sequence of `order` and values in the sequence of `columns`, so a value is
    // found as [row][column]. Text comes in single quotes and a missing value as the bare word
    // NULL, which keeps NULL apart from the text 'NULL'.
    Snapshot take(const QString& driver, const QString& table, const QStringList& columns,
                  const QString& order) {
        return FTables->take(driver, table, columns, order);
    }
    QString freshTable(const QString& driver, const QString& prefix, const QString& columns,
                       const QStringList& rows) {
        return FTables->freshTable(driver, prefix, columns, rows);
    }
    // Fills `columns` with the names in table order. The tests count on three rows, the one with
    // id 2 in the middle, and on id and ts being the first two columns.
    QString kindsTable(const QString& driver, QStringList& columns) {
        return FTables->kindsTable(driver, columns);
    }

private Q_SLOTS:
    void initTestCase();
    // The views are locals of the test functions, so they are gone by the time the shared ODBC
    // environment is released.
    void cleanupTestCase() { odbc::Environment::Release(); }

    void changeReachesOnlyItsValue_data();
    void changeReachesOnlyItsValue();
    // QtTest calls a `_data` slot before the test of the same name and then runs that test once
    // for each row added, so addRows has to supply the "driver" column that the test fetches.
    void insertAndDeleteLeaveTheRestAlone_data() { EditingDrivers::addRows(); }
    void insertAndDeleteLeaveTheRestAlone();
    void newRowGetsTheDefaults_data() { EditingDrivers::addRows(); }
    void newRowGetsTheDefaults();
    void twoColumnKey_data() { EditingDrivers::addRows(); }
    void twoColumnKey();
    void changedKeyFindsItsRowAfterwards_data() { EditingDrivers::addRows(); }
    void changedKeyFindsItsRowAfterwards();
    void joinWritesOnlyToItsTable_data();
    void joinWritesOnlyToItsTable();
    void decimalKeysBeyondDoubles_data() { EditingDrivers::addRows(); }
    void decimalKeysBeyondDoubles();
    void failedPostKeepsTheWalkInOrder_data() { EditingDrivers::addRows(); }
    void failedPostKeepsTheWalkInOrder();
    void newRowEmptiedAgainIsDropped_data() { EditingDrivers::addRows(); }
    void newRowEmptiedAgainIsDropped();
    void othersChangeIsNeverOverwritten_data() { EditingDrivers::addRows(); }
    void othersChangeIsNeverOverwritten();
    void lostConnection_data();
    void lostConnection();
};

void TestRowIntegrity::initTestCase() {
    // The order is fixed: FTables takes *FDrivers, and dereferencing an empty optional is
    // undefined.
    FDrivers.emplace(FOdbc, QStringLiteral("Integrity"));
    FTables.emplace(*FDrivers);
}

/// Rows of `addRows` for each configuration.
static void addConfigurations(const std::function<void(const char*)>& addRows) {
    // "postgres" is psqlODBC with its own positioned operations, "generated" the same driver with
    // statements made by the data set. The tests below branch on these exact names.
    for (const char* driver : {"sqlite", "postgres", "generated"})
        addRows(driver);
}

// A macro because QSKIP returns from the function it stands in: inside a helper it would leave the
// helper and let the test go on without a driver.
#define REQUIRE_DRIVER(driver) REQUIRE_EDITING_DRIVER(*FDrivers, driver)

void TestRowIntegrity::changeReachesOnlyItsValue_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("column");
    // Typed as in the grid; a null string sets NULL.
    QTest::addColumn<QString>("typed");
    // As the grid shows the value afterwards, read anew.
    QTest::addColumn<QString>("shown");
    addConfigurations([](const char* driver) {
        // Takes `typed` as a QString, not as a C string, so that a null string survives into the
        // test and stays distinct from an empty one.
        const auto add = [driver](const char* what, const char* column, const QString& typed,
                                  const char* shown) {
            QTest::addRow("%s, %s", driver, what) << driver << column << typed << shown;
        };
        // Two blanks are typed at the end and the display is expected without them. That the
        // blanks themselves are stored is checked for 'added ' in
        // insertAndDeleteLeaveTheRestAlone.
        add("text with blanks", "padded", QStringLiteral("new  "), "new");
        add("text to NULL", "padded", QString(), "");
        add("NULL to text", "empty", QStringLiteral("x"), "x");
        add("timestamp", "ts", QStringLiteral("2024-12-31 23:59:58.5"), "2024-12-31 23:59:58.5");
        add("date", "d", QStringLiteral("2020-02-29"), "2020-02-29");
        add("time", "t", QStringLiteral("06:05:04"), "06:05:04");
        // PostgreSQL pads a numeric to the scale of its column: .4321 and six zeros make ten
        // decimals. SQLite has no fixed scale and gives the digits as typed.
        add("decimal", "n", QStringLiteral("-98765.4321"),
            qstrcmp(driver, "sqlite") == 0 ? "-98765.4321" : "-98765.4321000000");
        // 1.25 is exact in binary, so the text cannot differ through rounding.
        add("double", "dbl", QStringLiteral("1.25"), "1.25");
        add("integer", "small", QStringLiteral("12"), "12");
        // The grid shows (Blob) for a NULL here too, so the display proves nothing in this case;
        // the snapshot comparison does.
        add("long binary to NULL", "data", QString(), "(Blob)");
    });
}

void TestRowIntegrity::changeReachesOnlyItsValue() {
    QFETCH(QString, driver);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    REQUIRE_DRIVER(driver);
    QStringList columns;
    const QString table = kindsTable(driver, columns);
    const Snapshot before = take(driver, table, columns, QStringLiteral("id"));
    {
        // The scope closes the editing view and its connection before the table is read again, so
        // the second snapshot holds what the database kept, not what the view still had in hand.
        View view;
        connectTo(driver, view.Db);
        view.openTable(table, true);
        QVERIFY(view.goTo(QStringLiteral("2")));
        // SetValue with an invalid QVariant is the way to NULL here; SetText is kept for real
        // text.
        if (typed.isNull())
            view.field(column)->SetValue(QVariant());
        else
            view.field(column)->SetText(typed);
        view.DataSet.Post();
        QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    }
    Snapshot after = take(driver, table, columns, QStringLiteral("id"));
    QCOMPARE(after.size(), before.size());
    // Everything but the one value is as it was, to the byte.
    const auto at = columns.indexOf(column);
    // Has to come before the next line: once the old value is copied back, a Post that wrote
    // nothing would pass the full comparison as well. Index 1 is the row with id 2.
    QVERIFY(after[1][at] != before[1][at]);
    after[1][at] = before[1][at];
    QCOMPARE(after, before);
    View reader;
    connectTo(driver, reader.Db);
    // A new connection and a new data set, so the text comes from the database and not from the
    // buffer that was edited.
    reader.openSql(QStringLiteral("SELECT %1 FROM %2 WHERE id = 2").arg(column, table), false);
    QCOMPARE(reader.DataSet.Fields(0)->DisplayText(), shown);
}

void TestRowIntegrity::insertAndDeleteLeaveTheRestAlone() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QStringList columns;
    const QString table = kindsTable(driver, columns);
    const Snapshot before = take(driver, table, columns, QStringLiteral("id"));
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    view.DataSet.Append();
    view.field(QStringLiteral("id"))->SetText(QStringLiteral("10"));
    view.field(QStringLiteral("ts"))->SetText(QStringLiteral("2024-01-02 03:04:05"));
    view.field(QStringLiteral("padded"))->SetText(QStringLiteral("added "));
    view.DataSet.Post();
    // The editing view is still open at this point, so the new row is seen from another connection
    // only if Post has committed it.
    Snapshot after = take(driver, table, columns, QStringLiteral("id"));
    QCOMPARE(after.size(), 4);
    // Id 10 sorts after the existing ids, which leaves the old rows at 0 to 2 and puts the new one
    // at 3.
    QCOMPARE(after.mid(0, 3), before);
    // The new row holds what was typed, and NULL where nothing was.
    QCOMPARE(after[3][0], number(driver, QStringLiteral("10")));
    // In the form typed, as the other rows keep theirs (SQLite keeps the text as sent).
    QCOMPARE(after[3][1], QStringLiteral("'2024-01-02 03:04:05'"));
    QCOMPARE(after[3][columns.indexOf(QStringLiteral("padded"))], QStringLiteral("'added '"));
    // Three fields were typed (id, ts and padded), so the remaining columns must all be NULL.
    QCOMPARE(after[3].count(QStringLiteral("NULL")), columns.size() - 3);

    QVERIFY(view.goTo(QStringLiteral("2")));
    view.DataSet.Delete();
    after = take(driver, table, columns, QStringLiteral("id"));
    QCOMPARE(after.size(), 3);
    // With id 2 gone, before[0] and before[2] move together and the added row follows them at
    // index 2.
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[1], before[2]);
}

void TestRowIntegrity::newRowGetsTheDefaults() {
    // Every field left empty gets the column's default, exactly as the database itself fills a
    // row of which only the same columns are given.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const bool sqlite = isSqlite(driver);
    // The position matters below: id comes first so that mid(1) drops it, and "none", the one
    // column besides id without a default, comes last so that last() finds it.
    const QStringList columns{"id", "name", "qty",  "big",  "ts",  "d",
                              "n",  "dbl",  "note", "data", "none"};
    // The defaults are picked to show damage on the way: 5000000000 does not fit 32 bits, 0.1 has
    // no exact binary form and the timestamp has a fraction. The binary default is the same two
    // bytes in the literal syntax of each database.
    const QString table = freshTable(
        driver, QStringLiteral("defaults"),
        QStringLiteral("id integer PRIMARY KEY, name varchar(20) DEFAULT 'named', "
                       "qty integer DEFAULT 7, big bigint DEFAULT 5000000000, "
                       "ts timestamp DEFAULT '2024-01-02 03:04:05.5', d date DEFAULT "
                       "'2020-02-29', n numeric(30,10) DEFAULT 12345.5, dbl double precision "
                       "DEFAULT 0.1, note text DEFAULT 'a long default', data %1 DEFAULT %2, "
                       "none varchar(10)")
            .arg(sqlite ? QStringLiteral("blob") : QStringLiteral("bytea"),
                 sqlite ? QStringLiteral("X'01FF'") : QStringLiteral("'\\x01ff'")),
        {QStringLiteral("1, 'one', 1, 1, '2021-01-01 00:00:00', '2021-01-01', 1, 1, 'x', "
                        "NULL, 'set'")});
    // The existing row has values other than the defaults, so a default written to the wrong row
    // would show.
    const Snapshot before = take(driver, table, columns, QStringLiteral("id"));
    {
        View view;
        connectTo(driver, view.Db);
        view.openTable(table, true);
        view.DataSet.Append();
        view.field(QStringLiteral("id"))->SetText(QStringLiteral("10"));
        view.field(QStringLiteral("name"))->SetText(QStringLiteral("typed"));
        view.DataSet.Post();
        QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    }
    // The reference row: plain SQL gives the same two columns that were typed in the view, and the
    // database fills in the rest.
    exec(driver, {QStringLiteral("INSERT INTO %1 (id, name) VALUES (11, 'typed')").arg(table)});
    const Snapshot after = take(driver, table, columns, QStringLiteral("id"));
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.first(), before.first());
    // Leaves out the id, 10 against 11, the one value in which the two rows may differ.
    QCOMPARE(after[1].mid(1), after[2].mid(1));
    // Equal rows alone would also pass if both had missed their defaults, so one default and one
    // real NULL are checked by value.
    QCOMPARE(after[1][columns.indexOf(QStringLiteral("qty"))], number(driver, QStringLiteral("7")));
    QCOMPARE(after[1].last(), QStringLiteral("NULL"));
}

void TestRowIntegrity::twoColumnKey() {
    // The rows come in an order other than their keys', and the key is not SQLite's rowid.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    // Three rows share a = 1, so a statement that looked for its row by the first key column alone
    // would hit all three.
    const QString table =
        freshTable(driver, QStringLiteral("pt"),
                   QStringLiteral("a integer NOT NULL, b integer NOT NULL, note varchar(10), "
                                  "PRIMARY KEY (a, b)"),
                   {"1, 3402, 'x'", "1, 3389, 'y'", "1, 3390, 'z'", "2, 1, 'w'"});
    const QStringList columns{"a", "b", "note"};
    const QString order = QStringLiteral("a, b");
    // `expected` is kept as a model of the table: each step below changes the view and then the
    // model, and compares the whole table with it.
    Snapshot expected = take(driver, table, columns, order);
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    // Column b is enough to find a row, as its four values differ. At the end of the rows the loop
    // stops, and the comparison then reports the value that was not found.
    const auto goTo = [&](const QString& b) {
        view.DataSet.First();
        while (view.field(QStringLiteral("b"))->DisplayText() != b && !view.DataSet.Eof())
            view.DataSet.Next();
        QCOMPARE(view.field(QStringLiteral("b"))->DisplayText(), b);
    };
    // In key order: (1, 3389), (1, 3390), (1, 3402), (2, 1).
    goTo(QStringLiteral("3389"));
    view.DataSet.Delete();
    // The rest moves up: (1, 3390) is now at 0, (1, 3402) at 1 and (2, 1) at 2, the indexes used
    // from here on.
    expected.removeAt(0);
    QCOMPARE(take(driver, table, columns, order), expected);
    goTo(QStringLiteral("3390"));
    view.field(QStringLiteral("note"))->SetText(QStringLiteral("changed"));
    view.DataSet.Post();
    expected[0][2] = QStringLiteral("'changed'");
    QCOMPARE(take(driver, table, columns, order), expected);
    // b = 1 belongs to (2, 1). Its key becomes (2, 5), which still sorts last, so the changed row
    // stays at index 2.
    goTo(QStringLiteral("1"));
    view.field(QStringLiteral("b"))->SetText(QStringLiteral("5"));
    view.DataSet.Post();
    expected[2][1] = number(driver, QStringLiteral("5"));
    QCOMPARE(take(driver, table, columns, order), expected);
}

void TestRowIntegrity::changedKeyFindsItsRowAfterwards() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const QString table = freshTable(driver, QStringLiteral("kc"),
                                     QStringLiteral("id integer PRIMARY KEY, name varchar(20)"),
                                     {"1, 'one'", "2, 'two'", "3, 'three'"});
    const QStringList columns{"id", "name"};
    const auto rows = [&] { return take(driver, table, columns, QStringLiteral("id")); };
    const auto row = [&](const char* id, const char* name) {
        return QStringList{number(driver, QLatin1String(id)),
                           QStringLiteral("'%1'").arg(QLatin1String(name))};
    };
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    QVERIFY(view.goTo(QStringLiteral("2")));
    view.field(QStringLiteral("id"))->SetText(QStringLiteral("20"));
    view.DataSet.Post();
    // Follows the key change without a refresh, so this Post has to look for id 20. With the key
    // first read, 2, it would find no row.
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("after"));
    view.DataSet.Post();
    QCOMPARE(rows(), (Snapshot{row("1", "one"), row("3", "three"), row("20", "after")}));
    // Another row takes the old key: nothing of it is touched, nor shown in this row's place.
    exec(driver, {QStringLiteral("INSERT INTO %1 VALUES (2, 'other')").arg(table)});
    view.DataSet.Refresh();
    QCOMPARE(view.field(QStringLiteral("id"))->DisplayText(), QStringLiteral("20"));
    QCOMPARE(view.field(QStringLiteral("name"))->DisplayText(), QStringLiteral("after"));
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("again"));
    view.DataSet.Post();
    QCOMPARE(rows(),
             (Snapshot{row("1", "one"), row("2", "other"), row("3", "three"), row("20", "again")}));
    // Delete must go by the new key as well: with the old one it would remove the row 'other' that
    // now has id 2.
    view.DataSet.Delete();
    QCOMPARE(rows(), (Snapshot{row("1", "one"), row("2", "other"), row("3", "three")}));
}

void TestRowIntegrity::joinWritesOnlyToItsTable_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    // Which fields take a change: psqlODBC's own cursor refuses every column of a join.
    QTest::addColumn<QList<bool>>("writable");
    addConfigurations([](const char* driver) {
        // Applies to the first two fields. The third belongs to the join's other table and is
        // read-only on all configurations.
        const bool cursorRefuses = qstrcmp(driver, "postgres") == 0;
        QTest::addRow("%s, join", driver)
            << driver << "SELECT ja.id, ja.name, jb.name FROM ja JOIN jb ON jb.aid = ja.id"
            << QList<bool>{!cursorRefuses, !cursorRefuses, false};
        // FROM names ja first, but the select list starts with jb, and jb is the table that takes
        // the changes: the first selected column decides, not the order in FROM.
        QTest::addRow("%s, list, second table first", driver)
            << driver << "SELECT jb.id, jb.name, ja.name FROM ja, jb WHERE jb.aid = ja.id"
            << QList<bool>{!cursorRefuses, !cursorRefuses, false};
    });
}

void TestRowIntegrity::joinWritesOnlyToItsTable() {
    QFETCH(QString, driver);
    QFETCH(QString, sql);
    QFETCH(QList<bool>, writable);
    REQUIRE_DRIVER(driver);
    // The names are fixed because the SQL of the data rows contains them, so tables left by the
    // row before are dropped first.
    exec(driver,
         {QStringLiteral("DROP TABLE IF EXISTS ja"), QStringLiteral("DROP TABLE IF EXISTS jb"),
          QStringLiteral("CREATE TABLE ja (id integer PRIMARY KEY, name varchar(10))"),
          QStringLiteral("CREATE TABLE jb (id integer PRIMARY KEY, aid integer, "
                         "name varchar(10))"),
          QStringLiteral("INSERT INTO ja VALUES (1, 'a1')"),
          QStringLiteral("INSERT INTO jb VALUES (10, 1, 'b1')")});
    const QStringList columns{"id", "name"};
    const Snapshot a = take(driver, QStringLiteral("ja"), columns, QStringLiteral("id"));
    const Snapshot b = take(driver, QStringLiteral("jb"), columns, QStringLiteral("id"));
    View view;
    connectTo(driver, view.Db);
    view.openSql(sql, true);
    QCOMPARE(view.DataSet.FieldCount(), 3);
    for (int field = 0; field < 3; ++field)
        QCOMPARE(!view.DataSet.FieldReadOnly(0, field), writable[field]);
    // The other table's column refuses the change itself: nothing is written anywhere.
    QCOMPARE(errorOf([&] { view.DataSet.Fields(2)->SetText(QStringLiteral("new")); }),
             QStringLiteral("Field 'name' cannot be modified"));
    QCOMPARE(take(driver, QStringLiteral("ja"), columns, QStringLiteral("id")), a);
    QCOMPARE(take(driver, QStringLiteral("jb"), columns, QStringLiteral("id")), b);
    // On "postgres" no field takes a change, so there is nothing further to write.
    if (!writable[1])
        return;
    // The first table's column goes to the first table only.
    view.DataSet.Fields(1)->SetText(QStringLiteral("new"));
    view.DataSet.Post();
    // With "SELECT ja" the value 'new' is expected in ja and jb must equal b; with "SELECT jb" it
    // is the other way round.
    const bool firstIsA = sql.startsWith(QLatin1String("SELECT ja"));
    Snapshot changed = firstIsA ? a : b;
    changed[0][1] = QStringLiteral("'new'");
    QCOMPARE(take(driver, QStringLiteral("ja"), columns, QStringLiteral("id")),
             firstIsA ? changed : a);
    QCOMPARE(take(driver, QStringLiteral("jb"), columns, QStringLiteral("id")),
             firstIsA ? b : changed);
}

void TestRowIntegrity::decimalKeysBeyondDoubles() {
    // Two keys that one double cannot tell apart.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    // 9007199254740992 is 2 to the power 53. From there on doubles are two apart, so
    // 9007199254740993 rounds to the same double as its neighbour.
    const QString table = freshTable(driver, QStringLiteral("nk"),
                                     QStringLiteral("k numeric(20) PRIMARY KEY, name varchar(10)"),
                                     {"9007199254740993, 'odd'", "9007199254740992, 'even'"});
    const QStringList columns{"k", "name"};
    const Snapshot before = take(driver, table, columns, QStringLiteral("k"));
    View view;
    connectTo(driver, view.Db);
    // 'odd' sorts after 'even', so descending order opens the view on the key ending in 993, the
    // one that a double would turn into the other row's key.
    view.openSql(QStringLiteral("SELECT k, name FROM %1 ORDER BY name DESC").arg(table), true);
    view.DataSet.Fields(1)->SetText(QStringLiteral("changed"));
    if (isSqlite(driver)) {
        // SQLite ODBC hands a numeric column over as a double: the key cannot find its row
        // for certain, and nothing is written.
        QVERIFY(errorOf([&] { view.DataSet.Post(); }).contains(QStringLiteral("read exactly")));
        QCOMPARE(take(driver, table, columns, QStringLiteral("k")), before);
        return;
    }
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("9007199254740993"));
    view.DataSet.Post();
    // The rows keep the order in which they were opened, although the new name would sort
    // elsewhere, so the next one is the even key.
    view.DataSet.Next();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("9007199254740992"));
    Snapshot expected = before;
    // Snapshots are sorted by k: the even key is at 0 and the odd one, whose name changed, at 1.
    expected[1][1] = QStringLiteral("'changed'");
    QCOMPARE(take(driver, table, columns, QStringLiteral("k")), expected);
}

void TestRowIntegrity::failedPostKeepsTheWalkInOrder() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QStringList rows;
    for (int id = 1; id <= 12; ++id)
        rows << QStringLiteral("%1, 'r%1'").arg(id);
    const QString table =
        freshTable(driver, QStringLiteral("walk"),
                   QStringLiteral("id integer PRIMARY KEY, name varchar(10)"), rows);
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    // Moves to id 2. Typing 3 there breaks the primary key, since the following row has that id.
    view.DataSet.Next();
    view.field(QStringLiteral("id"))->SetText(QStringLiteral("3")); // taken
    QVERIFY(!errorOf([&] { view.DataSet.Post(); }).isEmpty());
    // Drops the typed 3, so the walk starts with the stored 2.
    view.DataSet.Cancel();
    QStringList walked{view.field(QStringLiteral("id"))->DisplayText()};
    // MoveBy tells how far it moved, and anything but 1 ends the walk. A position shifted by the
    // failed update would show as a skipped or repeated id between 2 and 12.
    while (view.DataSet.MoveBy(1) == 1)
        walked << view.field(QStringLiteral("id"))->DisplayText();
    QStringList expected;
    for (int id = 2; id <= 12; ++id)
        expected << QString::number(id);
    QCOMPARE(walked, expected);
}

void TestRowIntegrity::newRowEmptiedAgainIsDropped() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const QString table =
        freshTable(driver, QStringLiteral("emptied"),
                   QStringLiteral("id integer PRIMARY KEY, qty integer DEFAULT 7"), {"1, 1"});
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    view.DataSet.Append();
    view.field(QStringLiteral("qty"))->SetText(QStringLiteral("5"));
    // Takes back the only value typed, so the new row has nothing left to insert.
    view.field(QStringLiteral("qty"))->SetText(QString());
    QCOMPARE(errorOf([&] { view.DataSet.Post(); }), QString());
    QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    // The count matters most on SQLite, which picks a number for an integer primary key that is
    // not given: an insert sent by mistake would succeed there without an error.
    QCOMPARE(take(driver, table, {"id"}, QStringLiteral("id")).size(), 1);
}

void TestRowIntegrity::othersChangeIsNeverOverwritten() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    // One name is text and the other NULL, because the old value has to be matched in both forms:
    // in SQL `name = NULL` is never true, so a NULL needs a test of its own.
    const QString table =
        freshTable(driver, QStringLiteral("lost"),
                   QStringLiteral("id integer PRIMARY KEY, name varchar(10), qty integer"),
                   {"1, 'mine', 1", "2, NULL, 2"});
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    for (const char* id : {"1", "2"}) {
        QVERIFY(view.goTo(QLatin1String(id)));
        // Has to run after goTo and before the typing: the view has then read the old name, and
        // the database holds a newer one.
        exec(driver,
             {QStringLiteral("UPDATE %1 SET name = 'theirs' WHERE id = %2").arg(table, id)});
        view.field(QStringLiteral("name"))->SetText(QStringLiteral("ours"));
        QCOMPARE(errorOf([&] { view.DataSet.Post(); }), QStringLiteral("No Data Found"));
        // The refused row stays in edit with what was typed. Cancel gives that up before the loop
        // moves to another row.
        QCOMPARE(view.DataSet.State(), TDataSetState::dsEdit);
        view.DataSet.Cancel();
    }
    const QStringList columns{"name"};
    QCOMPARE(take(driver, table, columns, QStringLiteral("id")),
             (Snapshot{{"'theirs'"}, {"'theirs'"}}));
    // A column nobody else changed is written as before where the data set checks values;
    // psqlODBC's own cursor refuses the whole row once someone else changed it.
    view.field(QStringLiteral("qty"))->SetText(QStringLiteral("22"));
    if (driver == QLatin1String("postgres")) {
        QCOMPARE(errorOf([&] { view.DataSet.Post(); }), QStringLiteral("No Data Found"));
        return;
    }
    view.DataSet.Post();
    QCOMPARE(take(driver, table, {"qty"}, QStringLiteral("id")).last().first(),
             number(driver, QStringLiteral("22")));
}

void TestRowIntegrity::lostConnection_data() {
    // SQLite is left out, as it has no server process whose connection could be ended.
    QTest::addColumn<QString>("driver");
    QTest::newRow("postgres") << "postgres";
    QTest::newRow("generated") << "generated";
}

void TestRowIntegrity::lostConnection() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const QString table =
        freshTable(driver, QStringLiteral("gone"),
                   QStringLiteral("id integer PRIMARY KEY, name varchar(10), qty integer"),
                   {"1, 'one', 1", "2, 'two', 2"});
    View view;
    connectTo(driver, view.Db);
    view.openTable(table, true);
    // Refresh: the server's own message, and nothing touches the rows of the closed data set.
    QVERIFY(FDrivers->postgres().terminateBackends(FDrivers->postgresDatabase()) >= 1);
    QString message = errorOf([&] { view.DataSet.Refresh(); });
    QVERIFY2(!message.isEmpty() && !message.contains(QStringLiteral("Invalid ODBC Handle")),
             qPrintable(message));
    QVERIFY(!view.DataSet.Active());
    QVERIFY(!view.Db.Connected());
    // Post: what was typed is told with the error, since the row goes with the connection.
    view.openTable(table, true);
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("typed"));
    view.field(QStringLiteral("qty"))->SetValue(QVariant());
    QVERIFY(FDrivers->postgres().terminateBackends(FDrivers->postgresDatabase()) >= 1);
    message = errorOf([&] { view.DataSet.Post(); });
    // The values are listed one to a line in field order, and the NULL set on qty is spelled out
    // as a word.
    QVERIFY2(message.contains(QStringLiteral("name = typed\nqty = NULL")), qPrintable(message));
    QVERIFY(!view.DataSet.Active());
    QCOMPARE(take(driver, table, {"name"}, QStringLiteral("id")).first().first(),
             QStringLiteral("'one'"));
}

QTEST_GUILESS_MAIN(TestRowIntegrity)
#include "tst_rowintegrity.moc"
