// The SQL window through its real widgets: showing and hiding, loading files, and statements
// executed or opened into the main window's grid on a real driver; its editor: the statement
// under the cursor, the question before changing every row, the history, completion of names,
// find and replace, and the keys it keeps from a memo.
#include "ModalWindows.h"
#include "OdbcEnvironment.h"
#include "SQLFile.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TSQLCompletion.h"
#include "TSQLFindBar.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <Qsci/qscilexersql.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace testsupport;

namespace {

const QString WindowSource = QStringLiteral("SQL Window Demo");
const QString PostgresSource = QStringLiteral("SQL Window Postgres");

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

    TSQLMemo* memo() { return ExecSQLDlg.SQLMemo; }
    /// The memo's position (UTF-8 bytes) of an index into its text.
    long position(qsizetype index) {
        return memo()->SendScintilla(QsciScintilla::SCI_POSITIONRELATIVECODEUNITS, 0UL,
                                     static_cast<long>(index));
    }
    /// Puts `text` into the memo with the cursor where "|" stands, or the text between "«" and
    /// "»" selected; returns the text without the marks.
    QString place(QString text) {
        const qsizetype cursor = text.indexOf(u'|');
        if (cursor >= 0)
            text.remove(cursor, 1);
        const qsizetype from = text.indexOf(u'«');
        if (from >= 0)
            text.remove(from, 1);
        const qsizetype to = text.indexOf(u'»');
        if (to >= 0)
            text.remove(to, 1);
        memo()->setText(text);
        if (from >= 0)
            memo()->SendScintilla(QsciScintilla::SCI_SETSEL, position(from), position(to));
        else
            memo()->SendScintilla(QsciScintilla::SCI_GOTOPOS, position(qMax(cursor, 0)));
        return text;
    }
    /// A key pressed in the memo.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(memo(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    /// Picks a table from the main window's list, as a user does.
    void pick(const QString& table) {
        auto* tables = find<QComboBox>("CboTables");
        tables->setCurrentIndex(tables->findText(table));
        Q_EMIT tables->activated(tables->currentIndex());
        QCoreApplication::processEvents();
    }
    /// The history's list as it shows.
    QStringList historyList() {
        QStringList items;
        for (int i = 0; i < ExecSQLDlg.CboHistory->count(); ++i)
            items << ExecSQLDlg.CboHistory->itemText(i);
        return items;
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

/// How a statement is sent: a button for the whole text, or a key in the memo for the
/// statement under the cursor.
enum Sending { execButton, openButton, execKey, openKey };

void sendBy(Program& program, int sending) {
    switch (sending) {
    case execButton:
        program.press(program.window().BtnExecSQL);
        break;
    case openButton:
        program.press(program.window().BtnOpenSQL);
        break;
    case execKey:
        program.key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    default:
        program.key(Qt::Key_Return, Qt::ControlModifier);
        break;
    }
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
    TestPostgresServer FPostgres;
    QString FPostgresDatabase;
    // Stays empty, so that the registry file named in initTestCase does not exist.
    QTemporaryDir FRegistry;
    QTemporaryDir FFiles;

    QList<QStringList> items() {
        return FDatabase.query(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
    }
    /// Shows the main window, connects to `source` and shows the SQL window.
    void showConnected(Program& program, const QString& source = WindowSource) {
        program.MainForm.show();
        connectTo(program, source);
        program.pressSql();
    }
#ifdef OZM_DEMO_DATABASE
    /// The demo's own rows, in a copy behind the data source `source` that the test may change.
    void copyDemo(TestSqliteDatabase& demo, const QString& source) {
        QVERIFY(QFile::copy(QStringLiteral(OZM_DEMO_DATABASE), demo.path()));
        FOdbc.addSystemDataSource(source, QStringLiteral("SQLite3"),
                                  {{ QStringLiteral("Database"),
                                     demo.path() }});
    }
#endif
    /// Connects through the Open DB dialog to the test's SQLite database, or its PostgreSQL one.
    void connectTo(Program& program, const QString& source) {
        program.connectThrough([&](TOpenDBDlg& dialog) {
            dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
            dialog.DBFrm->CboODBCDatasource->setEditText(source);
            if (source == PostgresSource) {
                dialog.EdtUsername->setText(FPostgres.user());
                dialog.EdtPassword->setText(FPostgres.password());
            }
            dialog.BtnOk->click();
        });
    }

    void resetRows() {
        FDatabase.exec({QStringLiteral("DELETE FROM items"),
                        QStringLiteral("INSERT INTO items VALUES (1, 'one')"),
                        QStringLiteral("INSERT INTO items VALUES (2, 'two')"),
                        QStringLiteral("UPDATE counter SET n = 0")});
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() {
        odbc::Environment::Release();
    }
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
    void statementUnderCursor_data();
    void statementUnderCursor();
    void wholeTableGuard_data();
    void wholeTableGuard();
    void historyOfTheSession();
    void completion_data();
    void completion();
    void findAndReplace();
    void editorKeys();
    void editorLooks();
    void demoEditorAsANewUser();
};

void TestSqlWindow::initTestCase() {
    FDatabase.exec({QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
                    QStringLiteral("CREATE TABLE counter (n INTEGER)"),
                    QStringLiteral("INSERT INTO counter VALUES (0)"),
                    // Names that completion must quote: a blank, a keyword, a quote inside.
                    QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER, qty INTEGER)"),
                    QStringLiteral("CREATE TABLE \"select\" (id INTEGER)"),
                    QStringLiteral("CREATE TABLE \"qu\"\"ote\" (id INTEGER)"),
                    QStringLiteral("CREATE TABLE MixedCase (id INTEGER)")});
    FOdbc.addSystemDataSource(WindowSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDatabase.path()}});
    if (FPostgres.isAvailable()) {
        FPostgres.exportLibpqEnvironment();
        FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("sqlwindow"));
        FPostgres.exec(FPostgresDatabase, QStringLiteral("CREATE TABLE \"MixedCase\" (id int)"));
        FPostgres.exec(FPostgresDatabase, QStringLiteral("CREATE TABLE lowercase (id int)"));
        FOdbc.addSystemDataSource(PostgresSource, QStringLiteral("PostgreSQL"),
                                  {{QStringLiteral("Servername"), FPostgres.host()},
                                   {QStringLiteral("Port"), QString::number(FPostgres.port())},
                                   {QStringLiteral("Database"), FPostgresDatabase}});
    }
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
    QVERIFY(window.SQLMemo->text().isEmpty());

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
    window.SQLMemo->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    program.pressSql();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), QPoint(50, 60));
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT * FROM items"));
}

