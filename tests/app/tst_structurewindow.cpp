// The Structure command in the main window, as a user meets it: F4 in the grid or the status
// bar's button opens the structure window of the table shown or of the SQL result, read-only
// and copyable, on SQLite ODBC, psqlODBC and MDB Tools.
#include "OZMDBViewerStructure.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TODBCDataSet.h"
#include "TStructureTable.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;

namespace {

// The name is used twice: initTestCase registers the data source under it, and the tests pick it
// in the Open dialog. The two must match.
const QString SqliteSource = QStringLiteral("Structure Window SQLite");

// The window is shown from the start because F4 and the mouse click go to real widgets, and
// pressF4 needs a window that can become active.
struct Program : TestProgram {
    Program() {
        MainForm.resize(640, 480);
        MainForm.show();
    }
    ~Program() {
        // Deleting a window takes it out of MainForm's children. The loop is not disturbed,
        // because windows() returns a list of its own. This body runs before TestProgram is
        // destroyed, so the main window still exists here.
        for (TStructureDlg* window : windows())
            delete window;
    }

    /// F4 in the grid, the main window active, as a user presses it.
    void pressF4() {
        MainForm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&MainForm));
        // The Open dialog's window may still be the active one for a moment after it closes, so
        // this waits until the main window has taken over. A failed check leaves only this helper,
        // before the key is pressed, and the test itself runs on.
        QTRY_COMPARE(QApplication::activeWindow(), &MainForm);
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_F4);
    }
    /// The status bar's Structure button, clicked.
    void clickStructure() {
        auto* button = find<QToolButton>("BtnStructure");
        // A click on a disabled button does nothing, so this check reports the cause before the
        // missing window does.
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// The structure windows open now.
    QList<TStructureDlg*> windows() const { return MainForm.findChildren<TStructureDlg*>(); }
    /// F4 (or the status bar's button) opened exactly one structure window: that one.
    TStructureDlg* opened(bool byButton = false) {
        // The windows are counted right after the command without waiting, so the command has to
        // create its window before it returns.
        if (byButton)
            clickStructure();
        else
            pressF4();
        const QList<TStructureDlg*> open = windows();
        // QVERIFY cannot be used in a function that returns a value, so a wrong count ends the
        // whole run. A window left from an earlier call counts too: delete it before calling
        // again.
        if (open.size() != 1)
            qFatal("the command opened %d structure windows", int(open.size()));
        return open.first();
    }
};

/// Every row of a table as tab-separated text.
QStringList rows(const TStructureTable* table) {
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        // A cell without an item reads as empty text, so each line keeps all its fields. Hidden
        // columns are included: on SQLite the hidden size columns appear as two empty fields after
        // the type.
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

QStringList tabTitles(const QTabWidget* pages) {
    QStringList titles;
    for (int page = 0; page < pages->count(); ++page)
        titles << pages->tabText(page);
    return titles;
}

} // namespace

// Members are built in the order declared, so the ODBC configuration exists before the databases
// and is destroyed after them. The driver manager reads its folder only once, so keep FOdbc first.
class TestStructureWindow : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    TestSqliteDatabase FDatabase;
    TestPostgresServer FPostgres;
    // Stays empty when no server is available. The tests that connect with it start with
    // TESTSUPPORT_REQUIRE_POSTGRES.
    QString FPostgresDatabase;
    QTemporaryDir FRegistry;

    // Fills in the Open dialog as a user would. Database choice 0 goes with the server fields,
    // while the Access test takes choice 1 and a file path. OK is clicked last, once every field
    // is set.
    void connectToPostgres(Program& program) {
        program.connectThrough([this](TOpenDBDlg& dialog) {
            dialog.DBFrm->RGrpDatasource->SetItemIndex(0);
            dialog.DBFrm->RGrpDatabase->SetItemIndex(0);
            dialog.DBFrm->EdtSQLSRVServer->setText(FPostgres.host());
            dialog.DBFrm->EdtSQLSRVDatabase->setText(FPostgresDatabase);
            dialog.EdtUsername->setText(FPostgres.user());
            dialog.EdtPassword->setText(FPostgres.password());
            dialog.BtnOk->click();
        });
    }

private Q_SLOTS:
    void initTestCase();
    // Each Program is local to its test and gone by now, so no connection of theirs still needs
    // the environment.
    void cleanupTestCase() { odbc::Environment::Release(); }
    void f4ShowsTheTableShown_data();
    void f4ShowsTheTableShown();
    void nothingShownNothingOpens();
    void copiesTheSelectionAsTabSeparatedText();
    void keysBothWaysOnPostgres();
    void resultOfTypedSql();
    void accessFileSaysWhatItDoesNotOffer();
};

