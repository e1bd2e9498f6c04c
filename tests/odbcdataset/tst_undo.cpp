// Every change saved through the data set is taken back, last first, and the table is then as it
// was before the change, byte for byte, read by the database itself on another connection; a
// change taken back shows in the data set as the database now holds the row. Where taking back
// would overwrite someone else's change, or could not put back what was there, nothing is
// written. On each driver configuration: SQLite ODBC, psqlODBC with its positioned operations,
// and psqlODBC without them (generated statements).
#include "ConnectionDetailsFor.h"
#include "EditingDrivers.h"
#include "ErrorOf.h"
#include "IntegrityTables.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TChangeHistory.h"
#include "TODBCCatalog.h"
#include "TestOdbcConfig.h"

#include <QtTest>

#include <optional>

using namespace testsupport;

namespace {

using View = EditedView;

/// The configurations, as EditingDrivers names them.
const char* const Drivers[] = {"sqlite", "postgres", "generated"};

} // namespace

class TestUndo : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;
    std::optional<IntegrityTables> FTables;

    static bool isSqlite(const QString& driver) { return EditingDrivers::isSqlite(driver); }
    /// The kinds table with its columns, and `view` on it, editable.
    QString openKinds(const QString& driver, View& view, QStringList& columns) {
        const QString table = FTables->kindsTable(driver, columns);
        FDrivers->connectTo(driver, view.Db);
        view.openTable(table, true);
        return table;
    }
    /// A table of `columns` with `rows`, and `view` on it, editable.
    QString openFresh(const QString& driver, View& view, const QString& prefix,
                      const QString& columns, const QStringList& rows) {
        const QString table = FTables->freshTable(driver, prefix, columns, rows);
        FDrivers->connectTo(driver, view.Db);
        view.openTable(table, true);
        return table;
    }
    Snapshot take(const QString& driver, const QString& table, const QStringList& columns,
                  const QString& order = QStringLiteral("id")) {
        return FTables->take(driver, table, columns, order);
    }
    void exec(const QString& driver, const QString& statement) {
        FDrivers->exec(driver, {statement});
    }
    /// Undo, which must fail; its message.
    static QString refusal(View& view) {
        const QString message = errorOf([&] { view.DataSet.Undo(); });
        return message.isEmpty() ? QStringLiteral("(no error)") : message;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }

    void updateTakenBack_data();
    void updateTakenBack();
    void insertTakenBack_data();
    void insertTakenBack();
    void deleteTakenBack_data();
    void deleteTakenBack();
    void othersChangeStops_data();
    void othersChangeStops();
    void declined_data();
    void declined();
    void twoColumnKey_data() { EditingDrivers::addRows(); }
    void twoColumnKey();
    void lastFirst_data() { EditingDrivers::addRows(); }
    void lastFirst();
    void rowOutOfSight_data() { EditingDrivers::addRows(); }
    void rowOutOfSight();
    void closingForgets_data() { EditingDrivers::addRows(); }
    void closingForgets();
    void accessFileHasNothingToUndo();
};

void TestUndo::initTestCase() {
    FDrivers.emplace(FOdbc, QStringLiteral("Undo"));
    FTables.emplace(*FDrivers);
}

#define REQUIRE_DRIVER(driver) REQUIRE_EDITING_DRIVER(*FDrivers, driver)

void TestUndo::updateTakenBack_data() {
    QTest::addColumn<QString>("driver");
    // Typed into row 2 in turn, field by field; a null string sets NULL.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("typed");
    for (const char* driver : Drivers) {
        const auto add = [driver](const char* what, const QStringList& fields,
                                  const QStringList& typed) {
            QTest::addRow("%s, %s", driver, what) << driver << fields << typed;
        };
        add("text", {"padded"}, {"new  "});
        add("text to NULL", {"padded"}, {QString()});
        add("NULL to text", {"empty"}, {"x"});
        add("timestamp", {"ts"}, {"2024-12-31 23:59:58.5"});
        add("date", {"d"}, {"2020-02-29"});
        add("double", {"dbl"}, {"1.25"});
        add("integer", {"small"}, {"12"});
        add("two columns", {"padded", "big"}, {"both", "7"});
        add("the key", {"id"}, {"20"});
        add("the key and a text", {"id", "over"}, {"21", "changed"});
    }
}

