// Export... and Copy as in the main window, as a user meets them, on SQLite ODBC and psqlODBC:
// the file dialog, the table as sorted and filtered or the rows selected, read back by Python's
// csv and json modules and by the database's own shell; a cancelled or failed export leaves no
// file and an earlier one intact; the copy formats of three selected rows.
#include "ExternalReaders.h"
#include "ModalWindows.h"
#include "OdbcEnvironment.h"
#include "ProgramDrivers.h"
#include "TDBGrid.h"
#include "TODBCDataSet.h"
#include "TStatementWaiter.h"
#include "TWaitDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>

using namespace testsupport;

namespace {

const QString SqliteSource = QStringLiteral("Export SQLite");
/// More rows than a file of a few megabytes takes: some 23 MB of CSV.
constexpr int ManyRows = 1200000;
/// Through a server-side cursor a row a fetch, each a wait for the server, many seconds' worth.
const QString RowAFetchSource = QStringLiteral("Export PostgreSQL a row a fetch");
constexpr int ManyFetchedRows = 100000;
/// A memo longer than one piece of a long value.
constexpr int LongNote = 70000;

/// Rows of the table "parts": an apostrophe, a comma and a line break to quote, NULLs, a long
/// memo and a picture's bytes.
QStringList partRows(const QString& driver) {
    const bool sqlite = ProgramDrivers::isSqlite(driver);
    const QString note =
        sqlite ? QStringLiteral("replace(hex(zeroblob(%1)), '0', 'n')").arg(LongNote / 2)
               : QStringLiteral("repeat('n', %1)").arg(LongNote);
    const QString bytes = sqlite ? QStringLiteral("X'00FF0A'") : QStringLiteral("'\\x00ff0a'");
    return {QStringLiteral("1, 'bolt, small', 5, 'O''Brien', %1").arg(bytes),
            QStringLiteral("2, 'nut', NULL, NULL, NULL"),
            QStringLiteral("3, 'two\nlines', 7, %1, %2").arg(note, bytes),
            QStringLiteral("4, 'washer', 2, '', NULL"), QStringLiteral("5, 'screw', 9, 'z', NULL")};
}

/// What Python's json module reads of a file: each object's values in order, as text (null as
/// "NULL"), in JSON.
const char* const JsonReader = R"(
import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    rows = json.load(f)
json.dump([[k for k in rows[0]]] + [['NULL' if v is None else str(v) for v in r.values()]
                                    for r in rows], sys.stdout)
)";

QList<QStringList> readBack(const QString& file, const QString& format) {
    const bool json = format == QLatin1String("json");
    const QByteArray read = runReader(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QLatin1String(json ? JsonReader : CsvReader), file,
         format == QLatin1String("tsv") ? QStringLiteral("excel-tab") : QStringLiteral("excel")});
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(read).array())
        rows << row.toVariant().toStringList();
    return rows;
}

