// Finding the row to mend in the main window, through its real widgets on real drivers: column
// titles that sort, filter boxes, the find bar and its keys beside the SQL window's, and the
// status bar's mode, sort, filter and count.
#include "ModalWindows.h"
#include "OdbcEnvironment.h"
#include "ProgramDrivers.h"
#include "TApplication.h"
#include "TDBFindBar.h"
#include "TDBGrid.h"
#include "TFilterHeader.h"
#include "THdbc.h"
#include "TMainStatusBar.h"
#include "TODBCDataSet.h"
#include "TSQLFindBar.h"
#include "TSQLMemo.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

#define REQUIRE_DRIVER(driver) REQUIRE_PROGRAM_DRIVER(FDrivers, driver)

namespace {

const QString SqliteSource = QStringLiteral("Find SQLite");
constexpr int ManyRows = 3000;

const QStringList PeopleRows{
    QStringLiteral("1, 'O''Brien', 5, 'first'"), QStringLiteral("2, '50% off', 3, NULL"),
    QStringLiteral("3, 'a_b', 7, 'x'"),          QStringLiteral("4, 'back\\slash', NULL, 'y'"),
    QStringLiteral("5, 'Smith', 1, 'z'"),        QStringLiteral("6, 'smith', 9, 'w'"),
    QStringLiteral("7, NULL, 2, 'v'"),           QStringLiteral("8, 'ab', 4, 'u'"),
};

struct Program : TestProgram {
    Program() {
        MainForm.resize(640, 480);
        MainForm.show();
        MainForm.activateWindow();
    }
    TODBCDataSet* dataSet() { return find<TODBCDataSet>("DSetMain"); }
    /// The window takes the keyboard again, as after the Open DB dialog closed.
    void activate() {
        MainForm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&MainForm));
        // The Open DB dialog's window may still hold the keyboard a moment after it went.
        QTRY_COMPARE(QApplication::activeWindow(), &MainForm);
        grid()->setFocus();
    }
    TFilterHeader* header() { return grid()->FilterHeader(); }
    TMainStatusBar* statusBar() { return MainForm.StatusBar(); }
    TDBFindBar* findBar() { return MainForm.FindBar(); }
    QLineEdit* findBox() { return findBar()->findChild<QLineEdit*>(QStringLiteral("EdtFind")); }

    /// A click on the title of `column`, as the user clicks it.
    void clickTitle(int column) {
        TFilterHeader* titles = header();
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->viewport()->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }
    /// The box below `column`'s title, found as a screen reader finds it.
    QLineEdit* box(const QString& title) {
        for (QLineEdit* edit : grid()->findChildren<QLineEdit*>())
            if (edit->accessibleName() == QStringLiteral("Filter ") + title)
                return edit;
        return nullptr;
    }
    /// Types into the box below the title, then the key that ends it.
    void typeInBox(const QString& title, const QString& text, Qt::Key end = Qt::Key_Return) {
        QLineEdit* edit = box(title);
        QVERIFY2(edit, qPrintable(title));
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (end != Qt::Key_unknown)
            QTest::keyClick(edit, end);
        QCoreApplication::processEvents();
    }
    /// The keys of the rows in the grid, top to bottom.
    QStringList gridKeys() {
        QStringList keys;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            keys << cell(row, 0);
        return keys;
    }
    QString currentKey() { return cell(grid()->currentIndex().row(), 0); }
    QString currentTitle() {
        return grid()
            ->model()
            ->headerData(grid()->currentIndex().column(), Qt::Horizontal)
            .toString();
    }
    /// A key typed to the window that has the keyboard, as the keyboard types it.
    void typeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestFindRow : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    ProgramDrivers FDrivers;
    QTemporaryDir FRegistry;

    QStringList keysBy(const QString& driver, const QString& orderBy) {
        QStringList keys;
        for (const QStringList& row :
             FDrivers.query(driver, QStringLiteral("SELECT id FROM people ORDER BY ") + orderBy))
            keys << row.first();
        return keys;
    }
    /// The people table anew, and the program connected to it with the table chosen.
    void open(Program& program, const QString& driver, bool editable = false) {
        QStringList statements{QStringLiteral("DROP TABLE IF EXISTS people"),
                               QStringLiteral("CREATE TABLE people (id integer PRIMARY KEY, "
                                              "name varchar(30), qty integer, note text)")};
        for (const QString& row : PeopleRows)
            statements << QStringLiteral("INSERT INTO people VALUES (%1)").arg(row);
        FDrivers.exec(driver, statements);
        FDrivers.connectTo(program, driver, editable);
        program.pick(QStringLiteral("people"));
        QVERIFY(program.dataSet()->Active());
        program.activate();
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }

    void titleClicksSort_data() { ProgramDrivers::addRows(); }
    void titleClicksSort();
    void sortedTitleFitsBesideItsArrow_data() { ProgramDrivers::addRows(); }
    void sortedTitleFitsBesideItsArrow();
    void filterBoxes_data() { ProgramDrivers::addRows(); }
    void filterBoxes();
    void filterRefusedKeepsWhatWasTyped();
    void typedSqlIsNeitherSortedNorFiltered();
    void findBarKeys_data() { ProgramDrivers::addRows(); }
    void findBarKeys();
    void findInTheLastOfManyRows();
    void findKeysOfEachWindow();
    void statusBar_data() { ProgramDrivers::addRows(); }
    void statusBar();
};

