// Choosing a table in the main window's list: the grid and navigator on real drivers.
#include "ModalWindows.h"
#include "OdbcEnvironment.h"
#include "ProgramDrivers.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TUndoButton.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {

const QString ChoiceSource = QStringLiteral("Choice Demo");

/// The navigator's buttons, "1" for enabled, in button order.
QString enabledMask(TDBNavigator& navigator) {
    QString mask;
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i)
        mask += navigator.Button(static_cast<TNavigateBtn>(i))->isEnabled() ? QLatin1Char('1')
                                                                            : QLatin1Char('0');
    return mask;
}

struct Program : TestProgram {
    QComboBox* tables() { return find<QComboBox>("CboTables"); }
    TODBCDataSet* dataSet() { return find<TODBCDataSet>("DSetMain"); }
    TDBNavigator* navigator() { return find<TDBNavigator>("Navigator"); }
    THdbc* db() { return find<THdbc>("db"); }

    /// Picks an entry the way a user does: with the keyboard on the list, which reports it.
    void pick(const QString& table) {
        QComboBox* list = tables();
        const int index = list->findText(table);
        QVERIFY2(index >= 0, qPrintable(table));
        list->setFocus();
        // Each Down or Up picks the next or previous entry, as a user stepping through it.
        for (int step = 0; step < list->count() + 1 && list->currentIndex() != index; ++step)
            QTest::keyClick(list, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentIndex(), index);
        QCoreApplication::processEvents();
    }
    /// Types `text` into a cell of the grid, in the active window, as a user does: a click on
    /// the cell, then the keys, the first of which opens the editor.
    void activateAndType(int row, int column, const QString& text) {
        MainForm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&MainForm));
        // The Open DB dialog's window may still hold the keyboard a moment after it went.
        QTRY_COMPARE(QApplication::activeWindow(), &MainForm);
        TDBGrid* shown = grid();
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier,
                          shown->visualRect(shown->model()->index(row, column)).center());
        for (const QChar letter : text)
            QTest::keyClick(QApplication::focusWidget(), letter.toLatin1());
    }
    /// The user picks the entry that is already selected (the list reports it again).
    void repick() {
        Q_EMIT tables()->activated(tables()->currentIndex());
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestTableChoice : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    ProgramDrivers FDrivers;
    QTemporaryDir FRegistry;

    static void addDrivers() { ProgramDrivers::addRows(); }
    void exec(const QString& driver, const QStringList& statements) {
        FDrivers.exec(driver, statements);
    }
    QList<QStringList> query(const QString& driver, const QString& sql) {
        return FDrivers.query(driver, sql);
    }
    void connectTo(Program& program, const QString& driver, bool editable) {
        FDrivers.connectTo(program, driver, editable);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void init() {
        FDrivers.Sqlite.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Gone (id INTEGER)"));
    }
    void connectOpensNothing();
    void pickShowsTable_data();
    void pickShowsTable();
    void editingTheTextCloses();
    void failedOpenKeepsEntry();
    void reconnectEmptiesGrid();
    void lostConnectionConnectsAgain();
    void navigatorInsertTypingPost_data();
    void navigatorInsertTypingPost();
    void viewOpensAfterEditableConnect_data();
    void viewOpensAfterEditableConnect();
    void undoInTheWindow_data();
    void undoInTheWindow();
};

void TestTableChoice::initTestCase() {
    QStringList statements{
        QStringLiteral("CREATE TABLE Customers (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
        QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER PRIMARY KEY, qty INTEGER)"),
        QStringLiteral("INSERT INTO \"Order Details\" VALUES (1, 5)"), QStringLiteral("BEGIN")};
    for (int key = 1; key <= 500; ++key)
        statements << QStringLiteral("INSERT INTO Customers VALUES (%1, 'customer %1')").arg(key);
    statements << QStringLiteral("COMMIT");
    FDrivers.Sqlite.exec(statements);
    FDrivers.registerSources(FOdbc, ChoiceSource, QStringLiteral("choice"));
    // No stored settings: the dialog shows its defaults.
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("missing.reg"))));
}

void TestTableChoice::connectOpensNothing() {
    Program program;
    program.MainForm.resize(640, 480);
    program.MainForm.show();
    FOdbc.clearTrace();
    program.connectThrough(chooseDataSource(ChoiceSource, false));
    QCoreApplication::processEvents();
    QVERIFY(program.db()->Connected());
    QCOMPARE(program.tables()->count(), 3);
    // Filling the list is no choice: no statement runs, the grid stays empty.
    QVERIFY(!FOdbc.traceText().contains(QLatin1String("SQLPrepare.c")));
    QVERIFY(!program.dataSet()->Active());
    QCOMPARE(program.grid()->model()->columnCount(), 0);
    QCOMPARE(enabledMask(*program.navigator()), QStringLiteral("0000000000"));
}