struct Program : TestProgram {
    Program() {
        MainForm.resize(640, 480);
        MainForm.show();
        MainForm.activateWindow();
    }
    TODBCDataSet* dataSet() { return find<TODBCDataSet>("DSetMain"); }
    /// The status bar's Export... clicked, the file dialog answered with `file` and the filter
    /// of `filter` (its place in the list).
    bool exportTo(const QString& file, int filter) {
        bool answered = false;
        ModalAction action([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                qobject_cast<QDialog*>(modal)->reject();
                return;
            }
            dialog->selectNameFilter(dialog->nameFilters().at(filter));
            Q_EMIT dialog->filterSelected(dialog->nameFilters().at(filter));
            // The dialog reads its folder as it goes: the name is given again until it holds,
            // which on a loaded machine may take seconds.
            dialog->setDirectory(QFileInfo(file).path());
            for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
                dialog->selectFile(QFileInfo(file).fileName());
                QTest::qWait(10);
                // A name without an extension gets the filter's.
                if (dialog->selectedFiles().value(0).startsWith(file))
                    break;
            }
            answered = dialog->selectedFiles().value(0).startsWith(file);
            // A file of the name is there: the dialog asks before it is replaced.
            if (QFile::exists(file))
                answerNextBox([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            QMetaObject::invokeMethod(dialog, "accept");
        });
        auto* button = find<QToolButton>("BtnExport");
        if (!button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return answered;
    }
    /// A click on the row indicator of `row`, with `modifiers`.
    void clickIndicator(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QHeaderView* indicator = grid()->verticalHeader();
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, modifiers,
                          QPoint(indicator->width() / 2, indicator->sectionViewportPosition(row) +
                                                             indicator->sectionSize(row) / 2));
    }
    /// The row indicator's context menu at `row`, and its command `text` chosen.
    bool chooseFromRowsMenu(int row, const QString& text) {
        bool chosen = false;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == text && action->isEnabled()) {
                    chosen = true;
                    menu->close();
                    action->trigger();
                    return;
                }
            menu->close();
        });
        QHeaderView* indicator = grid()->verticalHeader();
        const QPoint at(indicator->width() / 2,
                        indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2);
        QTest::mouseClick(indicator->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at,
                                    indicator->viewport()->mapToGlobal(at));
        QApplication::sendEvent(indicator->viewport(), &menuEvent);
        for (int waited = 0; QApplication::activePopupWidget() && waited < 100; ++waited)
            QTest::qWait(10);
        return chosen;
    }
};

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    ProgramDrivers FDrivers;
    QTemporaryDir FRegistry;
    TStatementWaiter FWaiter;

    /// The parts table anew, and the program connected to it with the table chosen.
    void open(Program& program, const QString& driver) {
        QStringList statements{QStringLiteral("DROP TABLE IF EXISTS parts"),
                               QStringLiteral("CREATE TABLE parts (id integer PRIMARY KEY, "
                                              "name varchar(30), qty integer, note text, "
                                              "picture %1)")
                                   .arg(ProgramDrivers::isSqlite(driver) ? "blob" : "bytea")};
        for (const QString& row : partRows(driver))
            statements << QStringLiteral("INSERT INTO parts VALUES (%1)").arg(row);
        FDrivers.exec(driver, statements);
        FDrivers.connectTo(program, driver, false);
        program.pick(QStringLiteral("parts"));
        QVERIFY(program.dataSet()->Active());
    }
    /// Every column of the parts with the ids `ids`, as the database writes them.
    QList<QStringList> parts(const QString& driver, const QString& table, const QString& ids) {
        const QString hex =
            ProgramDrivers::isSqlite(driver)
                ? QStringLiteral("CASE WHEN picture IS NOT NULL THEN hex(picture) END")
                : QStringLiteral("encode(picture, "
                                 "'hex')");
        return FDrivers.query(
            driver, QStringLiteral("SELECT id, coalesce(name, 'NULL'), coalesce(qty || '', "
                                   "'NULL'), coalesce(note, 'NULL'), coalesce(%1, 'NULL') FROM "
                                   "%2 WHERE id IN (%3) ORDER BY id DESC")
                        .arg(hex, table, ids));
    }
    /// The parts as a reader of the delimited format reads them: NULL as nothing, bytes in hex.
    QList<QStringList> delimited(const QString& driver, const QString& ids) {
        QList<QStringList> rows{{"id", "name", "qty", "note", "picture"}};
        for (QStringList row : parts(driver, QStringLiteral("parts"), ids)) {
            for (QString& value : row)
                if (value == QLatin1String("NULL"))
                    value.clear();
            row[4] = row[4].toLower();
            rows << row;
        }
        return rows;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void exportsTheTableAsShown_data();
    void exportsTheTableAsShown();
    void exportsTheSelectedRowsOnly();
    void shortcutAsksForTheFile();
    void exportsTheSqlResultRunAgain_data();
    void exportsTheSqlResultRunAgain();
    void exportsEveryRowOfATableReadInWindows_data() { exportsTheSqlResultRunAgain_data(); }
    void exportsEveryRowOfATableReadInWindows();
    void stoppedExportLeavesNoFileAndTheEarlierOne_data();
    void stoppedExportLeavesNoFileAndTheEarlierOne();
    void copiesSelectedRowsAs_data();
    void copiesSelectedRowsAs();
};

