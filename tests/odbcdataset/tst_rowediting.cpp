// Rows changed, added, deleted and read again through the ODBC data set, on real drivers: by
// the cursor's positioned operations, and by generated statements where the cursor offers none.
#include "EODBC.h"
#include "EditingDrivers.h"
#include "ErrorOf.h"
#include "LinkedDataSet.h"
#include "OdbcEnvironment.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"

#include <QRegularExpression>
#include <QtTest>

#include <optional>

using namespace testsupport;

Q_DECLARE_METATYPE(TDataSetState)

namespace {

constexpr int Window = 5;

QString noKeyMessage() {
    return QStringLiteral("Unable to determine primary columns:  set PrimaryCols property.");
}
constexpr int Rows = 12;
/// Longer than one piece of a long value.
constexpr int LongNote = 70000;

/// A data set on a connection, with a control's window of rows.
struct View : LinkedDataSet {
    View() : LinkedDataSet(Window) {}
    void openEditable(const QString& table) { LinkedDataSet::openTable(table, true); }
    void openSql(const QString& sql) {
        DataSet.SetSQL(sql);
        DataSet.SetEditable(false);
        DataSet.Open();
    }
    QString cell(const QString& field) const { return DataSet.FindField(field)->DisplayText(); }
    /// Makes the row with key `id` the active one.
    void goTo(int id) {
        DataSet.First();
        while (DataSet.Fields(0)->Value().toInt() != id && !DataSet.Eof())
            DataSet.Next();
        QCOMPARE(DataSet.Fields(0)->Value().toInt(), id);
    }
    void set(const QString& field, const QVariant& value) {
        DataSet.FindField(field)->SetValue(value);
    }
};

} // namespace

class TestRowEditing : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    std::optional<EditingDrivers> FDrivers;

    void connectTo(const QString& driver, THdbc& db) { FDrivers->connectTo(driver, db); }
    /// One row of a statement's result, read on a connection of its own.
    QStringList query(const QString& driver, const QString& sql) {
        View reader;
        connectTo(driver, reader.Db);
        reader.openSql(sql);
        QStringList texts;
        for (int field = 0; field < reader.DataSet.FieldCount(); ++field)
            texts << reader.DataSet.Fields(field)->DisplayText();
        return texts;
    }
    void exec(const QString& driver, const QStringList& statements) {
        FDrivers->exec(driver, statements);
    }
    /// Lowercase names: both databases fold them the same way when unquoted.
    void createTable(const QString& driver, const QString& table) {
        const bool sqlite = driver == QLatin1String("sqlite");
        const QString blob = sqlite ? QStringLiteral("blob") : QStringLiteral("bytea");
        QStringList statements{
            QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
            QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, short varchar(5), "
                           "padded varchar(20), qty integer DEFAULT 7, note text, data %2, "
                           "price double precision, dec numeric(30,10))")
                .arg(table, blob)};
        for (int id = 1; id <= Rows; ++id)
            statements << QStringLiteral("INSERT INTO %1 (id, short, padded, qty, price) VALUES "
                                         "(%2, 'r%2', 'ends   ', %2, 0.1)")
                              .arg(table)
                              .arg(id);
        // Values the bindings alter on reading: longer than declared (SQLite keeps them), trailing
        // blanks, a long text over several pieces, bytes.
        statements << QStringLiteral("UPDATE %1 SET note = %2, data = %3 WHERE id = 1")
                          .arg(table,
                               sqlite ? QStringLiteral("replace(hex(zeroblob(%1)), '0', 'n')")
                                            .arg(LongNote / 2)
                                      : QStringLiteral("repeat('n', %1)").arg(LongNote),
                               sqlite ? QStringLiteral("X'00FF10'")
                                      : QStringLiteral("'\\x00ff10'"));
        // SQLite keeps no decimals beyond a double's: the decimal is checked on PostgreSQL.
        if (sqlite)
            statements << QStringLiteral(
                              "UPDATE %1 SET short = 'abcdefghijklmnopqrst' WHERE id = 1")
                              .arg(table);
        else
            statements << QStringLiteral("UPDATE %1 SET short = 'äöüßé', "
                                         "dec = 12345678901234567890.1234567890 WHERE id = 1")
                              .arg(table);
        exec(driver, statements);
    }

    /// A new copy of the test table for this test and row, opened editable in `view`.
    QString openFreshTable(const QString& driver, const QString& prefix, View& view) {
        QString table = prefix + QLatin1Char('_') + QTest::currentDataTag();
        table.remove(QRegularExpression(QStringLiteral("[^a-z_]")));
        createTable(driver, table);
        connectTo(driver, view.Db);
        view.openEditable(table);
        return table;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void init();
    void drivers_data() { EditingDrivers::addRows(); }
    void changedRowSendsOnlyWhatChanged_data() { drivers_data(); }
    void changedRowSendsOnlyWhatChanged();
    void valuesAreWrittenExactlyAsTyped_data() { drivers_data(); }
    void valuesAreWrittenExactlyAsTyped();
    void newRowLeavesEmptyFieldsToDefaults_data() { drivers_data(); }
    void newRowLeavesEmptyFieldsToDefaults();
    void appendedRowStaysAtTheEnd_data() { drivers_data(); }
    void appendedRowStaysAtTheEnd();
    void deletedRowStaysGone_data() { drivers_data(); }
    void deletedRowStaysGone();
    void postedRowKeepsShowingItsValues_data() { drivers_data(); }
    void postedRowKeepsShowingItsValues();
    void refreshReadsTheRowAgain_data() { drivers_data(); }
    void refreshReadsTheRowAgain();
    void updateReachingNoRowFails_data() { drivers_data(); }
    void updateReachingNoRowFails();
    void failedPostKeepsTheTypedValues_data() { drivers_data(); }
    void failedPostKeepsTheTypedValues();
    void generatedStatementTexts();
    void statementsNeedTableAndKey_data();
    void statementsNeedTableAndKey();
    void viewsOpenAndWriteByKey_data();
    void viewsOpenAndWriteByKey();
};

