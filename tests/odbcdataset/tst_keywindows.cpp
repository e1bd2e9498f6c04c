// A table with a key, on a driver that would build a cursor's whole result at once, is read in
// windows by its key: every move (first, next, prior, a page either way, last, back from the
// last, back on a row by its key) shows the rows the database itself gives for the same ORDER BY,
// read on another connection, across several windows. Views, tables without a key, typed SQL and
// psqlODBC with UseDeclareFetch=1 go through the driver's cursor as before. Changes, deletes and
// taking them back in the middle and at the end leave the table as the database shows it.
#include "EditingDrivers.h"
#include "ErrorOf.h"
#include "IntegrityTables.h"
#include "OdbcEnvironment.h"
#include "TestOdbcConfig.h"

#include <QProcess>
#include <QtTest>

#include <optional>

using namespace testsupport;

namespace {

using View = EditedView;

/// Rows of every test table: more than three windows, the first of TKeyWindows::FirstWindow.
constexpr int Rows = 1234;

/// The statement that fills `table` with `Rows` rows of `values`, written in terms of i.
QString filled(const QString& table, const QString& values) {
    return QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE "
                          "i < %1) INSERT INTO %2 SELECT %3 FROM r")
        .arg(Rows)
        .arg(table, values);
}

/// A table of the test and how it is read.
struct TableCase {
    QString Columns;
    QString Values;
    /// The columns that tell the rows apart, as shown: compared row by row.
    QStringList Key;
    /// The database's ORDER BY of the same order.
    QString Order;
    TRowCriteria Criteria;
    /// After the columns' parentheses: "WITHOUT ROWID".
    QString Options;
};

/// A table of `columns` whose rows `values` makes, read in the order of its key "id".
TableCase keyedById(const QString& columns, const QString& values) {
    return {columns, values, {QStringLiteral("id")}, QStringLiteral("id"), {}, {}};
}

} // namespace

Q_DECLARE_METATYPE(TableCase)

class TestKeyWindows : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;
    std::optional<IntegrityTables> FTables;

    void connect(const QString& config, View& view) {
        FDrivers->connectTo(config == QLatin1String("declare fetch") ? QStringLiteral("postgres")
                                                                     : config,
                            view.Db);
        if (config == QLatin1String("declare fetch"))
            view.Db.Attributes() << QStringLiteral("UseDeclareFetch=1")
                                 << QStringLiteral("Fetch=50");
    }
    static QString driverOf(const QString& config) {
        return config == QLatin1String("declare fetch") ? QStringLiteral("postgres") : config;
    }
    /// The table made anew with its rows, its name.
    QString make(const QString& config, const TableCase& table) {
        QString name = QStringLiteral("kw_") + QString::fromLatin1(QTest::currentDataTag());
        name = name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")),
                                      QStringLiteral("_"));
        FDrivers->exec(
            driverOf(config),
            {QStringLiteral("DROP VIEW IF EXISTS %1_view").arg(name),
             QStringLiteral("DROP TABLE IF EXISTS %1").arg(name),
             QStringLiteral("CREATE TABLE %1 (%2) %3").arg(name, table.Columns, table.Options),
             filled(name, table.Values)});
        return name;
    }
    /// The key of every row in the database's order, each as the key columns joined by "|".
    QStringList expected(const QString& config, const QString& from, const TableCase& table,
                         const QString& where = {}) {
        QStringList keys;
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4")
                .arg(table.Key.join(QStringLiteral(", ")), from, where, table.Order);
        for (const QStringList& row : FDrivers->query(driverOf(config), sql))
            keys << row.join(QLatin1Char('|'));
        return keys;
    }
    /// The same keys as `expected`, as the sqlite3 program gives them (NULL as empty), sorted
    /// where `sorted`.
    QStringList sqlite3Rows(const QString& from, const TableCase& table, bool sorted) {
        QProcess sqlite3;
        sqlite3.start(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), QStringLiteral("-noheader"),
                       QStringLiteral("-separator"), QStringLiteral("|"),
                       QStringLiteral("-nullvalue"), QString(), FDrivers->sqlitePath(),
                       QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(table.Key.join(QStringLiteral(", ")), from, table.Order)});
        if (!sqlite3.waitForFinished(30000) || sqlite3.exitCode() != 0)
            return {QString::fromLocal8Bit(sqlite3.readAllStandardError())};
        QStringList rows =
            QString::fromUtf8(sqlite3.readAllStandardOutput()).split(QLatin1Char('\n'));
        rows.removeLast();
        if (sorted)
            std::sort(rows.begin(), rows.end());
        return rows;
    }
    /// The active row's key as the data set shows it.
    static QString activeKey(View& view, const QStringList& key) {
        QStringList values;
        for (const QString& name : key)
            values << view.field(name)->DisplayText();
        return values.join(QLatin1Char('|'));
    }
    /// The keys of the rows in the data set's window.
    static QStringList windowKeys(View& view, const QStringList& key) {
        QStringList keys;
        for (int record = 0; record < view.DataSet.RecordCount(); ++record) {
            QStringList values;
            for (const QString& name : key)
                values << view.DataSet.FieldText(record, view.field(name)->Index());
            keys << values.join(QLatin1Char('|'));
        }
        return keys;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }

    void everyMove_data();
    void everyMove();
    void driverCursorKept_data();
    void driverCursorKept();
    void changesTakenBack_data();
    void changesTakenBack();
    void othersChangesShowAsFetched_data() { EditingDrivers::addRows(); }
    void othersChangesShowAsFetched();
};