void TestTableChoice::pickShowsTable_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("navigator");
    // First and Prior wait for a move to hit the start; Next and Last are there to press.
    QTest::newRow("read-only") << false << "0011000000";
    QTest::newRow("editable") << true << "0011111001";
}

void TestTableChoice::pickShowsTable() {
    QFETCH(bool, editable);
    QFETCH(QString, navigator);
    Program program;
    program.MainForm.resize(640, 480);
    program.MainForm.show();
    program.connectThrough(chooseDataSource(ChoiceSource, editable));
    program.pick(QStringLiteral("Customers"));
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.dataSet()->Editable(), editable);
    QCOMPARE(program.gridTitles(), (QStringList{"id", "name"}));
    const int shown = program.grid()->VisibleRowCount();
    QVERIFY(shown > 5);
    QCOMPARE(program.grid()->model()->rowCount(), shown);
    QCOMPARE(program.cell(0, 1), QStringLiteral("customer 1"));
    QCOMPARE(enabledMask(*program.navigator()), navigator);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // The navigator moves the grid: to the last row and back to the first.
    program.navigator()->Button(TNavigateBtn::nbLast)->click();
    QCOMPARE(program.cell(program.grid()->model()->rowCount() - 1, 0), QStringLiteral("500"));
    QCOMPARE(program.grid()->currentIndex().row(), shown - 1);
    QVERIFY(!program.navigator()->Button(TNavigateBtn::nbNext)->isEnabled());
    program.navigator()->Button(TNavigateBtn::nbFirst)->click();
    QCOMPARE(program.cell(0, 0), QStringLiteral("1"));

    // A name with a blank opens as well.
    program.pick(QStringLiteral("Order Details"));
    QCOMPARE(program.gridTitles(), (QStringList{"id", "qty"}));
    QCOMPARE(program.cell(0, 1), QStringLiteral("5"));
}

void TestTableChoice::editingTheTextCloses() {
    Program program;
    program.MainForm.show();
    program.connectThrough(chooseDataSource(ChoiceSource, true));
    program.pick(QStringLiteral("Customers"));
    QVERIFY(program.dataSet()->Active());
    QTest::keyClicks(program.tables()->lineEdit(), QStringLiteral("x"));
    QCOMPARE(program.tables()->currentIndex(), -1);
    QCOMPARE(program.tables()->currentText(), QStringLiteral("Customersx"));
    QVERIFY(!program.dataSet()->Active());
    QCOMPARE(program.grid()->model()->columnCount(), 0);
    QCOMPARE(enabledMask(*program.navigator()), QStringLiteral("0000000000"));
}

void TestTableChoice::failedOpenKeepsEntry() {
    Program program;
    program.MainForm.show();
    program.connectThrough(chooseDataSource(ChoiceSource, false));
    // Listed, then dropped behind the program's back.
    FDrivers.Sqlite.exec(QStringLiteral("DROP TABLE Gone"));
    MessageBoxCatcher boxes;
    program.pick(QStringLiteral("Gone"));
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().front().contains(QLatin1String("Gone")), qPrintable(boxes.texts()[0]));
    QVERIFY(!program.dataSet()->Active());
    QCOMPARE(program.tables()->currentText(), QStringLiteral("Gone"));
    QCOMPARE(program.grid()->model()->columnCount(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // The program goes on.
    program.pick(QStringLiteral("Order Details"));
    QVERIFY(program.dataSet()->Active());
}

void TestTableChoice::reconnectEmptiesGrid() {
    Program program;
    program.MainForm.show();
    program.connectThrough(chooseDataSource(ChoiceSource, false));
    program.pick(QStringLiteral("Customers"));
    QVERIFY(program.grid()->model()->rowCount() > 0);
    program.connectThrough(chooseDataSource(ChoiceSource, false));
    QCoreApplication::processEvents();
    QVERIFY(!program.dataSet()->Active());
    QCOMPARE(program.grid()->model()->columnCount(), 0);
    QCOMPARE(program.grid()->model()->rowCount(), 0);
    QCOMPARE(program.tables()->currentIndex(), -1);
    QCOMPARE(enabledMask(*program.navigator()), QStringLiteral("0000000000"));
}

void TestTableChoice::lostConnectionConnectsAgain() {
    TESTSUPPORT_REQUIRE_POSTGRES(FDrivers.Postgres);
    const QString& database = FDrivers.PostgresDatabase;
    exec(QStringLiteral("postgres"), {QStringLiteral("DROP TABLE IF EXISTS items"),
                                      QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY)"),
                                      QStringLiteral("INSERT INTO items VALUES (1), (2)")});
    Program program;
    program.MainForm.show();
    connectTo(program, QStringLiteral("postgres"), false);
    QVERIFY(program.db()->Connected());
    program.pick(QStringLiteral("items"));
    QVERIFY(program.dataSet()->Active());

    QVERIFY(FDrivers.Postgres.terminateBackends(database) >= 1);
    // psqlODBC first reports the server's shutdown message, then the lost link (class 08).
    for (int attempt = 0; attempt < 3 && program.db()->Connected(); ++attempt) {
        MessageBoxCatcher boxes;
        program.repick();
    }
    QVERIFY(!program.db()->Connected());
    QVERIFY(!program.dataSet()->Active());
    QCOMPARE(program.grid()->model()->columnCount(), 0);

    // The next choice connects again with the last settings.
    program.repick();
    QVERIFY(program.db()->Connected());
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.cell(1, 0), QStringLiteral("2"));
}