// Each row gives a file's raw bytes and the memo text expected from them, with every line break
// turned into CR LF.
void TestSqlWindow::loadFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("memo");
    QTest::newRow("CR LF") << QByteArray("SELECT *\r\nFROM items\r\n")
                           << "SELECT *\r\nFROM items\r\n";
    QTest::newRow("LF") << QByteArray("a\nb\n\nc") << "a\r\nb\r\n\r\nc";
    QTest::newRow("CR") << QByteArray("a\rb\r\rc") << "a\r\nb\r\n\r\nc";
    // CR LF is one break, but LF followed by CR is two, hence the empty line between d and e.
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\n\re") << "a\r\nb\r\nc\r\nd\r\n\r\ne";
    // The length is passed because a QByteArray made from a plain C string would stop at the NUL
    // itself. The 15 bytes before it are kept, and their LF becomes CR LF.
    QTest::newRow("NUL ends the text")
        << QByteArray("SELECT 1\nFROM t\0DROP TABLE t", 29) << "SELECT 1\r\nFROM t";
    QTest::newRow("NUL first") << QByteArray("\0SELECT 1", 9) << "";
    QTest::newRow("UTF-8") << QByteArray("SELECT 'gr\xc3\xbc\xc3\x9f' -- \xe2\x82\xac")
                           << QStringLiteral("SELECT 'grüß' -- €");
    // Bytes that cannot be decoded do not fail the load. FF, FE and the lone C3, a lead byte with
    // nothing after it, each become one replacement character.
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