void TestFindRow::initTestCase() {
    QStringList statements{QStringLiteral("CREATE TABLE many (id integer PRIMARY KEY, "
                                          "name varchar(20))"),
                           QStringLiteral("BEGIN")};
    for (int key = 1; key <= ManyRows; ++key)
        statements << QStringLiteral("INSERT INTO many VALUES (%1, 'row %1')").arg(key);
    statements << QStringLiteral("COMMIT");
    FDrivers.Sqlite.exec(statements);
    FDrivers.registerSources(FOdbc, SqliteSource, QStringLiteral("findrow"));
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("missing.reg"))));
}

void TestFindRow::titleClicksSort() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Program program;
    open(program, driver);
    TFilterHeader* titles = program.header();
    QVERIFY(!titles->isSortIndicatorShown());
    program.grid()->setFocus();
    QTest::keyClick(program.grid(), Qt::Key_Down);
    QCOMPARE(program.currentKey(), QStringLiteral("2"));

    program.clickTitle(1);
    QCOMPARE(program.dataSet()->StatementText(),
             QStringLiteral("SELECT * FROM \"people\" ORDER BY \"name\""));
    QVERIFY(titles->isSortIndicatorShown());
    QCOMPARE(titles->sortIndicatorSection(), 1);
    QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(program.gridKeys(), keysBy(driver, QStringLiteral("name")));
    // The first row is the current one after a sort.
    QCOMPARE(program.grid()->currentIndex().row(), 0);
    QCOMPARE(program.statusBar()->CriteriaText(), QStringLiteral("Sorted by name"));

    program.clickTitle(1);
    QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(program.gridKeys(), keysBy(driver, QStringLiteral("name DESC")));
    QCOMPARE(program.statusBar()->CriteriaText(), QStringLiteral("Sorted by name, descending"));

    // Another column: ascending by it alone.
    program.clickTitle(2);
    QCOMPARE(titles->sortIndicatorSection(), 2);
    QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(program.gridKeys(), keysBy(driver, QStringLiteral("qty")));
    program.clickTitle(2);
    QCOMPARE(program.gridKeys(), keysBy(driver, QStringLiteral("qty DESC")));
    // Third click: the table's own order again.
    program.clickTitle(2);
    QVERIFY(!titles->isSortIndicatorShown());
    QCOMPARE(program.dataSet()->StatementText(), QStringLiteral("SELECT * FROM \"people\""));
    QCOMPARE(program.statusBar()->CriteriaText(), QString());

    // A long text is not sorted: its title does nothing.
    QSignalSpy reopened(program.dataSet(), &TDataSet::LayoutChanged);
    program.clickTitle(3);
    QCOMPARE(reopened.count(), 0);
    QVERIFY(!titles->isSortIndicatorShown());
    QCOMPARE(program.dataSet()->StatementText(), QStringLiteral("SELECT * FROM \"people\""));
}