void TestTableChoice::navigatorInsertTypingPost_data() {
    addDrivers();
}

void TestTableChoice::navigatorInsertTypingPost() {
    // With the mouse on the navigator and the keyboard in the grid, as a user adds a row.
    QFETCH(QString, driver);
    if (driver != QLatin1String("sqlite"))
        TESTSUPPORT_REQUIRE_POSTGRES(FDrivers.Postgres);
    const QString key =
        driver == QLatin1String("sqlite") ? QStringLiteral("INTEGER") : QStringLiteral("serial");
    exec(driver,
         {QStringLiteral("DROP TABLE IF EXISTS notes"),
          QStringLiteral("CREATE TABLE notes (id %1 PRIMARY KEY, name varchar(20))").arg(key),
          QStringLiteral("INSERT INTO notes (name) VALUES ('first')")});
    Program program;
    program.MainForm.resize(640, 480);
    program.MainForm.show();
    connectTo(program, driver, true);
    program.pick(QStringLiteral("notes"));
    QVERIFY(program.dataSet()->Active());
    TDBGrid* grid = program.grid();
    const auto click = [&](TNavigateBtn button) {
        QTest::mouseClick(program.navigator()->Button(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // Back in the main window once the dialog has gone: a click on a cell, nothing typed yet.
    program.activateAndType(0, 1, QString());
    QCOMPARE(QApplication::focusWidget(), grid);

    MessageBoxCatcher boxes;
    click(TNavigateBtn::nbInsert);
    QCOMPARE(program.dataSet()->State(), TDataSetState::dsInsert);
    for (const QChar letter : QStringLiteral("typed"))
        QTest::keyClick(QApplication::focusWidget(), letter.toLatin1());
    click(TNavigateBtn::nbPost);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(program.dataSet()->State(), TDataSetState::dsBrowse);
    QCOMPARE(query(driver, QStringLiteral("SELECT name FROM notes ORDER BY id")),
             (QList<QStringList>{{"first"}, {"typed"}}));
    QVERIFY(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid);
}

void TestTableChoice::viewOpensAfterEditableConnect_data() {
    addDrivers();
}

void TestTableChoice::viewOpensAfterEditableConnect() {
    QFETCH(QString, driver);
    const bool sqlite = driver == QLatin1String("sqlite");
    if (!sqlite)
        TESTSUPPORT_REQUIRE_POSTGRES(FDrivers.Postgres);
    exec(driver, {QStringLiteral("DROP VIEW IF EXISTS people_named"),
                  QStringLiteral("DROP TABLE IF EXISTS people"),
                  QStringLiteral("CREATE TABLE people (id integer PRIMARY KEY, name varchar(20))"),
                  QStringLiteral("INSERT INTO people VALUES (1, 'Ann'), (2, 'Bob')"),
                  QStringLiteral("CREATE VIEW people_named AS SELECT id, name FROM people")});
    Program program;
    program.MainForm.resize(640, 480);
    program.MainForm.show();
    connectTo(program, driver, true);
    QVERIFY(program.tables()->findText(QStringLiteral("people_named")) >= 0);
    // A table opened editable: every later open asks for values concurrency.
    program.pick(QStringLiteral("people"));
    QVERIFY(program.dataSet()->Active());
    {
        MessageBoxCatcher boxes;
        program.pick(QStringLiteral("people_named"));
        QCOMPARE(boxes.texts(), QStringList());
    }
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.gridTitles(), (QStringList{"id", "name"}));
    QCOMPARE(program.cell(1, 1), QStringLiteral("Bob"));

    // A change goes to the table behind the view where its key is known (SQLite ODBC names
    // it); PostgreSQL's view has none, and the post says so.
    program.activateAndType(1, 1, QStringLiteral("Eve"));
    {
        MessageBoxCatcher boxes;
        program.navigator()->Button(TNavigateBtn::nbPost)->click();
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts(),
                 sqlite ? QStringList()
                        : QStringList{QStringLiteral(
                              "Unable to determine primary columns:  set PrimaryCols property.")});
    }
    QCOMPARE(query(driver, QStringLiteral("SELECT name FROM people WHERE id = 2")),
             QList<QStringList>{{sqlite ? QStringLiteral("Eve") : QStringLiteral("Bob")}});
    program.navigator()->Button(TNavigateBtn::nbCancel)->click();

    // Connected again read-only, the view still opens.
    connectTo(program, driver, false);
    MessageBoxCatcher boxes;
    program.pick(QStringLiteral("people_named"));
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.cell(0, 1), QStringLiteral("Ann"));
}