void TestStructureWindow::initTestCase() {
    FDatabase.exec({QStringLiteral("CREATE TABLE Products (id INTEGER PRIMARY KEY, "
                                   "name VARCHAR(40) NOT NULL, price NUMERIC(10,2) DEFAULT 0)"),
                    QStringLiteral("CREATE INDEX ix_name ON Products (name)")});
    FOdbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDatabase.path()}});
    // Without a server the SQLite and Access tests can still run, so its absence is no failure
    // here.
    if (FPostgres.isAvailable()) {
        FPostgres.exportLibpqEnvironment();
        FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("structurewindow"));
        // The order matters: order_lines refers to orders, and the index needs order_lines.
        for (const char* sql :
             {"CREATE TABLE orders (id integer PRIMARY KEY, placed date NOT NULL)",
              "CREATE TABLE order_lines (order_id integer REFERENCES orders (id) ON DELETE "
              "CASCADE, line smallint, item text NOT NULL, qty numeric(8,3) DEFAULT 1, "
              "PRIMARY KEY (order_id, line))",
              "CREATE INDEX ix_item ON order_lines (item)"})
            FPostgres.exec(FPostgresDatabase, QString::fromLatin1(sql));
    }
    // Nothing here creates this file, so the program starts without stored settings and the dialog
    // shows its defaults.
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("missing.reg"))));
}

void TestStructureWindow::f4ShowsTheTableShown_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("F4 in the grid") << false;
    QTest::newRow("the status bar's Structure") << true;
}

void TestStructureWindow::f4ShowsTheTableShown() {
    QFETCH(bool, byButton);
    Program program;
    program.connectThrough(chooseDataSource(SqliteSource, false));
    program.pick(QStringLiteral("Products"));
    TStructureDlg* window = program.opened(byButton);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Structure of Products"));
    QCOMPARE(tabTitles(window->Pages), (QStringList{"Columns", "Indexes", "Foreign keys"}));
    // SQLite ODBC's sizes describe nothing: its declared types say them.
    QCOMPARE(rows(window->TblColumns), (QStringList{"1\tid\tINTEGER\t\t\tYes\tNULL\t1",
                                                    "2\tname\tVARCHAR(40)\t\t\tNo\tNULL\t",
                                                    "3\tprice\tNUMERIC(10,2)\t\t\tYes\t0\t"}));
    QVERIFY(window->TblColumns->isColumnHidden(3));
    QCOMPARE(window->LblColumnsNote->text(),
             QStringLiteral("This driver tells no sizes to trust: the type shows them as "
                            "declared."));
    // SQLite ODBC lists the rowid key as an index of its own naming.
    QCOMPARE(rows(window->TblIndexes),
             (QStringList{"sqlite_autoindex_0\tYes\tid", "ix_name\tNo\tname"}));
    QCOMPARE(window->LblForeignKeysNote->text(),
             QStringLiteral("No foreign key refers to or from the table."));
    // Read-only: nothing opens an editor.
    QCOMPARE(window->TblColumns->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The grid goes on as it was.
    QVERIFY(program.find<TODBCDataSet>("DSetMain")->Active());
}

void TestStructureWindow::nothingShownNothingOpens() {
    Program program;
    program.connectThrough(chooseDataSource(SqliteSource, false));
    QVERIFY(!program.MainForm.findChild<QAction*>(QStringLiteral("ActStructure"))->isEnabled());
    QVERIFY(!program.find<QToolButton>("BtnStructure")->isEnabled());
    // The key is pressed directly, because opened() would end the run on finding no window.
    program.pressF4();
    QVERIFY(program.windows().isEmpty());
}

void TestStructureWindow::copiesTheSelectionAsTabSeparatedText() {
    Program program;
    program.connectThrough(chooseDataSource(SqliteSource, false));
    program.pick(QStringLiteral("Products"));
    TStructureTable* columns = program.opened()->TblColumns;
    // Two cells of different rows and columns: their rows and columns, under the titles.
    columns->setCurrentCell(0, 1, QItemSelectionModel::ClearAndSelect);
    // Select adds to the first cell instead of replacing it. Cells (0,1) and (2,2) span rows 0 and
    // 2 and columns 1 and 2: row 1 is left out, and the two corners not selected, (0,2) and (2,1),
    // are copied as empty text.
    columns->setCurrentCell(2, 2, QItemSelectionModel::Select);
    columns->setFocus();
    QTest::keyClick(columns, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Name\tType\nid\t\n\tNUMERIC(10,2)\n"));
    QTest::keyClick(columns, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(columns, Qt::Key_C, Qt::ControlModifier);
    // Six titles against the eight fields rows() gives: the two size columns are not copied.
    QCOMPARE(QApplication::clipboard()->text().split(QLatin1Char('\n')).first(),
             QStringLiteral("#\tName\tType\tNullable\tDefault\tKey"));
    // One title line and three rows, each ended by a line break, make four.
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 4);
}

void TestStructureWindow::keysBothWaysOnPostgres() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    connectToPostgres(program);
    program.pick(QStringLiteral("order_lines"));
    TStructureDlg* lines = program.opened();
    QCOMPARE(lines->windowTitle(), QStringLiteral("Structure of order_lines"));
    // Here the driver's sizes are shown: numeric(8,3) gives 8 and 3. The last field counts places
    // in the two-column key, 1 for order_id and 2 for line.
    QCOMPARE(rows(lines->TblColumns),
             (QStringList{"1\torder_id\tint4\t10\t0\tNo\t\t1", "2\tline\tint2\t5\t0\tNo\t\t2",
                          "3\titem\ttext\t8190\t\tNo\t\t", "4\tqty\tnumeric\t8\t3\tYes\t1\t"}));
    QCOMPARE(rows(lines->TblIndexes),
             (QStringList{"order_lines_pkey\tYes\torder_id, line", "ix_item\tNo\titem"}));
    // The last two fields are the update rule and the delete rule. The table declares only ON
    // DELETE CASCADE, so the update rule is the default NO ACTION, and swapped fields would show.
    QCOMPARE(rows(lines->TblReferences),
             QStringList{"order_lines_order_id_fkey\torder_id\torders\tid\tNO ACTION\tCASCADE"});
    QCOMPARE(rows(lines->TblReferencedBy), QStringList{});
    // Deleted at once, so that the next opened() finds only the window for orders.
    delete lines;

    program.pick(QStringLiteral("orders"));
    TStructureDlg* orders = program.opened();
    QCOMPARE(rows(orders->TblReferences), QStringList{});
    // The same constraint seen from the other end: the referring table and its column come first,
    // then the column of orders.
    QCOMPARE(
        rows(orders->TblReferencedBy),
        QStringList{"order_lines_order_id_fkey\torder_lines\torder_id\tid\tNO ACTION\tCASCADE"});
}

void TestStructureWindow::resultOfTypedSql() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    connectToPostgres(program);
    program.find<QPushButton>("BtnExecSQL")->click();
    // Neither table has rows, so the result is empty, and its structure must come from the column
    // descriptions alone. The three columns are a plain one, a renamed one and an expression.
    program.ExecSQLDlg.SQLMemo->setText(
        QStringLiteral("SELECT o.id, l.item AS thing, interval '1 day' AS span FROM orders o JOIN "
                       "order_lines l ON l.order_id = o.id"));
    program.ExecSQLDlg.findChild<QPushButton*>(QStringLiteral("BtnOpenSQL"))->click();
    QVERIFY(program.find<TODBCDataSet>("DSetMain")->Active());
    TStructureDlg* window = program.opened();
    QCOMPARE(window->windowTitle(), QStringLiteral("Structure of the SQL result"));
    // A query result has no indexes or foreign keys of its own, so those pages are absent.
    QCOMPARE(tabTitles(window->Pages), QStringList{"Columns"});
    const QStringList described = rows(window->TblColumns);
    QCOMPARE(described.size(), 3);
    // Each column with the table the driver names for it; psqlODBC hands an interval over as
    // text and names no type for it, which then goes by its ODBC name.
    QCOMPARE(described, (QStringList{"1\tid\tint4\t10\t0\tNo\torders\tYes",
                                     "2\tthing\ttext\t8190\t0\tNo\torder_lines\tYes",
                                     "3\tspan\tVARCHAR\t32\t0\tYes\t\tYes"}));
    QVERIFY(!window->LblColumnsNote->isVisible());
}