void TestKeyWindows::initTestCase() {
    FDrivers.emplace(FOdbc, QStringLiteral("KeyWindows"));
    FTables.emplace(*FDrivers);
}

#define REQUIRE_DRIVER(config) REQUIRE_EDITING_DRIVER(*FDrivers, driverOf(config))

void TestKeyWindows::everyMove_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<TableCase>("table");
    const TableCase integerKey{
        QStringLiteral("id integer PRIMARY KEY, v integer, note text"),
        QStringLiteral("(i * 7919) % %1, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 50 END, "
                       "'note ' || i")
            .arg(Rows),
        {QStringLiteral("id")},
        QStringLiteral("id"),
        {},
        {}};
    const TableCase twoColumnKey{
        QStringLiteral("a integer NOT NULL, b integer NOT NULL, v integer, PRIMARY KEY (a, b)"),
        QStringLiteral("i % 13, (i * 7919) % %1, i").arg(Rows),
        {QStringLiteral("a"), QStringLiteral("b")},
        QStringLiteral("a, b"),
        {},
        {}};
    const TableCase textKey{
        QStringLiteral("k varchar(40) NOT NULL PRIMARY KEY, v integer"),
        QStringLiteral("'O''Brien \"' || ((i * 7919) % %1) || '''', i").arg(Rows),
        {QStringLiteral("k")},
        QStringLiteral("k"),
        {},
        {}};
    TableCase nullsAscending = integerKey;
    nullsAscending.Criteria.Order = {TSortKey{QStringLiteral("v"), false}};
    nullsAscending.Order = QStringLiteral("v, id");
    TableCase nullsDescending = integerKey;
    nullsDescending.Criteria.Order = {TSortKey{QStringLiteral("v"), true}};
    nullsDescending.Order = QStringLiteral("v DESC, id");
    TableCase filtered = nullsDescending;
    filtered.Criteria.Conditions = {
        TFieldCondition{QStringLiteral("v"), QStringLiteral(">10"), TCompare::cmGreater, 10}};
    for (const char* config : {"sqlite", "postgres", "generated"}) {
        QTest::addRow("%s, integer key", config) << config << integerKey;
        QTest::addRow("%s, two-column key", config) << config << twoColumnKey;
        QTest::addRow("%s, text key holding quotes", config) << config << textKey;
        QTest::addRow("%s, sorted by a column with NULLs", config) << config << nullsAscending;
        QTest::addRow("%s, sorted descending by a column with NULLs", config)
            << config << nullsDescending;
        QTest::addRow("%s, sorted and filtered", config) << config << filtered;
    }
    TableCase withoutRowid = textKey;
    withoutRowid.Options = QStringLiteral("WITHOUT ROWID");
    QTest::addRow("sqlite, WITHOUT ROWID table") << "sqlite" << withoutRowid;
    // A key holds no NULL there without NOT NULL, and PostgreSQL's keys never do.
    TableCase undeclared = textKey;
    undeclared.Columns = QStringLiteral("k varchar(40) PRIMARY KEY, v integer");
    for (const char* config : {"postgres", "generated"})
        QTest::addRow("%s, key not declared NOT NULL", config) << config << undeclared;
    undeclared.Options = withoutRowid.Options;
    QTest::addRow("sqlite, WITHOUT ROWID table, key not declared NOT NULL")
        << "sqlite" << undeclared;
}

