// The SQL window through its real widgets: showing and hiding, loading files, and statements
// executed or opened into the main window's grid on a real driver.
#include "ModalWindows.h"
#include "OdbcEnvironment.h"
#include "SQLFile.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace testsupport;

namespace {

const QString WindowSource = QStringLiteral("SQL Window Demo");

struct Program : TestProgram {
    TExecSQLDlg& window() { return ExecSQLDlg; }
    TODBCDataSet* dataSet() { return find<TODBCDataSet>("DSetMain"); }

    /// Presses the main window's SQL button.
    void pressSql() {
        find<QPushButton>("BtnExecSQL")->click();
        QCoreApplication::processEvents();
    }
    /// Replaces the memo's text by typing, as a user does (Enter for each line break).
    void type(const QString& sql) {
        ExecSQLDlg.SQLMemo->selectAll();
        QTest::keyClick(ExecSQLDlg.SQLMemo, Qt::Key_Delete);
        const QStringList lines = sql.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(ExecSQLDlg.SQLMemo, Qt::Key_Return);
            QTest::keyClicks(ExecSQLDlg.SQLMemo, lines[i]);
        }
    }
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    /// Presses Load and lets `inDialog` work the file dialog; returns the error boxes' texts.
    QStringList load(const std::function<void(QFileDialog&)>& inDialog) {
        MessageBoxCatcher boxes;
        ModalAction action([inDialog](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                inDialog(*dialog);
            if (modal->isVisible())
                qobject_cast<QDialog*>(modal)->reject();
        });
        press(ExecSQLDlg.BtnLoadSQLFromFile);
        if (!action.ran())
            qFatal("the file dialog did not show");
        QCoreApplication::processEvents();
        return boxes.texts();
    }
};

/// Types `name` into the file dialog and confirms it (QFileDialog adds the default suffix).
std::function<void(QFileDialog&)> choose(const QString& name) {
    return [name](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        QDialog& asDialog = dialog;
        asDialog.accept();
    };
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestSqlWindow : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc;
    TestSqliteDatabase FDatabase;
    QTemporaryDir FRegistry;
    QTemporaryDir FFiles;

    void resetRows() {
        FDatabase.exec({QStringLiteral("DELETE FROM items"),
                        QStringLiteral("INSERT INTO items VALUES (1, 'one')"),
                        QStringLiteral("INSERT INTO items VALUES (2, 'two')"),
                        QStringLiteral("UPDATE counter SET n = 0")});
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void windowLayout();
    void showHideKeepsTextAndPlace();
    void loadFile_data();
    void loadFile();
    void loadDialog();
    void loadFailureKeepsText_data();
    void loadFailureKeepsText();
    void readingLimits_data();
    void readingLimits();
    void execAndOpenIntoGrid();
    void editableFlagOfLastSqlPress();
    void demoAsANewUser();
};

void TestSqlWindow::initTestCase() {
    FDatabase.exec({QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
                    QStringLiteral("CREATE TABLE counter (n INTEGER)"),
                    QStringLiteral("INSERT INTO counter VALUES (0)")});
    FOdbc.addSystemDataSource(WindowSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDatabase.path()}});
    // No stored settings: the Open DB dialog shows its defaults.
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("missing.reg"))));
}

void TestSqlWindow::windowLayout() {
    Program program;
    TExecSQLDlg& window = program.window();
    QVERIFY(!window.isVisible());
    QVERIFY(window.ExecDataSet() == nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Exec SQL"));
    QCOMPARE(window.BtnLoadSQLFromFile->text(), QStringLiteral("Load SQL From File"));
    QCOMPARE(window.BtnExecSQL->text(), QStringLiteral("Exec SQL Statement"));
    QCOMPARE(window.BtnOpenSQL->text(), QStringLiteral("Open SQL Statement"));
    QCOMPARE(window.BtnExecSQL->geometry(), QRect(168, 4, 121, 25));
    QCOMPARE(window.SQLMemo->font().family(), QStringLiteral("Courier New"));
    QVERIFY(QFontInfo(window.SQLMemo->font()).fixedPitch());
    QCOMPARE(window.SQLMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(window.SQLMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(window.SQLMemo->toPlainText().isEmpty());

    program.MainForm.show();
    program.pressSql();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The memo has the focus as the window first shows: typing goes into it. Enter breaks the
    // line; Tab walks memo, Exec, Open, Load and back to the memo.
    QCOMPARE(QApplication::focusWidget(), window.SQLMemo);
    QTest::keyClicks(window.SQLMemo, QStringLiteral("SELECT 1"));
    QTest::keyClick(window.SQLMemo, Qt::Key_Return);
    QTest::keyClicks(window.SQLMemo, QStringLiteral("FROM items"));
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT 1\r\nFROM items"));
    QWidget* const order[] = {window.BtnExecSQL, window.BtnOpenSQL, window.BtnLoadSQLFromFile,
                              window.SQLMemo};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT 1\r\nFROM items"));
}

void TestSqlWindow::showHideKeepsTextAndPlace() {
    Program program;
    program.MainForm.move(200, 150);
    program.MainForm.show();
    TExecSQLDlg& window = program.window();
    program.pressSql();
    QVERIFY(window.isVisible());
    QVERIFY(window.ExecDataSet() == program.dataSet());
    QCOMPARE(window.ExecEditable(), false);
    // Centred over the main window the first time.
    const QPoint offset =
        window.frameGeometry().center() - program.MainForm.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));

    program.type(QStringLiteral("SELECT * FROM items"));
    window.move(30, 40);
    // Closing hides; the main window and the program go on.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(program.MainForm.isVisible());

    program.pressSql();
    QVERIFY(window.isVisible());
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT * FROM items"));
    QCOMPARE(window.pos(), QPoint(30, 40));

    // Pressed again while visible: text and place stay.
    window.move(50, 60);
    window.SQLMemo->moveCursor(QTextCursor::End);
    program.pressSql();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), QPoint(50, 60));
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT * FROM items"));
}