// A size of -1 means that no file is written. The messages end in a full stop, which the exception
// texts in readingLimits lack, because here they are read from the error box.
void TestSqlWindow::loadFailureKeepsText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.sql" << qsizetype(-1) << "Cannot open file %1.";
    // One byte over the limit, the smallest size that must be refused.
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

// An empty message means that the read must succeed. `kind` picks what is created on disk and is
// also its file name.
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
    program.type(QStringLiteral("UPDATE counter SET n = n + 1 WHERE n >= 0"));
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
    const QString source = QStringLiteral("Demo Copy");
    copyDemo(demo, source);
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

void TestSqlWindow::statementUnderCursor_data() {
    // "|" stands for the cursor, "«" and "»" around the selection.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sending");
    QTest::addColumn<QString>("sent");
    const QString three = QStringLiteral("SELECT name FROM items WHERE id = 1;\n"
                                         "SELECT 'second' AS s;\n"
                                         "SELECT 'last' AS s");
    QTest::newRow("in the first") << QString(three).insert(3, u'|') << int(openKey)
                                  << "SELECT name FROM items WHERE id = 1";
    QTest::newRow("in the second")
        << QString(three).insert(45, u'|') << int(openKey) << "SELECT 'second' AS s";
    QTest::newRow("in the last") << three + u'|' << int(openKey) << "SELECT 'last' AS s";
    QTest::newRow("in a string holding ;")
        << "SELECT 'a;|b' AS s;\nSELECT 2" << int(openKey) << "SELECT 'a;b' AS s";
    // (SQLite ODBC itself refuses a ";" in a comment: "only one SQL statement allowed".)
    QTest::newRow("in a comment") << "SELECT 1 AS s /* one, |two */;\nSELECT 2" << int(openKey)
                                  << "SELECT 1 AS s /* one, two */";
    QTest::newRow("selection wins") << "SELECT 1;\n«SELECT 'chosen' AS s» FROM items WHERE id = 1"
                                    << int(openKey) << "SELECT 'chosen' AS s";
    QTest::newRow("selection over two lines")
        << "«SELECT name\nFROM items»\nWHERE id = 2" << int(openKey) << "SELECT name\r\nFROM items";
    QTest::newRow("blank-line separation")
        << "SELECT 1 AS s\nFROM items\n\nSELECT name\nFROM items| WHERE id = 2" << int(openKey)
        << "SELECT name\r\nFROM items WHERE id = 2";
    // Markers become parameters sent as NULL, as from the buttons: no row matches.
    QTest::newRow("a parameter marker")
        << "SELECT 1;\nSELECT id, name FROM items WHERE id = :id|" << int(openKey)
        << "SELECT id, name FROM items WHERE id = :id";
    QTest::newRow("executed, second")
        << "SELECT 1;\nUPDATE counter SET n = 7 WHERE n = 0|;\nSELECT 3" << int(execKey)
        << "UPDATE counter SET n = 7 WHERE n = 0";
    QTest::newRow("executed, selection")
        << "«UPDATE counter SET n = 7 WHERE n = 0»; UPDATE counter SET n = 9 WHERE n = 0"
        << int(execKey) << "UPDATE counter SET n = 7 WHERE n = 0";
}

void TestSqlWindow::statementUnderCursor() {
    QFETCH(QString, text);
    QFETCH(int, sending);
    QFETCH(QString, sent);
    resetRows();
    Program program;
    showConnected(program);
    MessageBoxCatcher boxes;
    const QString typed = program.place(text);
    sendBy(program, sending);
    QCOMPARE(boxes.texts().join(u'|'), QString());
    // Only that statement went, as it stands; the memo keeps the whole text.
    QCOMPARE(program.dataSet()->SQL(), sent);
    QCOMPARE(program.memo()->text(), typed);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    if (sending == openKey) {
        QVERIFY(program.dataSet()->Active());
        QVERIFY(!program.gridTitles().isEmpty());
    } else {
        QCOMPARE(FDatabase.query(QStringLiteral("SELECT n FROM counter")),
                 (QList<QStringList>{{QStringLiteral("7")}}));
    }
    // What went is marked for a moment.
    const TTextRange marked = program.memo()->Marked();
    QCOMPARE(program.memo()->MemoText(marked), sent);
    QTRY_VERIFY(program.memo()->Marked().IsEmpty());
}