void TestKeyWindows::everyMove() {
    QFETCH(QString, config);
    QFETCH(TableCase, table);
    REQUIRE_DRIVER(config);
    const QString name = make(config, table);
    View view;
    connect(config, view);
    view.openTable(name, false);
    if (!table.Criteria.IsEmpty())
        view.DataSet.SetRowCriteria(table.Criteria);
    QVERIFY(view.DataSet.ReadingKeyWindows());
    const QString where =
        table.Criteria.Conditions.isEmpty() ? QString() : QStringLiteral("WHERE v > 10");
    const QStringList rows = expected(config, name, table, where);
    QVERIFY(rows.size() > 3 * TKeyWindows::FirstWindow);
    const auto at = [&](int row) { return rows.mid(row, View::Window); };

    view.DataSet.First();
    QCOMPARE(windowKeys(view, table.Key), at(0));
    // Every row forward, across windows.
    QStringList walked;
    for (; !view.DataSet.Eof(); view.DataSet.Next())
        walked << activeKey(view, table.Key);
    QCOMPARE(walked, rows);
    // The last rows, and every row back from the last.
    view.DataSet.Last();
    QCOMPARE(activeKey(view, table.Key), rows.last());
    QCOMPARE(windowKeys(view, table.Key), rows.mid(rows.size() - View::Window));
    QStringList back;
    for (; !view.DataSet.Bof(); view.DataSet.Prior())
        back.prepend(activeKey(view, table.Key));
    QCOMPARE(back, rows);
    // Pages either way from the middle and from the end.
    view.DataSet.First();
    QCOMPARE(view.DataSet.MoveBy(600), 600);
    QCOMPARE(activeKey(view, table.Key), rows[600]);
    QCOMPARE(view.DataSet.MoveBy(-350), -350);
    QCOMPARE(activeKey(view, table.Key), rows[250]);
    QCOMPARE(view.DataSet.MoveBy(View::Window), View::Window);
    QCOMPARE(activeKey(view, table.Key), rows[250 + View::Window]);
    view.DataSet.Last();
    QCOMPARE(view.DataSet.MoveBy(-View::Window), -View::Window);
    QCOMPARE(activeKey(view, table.Key), rows[rows.size() - 1 - View::Window]);
    QCOMPARE(view.DataSet.MoveBy(2 * View::Window), View::Window);
    QCOMPARE(activeKey(view, table.Key), rows.last());
    // Back on a row by its key: read again, then on from there.
    view.DataSet.First();
    view.DataSet.MoveBy(420);
    view.DataSet.Refresh();
    QCOMPARE(activeKey(view, table.Key), rows[420]);
    QCOMPARE(view.DataSet.MoveBy(-1), -1);
    QCOMPARE(activeKey(view, table.Key), rows[419]);
    QCOMPARE(view.DataSet.MoveBy(2), 2);
    QCOMPARE(activeKey(view, table.Key), rows[421]);
}