void TestSqlWindow::loadFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("memo");
    QTest::newRow("CR LF") << QByteArray("SELECT *\r\nFROM items\r\n")
                           << "SELECT *\r\nFROM items\r\n";
    QTest::newRow("LF") << QByteArray("a\nb\n\nc") << "a\r\nb\r\n\r\nc";
    QTest::newRow("CR") << QByteArray("a\rb\r\rc") << "a\r\nb\r\n\r\nc";
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\n\re") << "a\r\nb\r\nc\r\nd\r\n\r\ne";
    QTest::newRow("NUL ends the text")
        << QByteArray("SELECT 1\nFROM t\0DROP TABLE t", 29) << "SELECT 1\r\nFROM t";
    QTest::newRow("NUL first") << QByteArray("\0SELECT 1", 9) << "";
    QTest::newRow("UTF-8") << QByteArray("SELECT 'gr\xc3\xbc\xc3\x9f' -- \xe2\x82\xac")
                           << QStringLiteral("SELECT 'grüß' -- €");
    QTest::newRow("invalid UTF-8")
        << QByteArray("SELECT '\xff\xfe' \xc3") << QStringLiteral("SELECT '\uFFFD\uFFFD' \uFFFD");
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestSqlWindow::loadFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, memo);
    const QString path = writeFile(FFiles, QStringLiteral("load.sql"), bytes);
    Program program;
    program.pressSql();
    program.type(QStringLiteral("old text"));
    QCOMPARE(program.load(choose(path)), QStringList{});
    // Loading replaces the text.
    QCOMPARE(program.window().MemoText(), memo);
}

void TestSqlWindow::loadDialog() {
    QTemporaryDir dir;
    writeFile(dir, QStringLiteral("script.SQL"), "SELECT 2");
    Program program;
    program.pressSql();
    struct Seen {
        QString Title;
        QStringList Filters;
        QString SelectedFilter;
        QString DefaultSuffix;
        QString FileName;
        QString Folder;
        bool AnyFile = false;
    };
    auto look = [](Seen& seen) {
        return [&seen](QFileDialog& dialog) {
            seen.Title = dialog.windowTitle();
            if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < types->count(); ++i)
                    seen.Filters << types->itemText(i);
            seen.SelectedFilter = dialog.selectedNameFilter();
            seen.DefaultSuffix = dialog.defaultSuffix();
            seen.FileName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            seen.Folder = dialog.directory().absolutePath();
            seen.AnyFile = dialog.fileMode() == QFileDialog::AnyFile;
        };
    };

    // Cancelled: nothing changes.
    program.type(QStringLiteral("kept"));
    Seen first;
    program.load([&](QFileDialog& dialog) {
        look(first)(dialog);
        dialog.reject();
    });
    QCOMPARE(first.Title, QStringLiteral("Load SQL File"));
    QCOMPARE(first.Filters, (QStringList{"SQL Files (*.sql)", "All Files (*.*)"}));
    QVERIFY(first.SelectedFilter.startsWith(QStringLiteral("SQL Files")));
    QCOMPARE(first.DefaultSuffix, QStringLiteral("SQL"));
    QVERIFY(first.AnyFile);
    QCOMPARE(program.window().MemoText(), QStringLiteral("kept"));

    // A name typed without an extension gets the default one, or finds the file whose
    // extension is that in another case.
    QCOMPARE(program.load(choose(dir.filePath(QStringLiteral("script")))), QStringList{});
    QCOMPARE(program.window().MemoText(), QStringLiteral("SELECT 2"));
    writeFile(dir, QStringLiteral("lower.sql"), "SELECT 3");
    QCOMPARE(program.load(choose(dir.filePath(QStringLiteral("lower")))), QStringList{});
    QCOMPARE(program.window().MemoText(), QStringLiteral("SELECT 3"));
    QCOMPARE(program.load(choose(dir.filePath(QStringLiteral("script")))), QStringList{});

    // The next use offers the file chosen last.
    Seen again;
    program.load([&](QFileDialog& dialog) {
        look(again)(dialog);
        dialog.reject();
    });
    QCOMPARE(again.FileName, QStringLiteral("script.SQL"));
    QCOMPARE(again.Folder, QDir(dir.path()).absolutePath());
}