void TestUndo::updateTakenBack() {
    QFETCH(QString, driver);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, typed);
    REQUIRE_DRIVER(driver);
    QStringList columns;
    View view;
    const QString table = openKinds(driver, view, columns);
    const Snapshot before = take(driver, table, columns);
    QVERIFY(view.goTo(QStringLiteral("2")));
    const QStringList shownBefore = view.row(view.DataSet.ActiveRecord());
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Nothing to undo"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (typed[i].isNull())
            view.field(fields[i])->SetValue(QVariant());
        else
            view.field(fields[i])->SetText(typed[i]);
    }
    view.DataSet.Post();
    QVERIFY(take(driver, table, columns) != before);
    QVERIFY(view.DataSet.CanUndo());
    const QString key = fields.contains(QStringLiteral("id")) ? typed[0] : QStringLiteral("2");
    const QString listed = fields.size() == 1 ? fields[0] : fields.join(QStringLiteral(" and "));
    QCOMPARE(view.DataSet.UndoText(),
             QStringLiteral("Undo the change of %1 in row id = %2").arg(listed, key));

    view.DataSet.Undo();
    QCOMPARE(take(driver, table, columns), before);
    QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(view.row(view.DataSet.ActiveRecord()), shownBefore);
    QVERIFY(!view.DataSet.CanUndo());
    // The row is found again as it is now, by the data set and in the table.
    view.field(QStringLiteral("padded"))->SetText(QStringLiteral("after"));
    view.DataSet.Post();
    Snapshot expected = before;
    expected[1][columns.indexOf(QStringLiteral("padded"))] = QStringLiteral("'after'");
    QCOMPARE(take(driver, table, columns), expected);
}

void TestUndo::insertTakenBack_data() {
    QTest::addColumn<QString>("driver");
    // Whether the key is typed, or given by the database.
    QTest::addColumn<bool>("keyTyped");
    // Whether the last rows were fetched since: a cursor that added the row (psqlODBC's) gives
    // it there.
    QTest::addColumn<bool>("atTheEnd");
    for (const char* driver : Drivers) {
        QTest::addRow("%s, key typed", driver) << driver << true << false;
        QTest::addRow("%s, key given by the database", driver) << driver << false << false;
        QTest::addRow("%s, key typed, at the end", driver) << driver << true << true;
        QTest::addRow("%s, key given by the database, at the end", driver)
            << driver << false << true;
    }
}

void TestUndo::insertTakenBack() {
    QFETCH(QString, driver);
    QFETCH(bool, keyTyped);
    QFETCH(bool, atTheEnd);
    REQUIRE_DRIVER(driver);
    const QString key = isSqlite(driver) ? QStringLiteral("integer") : QStringLiteral("serial");
    const QStringList columns{"id", "name", "qty", "ts", "note"};
    View view;
    const QString table = openFresh(
        driver, view, QStringLiteral("added"),
        QStringLiteral("id %1 PRIMARY KEY, name varchar(20), qty integer DEFAULT 7, ts timestamp, "
                       "note text DEFAULT 'a long default'")
            .arg(key),
        {"1, 'one', 1, '2024-01-02 03:04:05', NULL", "2, 'two', NULL, NULL, 'note'"});
    if (!isSqlite(driver))
        exec(driver, QStringLiteral("SELECT setval('%1_id_seq', 2)").arg(table));
    const Snapshot before = take(driver, table, columns);
    const QStringList windowBefore = view.keys();
    view.DataSet.Append();
    if (keyTyped)
        view.field(QStringLiteral("id"))->SetText(QStringLiteral("10"));
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("added"));
    view.field(QStringLiteral("ts"))->SetText(QStringLiteral("2024-05-06 07:08:09.5"));
    view.DataSet.Post();
    QCOMPARE(take(driver, table, columns).size(), 3);
    QCOMPARE(view.DataSet.UndoText(), keyTyped ? QStringLiteral("Undo the insert of row id = 10")
                                               : QStringLiteral("Undo the insert of the new row"));
    QVERIFY(view.keys().contains(keyTyped ? QStringLiteral("10") : QString()));
    if (atTheEnd) {
        view.DataSet.Last();
        const QStringList cursorRows = view.keys();
        view.DataSet.First();
        QCOMPARE(view.keys(), cursorRows);
        QCOMPARE(cursorRows.size(), driver == QLatin1String("postgres") ? 3 : 2);
    }

    view.DataSet.Undo();
    QCOMPARE(take(driver, table, columns), before);
    // The new row is gone from the window, and from the cursor's end where the cursor held it.
    QCOMPARE(view.keys(), windowBefore);
    view.DataSet.Last();
    QCOMPARE(view.keys(), windowBefore);
    QVERIFY(!view.DataSet.CanUndo());
}