void TestKeyWindows::driverCursorKept_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<TableCase>("table");
    const TableCase integerKey = keyedById(QStringLiteral("id integer PRIMARY KEY, v integer"),
                                           QStringLiteral("(i * 7919) % %1, i").arg(Rows));
    for (const char* config : {"sqlite", "postgres"}) {
        QTest::addRow("%s, view", config) << config << "view" << integerKey;
        QTest::addRow("%s, table without a key", config)
            << config << "keyless"
            << keyedById(QStringLiteral("id integer, v integer"), integerKey.Values);
        QTest::addRow("%s, typed SQL", config) << config << "sql" << integerKey;
    }
    // SQLite ODBC hands doubles over rounded: a seek from one could pass rows over.
    QTest::addRow("sqlite, sorted by a double")
        << "sqlite"
        << "double sort"
        << keyedById(QStringLiteral("id integer PRIMARY KEY, v double"),
                     QStringLiteral("(i * 7919) % %1, i / 3.0").arg(Rows));
    // So is a key of doubles, or of dates (kept as text): such a key is compared as read.
    const auto byValue = [](const QString& columns, const QString& values) {
        return TableCase{columns, values, {QStringLiteral("v")}, QStringLiteral("v"), {}, {}};
    };
    QTest::addRow("sqlite, key of doubles")
        << "sqlite"
        << "table"
        << byValue(QStringLiteral("id double NOT NULL PRIMARY KEY, v integer"),
                   QStringLiteral("i / 3.0, i"));
    QTest::addRow("sqlite, key of dates")
        << "sqlite"
        << "table"
        << byValue(QStringLiteral("id date NOT NULL PRIMARY KEY, v integer"),
                   QStringLiteral("date('2000-01-01', '+' || i || ' days'), i"));
    // SQLite lets a key not declared NOT NULL hold NULL, but for the rowid: windows by such a
    // key would pass those rows over. (SQLite ODBC describes `text` as long text, which no
    // window compares either.)
    const QString nullEvery500 = QStringLiteral("CASE WHEN i % 500 = 0 THEN NULL ELSE %1 END, i");
    QTest::addRow("sqlite, text key holding NULL")
        << "sqlite"
        << "table"
        << byValue(QStringLiteral("id text PRIMARY KEY, v integer"),
                   nullEvery500.arg(QStringLiteral("'k' || i")));
    QTest::addRow("sqlite, varchar key holding NULL")
        << "sqlite"
        << "table"
        << byValue(QStringLiteral("id varchar(20) PRIMARY KEY, v integer"),
                   nullEvery500.arg(QStringLiteral("'k' || i")));
    // Not the rowid, by a quirk of SQLite's.
    QTest::addRow("sqlite, INTEGER PRIMARY KEY DESC holding NULL")
        << "sqlite"
        << "table"
        << byValue(QStringLiteral("id integer PRIMARY KEY DESC, v integer"),
                   nullEvery500.arg(QStringLiteral("i")));
    QTest::addRow("sqlite, int key not declared NOT NULL")
        << "sqlite"
        << "table"
        << byValue(QStringLiteral("id int PRIMARY KEY, v integer"), QStringLiteral("i, i"));
    // psqlODBC fetching through a server-side cursor builds no whole result.
    QTest::addRow("postgres, UseDeclareFetch=1") << "declare fetch"
                                                 << "table" << integerKey;
}