void TestSqlWindow::loadFailureKeepsText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.sql" << qsizetype(-1) << "Cannot open file %1.";
    QTest::newRow("past the capacity")
        << "big.sql" << qsizetype(MemoCapacity + 1) << "Text exceeds memo capacity.";
}

void TestSqlWindow::loadFailureKeepsText() {
    QFETCH(QString, name);
    QFETCH(qsizetype, size);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (size >= 0)
        writeFile(dir, name, QByteArray(size, 'x'));
    Program program;
    program.pressSql();
    program.type(QStringLiteral("SELECT 'kept'"));
    const QStringList boxes = program.load(choose(path));
    QCOMPARE(boxes,
             QStringList{message.contains(QLatin1String("%1")) ? message.arg(path) : message});
    QCOMPARE(program.window().MemoText(), QStringLiteral("SELECT 'kept'"));
}

void TestSqlWindow::readingLimits_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder") << "folder"
                            << "Cannot open file %1";
    // Opening a FIFO for reading would wait for a writer for good.
    QTest::newRow("FIFO") << "fifo"
                          << "Cannot open file %1";
    QTest::newRow("at the capacity") << "capacity"
                                     << "";
    QTest::newRow("one byte past it") << "past"
                                      << "Text exceeds memo capacity";
    QTest::newRow("past it, cut by a NUL") << "past with NUL"
                                           << "";
}

void TestSqlWindow::readingLimits() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    constexpr qsizetype Capacity = 8;
    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(kind));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("capacity"))
        writeFile(dir, kind, QByteArray(Capacity, 'a'));
    else if (kind == QLatin1String("past"))
        writeFile(dir, kind, QByteArray(Capacity + 1, 'a'));
    else
        writeFile(dir, kind, QByteArray("aaaaaaaa\0bbbb", 13));
    try {
        const QString text = readSqlFile(path, Capacity);
        QVERIFY2(message.isEmpty(), "read what cannot be read");
        QCOMPARE(text, QString(Capacity, QLatin1Char('a')));
    } catch (const ESQLFileError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 message.contains(QLatin1String("%1")) ? message.arg(path) : message);
    }
}

void TestSqlWindow::execAndOpenIntoGrid() {
    resetRows();
    Program program;
    program.MainForm.show();
    program.connectThrough(chooseDataSource(WindowSource, false));
    program.pressSql();
    TExecSQLDlg& window = program.window();
    MessageBoxCatcher boxes;

    // A typed SELECT opens into the main window's grid, silently.
    program.type(QStringLiteral("SELECT id, name\nFROM items ORDER BY id"));
    program.press(window.BtnOpenSQL);
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(program.dataSet()->SQL(), QStringLiteral("SELECT id, name\r\nFROM items ORDER BY id"));
    QCOMPARE(program.gridTitles(), (QStringList{"id", "name"}));
    QCOMPARE(program.cell(1, 1), QStringLiteral("two"));
    QVERIFY(!program.dataSet()->CanModify());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // Exec changes the database and leaves the grid empty, silently.
    program.type(QStringLiteral("UPDATE items SET name = 'changed' WHERE id = 1"));
    program.press(window.BtnExecSQL);
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(!program.dataSet()->Active());
    QCOMPARE(program.grid()->model()->columnCount(), 0);
    QCOMPARE(FDatabase.query(QStringLiteral("SELECT name FROM items WHERE id = 1")),
             (QList<QStringList>{{QStringLiteral("changed")}}));

    // An UPDATE opened: run once, then the driver's error; the grid stays empty.
    program.type(QStringLiteral("UPDATE counter SET n = n + 1"));
    program.press(window.BtnOpenSQL);
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(FDatabase.query(QStringLiteral("SELECT n FROM counter")),
             (QList<QStringList>{{QStringLiteral("1")}}));
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.grid()->model()->columnCount(), 0);
    QCOMPARE(program.grid()->model()->rowCount(), 0);
    // Nowhere to move in it.
    auto* navigator = program.find<TDBNavigator>("Navigator");
    QVERIFY(!navigator->Button(TNavigateBtn::nbNext)->isEnabled());
    QVERIFY(!navigator->Button(TNavigateBtn::nbLast)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // An empty memo: the data set's own message, from both buttons; the memo keeps its text.
    program.type(QString());
    program.press(window.BtnExecSQL);
    program.press(window.BtnOpenSQL);
    const QString empty = QStringLiteral("SQL-, Table- or StoredProc-Property must be set.");
    QCOMPARE(boxes.texts().mid(1), (QStringList{empty, empty}));
    QVERIFY(!program.dataSet()->Active());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // A table chosen afterwards replaces the statement's result.
    program.type(QStringLiteral("SELECT name FROM items"));
    program.press(window.BtnOpenSQL);
    auto* tables = program.find<QComboBox>("CboTables");
    tables->setCurrentIndex(tables->findText(QStringLiteral("counter")));
    Q_EMIT tables->activated(tables->currentIndex());
    QCoreApplication::processEvents();
    QCOMPARE(program.gridTitles(), QStringList{"n"});
    QCOMPARE(program.window().MemoText(), QStringLiteral("SELECT name FROM items"));
    QCOMPARE(boxes.texts().size(), 3);
}