void TestUndo::deleteTakenBack_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("id");
    for (const char* driver : Drivers) {
        // SQLite ODBC hands the first row's double over rounded (see declined).
        if (qstrcmp(driver, "sqlite") != 0)
            QTest::addRow("%s, long and binary values", driver) << driver << "1";
        QTest::addRow("%s, other long and binary values", driver) << driver << "2";
        QTest::addRow("%s, NULLs", driver) << driver << "3";
    }
}

void TestUndo::deleteTakenBack() {
    QFETCH(QString, driver);
    QFETCH(QString, id);
    REQUIRE_DRIVER(driver);
    QStringList columns;
    View view;
    const QString table = openKinds(driver, view, columns);
    const Snapshot before = take(driver, table, columns);
    QVERIFY(view.goTo(id));
    const QStringList shownBefore = view.row(view.DataSet.ActiveRecord());
    view.DataSet.Delete();
    QCOMPARE(take(driver, table, columns).size(), 2);
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Undo the delete of row id = %1").arg(id));

    view.DataSet.Undo();
    QCOMPARE(take(driver, table, columns), before);
    // The row is back where it was, the active one.
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), id);
    QCOMPARE(view.row(view.DataSet.ActiveRecord()), shownBefore);
    if (driver == QLatin1String("postgres")) {
        // psqlODBC's cursor deleted the row itself and holds it no more: the row added back is
        // the data set's own, as a new row is, until the table is opened again.
        QVERIFY(!errorOf([&] { view.DataSet.Edit(); }).isEmpty());
        view.DataSet.Close();
        view.DataSet.Open();
    }
    // Among the others (PostgreSQL gives a row added anew last), changed and deleted again
    // like any other row.
    view.DataSet.Last();
    view.DataSet.First();
    QStringList keys = view.keys();
    if (driver == QLatin1String("postgres"))
        keys.sort();
    QCOMPARE(keys, (QStringList{"1", "2", "3"}));
    QVERIFY(view.goTo(id));
    view.field(QStringLiteral("empty"))->SetText(QStringLiteral("again"));
    view.DataSet.Post();
    Snapshot expected = before;
    expected[id.toInt() - 1][columns.indexOf(QStringLiteral("empty"))] = QStringLiteral("'again'");
    QCOMPARE(take(driver, table, columns), expected);
    view.DataSet.Delete();
    expected.removeAt(id.toInt() - 1);
    QCOMPARE(take(driver, table, columns), expected);
}

void TestUndo::othersChangeStops_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("change");
    for (const char* driver : Drivers)
        for (const char* change : {"update", "insert", "delete"})
            QTest::addRow("%s, %s", driver, change) << driver << change;
}