void TestExport::initTestCase() {
    FDrivers.Sqlite.exec({QStringLiteral("CREATE TABLE many (id integer PRIMARY KEY, name "
                                         "varchar(20))"),
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                         "FROM n WHERE i < %1) INSERT INTO many SELECT i, 'row ' "
                                         "|| i FROM n")
                              .arg(ManyRows)});
    FDrivers.registerSources(FOdbc, SqliteSource, QStringLiteral("export"));
    if (FDrivers.Postgres.isAvailable()) {
        FDrivers.exec(QStringLiteral("postgres"),
                      {QStringLiteral("CREATE TABLE many (id integer PRIMARY KEY, name "
                                      "varchar(20))"),
                       QStringLiteral("INSERT INTO many SELECT g, 'row ' || g FROM "
                                      "generate_series(1, %1) g")
                           .arg(ManyFetchedRows)});
        FOdbc.addSystemDataSource(
            RowAFetchSource, QStringLiteral("PostgreSQL"),
            {{QStringLiteral("Servername"), FDrivers.Postgres.host()},
             {QStringLiteral("Port"), QString::number(FDrivers.Postgres.port())},
             {QStringLiteral("Database"), FDrivers.PostgresDatabase},
             {QStringLiteral("UseDeclareFetch"), QStringLiteral("1")},
             {QStringLiteral("Fetch"), QStringLiteral("1")}});
    }
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("missing.reg"))));
}

void TestExport::exportsTheTableAsShown_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    for (const char* driver : {"sqlite", "postgres"}) {
        // The format by the name's extension, or by the filter where the name has none.
        QTest::addRow("%s, CSV", driver) << driver << 0 << "parts.csv"
                                         << "csv";
        QTest::addRow("%s, tab-separated", driver) << driver << 1 << "parts"
                                                   << "tsv";
        QTest::addRow("%s, SQL", driver) << driver << 0 << "parts.sql"
                                         << "sql";
        QTest::addRow("%s, JSON", driver) << driver << 3 << "parts"
                                          << "json";
    }
}