void TestSqlWindow::wholeTableGuard_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sending");
    // Empty where nothing is asked.
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<QStringList>>("rows");
    const QList<QStringList> before{{"1", "one"}, {"2", "two"}};
    const QList<QStringList> renamed{{"1", "x"}, {"2", "x"}};
    const QString deleteAll = QStringLiteral("DELETE FROM items");
    const QString everyRow = QStringLiteral("Change every row of items?");
    QTest::newRow("DELETE, Cancel") << deleteAll << int(execButton) << everyRow << false << before;
    QTest::newRow("DELETE, OK") << deleteAll << int(execButton) << everyRow << true
                                << QList<QStringList>{};
    QTest::newRow("DELETE by key, Cancel")
        << deleteAll << int(execKey) << everyRow << false << before;
    QTest::newRow("UPDATE opened, Cancel")
        << "UPDATE items SET name = 'x'" << int(openButton) << everyRow << false << before;
    QTest::newRow("UPDATE opened by key, OK")
        << "UPDATE items SET name = 'x'" << int(openKey) << everyRow << true << renamed;
    QTest::newRow("WHERE in a string does not count")
        << "UPDATE items SET name = 'x WHERE id = 1'" << int(execButton) << everyRow << false
        << before;
    QTest::newRow("WHERE in a comment does not count")
        << "DELETE FROM items -- WHERE id = 1" << int(execButton) << everyRow << false << before;
    QTest::newRow("a quoted name, among other statements")
        << "SELECT 1;\nDELETE FROM \"items\"" << int(execButton) << "Change every row of \"items\"?"
        << false << before;
    QTest::newRow("two tables, one question")
        << "DELETE FROM items;\nSELECT 1;\nUPDATE counter SET n = 1;\nDELETE FROM items"
        << int(execButton) << "Change every row of items, counter?" << false << before;
    QTest::newRow("with WHERE, nothing asked")
        << "DELETE FROM items WHERE id = 2" << int(execButton) << "" << true
        << QList<QStringList>{{"1", "one"}};
}

