// The Connect command on the real main window, the Open DB dialog and real drivers.
#include "ModalWindows.h"
#include "OZMDBViewerOpenDlg.h"
#include "OdbcEnvironment.h"
#include "TApplication.h"
#include "THdbc.h"
#include "TestOdbcConfig.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The sources are registered under these names in initTestCase and chosen by them in the dialog,
// so both sides must use the same constants.
const QString DemoSource = QStringLiteral("Command Demo");
const QString EmptySource = QStringLiteral("Command Empty");
const QString SecondSource = QStringLiteral("Command Second");

struct Program : TestProgram {
    QComboBox* tables() { return find<QComboBox>("CboTables"); }
    THdbc* db() { return find<THdbc>("db"); }
};

// Returns the entries in list order, so a comparison also checks the order and not just the
// content.
QStringList items(const QComboBox& combo) {
    QStringList items;
    for (int index = 0; index < combo.count(); ++index)
        items << combo.itemText(index);
    return items;
}

} // namespace

// Drives Connect against SQLite files that are registered as ODBC data sources. The sources and
// files are made once and shared by all slots, which only connect to them. The stored server
// settings are rewritten by the slots, and each run builds a new Program, so no connection or
// table list passes from one to the next.
class TestConnectCommand : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    TestSqliteDatabase FDemo;
    TestSqliteDatabase FEmpty;
    TestSqliteDatabase FSecond;
    QTemporaryDir FRegistry;

    // Takes the value lines in the syntax of a .reg file, each ending in a line break; an empty
    // string leaves the key without values.
    void writeServerSettings(const QString& values);

private Q_SLOTS:
    void initTestCase();
    // Runs after the last slot, while the ODBC configuration, a member of this object, still
    // exists.
    void cleanupTestCase() { odbc::Environment::Release(); }
    void dialogShowsStoredSettings();
    void cancelLeavesEverything();
    void connectListsTables_data();
    void connectListsTables();
    void secondConnectReplacesTableList_data();
    void secondConnectReplacesTableList();
    void editableTakenOnlyFromAcceptedDialog_data();
    void editableTakenOnlyFromAcceptedDialog();
    void cancelWhileConnectedKeepsAll();
    void failureWhileConnectedKeepsList();
    void closingDisconnectsOnlyWhenConnected_data();
    void closingDisconnectsOnlyWhenConnected();
};

// Qt Test runs this once before the other slots, so the sources are ready before a dialog lists
// them.
void TestConnectCommand::initTestCase() {
    FDemo.exec({QStringLiteral("CREATE TABLE Customers (id INTEGER PRIMARY KEY)"),
                QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER)")});
    // Registered first although its name sorts after "Command Demo" and "Command Empty", so that a
    // sorted list in the dialog can be told from one in the order of registration.
    FOdbc.addSystemDataSource(QStringLiteral("Command Other"), QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDemo.path()}});
    FOdbc.addSystemDataSource(DemoSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDemo.path()}});
    // SQLite writes nothing to a new file until something changes. Setting this number gives a
    // real database file that still has no tables.
    FEmpty.exec(QStringLiteral("PRAGMA user_version = 1"));
    FOdbc.addSystemDataSource(EmptySource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FEmpty.path()}});
    FSecond.exec(QStringLiteral("CREATE TABLE Suppliers (id INTEGER PRIMARY KEY)"));
    FOdbc.addSystemDataSource(SecondSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FSecond.path()}});
    // Only the path is set here. The file itself is written by writeServerSettings, which each
    // slot calls before it builds its Program.
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("hklm.reg"))));
}

// Replaces the whole file, so that values from an earlier slot do not remain. The file is closed
// on return, which means the text is complete before a window reads it.
void TestConnectCommand::writeServerSettings(const QString& values) {
    QFile file(FRegistry.filePath(QStringLiteral("hklm.reg")));
    // A failure here marks the test as failed but returns only from this helper; the calling slot
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\OZM\\OZM-Server]\r\n");
    file.write(values.toUtf8());
}