void TestRowEditing::initTestCase() {
    FDrivers.emplace(FOdbc, QStringLiteral("Edit"));
    TestPostgresServer& postgres = FDrivers->postgres();
    if (postgres.isAvailable())
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE keyless (a integer, b text)"),
              QStringLiteral("INSERT INTO keyless VALUES (1, 'one')"),
              QStringLiteral(
                  "CREATE TABLE keyed (id integer PRIMARY KEY, short text, qty integer)"),
              QStringLiteral("INSERT INTO keyed VALUES (2, 'two', 2)")})
            postgres.exec(FDrivers->postgresDatabase(), sql);
}

void TestRowEditing::init() {
    // The rows of every test on PostgreSQL, and the tests without rows, which all use it.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag.isEmpty() || !EditingDrivers::isSqlite(tag))
        REQUIRE_EDITING_DRIVER(*FDrivers, QStringLiteral("postgres"));
}

void TestRowEditing::changedRowSendsOnlyWhatChanged() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("changed"), view);
    const QString untouched = QStringLiteral("SELECT short, length(padded), length(note), "
                                             "length(data), price, CAST(dec AS text) FROM %1 "
                                             "WHERE id = 1")
                                  .arg(table);
    const QStringList before = query(driver, untouched);
    view.goTo(1);
    view.set(QStringLiteral("qty"), 100);
    view.DataSet.Post();
    QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(query(driver, QStringLiteral("SELECT qty FROM %1 WHERE id = 1").arg(table)),
             QStringList{"100"});
    // Untouched: the value longer than its declared size, the trailing blanks, the long text,
    // the bytes, the double and the decimal, exactly as they were.
    QCOMPARE(query(driver, untouched), before);
    QCOMPARE(before.mid(1, 3), (QStringList{"7", QString::number(LongNote), "3"}));
    // Untouched NULLs stay NULL, not empty text, zero or empty bytes.
    view.goTo(2);
    view.set(QStringLiteral("qty"), 200);
    view.DataSet.Post();
    QCOMPARE(
        query(driver, QStringLiteral("SELECT qty, CAST(CASE WHEN note IS NULL AND data IS NULL "
                                     "AND dec IS NULL THEN 'null' END AS varchar(4)) "
                                     "FROM %1 WHERE id = 2")
                          .arg(table)),
        (QStringList{"200", "null"}));
    // A post without any change sends nothing.
    FOdbc.clearTrace();
    view.DataSet.Edit();
    view.DataSet.Post();
    QVERIFY(!FOdbc.traceText().contains(QStringLiteral("Foption = 2"))); // SQL_UPDATE
    QVERIFY(!FOdbc.traceText().contains(QStringLiteral("UPDATE ")));
}