void TestUndo::othersChangeStops() {
    // Someone else changes the row between the change and taking it back: nothing is written.
    QFETCH(QString, driver);
    QFETCH(QString, change);
    REQUIRE_DRIVER(driver);
    const QStringList columns{"id", "name", "qty"};
    View view;
    const QString table =
        openFresh(driver, view, QStringLiteral("others"),
                  QStringLiteral("id integer PRIMARY KEY, name varchar(10), qty integer"),
                  {"1, 'one', 1", "2, 'two', 2"});
    QString theirs;
    if (change == QLatin1String("update")) {
        view.field(QStringLiteral("name"))->SetText(QStringLiteral("ours"));
        view.DataSet.Post();
        theirs = QStringLiteral("UPDATE %1 SET name = 'theirs' WHERE id = 1");
    } else if (change == QLatin1String("insert")) {
        view.DataSet.Append();
        view.field(QStringLiteral("id"))->SetText(QStringLiteral("3"));
        view.field(QStringLiteral("name"))->SetText(QStringLiteral("ours"));
        view.DataSet.Post();
        theirs = QStringLiteral("UPDATE %1 SET name = 'theirs' WHERE id = 3");
    } else {
        view.DataSet.Delete();
        theirs = QStringLiteral("INSERT INTO %1 VALUES (1, 'theirs', 9)");
    }
    exec(driver, theirs.arg(table));
    const Snapshot others = take(driver, table, columns);
    const QString message = refusal(view);
    if (change == QLatin1String("delete"))
        QVERIFY2(message != QLatin1String("(no error)"), qPrintable(message)); // the key is taken
    else
        QCOMPARE(message, QStringLiteral("No Data Found"));
    QCOMPARE(take(driver, table, columns), others);
    // Refused for good: nothing else was changed, so nothing is left to take back.
    QVERIFY(!view.DataSet.CanUndo());
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Nothing to undo"));
}

void TestUndo::declined_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    for (const char* driver : Drivers) {
        const bool sqlite = qstrcmp(driver, "sqlite") == 0;
        const auto add = [driver](const char* what, const QString& text) {
            QTest::addRow("%s, %s", driver, what) << driver << what << text;
        };
        // psqlODBC hands every value over exactly.
        if (sqlite)
            add("value not handed over exactly",
                QStringLiteral("The delete of row id = 1 cannot be undone: the driver does not "
                               "hand the value of dbl over exactly as the database keeps it."));
        add("long values beyond the bound",
            QStringLiteral("The delete of row id = 1 cannot be undone: its long values hold more "
                           "than 16 MiB, which are not kept."));
        add("statement's rows",
            QStringLiteral("The delete of row id = 1 cannot be undone: the rows shown do not hold "
                           "every column of the table."));
        add("new row like another",
            QStringLiteral("Other rows hold the values typed into the new row too, and its key "
                           "was given by the database: the row cannot be told apart from them."));
    }
}

void TestUndo::declined() {
    // What could not be put back as it was is not taken back at all, and says why.
    QFETCH(QString, driver);
    QFETCH(QString, what);
    QFETCH(QString, text);
    REQUIRE_DRIVER(driver);
    const bool sqlite = isSqlite(driver);
    QStringList columns;
    View view;
    QString table;
    if (what == QLatin1String("value not handed over exactly")) {
        table = openKinds(driver, view, columns);
        view.DataSet.Delete();
    } else if (what == QLatin1String("long values beyond the bound")) {
        columns = QStringList{"id", "length(data)", "note"};
        const qsizetype bytes = TChangeHistory::RowLongValuesLimit + 1;
        table = openFresh(
            driver, view, QStringLiteral("big"),
            QStringLiteral("id integer PRIMARY KEY, data %1, note text")
                .arg(sqlite ? QStringLiteral("blob") : QStringLiteral("bytea")),
            {QStringLiteral("1, %1, 'small'")
                 .arg(sqlite ? QStringLiteral("zeroblob(%1)").arg(bytes)
                             : QStringLiteral("decode(repeat('00', %1), 'hex')").arg(bytes))});
        view.DataSet.Delete();
    } else if (what == QLatin1String("statement's rows")) {
        // Typed SQL may leave columns out, which would come back with their defaults.
        columns = QStringList{"id", "name", "qty"};
        table = FTables->freshTable(
            driver, QStringLiteral("typed"),
            QStringLiteral("id integer PRIMARY KEY, name varchar(10), qty integer DEFAULT 7"),
            {"1, 'one', 1"});
        FDrivers->connectTo(driver, view.Db);
        view.openSql(QStringLiteral("SELECT id, name FROM %1").arg(table), true);
        view.DataSet.Delete();
    } else {
        columns = QStringList{"id", "name"};
        table = openFresh(driver, view, QStringLiteral("alike"),
                          QStringLiteral("id %1 PRIMARY KEY, name varchar(10)")
                              .arg(sqlite ? QStringLiteral("integer") : QStringLiteral("serial")),
                          {"1, 'same'"});
        if (!sqlite)
            exec(driver, QStringLiteral("SELECT setval('%1_id_seq', 1)").arg(table));
        view.DataSet.Append();
        view.field(QStringLiteral("name"))->SetText(QStringLiteral("same"));
        view.DataSet.Post();
    }
    const Snapshot changed = take(driver, table, columns);
    QVERIFY(view.DataSet.CanUndo());
    if (what != QLatin1String("new row like another"))
        QCOMPARE(view.DataSet.UndoText(), text);
    QCOMPARE(refusal(view), text);
    QCOMPARE(take(driver, table, columns), changed);
    QVERIFY(!view.DataSet.CanUndo());
}