void TestConnectCommand::dialogShowsStoredSettings() {
    // Method 1 is the one that shows the ODBC panel, which the dialog check below relies on.
    writeServerSettings(QStringLiteral("\"ConnectionMethod\"=dword:00000001\r\n"
                                       "\"ODBCDatasource\"=\"%1\"\r\n"
                                       "\"DatabaseUsername\"=\"reader\"\r\n")
                            .arg(DemoSource));
    Program program;
    program.connectThrough([](TOpenDBDlg& dialog) {
        QVERIFY(dialog.DBFrm->ODBCPanel->isVisible());
        // The order is that of registration, with "Command Other" at the front; an alphabetical
        // list would begin with "Command Demo".
        QCOMPARE(
            items(*dialog.DBFrm->CboODBCDatasource),
            (QStringList{QStringLiteral("Command Other"), DemoSource, EmptySource, SecondSource}));
        QCOMPARE(dialog.DBFrm->CboODBCDatasource->currentText(), DemoSource);
        QCOMPARE(dialog.EdtUsername->text(), QStringLiteral("reader"));
        dialog.BtnCancel->click();
    });
}

void TestConnectCommand::cancelLeavesEverything() {
    writeServerSettings(QString());
    Program program;
    // The key goes to the dialog itself, so this covers leaving by Esc, not by the Cancel button.
    program.connectThrough([](TOpenDBDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QVERIFY(!program.db()->Connected());
    QVERIFY(!program.tables()->isEnabled());
    QCOMPARE(program.tables()->count(), 0);
}

// The second row makes sure that a database without tables counts as a successful connection and
// not as an error.
void TestConnectCommand::connectListsTables_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("tables in the driver's order")
        << DemoSource << QStringList{QStringLiteral("Customers"), QStringLiteral("Order Details")};
    QTest::newRow("no tables") << EmptySource << QStringList{};
}

void TestConnectCommand::connectListsTables() {
    QFETCH(QString, source);
    QFETCH(QStringList, tables);
    writeServerSettings(QString());
    Program program;
    MessageBoxCatcher boxes;
    program.connectThrough(chooseDataSource(source, true));
    // Checked first, so that a failed connection reports the text of its error box and not just a
    // missing connection.
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(program.db()->Connected());
    QVERIFY(program.MainForm.OpenEditable());
    QCOMPARE(items(*program.tables()), tables);
    // The list is enabled even when it is empty, so its state tells of the connection and not of
    // the number of tables.
    QVERIFY(program.tables()->isEnabled());
    // A combo box selects the first entry added to it by itself. The window has to undo that, so
    // that no table counts as chosen before the user picks one.
    QCOMPARE(program.tables()->currentIndex(), -1);
    QCOMPARE(program.tables()->currentText(), QString());
}

void TestConnectCommand::secondConnectReplacesTableList_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("other tables") << SecondSource << QStringList{QStringLiteral("Suppliers")};
    QTest::newRow("no tables") << EmptySource << QStringList{};
}

void TestConnectCommand::secondConnectReplacesTableList() {
    QFETCH(QString, second);
    QFETCH(QStringList, tables);
    writeServerSettings(QString());
    Program program;
    program.connectThrough(chooseDataSource(DemoSource, false));
    // Makes sure there are old entries which the second connection has to remove.
    QCOMPARE(program.tables()->count(), 2);

    MessageBoxCatcher boxes;
    // There is no disconnect in between; Connect has to replace an open connection by itself.
    program.connectThrough(chooseDataSource(second, false));
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(program.db()->Connected());
    QCOMPARE(items(*program.tables()), tables);
}

// In each row the box starts at the value before and is toggled once. Only OK takes over the
// toggled value: false becomes true and true becomes false, while Cancel, Esc and closing the
// window keep the old one.
void TestConnectCommand::editableTakenOnlyFromAcceptedDialog_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("after");
    QTest::newRow("ticked, then Cancel") << false << "cancel" << false;
    QTest::newRow("ticked, then Esc") << false << "esc" << false;
    QTest::newRow("ticked, then window closed") << false << "close" << false;
    QTest::newRow("unticked, then Cancel") << true << "cancel" << true;
    QTest::newRow("unticked, then Esc") << true << "esc" << true;
    QTest::newRow("ticked, then OK") << false << "ok" << true;
    QTest::newRow("unticked, then OK") << true << "ok" << false;
}