void TestRowEditing::valuesAreWrittenExactlyAsTyped() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("typed"), view);
    view.goTo(2);
    const QString padded = QStringLiteral("It's \"x\"  é ");
    const QString note = QString(40000, QLatin1Char('z')) + QStringLiteral("ß");
    view.set(QStringLiteral("padded"), padded);
    view.set(QStringLiteral("note"), note);
    view.set(QStringLiteral("short"), QVariant());
    view.set(QStringLiteral("price"), 1234.5678);
    view.DataSet.Post();
    QCOMPARE(query(driver, QStringLiteral("SELECT padded, length(padded), length(note), "
                                          "short IS NULL, price FROM %1 WHERE id = 2")
                               .arg(table))
                 .mid(1),
             (QStringList{QString::number(padded.size()), QString::number(note.size()), "1",
                          "1234.5678"}));
    // Empty text is a value, not NULL.
    view.set(QStringLiteral("short"), QStringLiteral(""));
    view.DataSet.Post();
    QCOMPARE(
        query(
            driver,
            QStringLiteral("SELECT short IS NULL, length(short) FROM %1 WHERE id = 2").arg(table)),
        (QStringList{"0", "0"}));
}

void TestRowEditing::newRowLeavesEmptyFieldsToDefaults() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("added"), view);
    const QStringList firstRows = view.keys();
    view.goTo(3);
    view.DataSet.Insert();
    QCOMPARE(view.DataSet.State(), TDataSetState::dsInsert);
    view.set(QStringLiteral("id"), 50);
    view.set(QStringLiteral("short"), QStringLiteral("new"));
    FOdbc.clearTrace();
    view.DataSet.Post();
    QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    // The database supplied the default of the field left empty.
    QCOMPARE(query(driver, QStringLiteral("SELECT short, qty FROM %1 WHERE id = 50").arg(table)),
             (QStringList{"new", "7"}));
    // psqlODBC's cursor adds the row itself, the empty fields left out (SQL_COLUMN_IGNORE);
    // SQLite ODBC's would write them, and psqlODBC with UpdatableCursors=0 offers no adding:
    // there the row goes by statement.
    const bool cursorAdds = driver == QLatin1String("postgres");
    const QString trace = FOdbc.traceText();
    QCOMPARE(trace.contains(QStringLiteral("SQLBulkOperations")), cursorAdds);
    QCOMPARE(trace.contains(QStringLiteral("INSERT INTO")), !cursorAdds);
    // The new row shows where it was added until the table is opened again; it can be neither
    // changed nor deleted there, and scrolling past it keeps the rows in order.
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("50"));
    QVERIFY(!errorOf([&] { view.DataSet.Edit(); }).isEmpty());
    view.DataSet.Next();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("3"));
    view.DataSet.MoveBy(Window);
    view.DataSet.MoveBy(-2 * Window);
    QCOMPARE(view.keys(), firstRows);
    // A new row into which nothing was typed is never sent.
    FOdbc.clearTrace();
    view.DataSet.Insert();
    view.DataSet.Post();
    QVERIFY(!FOdbc.traceText().contains(QStringLiteral("SQLBulkOperations")));
    QVERIFY(!FOdbc.traceText().contains(QStringLiteral("INSERT INTO")));
    view.DataSet.Close();
    view.DataSet.Open();
    view.DataSet.Last();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("50"));
}