void TestExport::exportsTheTableAsShown() {
    QFETCH(QString, driver);
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(QString, format);
    REQUIRE_PROGRAM_DRIVER(FDrivers, driver);
    Program program;
    open(program, driver);
    // Sorted by id descending, without the row of id 2 (whose qty is NULL).
    TRowCriteria criteria;
    criteria.Order = {{QStringLiteral("id"), true}};
    criteria.Conditions = {
        {QStringLiteral("qty"), QStringLiteral("IS NOT NULL"), TCompare::cmIsNotNull, {}}};
    program.dataSet()->SetRowCriteria(criteria);
    program.dataSet()->MoveBy(2);
    const int current = program.dataSet()->ActiveRecord();
    QCOMPARE(program.cell(current, 0), QStringLiteral("3"));

    QTemporaryDir folder;
    QVERIFY(program.exportTo(folder.filePath(name), filter));
    const QString file = folder.filePath(QStringLiteral("parts.") + format);
    QVERIFY2(QFile::exists(file), qPrintable(file));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"parts." + format});
    // The grid's current row stays.
    QCOMPARE(program.dataSet()->ActiveRecord(), current);
    QCOMPARE(program.cell(current, 0), QStringLiteral("3"));

    const QString shown = QStringLiteral("5, 4, 3, 1");
    if (format == QLatin1String("sql")) {
        // Run into an empty copy of the table by the database's own shell: the same rows.
        FDrivers.exec(driver, {QStringLiteral("DROP TABLE IF EXISTS parts_copy"),
                               QStringLiteral("CREATE TABLE parts_copy AS SELECT * FROM parts "
                                              "WHERE 1 = 0")});
        QFile sql(file);
        QVERIFY(sql.open(QIODevice::ReadOnly));
        QByteArray text = sql.readAll();
        text.replace("INSERT INTO \"parts\"", "INSERT INTO \"parts_copy\"");
        QFile copy(folder.filePath(QStringLiteral("copy.sql")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(text);
        copy.close();
        if (ProgramDrivers::isSqlite(driver)) {
            QCOMPARE(
                runReader(QStringLiteral("sqlite3"),
                          {FDrivers.Sqlite.path(), QStringLiteral(".read ") + copy.fileName()}),
                QByteArray());
        } else {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PGPASSWORD"), FDrivers.Postgres.password());
            QCOMPARE(runReader(QStringLiteral("psql"),
                               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                                FDrivers.Postgres.host(), QStringLiteral("-p"),
                                QString::number(FDrivers.Postgres.port()), QStringLiteral("-U"),
                                FDrivers.Postgres.user(), QStringLiteral("-d"),
                                FDrivers.PostgresDatabase, QStringLiteral("-f"), copy.fileName()},
                               {}, environment),
                     QByteArray());
        }
        const QList<QStringList> copied =
            parts(driver, QStringLiteral("parts_copy"), QStringLiteral("1, 2, 3, 4, 5"));
        QCOMPARE(copied.size(), 4);
        QCOMPARE(copied, parts(driver, QStringLiteral("parts"), shown));
        return;
    }
    const QList<QStringList> read = readBack(file, format);
    if (format == QLatin1String("json")) {
        // null as NULL, bytes in base64.
        QList<QStringList> expected{{"id", "name", "qty", "note", "picture"}};
        for (QStringList row : parts(driver, QStringLiteral("parts"), shown)) {
            if (row[4] != QLatin1String("NULL"))
                row[4] = QString::fromLatin1(QByteArray::fromHex(row[4].toLatin1()).toBase64());
            expected << row;
        }
        QCOMPARE(read, expected);
        return;
    }
    QCOMPARE(read, delimited(driver, shown));
}

void TestExport::exportsTheSelectedRowsOnly() {
    Program program;
    open(program, QStringLiteral("sqlite"));
    TRowCriteria criteria;
    criteria.Order = {{QStringLiteral("id"), true}};
    program.dataSet()->SetRowCriteria(criteria);
    // The rows of ids 5 and 3, picked with the row indicator.
    program.clickIndicator(0);
    program.clickIndicator(2, Qt::ControlModifier);
    QCOMPARE(program.grid()->SelectedRows(), (QList<int>{0, 2}));
    QTemporaryDir folder;
    QVERIFY(program.exportTo(folder.filePath(QStringLiteral("picked.csv")), 0));
    QCOMPARE(readBack(folder.filePath(QStringLiteral("picked.csv")), QStringLiteral("csv")),
             delimited(QStringLiteral("sqlite"), QStringLiteral("5, 3")));
    QCOMPARE(program.grid()->SelectedRows(), (QList<int>{0, 2}));
}