void TestFindRow::sortedTitleFitsBesideItsArrow() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    // A title longer than the column's values: the column is as wide as its title.
    FDrivers.exec(driver, {QStringLiteral("DROP TABLE IF EXISTS codes"),
                           QStringLiteral("CREATE TABLE codes (id integer PRIMARY KEY, "
                                          "status_of_the_order char(1))"),
                           QStringLiteral("INSERT INTO codes VALUES (1, 'a')")});
    Program program;
    FDrivers.connectTo(program, driver, false);
    program.pick(QStringLiteral("codes"));
    program.activate();
    for (int column = 0; column < 2; ++column) {
        program.clickTitle(column);
        TFilterHeader* titles = program.header();
        QCOMPARE(titles->sortIndicatorSection(), column);
        // Where the style draws the title beside the arrow, as the header paints it.
        QStyleOptionHeader option;
        option.initFrom(titles);
        option.rect = QRect(0, 0, titles->sectionSize(column), titles->height());
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal;
        option.sortIndicator = QStyleOptionHeader::SortDown;
        option.text = program.dataSet()->Fields(column)->FieldName();
        const QRect label =
            titles->style()->subElementRect(QStyle::SE_HeaderLabel, &option, titles);
        QVERIFY2(label.width() >= titles->fontMetrics().horizontalAdvance(option.text),
                 qPrintable(option.text));
    }
}

void TestFindRow::filterBoxes() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Program program;
    open(program, driver);
    TFilterHeader* titles = program.header();
    QCOMPARE(titles->BoxCount(), 4);
    const QStringList columns{"id", "name", "qty", "note"};
    for (int column = 0; column < columns.size(); ++column) {
        QLineEdit* box = program.box(columns[column]);
        QVERIFY2(box && box->isVisible(), qPrintable(columns[column]));
        QVERIFY(box->toolTip().contains(QStringLiteral("IS NOT NULL")));
        // Below its title, as wide as its column.
        QCOMPARE(box->x(), titles->sectionViewportPosition(column));
        QCOMPARE(box->width(), titles->sectionSize(column));
        QVERIFY(box->y() >= titles->viewport()->height());
    }
    // Enter: the rows with the text, in any case; the Connect dialog stays shut.
    program.typeInBox(QStringLiteral("name"), QStringLiteral("SMITH"));
    QVERIFY(!program.OpenDBDlg.isVisible());
    QCOMPARE(program.gridKeys(), (QStringList{"5", "6"}));
    // The keyboard stays in the box while the rows open anew: Escape typed now empties it.
    QCOMPARE(QApplication::focusWidget(), program.box(QStringLiteral("name")));
    program.typeKey(Qt::Key_Escape);
    QCOMPARE(program.box(QStringLiteral("name"))->text(), QString());
    QCOMPARE(program.gridKeys().size(), PeopleRows.size());
    QCOMPARE(QApplication::focusWidget(), program.box(QStringLiteral("name")));
    program.typeInBox(QStringLiteral("name"), QStringLiteral("SMITH"));
    QCOMPARE(program.statusBar()->CriteriaText(),
             QStringLiteral("Filter: name contains \"SMITH\""));
    // Leaving a box changed: every box holding text, combined.
    program.typeInBox(QStringLiteral("qty"), QStringLiteral(">5"), Qt::Key_unknown);
    QCOMPARE(program.gridKeys(), (QStringList{"5", "6"}));
    program.grid()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(program.gridKeys(), (QStringList{"6"}));
    QCOMPARE(program.statusBar()->CriteriaText(),
             QStringLiteral("Filter: name contains \"SMITH\" and qty > 5"));
    // Leaving it unchanged reopens nothing.
    QSignalSpy reopened(program.dataSet(), &TDataSet::LayoutChanged);
    program.box(QStringLiteral("qty"))->setFocus(Qt::MouseFocusReason);
    program.grid()->setFocus(Qt::MouseFocusReason);
    QCOMPARE(reopened.count(), 0);
    // Tab goes on to the next box, the box left changed filtering; after the last, to the rows.
    program.typeInBox(QStringLiteral("id"), QStringLiteral("<6"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.box(QStringLiteral("name")));
    QCOMPARE(program.grid()->model()->rowCount(), 0);
    program.typeInBox(QStringLiteral("id"), QString(), Qt::Key_Escape);
    QCOMPARE(program.gridKeys(), (QStringList{"6"}));
    program.box(QStringLiteral("note"))->setFocus(Qt::MouseFocusReason);
    program.typeKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.grid());
    // A sort keeps the filter and the boxes.
    program.clickTitle(0);
    QCOMPARE(program.box(QStringLiteral("name"))->text(), QStringLiteral("SMITH"));
    QCOMPARE(program.gridKeys(), (QStringList{"6"}));
    // Escape empties a box and drops its condition.
    program.typeInBox(QStringLiteral("qty"), QString(), Qt::Key_Escape);
    QCOMPARE(program.box(QStringLiteral("qty"))->text(), QString());
    QCOMPARE(program.gridKeys(), (QStringList{"5", "6"}));
    // Escape in an empty box reopens nothing.
    reopened.clear();
    program.typeInBox(QStringLiteral("qty"), QString(), Qt::Key_Escape);
    QCOMPARE(reopened.count(), 0);
    // The NULL tests and a comparison.
    program.typeInBox(QStringLiteral("name"), QStringLiteral("IS NULL"));
    QCOMPARE(program.gridKeys(), (QStringList{"7"}));
    program.typeInBox(QStringLiteral("name"), QStringLiteral("<>Smith"));
    program.typeInBox(QStringLiteral("note"), QStringLiteral("is not null"));
    QCOMPARE(program.gridKeys(), (QStringList{"1", "3", "4", "6", "8"}));
    // Nothing matches: no rows, the titles stay.
    program.typeInBox(QStringLiteral("name"), QStringLiteral("nobody"));
    QCOMPARE(program.grid()->model()->rowCount(), 0);
    QCOMPARE(program.gridTitles(), (QStringList{"id", "name", "qty", "note"}));
    // The same table chosen again: no filter, no boxes' text, the table alone.
    program.pick(QStringLiteral("people"));
    QCOMPARE(program.box(QStringLiteral("name"))->text(), QString());
    QCOMPARE(program.box(QStringLiteral("note"))->text(), QString());
    QCOMPARE(program.dataSet()->StatementText(), QStringLiteral("SELECT * FROM \"people\""));
    QCOMPARE(program.gridKeys().size(), PeopleRows.size());
}