void TestUndo::twoColumnKey() {
    // The rows come in an order other than their keys', and the key is not SQLite's rowid.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const QStringList columns{"a", "b", "note"};
    const QString order = QStringLiteral("a, b");
    View view;
    const QString table = openFresh(driver, view, QStringLiteral("pt"),
                                    QStringLiteral("a integer NOT NULL, b integer NOT NULL, "
                                                   "note varchar(10), PRIMARY KEY (a, b)"),
                                    {"1, 3402, 'x'", "1, 3389, 'y'", "1, 3390, 'z'", "2, 1, 'w'"});
    const Snapshot original = take(driver, table, columns, order);
    const auto goTo = [&](const QString& b) {
        view.DataSet.First();
        while (view.field(QStringLiteral("b"))->DisplayText() != b && !view.DataSet.Eof())
            view.DataSet.Next();
        QCOMPARE(view.field(QStringLiteral("b"))->DisplayText(), b);
    };
    QList<Snapshot> states{original};
    goTo(QStringLiteral("3389"));
    view.DataSet.Delete();
    states << take(driver, table, columns, order);
    goTo(QStringLiteral("3390"));
    view.field(QStringLiteral("note"))->SetText(QStringLiteral("changed"));
    view.DataSet.Post();
    states << take(driver, table, columns, order);
    goTo(QStringLiteral("1"));
    view.field(QStringLiteral("b"))->SetText(QStringLiteral("5"));
    view.DataSet.Post();
    states << take(driver, table, columns, order);
    view.DataSet.Append();
    view.field(QStringLiteral("a"))->SetText(QStringLiteral("3"));
    view.field(QStringLiteral("b"))->SetText(QStringLiteral("3"));
    view.DataSet.Post();
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Undo the insert of row a = 3, b = 3"));
    const QStringList texts{"Undo the change of b in row a = 2, b = 5",
                            "Undo the change of note in row a = 1, b = 3390",
                            "Undo the delete of row a = 1, b = 3389"};
    for (qsizetype step = 0; step < 4; ++step) {
        view.DataSet.Undo();
        QCOMPARE(take(driver, table, columns, order), states[states.size() - 1 - step]);
        if (step < texts.size())
            QCOMPARE(view.DataSet.UndoText(), texts[step]);
    }
    QVERIFY(!view.DataSet.CanUndo());
}

void TestUndo::lastFirst() {
    // Changes of the same row one upon another, its delete among them: each is taken back from
    // the row as the one after it left it.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    const QStringList columns{"id", "name"};
    View view;
    const QString table = openFresh(driver, view, QStringLiteral("stack"),
                                    QStringLiteral("id integer PRIMARY KEY, name varchar(20)"),
                                    {"1, 'one'", "2, 'two'", "3, 'three'"});
    QList<Snapshot> states{take(driver, table, columns)};
    QVERIFY(view.goTo(QStringLiteral("2")));
    for (const char* name : {"a", "b"}) {
        view.field(QStringLiteral("name"))->SetText(QLatin1String(name));
        view.DataSet.Post();
        states << take(driver, table, columns);
    }
    view.field(QStringLiteral("id"))->SetText(QStringLiteral("20"));
    view.DataSet.Post();
    states << take(driver, table, columns);
    view.DataSet.Delete();
    states << take(driver, table, columns);
    QVERIFY(view.goTo(QStringLiteral("1")));
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("other row"));
    view.DataSet.Post();
    // The other row's change, the delete, the key, then the names.
    for (qsizetype step = states.size() - 1; step >= 0; --step) {
        view.DataSet.Undo();
        QCOMPARE(take(driver, table, columns), states[step]);
        if (step < states.size() - 1)
            QCOMPARE(view.DataSet.Fields(0)->DisplayText(),
                     step == states.size() - 2 ? QStringLiteral("20") : QStringLiteral("2"));
    }
    QVERIFY(!view.DataSet.CanUndo());
}