void TestRowEditing::appendedRowStaysAtTheEnd() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("appended"), view);
    // Rows come in the table's own order (PostgreSQL moves an updated row to the end).
    const QStringList firstRows = view.keys();
    view.DataSet.Last();
    const QStringList lastRows = view.keys();
    view.DataSet.Append();
    view.set(QStringLiteral("id"), 60);
    view.DataSet.Post();
    const QStringList window = lastRows.mid(1) << QStringLiteral("60");
    QCOMPARE(view.keys(), window);
    // Moving on from the new row finds the end, moving back finds the rows before it. The
    // cursor holds it only where the cursor added it (psqlODBC's, at its end): going to the
    // last row gives it once, as the cursor's last row.
    view.DataSet.Next();
    QVERIFY(view.DataSet.Eof());
    QCOMPARE(view.keys(), window);
    view.DataSet.Prior();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), lastRows.last());
    view.DataSet.First();
    QCOMPARE(view.keys(), firstRows);
    view.DataSet.Last();
    QCOMPARE(view.keys(), driver == QLatin1String("postgres") ? window : lastRows);
    view.DataSet.Close();
    view.DataSet.Open();
    view.DataSet.Last();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("60"));
    QCOMPARE(query(driver, QStringLiteral("SELECT qty FROM %1 WHERE id = 60").arg(table)),
             QStringList{"7"});
}

void TestRowEditing::deletedRowStaysGone() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("deleted"), view);
    view.goTo(4);
    view.DataSet.Delete();
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("5"));
    QCOMPARE(query(driver, QStringLiteral("SELECT count(*) FROM %1 WHERE id = 4").arg(table)),
             QStringList{"0"});
    // Whatever the cursor still holds for it, the row does not come back.
    view.DataSet.Last();
    view.DataSet.First();
    QStringList seen;
    while (!view.DataSet.Eof()) {
        seen << view.DataSet.Fields(0)->DisplayText();
        view.DataSet.Next();
    }
    QCOMPARE(seen.size(), Rows - 1);
    QVERIFY(!seen.contains(QStringLiteral("4")));
    view.DataSet.Last();
    while (!view.DataSet.Bof())
        view.DataSet.Prior();
    QVERIFY(!view.keys().contains(QStringLiteral("4")));
}

void TestRowEditing::postedRowKeepsShowingItsValues() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("posted"), view);
    view.goTo(2);
    view.set(QStringLiteral("padded"), QStringLiteral("changed"));
    view.DataSet.Post();
    view.DataSet.Last();
    view.goTo(2);
    QCOMPARE(view.cell(QStringLiteral("padded")), QStringLiteral("changed"));
}

void TestRowEditing::refreshReadsTheRowAgain() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("refreshed"), view);
    view.goTo(3);
    const QStringList window = view.keys();
    // A pending change is posted first, and stays shown as posted; the window stays as it was.
    view.set(QStringLiteral("qty"), 33);
    view.DataSet.Refresh();
    QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(view.cell(QStringLiteral("qty")), QStringLiteral("33"));
    QCOMPARE(view.keys(), window);
    QCOMPARE(query(driver, QStringLiteral("SELECT qty FROM %1 WHERE id = 3").arg(table)),
             QStringList{"33"});
    // A change made by another connection shows, though the static cursors of SQLite ODBC and
    // psqlODBC keep the row as they first read it.
    exec(driver, {QStringLiteral("UPDATE %1 SET padded = 'by another' WHERE id = 3").arg(table)});
    view.DataSet.Refresh();
    QCOMPARE(view.cell(QStringLiteral("padded")), QStringLiteral("by another"));
    QCOMPARE(view.cell(QStringLiteral("qty")), QStringLiteral("33"));
    QCOMPARE(view.keys(), window);
    // What was read again shows after scrolling away and back.
    view.DataSet.Last();
    view.goTo(3);
    QCOMPARE(view.cell(QStringLiteral("padded")), QStringLiteral("by another"));
    QCOMPARE(view.cell(QStringLiteral("qty")), QStringLiteral("33"));
}

void TestRowEditing::updateReachingNoRowFails() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("vanished"), view);
    view.goTo(2);
    exec(driver, {QStringLiteral("DELETE FROM %1 WHERE id = 2").arg(table)});
    view.set(QStringLiteral("qty"), 5);
    QCOMPARE(errorOf([&] { view.DataSet.Post(); }), QStringLiteral("No Data Found"));
    QCOMPARE(view.DataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(view.cell(QStringLiteral("qty")), QStringLiteral("5"));
    view.DataSet.Cancel();
    // Nor is a delete that reaches no row reported as done: the row stays.
    QCOMPARE(errorOf([&] { view.DataSet.Delete(); }), QStringLiteral("No Data Found"));
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("2"));
}