void TestSqlWindow::wholeTableGuard() {
    QFETCH(QString, text);
    QFETCH(int, sending);
    QFETCH(QString, question);
    QFETCH(bool, ok);
    QFETCH(QList<QStringList>, rows);
    resetRows();
    Program program;
    showConnected(program);
    program.type(QStringLiteral("SELECT * FROM counter"));
    program.press(program.window().BtnOpenSQL);
    program.place(text);

    QStringList asked;
    if (ok) {
        MessageBoxCatcher boxes;
        sendBy(program, sending);
        asked = boxes.texts();
        // OK sends the text exactly; opened, it then shows the driver's error.
        QCOMPARE(program.dataSet()->SQL(), QString(text).replace(u'\n', QLatin1String("\r\n")));
    } else {
        answerNextBox([&](QMessageBox* box) {
            asked << box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        sendBy(program, sending);
        // Cancel sends nothing: the grid still shows what it showed.
        QCOMPARE(program.dataSet()->SQL(), QStringLiteral("SELECT * FROM counter"));
        QCOMPARE(program.gridTitles(), QStringList{"n"});
        QVERIFY(!program.window().History().Entries().contains(text));
    }
    QCOMPARE(asked.value(0), question);
    QCOMPARE(items(), rows);
}

void TestSqlWindow::historyOfTheSession() {
    resetRows();
    Program program;
    showConnected(program);
    TExecSQLDlg& window = program.window();
    QVERIFY(window.History().Entries().isEmpty());
    QCOMPARE(window.CboHistory->count(), 0);
    MessageBoxCatcher boxes;

    // Every statement sent, by button or key, newest first; one sent again moves up.
    program.type(QStringLiteral("SELECT 1"));
    program.press(window.BtnOpenSQL);
    program.type(QStringLiteral("SELECT name\nFROM items"));
    program.press(window.BtnExecSQL);
    program.place(QStringLiteral("SELECT 3;\nSELECT 4|"));
    program.key(Qt::Key_Return, Qt::ControlModifier);
    program.type(QStringLiteral("SELECT 1"));
    program.press(window.BtnOpenSQL);
    QCOMPARE(boxes.texts(), QStringList{});
    const QStringList sent{"SELECT 1", "SELECT 4", "SELECT name\r\nFROM items"};
    QCOMPARE(window.History().Entries(), sent);
    // The list beside the buttons shows each on one line, whole in its tooltip.
    QCOMPARE(program.historyList(),
             (QStringList{"SELECT 1", "SELECT 4", "SELECT name FROM items"}));
    QCOMPARE(window.CboHistory->itemData(2, Qt::ToolTipRole).toString(), sent.at(2));
    QCOMPARE(window.CboHistory->focusPolicy(), Qt::NoFocus);

    // Ctrl+Up steps back from the text typed, Ctrl+Down forward and back to it.
    program.type(QStringLiteral("my own"));
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        program.key(Qt::Key_Up, Qt::ControlModifier);
        seen << window.MemoText();
    }
    for (int i = 0; i < 4; ++i) {
        program.key(Qt::Key_Down, Qt::ControlModifier);
        seen << window.MemoText();
    }
    QCOMPARE(seen, (QStringList{"SELECT 1", "SELECT 4", "SELECT name\r\nFROM items",
                                "SELECT name\r\nFROM items", "SELECT 4", "SELECT 1", "my own",
                                "my own"}));

    // Chosen from the list: into the memo, which keeps the focus.
    window.CboHistory->setCurrentIndex(1);
    Q_EMIT window.CboHistory->activated(1);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT 4"));
    QCOMPARE(window.CboHistory->currentIndex(), -1);
    // Recalling is an edit: undo brings back what was there.
    program.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.MemoText(), QStringLiteral("my own"));
    // An empty memo sends nothing to remember.
    program.type(QString());
    program.press(window.BtnExecSQL);
    QCOMPARE(window.History().Entries(), sent);

    // Nothing of it outlives the program's windows.
    Program next;
    QVERIFY(next.window().History().Entries().isEmpty());
    QCOMPARE(next.window().CboHistory->count(), 0);
}

void TestSqlWindow::completion_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("table") << WindowSource << "SELECT * FROM ite"
                           << "SELECT * FROM items"
                           << "";
    QTest::newRow("in any case") << WindowSource << "SELECT * FROM COUN"
                                 << "SELECT * FROM counter"
                                 << "";
    QTest::newRow("a blank in the name") << WindowSource << "SELECT * FROM Order"
                                         << "SELECT * FROM \"Order Details\""
                                         << "";
    QTest::newRow("its quote typed") << WindowSource << "SELECT * FROM \"Order"
                                     << "SELECT * FROM \"Order Details\""
                                     << "";
    QTest::newRow("a keyword") << WindowSource << "SELECT * FROM sel"
                               << "SELECT * FROM \"select\""
                               << "";
    QTest::newRow("a quote in the name") << WindowSource << "SELECT * FROM qu"
                                         << "SELECT * FROM \"qu\"\"ote\""
                                         << "";
    QTest::newRow("mixed case, kept by SQLite") << WindowSource << "SELECT * FROM Mix"
                                                << "SELECT * FROM MixedCase"
                                                << "";
    QTest::newRow("column of a table opened") << WindowSource << "SELECT na"
                                              << "SELECT name"
                                              << "items";
    QTest::newRow("column after its table's name") << WindowSource << "SELECT items.i"
                                                   << "SELECT items.id"
                                                   << "items";
    QTest::newRow("PostgreSQL: mixed case quoted") << PostgresSource << "SELECT * FROM Mix"
                                                   << "SELECT * FROM \"MixedCase\""
                                                   << "";
    QTest::newRow("PostgreSQL: lower case as it is") << PostgresSource << "SELECT * FROM low"
                                                     << "SELECT * FROM lowercase"
                                                     << "";
}