void TestFindRow::filterRefusedKeepsWhatWasTyped() {
    Program program;
    open(program, QStringLiteral("sqlite"));
    program.typeInBox(QStringLiteral("name"), QStringLiteral("smith"));
    MessageBoxCatcher boxes;
    program.typeInBox(QStringLiteral("qty"), QStringLiteral(">= five"));
    // As typing the value into a cell says.
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Field 'qty': 'five' is not a valid large integer.")});
    // The rows as they were; the box keeps what was typed, to be put right.
    QCOMPARE(program.gridKeys(), (QStringList{"5", "6"}));
    QCOMPARE(program.box(QStringLiteral("qty"))->text(), QStringLiteral(">= five"));
    // The message box took the focus and gave it back: no second message.
    QCOMPARE(boxes.texts().size(), 1);
    program.typeInBox(QStringLiteral("qty"), QStringLiteral(">= 5"));
    QCOMPARE(program.gridKeys(), (QStringList{"6"}));
}

void TestFindRow::typedSqlIsNeitherSortedNorFiltered() {
    Program program;
    open(program, QStringLiteral("sqlite"));
    QCOMPARE(program.header()->BoxCount(), 4);
    program.find<QPushButton>("BtnExecSQL")->click();
    program.ExecSQLDlg.SQLMemo->setText(QStringLiteral("SELECT id, name FROM people"));
    program.ExecSQLDlg.BtnOpenSQL->click();
    QCoreApplication::processEvents();
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.header()->BoxCount(), 0);
    QVERIFY(!program.box(QStringLiteral("name")));
    const QStringList keys = program.gridKeys();
    program.clickTitle(1);
    QCOMPARE(program.gridKeys(), keys);
    QVERIFY(!program.header()->isSortIndicatorShown());
    QCOMPARE(program.dataSet()->StatementText(), QStringLiteral("SELECT id, name FROM people"));
    QVERIFY(!program.find<QPushButton>("BtnCountRows")->isEnabled());
}