void TestRowEditing::failedPostKeepsTheTypedValues() {
    QFETCH(QString, driver);
    View view;
    const QString table = openFreshTable(driver, QStringLiteral("refused"), view);
    view.DataSet.Insert();
    view.set(QStringLiteral("id"), 1); // taken
    view.set(QStringLiteral("short"), QStringLiteral("dup"));
    QVERIFY(!errorOf([&] { view.DataSet.Post(); }).isEmpty());
    QCOMPARE(view.DataSet.State(), TDataSetState::dsInsert);
    QCOMPARE(view.cell(QStringLiteral("short")), QStringLiteral("dup"));
    view.set(QStringLiteral("id"), 77);
    view.DataSet.Post();
    QCOMPARE(query(driver, QStringLiteral("SELECT short FROM %1 WHERE id = 77").arg(table)),
             QStringList{"dup"});
}

void TestRowEditing::generatedStatementTexts() {
    createTable(QStringLiteral("generated"), QStringLiteral("texts"));
    View view;
    connectTo(QStringLiteral("generated"), view.Db);
    view.openEditable(QStringLiteral("texts"));
    FOdbc.clearTrace();
    view.goTo(2);
    view.set(QStringLiteral("qty"), 9);
    view.set(QStringLiteral("short"), QStringLiteral("x"));
    view.set(QStringLiteral("dec"), QStringLiteral("1.5"));
    view.DataSet.Post();
    view.DataSet.Refresh();
    view.DataSet.Delete();
    view.DataSet.Insert();
    view.set(QStringLiteral("id"), 90);
    view.DataSet.Post();
    const QString trace = FOdbc.traceText();
    // The update finds its row by the key, and only while the values it replaces are still
    // there; a NULL is matched as one.
    for (const QString& text :
         {QStringLiteral("UPDATE \"texts\" SET \"short\" = ?, \"qty\" = ?, \"dec\" = ? WHERE "
                         "\"id\" = ? AND \"short\" = ? AND \"qty\" = ? AND \"dec\" IS NULL"),
          QStringLiteral("DELETE FROM \"texts\" WHERE \"id\" = ?"),
          QStringLiteral("INSERT INTO \"texts\" (\"id\") VALUES (?)")})
        QVERIFY2(trace.contains(text), qPrintable(text));
}

void TestRowEditing::statementsNeedTableAndKey_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TDataSetState>("state");
    QTest::newRow("read-only column") << "SELECT id, 1 AS x FROM keyed"
                                      << "x"
                                      << "Field 'x' cannot be modified" << TDataSetState::dsBrowse;
    QTest::newRow("key not in the result")
        << "SELECT short, qty FROM keyed WHERE id = 2"
        << "qty"
        << "Identifier id not found in result set." << TDataSetState::dsEdit;
    QTest::newRow("no key") << "SELECT * FROM keyless"
                            << "b" << noKeyMessage() << TDataSetState::dsEdit;
}

void TestRowEditing::statementsNeedTableAndKey() {
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QFETCH(TDataSetState, state);
    View view;
    connectTo(QStringLiteral("generated"), view.Db);
    view.DataSet.SetSQL(sql);
    view.DataSet.SetEditable(true);
    view.DataSet.Open();
    // Refused when typed, or when posted: the row stays as typed either way.
    QCOMPARE(errorOf([&] {
                 view.set(field, 5);
                 view.DataSet.Post();
             }),
             message);
    QCOMPARE(view.DataSet.State(), state);
}