void TestUndo::rowOutOfSight() {
    // The row taken back is shown wherever the grid stood: its window is filled around it.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    QStringList rows;
    for (int id = 1; id <= 30; ++id)
        rows << QStringLiteral("%1, 'r%1'").arg(id);
    View view;
    const QString table =
        openFresh(driver, view, QStringLiteral("far"),
                  QStringLiteral("id integer PRIMARY KEY, name varchar(10)"), rows);
    const Snapshot before = take(driver, table, {"id", "name"});
    for (const char* id : {"4", "9"}) {
        QVERIFY(view.goTo(QLatin1String(id)));
        view.field(QStringLiteral("name"))->SetText(QStringLiteral("changed"));
        view.DataSet.Post();
    }
    QVERIFY(view.goTo(QStringLiteral("20")));
    view.DataSet.Delete();
    view.DataSet.Last();
    // The delete, then the changes, each row the active one once taken back.
    for (const char* id : {"20", "9", "4"}) {
        view.DataSet.Undo();
        QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QLatin1String(id));
        QCOMPARE(view.field(QStringLiteral("name"))->DisplayText(),
                 QStringLiteral("r") + QLatin1String(id));
        QCOMPARE(view.DataSet.RecordCount(), View::Window);
        view.DataSet.Last();
    }
    QCOMPARE(take(driver, table, {"id", "name"}), before);
    // The cursor goes on from the row shown.
    QVERIFY(view.goTo(QStringLiteral("4")));
    view.DataSet.Next();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("5"));
}

void TestUndo::closingForgets() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    View view;
    openFresh(driver, view, QStringLiteral("forgets"),
              QStringLiteral("id integer PRIMARY KEY, name varchar(10)"), {"1, 'one'"});
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("typed"));
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Undo the typing in this row, not saved yet"));
    view.DataSet.Undo();
    QCOMPARE(view.field(QStringLiteral("name"))->DisplayText(), QStringLiteral("one"));
    QVERIFY(!view.DataSet.CanUndo());
    view.field(QStringLiteral("name"))->SetText(QStringLiteral("saved"));
    view.DataSet.Post();
    QVERIFY(view.DataSet.CanUndo());
    view.DataSet.Close();
    QVERIFY(!view.DataSet.CanUndo());
    view.DataSet.Open();
    QVERIFY(!view.DataSet.CanUndo());
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Nothing to undo"));
    view.DataSet.Undo();
    QCOMPARE(view.field(QStringLiteral("name"))->DisplayText(), QStringLiteral("saved"));
    // Read-only, nothing can be changed, so nothing can be taken back.
    view.DataSet.Close();
    view.DataSet.SetEditable(false);
    view.DataSet.Open();
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Nothing to undo: the rows are read-only"));
}

void TestUndo::accessFileHasNothingToUndo() {
    // MDB Tools opens Access files read-only, whatever was chosen: no change is ever saved.
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    View view;
    setConnectionProperties(view.Db, detailsfor::accessFile(dateTestDatabasePath()));
    view.openTable(QStringLiteral("DateTest"), true);
    QVERIFY(!view.DataSet.IsEmpty());
    QVERIFY(!errorOf([&] { view.DataSet.Delete(); }).isEmpty());
    QVERIFY(!view.DataSet.CanUndo());
    QCOMPARE(view.DataSet.UndoText(), QStringLiteral("Nothing to undo"));
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