void TestStructureWindow::accessFileSaysWhatItDoesNotOffer() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    Program program;
    program.connectThrough([](TOpenDBDlg& dialog) {
        dialog.DBFrm->RGrpDatasource->SetItemIndex(0);
        dialog.DBFrm->RGrpDatabase->SetItemIndex(1);
        dialog.DBFrm->EdtAccessDatabase->setText(dateTestDatabasePath());
        dialog.BtnOk->click();
    });
    program.pick(QStringLiteral("DateTest"));
    TStructureDlg* window = program.opened();
    QCOMPARE(window->windowTitle(), QStringLiteral("Structure of DateTest"));
    QCOMPARE(window->TblColumns->rowCount(), 6);
    QCOMPARE(rows(window->TblColumns).first(), QStringLiteral("1\tIDCol\tLONGINT\t\t\tNo\t\t"));
    // Empty tables alone would read as "no key" or "no indexes", so the notes have to say that the
    // driver does not tell.
    QCOMPARE(window->LblColumnsNote->text(),
             QStringLiteral("The key: Not offered by this driver."));
    QCOMPARE(window->LblIndexesNote->text(), QStringLiteral("Not answered by this driver."));
    QCOMPARE(window->LblForeignKeysNote->text(), QStringLiteral("Not offered by this driver."));
    QVERIFY(!window->TblReferences->isVisible());
    QVERIFY(!window->TblReferencedBy->isVisible());
    // The grid's forward-only cursor goes on from where it was.
    QVERIFY(program.find<TODBCDataSet>("DSetMain")->Active());
    QCOMPARE(program.cell(0, 0), QStringLiteral("1"));
}

// Widgets, focus and the clipboard need the QApplication that this macro creates before running
// the tests.
QTEST_MAIN(TestStructureWindow)
#include "tst_structurewindow.moc"