void TestConnectCommand::editableTakenOnlyFromAcceptedDialog() {
    QFETCH(bool, before);
    QFETCH(QString, leave);
    QFETCH(bool, after);
    writeServerSettings(QString());
    Program program;
    MessageBoxCatcher boxes;
    program.connectThrough(chooseDataSource(DemoSource, before));
    QCOMPARE(program.MainForm.OpenEditable(), before);

    // Capturing by reference is enough, since the dialog is worked and closed before
    // connectThrough returns.
    program.connectThrough([&](TOpenDBDlg& dialog) {
        // The box shows the choice of the last accepted dialog; the user toggles it.
        QCOMPARE(dialog.ChkOpenEditable->isChecked(), before);
        // A valid source is entered in every row, so the ways out that cancel throw away input
        // that OK would have accepted.
        dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
        dialog.DBFrm->CboODBCDatasource->setEditText(DemoSource);
        // A real click is used, so that the box must be visible and react to the mouse.
        QTest::mouseClick(dialog.ChkOpenEditable, Qt::LeftButton);
        QCOMPARE(dialog.ChkOpenEditable->isChecked(), !before);
        if (leave == QLatin1String("ok"))
            dialog.BtnOk->click();
        else if (leave == QLatin1String("cancel"))
            dialog.BtnCancel->click();
        else if (leave == QLatin1String("esc"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    QCOMPARE(program.MainForm.OpenEditable(), after);
    // Holds for every row: leaving without OK keeps the first connection, and OK opens a new one
    // to the same source.
    QVERIFY(program.db()->Connected());
    QCOMPARE(boxes.texts(), QStringList{});
}

void TestConnectCommand::cancelWhileConnectedKeepsAll() {
    writeServerSettings(QString());
    Program program;
    program.connectThrough(chooseDataSource(DemoSource, true));
    QVERIFY(program.db()->Connected());
    // Kept as it was before the dialog opens, to be compared after it is closed.
    const QStringList tables = items(*program.tables());

    program.connectThrough([](TOpenDBDlg& dialog) {
        // The change must be lost with the dialog, so the window still reports true at the end.
        dialog.ChkOpenEditable->setChecked(false);
        dialog.close();
    });
    QVERIFY(program.db()->Connected());
    QCOMPARE(items(*program.tables()), tables);
    QVERIFY(program.tables()->isEnabled());
    QVERIFY(program.MainForm.OpenEditable());
}

// A failed Connect gives up the old connection but keeps the old table list, still enabled. The
// editable choice is taken over when the dialog is accepted, whether or not the connection
// succeeds: it goes from false to true here.
void TestConnectCommand::failureWhileConnectedKeepsList() {
    writeServerSettings(QString());
    Program program;
    program.connectThrough(chooseDataSource(DemoSource, false));
    const QStringList tables = items(*program.tables());
    QCOMPARE(tables.size(), 2);

    MessageBoxCatcher boxes;
    // Accepts the dialog with a source that was never registered, so the failure comes from the
    // driver manager and not from the dialog.
    program.connectThrough(chooseDataSource(QStringLiteral("No Such Source"), true));
    // The driver manager's message in the default error box.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().front().contains(QLatin1String("Data source name not found")),
             qPrintable(boxes.texts().front()));
    // The title comes from the name of the test executable, so it changes if that is renamed.
    QCOMPARE(boxes.lastTitle(), QStringLiteral("tst_connectcommand"));
    QVERIFY(!program.db()->Connected());
    QCOMPARE(items(*program.tables()), tables);
    QVERIFY(program.tables()->isEnabled());
    QVERIFY(program.MainForm.OpenEditable());

    // The program goes on: the next Connect works.
    program.connectThrough(chooseDataSource(DemoSource, false));
    QVERIFY(program.db()->Connected());
    QVERIFY(!program.MainForm.OpenEditable());
}

void TestConnectCommand::closingDisconnectsOnlyWhenConnected_data() {
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("never connected") << false;
}

void TestConnectCommand::closingDisconnectsOnlyWhenConnected() {
    QFETCH(bool, connected);
    writeServerSettings(QString());
    // Held by pointer so that the window can be destroyed at a chosen point, between clearing the
    // trace and reading it.
    auto program = std::make_unique<Program>();
    if (connected)
        program->connectThrough(chooseDataSource(DemoSource, false));
    // Drops the calls made while connecting, so that what is found below comes from the
    // destruction alone.
    FOdbc.clearTrace();
    program.reset();
    // The trace names the driver manager's source file for a call, so this text appears only if
    // SQLDisconnect was called. Without a connection it must be absent.
    QCOMPARE(FOdbc.traceText().contains(QLatin1String("SQLDisconnect.c")), connected);
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    // Constructing the test object sets up the ODBC folder through its first member, before qExec
    // runs a slot that makes an ODBC call.
    TestConnectCommand test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_connectcommand.moc"