void TestKeyWindows::driverCursorKept() {
    QFETCH(QString, config);
    QFETCH(QString, kind);
    QFETCH(TableCase, table);
    REQUIRE_DRIVER(config);
    const QString name = make(config, table);
    QString shown = name;
    if (kind == QLatin1String("view")) {
        shown = name + QStringLiteral("_view");
        FDrivers->exec(driverOf(config),
                       {QStringLiteral("DROP VIEW IF EXISTS %1").arg(shown),
                        QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %2").arg(shown, name)});
    }
    View view;
    connect(config, view);
    if (kind == QLatin1String("sql"))
        view.openSql(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(name), false);
    else
        view.openTable(shown, false);
    if (kind == QLatin1String("double sort"))
        view.DataSet.SetRowCriteria({{TSortKey{QStringLiteral("v"), false}}, {}});
    QVERIFY(!view.DataSet.ReadingKeyWindows());
    QStringList rows = expected(config, name, table);
    QStringList walked;
    for (view.DataSet.First(); !view.DataSet.Eof(); view.DataSet.Next())
        walked << activeKey(view, table.Key);
    // A view and a table without a key come in the database's own order.
    if (kind != QLatin1String("sql")) {
        std::sort(walked.begin(), walked.end());
        std::sort(rows.begin(), rows.end());
    }
    QCOMPARE(walked, rows);
    if (driverOf(config) == QLatin1String("sqlite"))
        QCOMPARE(walked, sqlite3Rows(name, table, kind != QLatin1String("sql")));
    // And back from the last row.
    QStringList back;
    for (view.DataSet.Last(); !view.DataSet.Bof(); view.DataSet.Prior())
        back.prepend(activeKey(view, table.Key));
    if (kind != QLatin1String("sql"))
        std::sort(back.begin(), back.end());
    QCOMPARE(back, rows);
    view.DataSet.Last();
    QCOMPARE(view.DataSet.RecordCount(), View::Window);
}

void TestKeyWindows::changesTakenBack_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("row");
    for (const char* config : {"sqlite", "postgres", "generated"}) {
        QTest::addRow("%s, in the middle", config) << config << 640;
        QTest::addRow("%s, at the end", config) << config << Rows - 1;
    }
}

void TestKeyWindows::changesTakenBack() {
    QFETCH(QString, config);
    QFETCH(int, row);
    REQUIRE_DRIVER(config);
    const TableCase table =
        keyedById(QStringLiteral("id integer PRIMARY KEY, v integer, note text"),
                  QStringLiteral("i, i % 50, 'note ' || i"));
    const QString name = make(config, table);
    const QStringList columns{QStringLiteral("id"), QStringLiteral("v"), QStringLiteral("note")};
    const Snapshot before = FTables->take(driverOf(config), name, columns, QStringLiteral("id"));
    View view;
    connect(config, view);
    view.openTable(name, true);
    QVERIFY(view.DataSet.ReadingKeyWindows());
    const QString key = QString::number(row + 1);
    const auto goTo = [&] {
        if (row == Rows - 1)
            view.DataSet.Last();
        else
            QVERIFY(view.goTo(key));
        QCOMPARE(view.field(QStringLiteral("id"))->DisplayText(), key);
    };

    // A change shows as posted after the grid has moved away and back.
    goTo();
    view.field(QStringLiteral("v"))->SetText(QStringLiteral("4711"));
    view.DataSet.Post();
    view.DataSet.First();
    goTo();
    QCOMPARE(view.field(QStringLiteral("v"))->DisplayText(), QStringLiteral("4711"));
    Snapshot changed = before;
    changed[row][1] = IntegrityTables::number(driverOf(config), QStringLiteral("4711"));
    QCOMPARE(FTables->take(driverOf(config), name, columns, QStringLiteral("id")), changed);

    // A deleted row is passed over, from either side.
    view.DataSet.Delete();
    view.DataSet.First();
    QVERIFY(!view.goTo(key));
    view.DataSet.Last();
    while (!view.DataSet.Bof() && view.field(QStringLiteral("id"))->DisplayText() != key)
        view.DataSet.Prior();
    QVERIFY(view.field(QStringLiteral("id"))->DisplayText() != key);
    Snapshot deleted = changed;
    deleted.removeAt(row);
    QCOMPARE(FTables->take(driverOf(config), name, columns, QStringLiteral("id")), deleted);

    // Both taken back, last first: the table as it was.
    view.DataSet.Undo();
    QCOMPARE(FTables->take(driverOf(config), name, columns, QStringLiteral("id")), changed);
    view.DataSet.Undo();
    QCOMPARE(FTables->take(driverOf(config), name, columns, QStringLiteral("id")), before);
    view.DataSet.First();
    goTo();
    QCOMPARE(view.field(QStringLiteral("v"))->DisplayText(), QString::number((row + 1) % 50));
    // The long value read by the row's key.
    QByteArray note;
    view.DataSet.ReadValue(view.field(QStringLiteral("note"))->Index(),
                           [&note](QByteArrayView piece, qint64) {
                               note.append(piece);
                               return true;
                           });
    QCOMPARE(note, QByteArray("note ") + key.toLatin1());
}

// The table as it is at each fetch: a row someone else deletes after the open is not shown
// when the grid reaches its place, one added is.
void TestKeyWindows::othersChangesShowAsFetched() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const TableCase table =
        keyedById(QStringLiteral("id integer PRIMARY KEY, v integer"), QStringLiteral("i, i"));
    const QString name = make(driver, table);
    View view;
    connect(driver, view);
    view.openTable(name, false);
    QVERIFY(view.DataSet.ReadingKeyWindows());
    QCOMPARE(windowKeys(view, table.Key), (QStringList{"1", "2", "3", "4", "5"}));
    FDrivers->exec(driver, {QStringLiteral("DELETE FROM %1 WHERE id = 600").arg(name),
                            QStringLiteral("INSERT INTO %1 VALUES (5000, 1)").arg(name)});
    const QStringList rows = expected(driver, name, table);
    QVERIFY(!rows.contains(QStringLiteral("600")));
    QCOMPARE(rows.last(), QStringLiteral("5000"));
    QStringList walked;
    for (; !view.DataSet.Eof(); view.DataSet.Next())
        walked << activeKey(view, table.Key);
    QCOMPARE(walked, rows);
}

QTEST_GUILESS_MAIN(TestKeyWindows)
#include "tst_keywindows.moc"