void TestExport::shortcutAsksForTheFile() {
    Program program;
    open(program, QStringLiteral("sqlite"));
    program.MainForm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.MainForm));
    // The Open DB dialog's window may still hold the keyboard a moment after it went.
    QTRY_COMPARE(QApplication::activeWindow(), &program.MainForm);
    program.grid()->setFocus();
    program.clickIndicator(1);
    QString asked;
    ModalAction action([&](QWidget* modal) {
        asked = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    QTest::keyClick(program.grid(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(action.ran());
    QCOMPARE(asked, QStringLiteral("Export the Selected Row"));
    // The button says so too: a dialog comes first.
    QCOMPARE(program.find<QToolButton>("BtnExport")->text(), QStringLiteral("Export..."));
}

void TestExport::exportsTheSqlResultRunAgain_data() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

void TestExport::exportsTheSqlResultRunAgain() {
    QFETCH(QString, driver);
    REQUIRE_PROGRAM_DRIVER(FDrivers, driver);
    Program program;
    open(program, driver);
    TODBCDataSet* shown = program.dataSet();
    shown->Close();
    shown->SetSQL(QStringLiteral("SELECT id, name FROM parts WHERE qty > 4 ORDER BY id"));
    shown->Open();
    shown->Next();
    QTemporaryDir folder;
    QVERIFY(program.exportTo(folder.filePath(QStringLiteral("result.csv")), 0));
    QCOMPARE(readBack(folder.filePath(QStringLiteral("result.csv")), QStringLiteral("csv")),
             (QList<QStringList>{
                 {"id", "name"}, {"1", "bolt, small"}, {"3", "two\nlines"}, {"5", "screw"}}));
    // The grid's rows stay where they were.
    QCOMPARE(program.cell(shown->ActiveRecord(), 0), QStringLiteral("3"));
    // Its INSERT statements go into the table the driver names for the first column.
    QVERIFY(program.exportTo(folder.filePath(QStringLiteral("result.sql")), 2));
    QFile sql(folder.filePath(QStringLiteral("result.sql")));
    QVERIFY(sql.open(QIODevice::ReadOnly));
    QVERIFY2(sql.readLine().startsWith("INSERT INTO \"parts\" (\"id\", \"name\") VALUES (1, "),
             qPrintable(sql.fileName()));
}

// The grid reads a table with a key in windows by it on these drivers; the export walks the
// whole result, not the window the grid holds.
void TestExport::exportsEveryRowOfATableReadInWindows() {
    QFETCH(QString, driver);
    REQUIRE_PROGRAM_DRIVER(FDrivers, driver);
    constexpr int Rows = 1234;
    FDrivers.exec(driver, {QStringLiteral("DROP TABLE IF EXISTS kept"),
                           QStringLiteral("CREATE TABLE kept (id integer PRIMARY KEY, name "
                                          "varchar(20))"),
                           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
                                          "+ 1 FROM n WHERE i < %1) INSERT INTO kept SELECT i, "
                                          "'row ' || i FROM n")
                               .arg(Rows)});
    Program program;
    FDrivers.connectTo(program, driver, false);
    program.pick(QStringLiteral("kept"));
    QVERIFY(program.dataSet()->ReadingKeyWindows());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("kept.csv"));
    QVERIFY(program.exportTo(file, 0));
    const QList<QStringList> rows = readBack(file, QStringLiteral("csv"));
    QCOMPARE(rows.size(), Rows + 1);
    QCOMPARE(rows.last(), (QStringList{QString::number(Rows), QStringLiteral("row %1").arg(Rows)}));
}

void TestExport::stoppedExportLeavesNoFileAndTheEarlierOne_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("cancelled");
    // Cancelled while a fetch waits for the server, which the driver is asked to stop; or the
    // disk takes no more halfway through (a limit on the size of files), the rows at hand.
    QTest::newRow("cancelled, PostgreSQL a row a fetch") << "postgres" << true;
    QTest::newRow("disk full, SQLite") << "sqlite" << false;
}