void TestSqlWindow::editableFlagOfLastSqlPress() {
    resetRows();
    Program program;
    program.MainForm.show();
    program.connectThrough(chooseDataSource(WindowSource, true));
    program.pressSql();
    TExecSQLDlg& window = program.window();
    QVERIFY(window.ExecEditable());
    program.type(QStringLiteral("SELECT * FROM items"));
    program.press(window.BtnOpenSQL);
    QVERIFY(program.dataSet()->Editable());
    QVERIFY(program.dataSet()->CanModify());

    // Connecting read-only does not reach the window until SQL is pressed again.
    program.connectThrough(chooseDataSource(WindowSource, false));
    program.press(window.BtnOpenSQL);
    QVERIFY(program.dataSet()->CanModify());
    const QPoint place = window.pos();
    program.pressSql();
    QVERIFY(!window.ExecEditable());
    QCOMPARE(window.pos(), place);
    program.press(window.BtnOpenSQL);
    QVERIFY(program.dataSet()->Active());
    QVERIFY(!program.dataSet()->CanModify());
}

void TestSqlWindow::demoAsANewUser() {
#ifndef OZM_DEMO_DATABASE
    QSKIP("the demo database is not built (it needs the sqlite3 program)");
#else
    // The demo's own rows, in a copy that the statements below may change.
    TestSqliteDatabase demo;
    QVERIFY(QFile::copy(QStringLiteral(OZM_DEMO_DATABASE), demo.path()));
    const QString source = QStringLiteral("Demo Copy");
    FOdbc.addSystemDataSource(source, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), demo.path()}});
    const QString script =
        writeFile(FFiles, QStringLiteral("orders.sql"),
                  "SELECT o.OrderID, c.CompanyName, o.ShipCity\r\n"
                  "FROM Orders o JOIN Customers c ON c.CustomerID = o.CustomerID\r\n"
                  "ORDER BY o.OrderID\r\n");

    Program program;
    program.MainForm.show();
    MessageBoxCatcher boxes;
    program.connectThrough(chooseDataSource(source, false));
    program.pressSql();
    TExecSQLDlg& window = program.window();

    // A joined SELECT loaded from a file and opened into the main grid.
    QCOMPARE(program.load(choose(script)), QStringList{});
    program.press(window.BtnOpenSQL);
    QCOMPARE(program.gridTitles(), (QStringList{"OrderID", "CompanyName", "ShipCity"}));
    QCOMPARE(program.cell(1, 0), QStringLiteral("1002"));
    QCOMPARE(program.cell(1, 1), QStringLiteral("Café Müller"));

    // An UPDATE executed changes the database.
    program.type(QStringLiteral("UPDATE Customers SET City = 'Wien' WHERE CustomerID = 1"));
    program.press(window.BtnExecSQL);
    QCOMPARE(demo.query(QStringLiteral("SELECT City FROM Customers WHERE CustomerID = 1")),
             (QList<QStringList>{{QStringLiteral("Wien")}}));

    // A table chosen afterwards replaces the result.
    program.type(QStringLiteral("SELECT CompanyName FROM Customers WHERE City = 'Wien'"));
    program.press(window.BtnOpenSQL);
    QCOMPARE(program.cell(0, 0), QStringLiteral("Alpenblick Feinkost"));
    auto* tables = program.find<QComboBox>("CboTables");
    tables->setCurrentIndex(tables->findText(QStringLiteral("Readings")));
    Q_EMIT tables->activated(tables->currentIndex());
    QCoreApplication::processEvents();
    QCOMPARE(program.gridTitles().first(), QStringLiteral("ReadingID"));
    QCOMPARE(boxes.texts(), QStringList{});
#endif
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    TestSqlWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sqlwindow.moc"