void TestRowEditing::viewsOpenAndWriteByKey_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("field");
    // Empty where the change reaches the table behind the view.
    QTest::addColumn<QString>("message");
    const QString noKey = noKeyMessage();
    // SQLite ODBC names the table each column of a view comes from, and so its key: a change
    // goes there, and never to another table's column. PostgreSQL's views have no key.
    QTest::newRow("sqlite, one table") << "sqlite"
                                       << "seen"
                                       << "name" << QString();
    QTest::newRow("sqlite, join") << "sqlite"
                                  << "joined"
                                  << "name" << QString();
    QTest::newRow("sqlite, join, the other table's column") << "sqlite"
                                                            << "joined"
                                                            << "label"
                                                            << "Field 'label' cannot be modified";
    // The other table's column of a name the first table has too.
    QTest::newRow("sqlite, join, the other table's column of a shared name")
        << "sqlite"
        << "crossed"
        << "name"
        << "Field 'name' cannot be modified";
    for (const char* driver : {"postgres", "generated"})
        for (const char* view : {"seen", "joined", "crossed"})
            QTest::addRow("%s, %s", driver, view) << driver << view << "name" << noKey;
}

void TestRowEditing::viewsOpenAndWriteByKey() {
    QFETCH(QString, driver);
    QFETCH(QString, view);
    QFETCH(QString, field);
    QFETCH(QString, message);
    exec(driver,
         {QStringLiteral("DROP VIEW IF EXISTS seen"), QStringLiteral("DROP VIEW IF EXISTS joined"),
          QStringLiteral("DROP VIEW IF EXISTS crossed"),
          QStringLiteral("DROP TABLE IF EXISTS viewed"),
          QStringLiteral("DROP TABLE IF EXISTS labels"),
          QStringLiteral("CREATE TABLE viewed (id integer PRIMARY KEY, name varchar(20), "
                         "qty integer)"),
          QStringLiteral("CREATE TABLE labels (id integer PRIMARY KEY, label "
                         "varchar(20), name varchar(20))"),
          QStringLiteral("INSERT INTO viewed VALUES (1, 'one', 1), (2, 'two', 2)"),
          QStringLiteral("INSERT INTO labels VALUES (1, 'first', 'x'), (2, 'second', "
                         "'y')"),
          QStringLiteral("CREATE VIEW seen AS SELECT id, name FROM viewed"),
          QStringLiteral("CREATE VIEW joined AS SELECT viewed.id, viewed.name, "
                         "labels.label FROM viewed JOIN labels ON labels.id = viewed.id"),
          QStringLiteral("CREATE VIEW crossed AS SELECT viewed.id, labels.name FROM viewed "
                         "JOIN labels ON labels.id = viewed.id")});
    const QString rows = QStringLiteral("SELECT v.name, l.label, l.name FROM viewed v JOIN "
                                        "labels l ON l.id = v.id WHERE v.id = 2");
    const QStringList before = query(driver, rows);
    View views;
    connectTo(driver, views.Db);
    // A table opened editable first: every later open asks for values concurrency.
    views.openEditable(QStringLiteral("viewed"));
    views.openEditable(view);
    QCOMPARE(views.keys(), (QStringList{"1", "2"}));
    views.goTo(2);
    QCOMPARE(errorOf([&] {
                 views.set(field, QStringLiteral("changed"));
                 views.DataSet.Post();
             }),
             message);
    QStringList expected = before;
    if (message.isEmpty())
        expected[0] = QStringLiteral("changed");
    else
        views.DataSet.Cancel();
    QCOMPARE(query(driver, rows), expected);
    // Reading a row again needs the key too, where the cursor cannot (psqlODBC's read-only
    // one, on which a view opens); psqlODBC without positioned operations can.
    QCOMPARE(errorOf([&] { views.DataSet.Refresh(); }),
             driver == QLatin1String("postgres") ? noKeyMessage() : QString());
    // Read-only on the same data set, and typed SQL, open it as well.
    views.DataSet.SetEditable(false);
    views.DataSet.Open();
    QCOMPARE(views.keys(), (QStringList{"1", "2"}));
    views.DataSet.SetSQL(QStringLiteral("SELECT * FROM %1").arg(view));
    views.DataSet.SetEditable(true);
    views.DataSet.Open();
    QCOMPARE(views.keys(), (QStringList{"1", "2"}));
}

QTEST_GUILESS_MAIN(TestRowEditing)
#include "tst_rowediting.moc"