void TestSqlWindow::completion() {
    QFETCH(QString, source);
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QFETCH(QString, opened);
    if (source == PostgresSource)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    program.MainForm.show();
    connectTo(program, source);
    // Its columns are offered once the table was opened.
    if (!opened.isEmpty())
        program.pick(opened);
    program.pressSql();
    program.type(typed);
    // Offered as typed; Enter takes the name offered.
    QVERIFY(program.memo()->isListActive());
    program.key(Qt::Key_Return);
    QVERIFY(!program.memo()->isListActive());
    QCOMPARE(program.window().MemoText(), completed);

    // The driver reads what went in as the table or column it names.
    MessageBoxCatcher boxes;
    if (!opened.isEmpty())
        program.type(completed + QStringLiteral(" FROM ") + opened);
    program.press(program.window().BtnOpenSQL);
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(program.dataSet()->Active());
}

void TestSqlWindow::findAndReplace() {
    Program program;
    program.MainForm.show();
    program.pressSql();
    TExecSQLDlg& window = program.window();
    TSQLFindBar& bar = *window.FindBar;
    QVERIFY(!bar.isVisible());
    const QString text = QStringLiteral("SELECT name FROM items\nWHERE name = 'Name'");
    program.place(text + u'|');
    auto selection = [&] {
        return QStringList{
            window.SQLMemo->selectedText(),
            QString::number(window.SQLMemo->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART))};
    };

    // Ctrl+F: found as typed, from the start again past the end; Enter the next, Shift+Enter
    // the one before, in any case.
    program.key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar.isVisible());
    QVERIFY(!bar.ReplaceText->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar.FindBox());
    QTest::keyClicks(bar.FindBox(), QStringLiteral("name"));
    QCOMPARE(selection(), (QStringList{"name", "7"}));
    QTest::keyClick(bar.FindBox(), Qt::Key_Return);
    QCOMPARE(selection(), (QStringList{"name", "29"}));
    QTest::keyClick(bar.FindBox(), Qt::Key_Return);
    QCOMPARE(selection(), (QStringList{"Name", "37"}));
    QTest::keyClick(bar.FindBox(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selection(), (QStringList{"name", "29"}));
    // Matching case, the capitalised one is passed over.
    bar.MatchCase->setChecked(true);
    bar.FindBox()->setText(QStringLiteral("Name"));
    QVERIFY(bar.FindNext());
    QCOMPARE(selection(), (QStringList{"Name", "37"}));
    bar.FindBox()->setText(QStringLiteral("NAME"));
    QVERIFY(!bar.FindNext());
    QCOMPARE(bar.Status->text(), QStringLiteral("Not found"));
    bar.MatchCase->setChecked(false);
    // Escape hides the bar and gives the memo the focus back.
    QTest::keyClick(bar.FindBox(), Qt::Key_Escape);
    QVERIFY(!bar.isVisible());
    QCOMPARE(QApplication::focusWidget(), window.SQLMemo);

    // Ctrl+H: the word selected is the one to find; Replace takes the match selected and
    // goes to the next; Replace All takes every one, undone in one step.
    window.SQLMemo->SendScintilla(QsciScintilla::SCI_SETSEL, 7L, 11L);
    program.key(Qt::Key_H, Qt::ControlModifier);
    QVERIFY(bar.ReplaceText->isVisible());
    QCOMPARE(bar.FindBox()->text(), QStringLiteral("name"));
    bar.ReplaceText->setText(QStringLiteral("label"));
    QTest::mouseClick(bar.BtnReplace, Qt::LeftButton);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT label FROM items\r\nWHERE name = 'Name'"));
    QCOMPARE(selection(), (QStringList{"name", "30"}));
    QTest::mouseClick(bar.BtnReplaceAll, Qt::LeftButton);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT label FROM items\r\nWHERE label = 'label'"));
    QCOMPARE(bar.Status->text(), QStringLiteral("2 replaced"));
    window.SQLMemo->setFocus();
    program.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT label FROM items\r\nWHERE name = 'Name'"));
    QTest::mouseClick(bar.BtnClose, Qt::LeftButton);
    QVERIFY(!bar.isVisible());
}