void TestTableChoice::undoInTheWindow_data() {
    addDrivers();
}

void TestTableChoice::undoInTheWindow() {
    // Ctrl+Z in the grid and the Undo button below it, as a user takes changes back.
    QFETCH(QString, driver);
    if (driver != QLatin1String("sqlite"))
        TESTSUPPORT_REQUIRE_POSTGRES(FDrivers.Postgres);
    exec(driver,
         {QStringLiteral("DROP TABLE IF EXISTS mended"),
          QStringLiteral("CREATE TABLE mended (id integer PRIMARY KEY, name varchar(20))"),
          QStringLiteral("INSERT INTO mended VALUES (1, 'one'), (2, 'two'), (3, 'three')")});
    const QString rows = QStringLiteral("SELECT id, name FROM mended ORDER BY id");
    const QList<QStringList> before = query(driver, rows);
    Program program;
    program.MainForm.resize(640, 480);
    program.MainForm.show();
    connectTo(program, driver, true);
    program.pick(QStringLiteral("mended"));
    TDBGrid* grid = program.grid();
    auto* undo = program.find<TUndoButton>("BtnUndo");
    QVERIFY(undo->mapTo(&program.MainForm, QPoint()).y() >= grid->geometry().bottom());
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("Nothing to undo"));
    const auto key = [](QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(widget, key, modifiers);
        QCoreApplication::processEvents();
    };

    // A change saved by moving on.
    program.activateAndType(1, 1, QStringLiteral("mended"));
    key(QApplication::focusWidget(), Qt::Key_Return);
    key(grid, Qt::Key_Down);
    QCOMPARE(query(driver, rows)[1], (QStringList{"2", "mended"}));
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo the change of name in row id = 2"));

    // While a cell is being typed in, Ctrl+Z is the editor's, and nothing is taken back.
    program.activateAndType(2, 1, QStringLiteral("xyz"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("xyz"));
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), editor);
    QVERIFY(editor->text() != QLatin1String("xyz"));
    QCOMPARE(query(driver, rows)[1], (QStringList{"2", "mended"}));
    key(editor, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), grid);
    QVERIFY(!program.dataSet()->Editing());
    // With no cell being typed in, Ctrl+Z drops what was typed into the row and not saved yet,
    // then takes the saved change back.
    program.activateAndType(2, 1, QStringLiteral("typed"));
    key(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(program.dataSet()->Editing());
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo the typing in this row, not saved yet"));
    key(grid, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!program.dataSet()->Editing());
    QCOMPARE(program.cell(2, 1), QStringLiteral("three"));
    key(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(query(driver, rows), before);
    QCOMPARE(program.cell(1, 1), QStringLiteral("two"));
    QCOMPARE(program.dataSet()->ActiveRecord(), 1);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("Nothing to undo"));
    // Nothing more to take back: Ctrl+Z does nothing.
    key(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(query(driver, rows), before);

    // A delete, taken back with the button; the keyboard stays in the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(2, 0)).center());
    testsupport::answerNextBox([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    key(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(query(driver, rows).size(), 2);
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo the delete of row id = 3"));
    {
        MessageBoxCatcher boxes;
        QTest::mouseClick(undo, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts(), QStringList());
    }
    QCOMPARE(query(driver, rows), before);
    // The row is back, the current one (where psqlODBC's cursor deleted it itself, it comes
    // back where the current row is, as a new row does).
    const int active = program.dataSet()->ActiveRecord();
    QCOMPARE(active, driver == QLatin1String("postgres") ? 1 : 2);
    QCOMPARE(grid->currentIndex().row(), active);
    QCOMPARE(program.cell(active, 0), QStringLiteral("3"));
    QCOMPARE(program.cell(active, 1), QStringLiteral("three"));
    QCOMPARE(program.MainForm.focusWidget(), grid);
    QVERIFY(!undo->isEnabled());

    // Read-only, nothing can be taken back.
    connectTo(program, driver, false);
    program.pick(QStringLiteral("mended"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("Nothing to undo: the rows are read-only"));
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    TestTableChoice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tablechoice.moc"