void TestFindRow::findBarKeys() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Program program;
    open(program, driver);
    QVERIFY(!program.findBar()->isVisible());
    program.typeKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(program.findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), program.findBox());
    QCOMPARE(program.findBox()->accessibleName(), QStringLiteral("Find"));
    // The current column is searched: the first one, which holds no such text.
    QTest::keyClicks(program.findBox(), QStringLiteral("smith"));
    program.typeKey(Qt::Key_Return);
    QVERIFY(!program.OpenDBDlg.isVisible());
    QCOMPARE(program.findBar()->Result(), QStringLiteral("Not found"));
    QCOMPARE(program.currentKey(), QStringLiteral("1"));
    // All columns: the row, and the cell of the column found in.
    program.findBar()->findChild<QCheckBox*>(QStringLiteral("ChkAllColumns"))->setChecked(true);
    program.typeKey(Qt::Key_Return);
    QCOMPARE(program.currentKey(), QStringLiteral("5"));
    QCOMPARE(program.currentTitle(), QStringLiteral("name"));
    QCOMPARE(program.findBar()->Result(), QString());
    program.typeKey(Qt::Key_F3);
    QCOMPARE(program.currentKey(), QStringLiteral("6"));
    program.typeKey(Qt::Key_F3);
    QCOMPARE(program.findBar()->Result(), QStringLiteral("Not found"));
    QCOMPARE(program.currentKey(), QStringLiteral("6"));
    program.typeKey(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(program.currentKey(), QStringLiteral("5"));
    // Enter in the box finds the next row, Shift+Enter the previous one, as in the SQL window.
    program.typeKey(Qt::Key_Return);
    QCOMPARE(program.currentKey(), QStringLiteral("6"));
    program.typeKey(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(program.currentKey(), QStringLiteral("5"));
    // A whole value is the value, not a part of one.
    program.findBox()->setText(QStringLiteral("b"));
    program.findBar()->findChild<QCheckBox*>(QStringLiteral("ChkWholeValue"))->setChecked(true);
    program.findBox()->setFocus();
    program.typeKey(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(program.findBar()->Result(), QStringLiteral("Not found"));
    program.findBox()->setText(QStringLiteral("AB"));
    program.typeKey(Qt::Key_F3);
    QCOMPARE(program.currentKey(), QStringLiteral("8"));
    QCOMPARE(program.currentTitle(), QStringLiteral("name"));
    // Escape closes the bar and gives the keys back to the grid.
    program.typeKey(Qt::Key_Escape);
    QVERIFY(!program.findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), program.grid());
    // F3 in the grid finds on with what the bar holds.
    program.typeKey(Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(program.findBar()->isVisible());
}

void TestFindRow::findInTheLastOfManyRows() {
    // The row found far beyond the window shows in the grid, which holds no more rows than fit.
    Program program;
    program.connectThrough(chooseDataSource(SqliteSource, false));
    program.pick(QStringLiteral("many"));
    program.activate();
    program.typeKey(Qt::Key_F, Qt::ControlModifier);
    const int shown = program.grid()->VisibleRowCount();
    QTest::keyClicks(program.findBox(), QStringLiteral("row %1").arg(ManyRows));
    program.findBar()->findChild<QCheckBox*>(QStringLiteral("ChkWholeValue"))->setChecked(true);
    program.findBar()->findChild<QCheckBox*>(QStringLiteral("ChkAllColumns"))->setChecked(true);
    program.typeKey(Qt::Key_Return);
    QCOMPARE(program.currentKey(), QString::number(ManyRows));
    QCOMPARE(program.currentTitle(), QStringLiteral("name"));
    QCOMPARE(program.dataSet()->RecordCount(), shown);
    QCOMPARE(program.grid()->model()->rowCount(), shown);
    // The rows before it fill the window; back up from there the walk goes on.
    QCOMPARE(program.cell(0, 0), QString::number(ManyRows - shown + 1));
    program.findBox()->setText(QStringLiteral("row 1"));
    program.typeKey(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(program.currentKey(), QStringLiteral("1"));
}

void TestFindRow::findKeysOfEachWindow() {
    // Ctrl+F and F3 find in the window that has the keyboard: rows in the main window, text in
    // the SQL window's editor, the other window's place staying.
    Program program;
    open(program, QStringLiteral("sqlite"));
    program.typeKey(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(program.findBox(), QStringLiteral("smith"));
    program.findBar()->findChild<QCheckBox*>(QStringLiteral("ChkAllColumns"))->setChecked(true);
    program.typeKey(Qt::Key_F3);
    QCOMPARE(program.currentKey(), QStringLiteral("5"));

    program.find<QPushButton>("BtnExecSQL")->click();
    TExecSQLDlg& window = program.ExecSQLDlg;
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    window.SQLMemo->setFocus();
    window.SQLMemo->setText(QStringLiteral("SELECT name FROM people WHERE name = 'Smith'"));
    window.SQLMemo->setCursorPosition(0, 0);
    TSQLFindBar& sqlBar = *window.FindBar;
    const auto memoSelection = [&] {
        return window.SQLMemo->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    };
    // F3 with nothing to find yet opens the editor's bar, as Ctrl+F does.
    program.typeKey(Qt::Key_F3);
    QVERIFY(sqlBar.isVisible());
    QCOMPARE(QApplication::focusWidget(), sqlBar.FindBox());
    QTest::keyClicks(sqlBar.FindBox(), QStringLiteral("name"));
    QCOMPARE(memoSelection(), 7);
    program.typeKey(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), window.SQLMemo);
    program.typeKey(Qt::Key_F3);
    QCOMPARE(memoSelection(), 30);
    program.typeKey(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(memoSelection(), 7);
    program.typeKey(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), sqlBar.FindBox());
    // F3 in the editor's own bar finds on in the editor.
    program.typeKey(Qt::Key_F3);
    QCOMPARE(memoSelection(), 30);
    // None of these reached the grid.
    QCOMPARE(program.currentKey(), QStringLiteral("5"));
    QCOMPARE(program.findBox()->text(), QStringLiteral("smith"));

    // Back in the main window, F3 finds the next row; the editor keeps its selection.
    program.activate();
    program.typeKey(Qt::Key_F3);
    QCOMPARE(program.currentKey(), QStringLiteral("6"));
    QCOMPARE(memoSelection(), 30);
    QCOMPARE(sqlBar.FindBox()->text(), QStringLiteral("name"));
}

void TestFindRow::statusBar() {
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    Program program;
    QCOMPARE(program.statusBar()->ModeText(), QStringLiteral("Read-only"));
    QVERIFY(!program.find<QPushButton>("BtnCountRows")->isEnabled());
    open(program, driver, true);
    QCOMPARE(program.statusBar()->ModeText(),
             QStringLiteral("Editable: every change is saved at once"));
    QCOMPARE(program.statusBar()->CountText(), QString());
    auto* count = program.find<QPushButton>("BtnCountRows");
    QVERIFY(count->isEnabled());
    {
        MessageBoxCatcher boxes;
        count->click();
        QCOMPARE(boxes.texts(), QStringList());
    }
    QCOMPARE(program.statusBar()->CountText(), QStringLiteral("8 rows"));
    // A new order counts the same rows: the count stays.
    program.clickTitle(1);
    QCOMPARE(program.statusBar()->CountText(), QStringLiteral("8 rows"));
    // A filter does not: the count goes until asked for again.
    program.typeInBox(QStringLiteral("name"), QStringLiteral("smith"));
    QCOMPARE(program.statusBar()->CountText(), QString());
    count->click();
    QCOMPARE(program.statusBar()->CountText(), QStringLiteral("2 rows"));
    program.typeInBox(QStringLiteral("name"), QStringLiteral("=ab"));
    count->click();
    QCOMPARE(program.statusBar()->CountText(), QStringLiteral("1 row"));
    // A row written, or taken back, is one more or one less: the count goes.
    program.dataSet()->Delete();
    QCOMPARE(program.statusBar()->CountText(), QString());
    count->click();
    QCOMPARE(program.statusBar()->CountText(), QStringLiteral("0 rows"));
    program.find<QAbstractButton>("BtnUndo")->click();
    QCOMPARE(program.statusBar()->CountText(), QString());
    count->click();
    QCOMPARE(program.statusBar()->CountText(), QStringLiteral("1 row"));
    // The same table again: no count, no filter.
    program.pick(QStringLiteral("people"));
    QCOMPARE(program.statusBar()->CountText(), QString());
    QCOMPARE(program.statusBar()->CriteriaText(), QString());
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    TestFindRow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_findrow.moc"