void TestSqlWindow::editorKeys() {
    Program program;
    showConnected(program);
    TExecSQLDlg& window = program.window();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.SQLMemo);

    // Enter breaks the line, also where the name offered is typed in full already.
    program.type(QStringLiteral("SELECT * FROM items"));
    QVERIFY(window.SQLMemo->isListActive());
    program.key(Qt::Key_Return);
    QTest::keyClicks(window.SQLMemo, QStringLiteral("WHERE 1 = 1"));
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT * FROM items\r\nWHERE 1 = 1"));
    // Tab leaves the memo, even with the list open, and Shift+Tab comes back to it.
    QTest::keyClicks(window.SQLMemo, QStringLiteral(" AND it"));
    QVERIFY(window.SQLMemo->isListActive());
    QTest::keyClick(window.SQLMemo, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.BtnExecSQL);
    QVERIFY(!window.SQLMemo->isListActive());
    QTest::keyClick(window.BtnExecSQL, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window.SQLMemo);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT * FROM items\r\nWHERE 1 = 1 AND it"));

    // Undo and redo.
    program.type(QStringLiteral("SELECT 1"));
    program.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.MemoText(), QString());
    program.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT 1"));

    // Screen readers find the memo as an editable text by the name it always had.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.SQLMemo);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("SQL statement"));
}

void TestSqlWindow::editorLooks() {
    Program program;
    TSQLMemo& memo = *program.window().SQLMemo;
    // Each kind of text in a style of its own: keyword, string, quoted name, number, comments.
    const QString text = QStringLiteral("SELECT 'a', \"n\", 42 -- c\n/* b */ (x)");
    program.place(text);
    memo.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    auto styleAt = [&](const char* piece) {
        return int(memo.SendScintilla(QsciScintilla::SCI_GETSTYLEAT,
                                      program.position(text.indexOf(QLatin1String(piece)))));
    };
    QCOMPARE(styleAt("SELECT"), int(QsciLexerSQL::Keyword));
    QCOMPARE(styleAt("'a'"), int(QsciLexerSQL::SingleQuotedString));
    QCOMPARE(styleAt("\"n\""), int(QsciLexerSQL::DoubleQuotedString));
    QCOMPARE(styleAt("42"), int(QsciLexerSQL::Number));
    QCOMPARE(styleAt("-- c"), int(QsciLexerSQL::CommentLine));
    QCOMPARE(styleAt("/* b */"), int(QsciLexerSQL::Comment));
    const QsciLexer* lexer = memo.lexer();
    QVERIFY(lexer->color(QsciLexerSQL::DoubleQuotedString) !=
            lexer->color(QsciLexerSQL::SingleQuotedString));
    QVERIFY(lexer->color(QsciLexerSQL::Keyword) != lexer->color(QsciLexerSQL::Default));
    // Every style in the memo's fixed-pitch font.
    QVERIFY(QFontInfo(lexer->font(QsciLexerSQL::Keyword)).fixedPitch());
    QCOMPARE(lexer->font(QsciLexerSQL::Comment).family(), memo.font().family());
    // Line numbers, and the brace matching the one at the cursor.
    QVERIFY(memo.marginLineNumbers(0));
    QVERIFY(memo.marginWidth(0) > 0);
    QCOMPARE(memo.braceMatching(), QsciScintilla::SloppyBraceMatch);
}