void TestExport::stoppedExportLeavesNoFileAndTheEarlierOne() {
    QFETCH(QString, driver);
    QFETCH(bool, cancelled);
    REQUIRE_PROGRAM_DRIVER(FDrivers, driver);
    Program program;
    if (ProgramDrivers::isSqlite(driver)) {
        FDrivers.connectTo(program, driver, false);
    } else {
        program.connectThrough([this](TOpenDBDlg& dialog) {
            dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
            dialog.DBFrm->CboODBCDatasource->setEditText(RowAFetchSource);
            dialog.EdtUsername->setText(FDrivers.Postgres.user());
            dialog.EdtPassword->setText(FDrivers.Postgres.password());
            dialog.BtnOk->click();
        });
    }
    program.pick(QStringLiteral("many"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("many.csv"));
    {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier export\n");
    }
    // Cancel once the wait dialog shows, the rows written told in it.
    QString told;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        TWaitDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<TWaitDialog*>(window); shown && shown->isVisible())
                dialog = shown;
        // Once: a wait that comes after (the grid reading its rows again on a busy machine)
        // tells no rows written.
        if (!told.isEmpty() || !dialog || !dialog->CancelButton()->isEnabled())
            return;
        told = dialog->ProgressText();
        if (!told.isEmpty())
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    rlimit unlimited{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &unlimited) == 0);
    // Beyond the limit a write fails (EFBIG) instead of ending the process.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    const auto noLimit = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, signalBefore);
    });
    if (cancelled) {
        watcher.start(50);
    } else {
        // The error goes the program's way for errors; here, without its error box, a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write")));
        rlimit limited = unlimited;
        limited.rlim_cur = 4 * 1024 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    }
    MessageBoxCatcher boxes;
    QElapsedTimer exporting;
    exporting.start();
    QVERIFY(program.exportTo(file, 0));
    watcher.stop();
    const QString took =
        QStringLiteral("%1 ms, %2 bytes").arg(exporting.elapsed()).arg(QFileInfo(file).size());
    // "1 row written" where the opening alone took the second before the dialog shows.
    if (cancelled)
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[0-9]+ rows? written$")).match(told).hasMatch(),
            qPrintable(told + QLatin1Char('|') + took + QLatin1Char('|') +
                       boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"many.csv"});
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier export\n"));
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.cell(0, 0), QStringLiteral("1"));
}

void TestExport::copiesSelectedRowsAs_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("copied");
    // A memo longer than the writers look ahead in: quoted in CSV whatever it holds, and in
    // SQLite's SQL written as its bytes.
    const QString note = QString(LongNote, QLatin1Char('n'));
    QTest::newRow("CSV") << "Copy as CSV"
                         << "id,name,qty,note,picture\r\n1,\"bolt, small\",5,O'Brien,00ff0a\r\n"
                            "2,nut,,,\r\n3,\"two\nlines\",7,\"" +
                                note + "\",00ff0a\r\n";
    QTest::newRow("SQL INSERT")
        << "Copy as SQL INSERT"
        << "INSERT INTO \"parts\" (\"id\", \"name\", \"qty\", \"note\", \"picture\") VALUES (1, "
           "'bolt, small', 5, 'O''Brien', X'00ff0a');\n"
           "INSERT INTO \"parts\" (\"id\", \"name\", \"qty\", \"note\", \"picture\") VALUES (2, "
           "'nut', NULL, NULL, NULL);\n"
           "INSERT INTO \"parts\" (\"id\", \"name\", \"qty\", \"note\", \"picture\") VALUES (3, "
           "'two\nlines', 7, CAST(X'" +
               QString::fromLatin1(note.toLatin1().toHex()) + "' AS TEXT), X'00ff0a');\n";
    QTest::newRow("JSON") << "Copy as JSON"
                          << "[\n{\"id\":1,\"name\":\"bolt, small\",\"qty\":5,\"note\":\"O'Brien\","
                             "\"picture\":\"AP8K\"},\n{\"id\":2,\"name\":\"nut\",\"qty\":null,"
                             "\"note\":null,\"picture\":null},\n{\"id\":3,\"name\":\"two\\nlines\","
                             "\"qty\":7,\"note\":\"" +
                                 note + "\",\"picture\":\"AP8K\"}\n]\n";
}

void TestExport::copiesSelectedRowsAs() {
    QFETCH(QString, command);
    QFETCH(QString, copied);
    Program program;
    open(program, QStringLiteral("sqlite"));
    program.MainForm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.MainForm));
    // Without a selection the commands are there, not enabled.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(!program.chooseFromRowsMenu(0, command));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    program.clickIndicator(0);
    program.clickIndicator(2, Qt::ShiftModifier);
    QCOMPARE(program.grid()->SelectedRows(), (QList<int>{0, 1, 2}));
    QVERIFY(program.chooseFromRowsMenu(1, command));
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    // The rows stay selected and the current row where it was.
    QCOMPARE(program.grid()->SelectedRows(), (QList<int>{0, 1, 2}));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