void TestSqlWindow::demoEditorAsANewUser() {
#ifndef OZM_DEMO_DATABASE
    QSKIP("the demo database is not built (it needs the sqlite3 program)");
#else
    TestSqliteDatabase demo;
    const QString source = QStringLiteral("Demo Editor Copy");
    copyDemo(demo, source);
    Program program;
    showConnected(program, source);
    TExecSQLDlg& window = program.window();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto boxes = std::make_unique<MessageBoxCatcher>();

    // Two statements typed; Ctrl+Enter runs the second, where the cursor is.
    QTest::keyClicks(window.SQLMemo, QStringLiteral("SELECT CompanyName FROM Customers "
                                                    "WHERE City = 'Wien';"));
    QTest::keyClick(window.SQLMemo, Qt::Key_Return);
    QTest::keyClicks(window.SQLMemo, QStringLiteral("SELECT City, CompanyName FROM Customers "
                                                    "ORDER BY CompanyName"));
    program.key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(program.dataSet()->SQL(),
             QStringLiteral("SELECT City, CompanyName FROM Customers ORDER BY CompanyName"));
    QCOMPARE(program.gridTitles(), (QStringList{"City", "CompanyName"}));
    QCOMPARE(program.cell(0, 0), QStringLiteral("Innsbruck"));

    // A selection: only it runs.
    window.SQLMemo->setSelection(0, 0, 0, 33);
    program.key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(program.dataSet()->SQL(), QStringLiteral("SELECT CompanyName FROM Customers"));
    QCOMPARE(program.gridTitles(), QStringList{"CompanyName"});

    // Find and replace a word: Innsbruck in place of Wien.
    window.SQLMemo->setCursorPosition(0, 0);
    program.key(Qt::Key_H, Qt::ControlModifier);
    QTest::keyClicks(window.FindBar->FindBox(), QStringLiteral("Wien"));
    QTest::keyClicks(window.FindBar->ReplaceText, QStringLiteral("Innsbruck"));
    QTest::keyClick(window.FindBar->ReplaceText, Qt::Key_Return);
    QTest::keyClick(window.FindBar->ReplaceText, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), window.SQLMemo);
    window.SQLMemo->setCursorPosition(0, 10);
    program.key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(program.cell(0, 0), QStringLiteral("Alpenblick Feinkost"));

    // A table name completed as typed, its quotes and all.
    program.type(QStringLiteral("SELECT * FROM Order"));
    QVERIFY(window.SQLMemo->isListActive());
    program.key(Qt::Key_Return);
    QCOMPARE(window.MemoText(), QStringLiteral("SELECT * FROM \"Order Details\""));
    program.press(window.BtnOpenSQL);
    QCOMPARE(program.gridTitles(),
             (QStringList{"OrderID", "ProductID", "UnitPrice", "Quantity", "Discount"}));

    // Back through the history: the table, the run after the replacement, the selection.
    program.type(QString());
    QStringList back;
    for (int i = 0; i < 3; ++i) {
        program.key(Qt::Key_Up, Qt::ControlModifier);
        back << window.MemoText();
    }
    QCOMPARE(back, (QStringList{"SELECT * FROM \"Order Details\"",
                                "SELECT CompanyName FROM Customers WHERE City = 'Innsbruck'",
                                "SELECT CompanyName FROM Customers"}));

    // A DELETE without WHERE is refused with Cancel: the table stays as it was.
    const QString readings = QStringLiteral("SELECT * FROM Readings ORDER BY ReadingID");
    const QList<QStringList> before = demo.query(readings);
    QCOMPARE(boxes->texts(), QStringList{});
    boxes.reset();
    program.type(QStringLiteral("DELETE FROM Readings"));
    QString asked;
    answerNextBox([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    program.press(window.BtnExecSQL);
    QCOMPARE(asked, QStringLiteral("Change every row of Readings?"));
    QCOMPARE(demo.query(readings), before);
#endif
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    // Built before qExec, so the ODBC configuration it holds is in place before the first slot
    // runs.
    TestSqlWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sqlwindow.moc"
