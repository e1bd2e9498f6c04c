// The Connect command on the real main window, the Open DB dialog and real drivers.
#include "ModalWindows.h"
#include "OZMDBViewerOpenDlg.h"
#include "OdbcEnvironment.h"
#include "THdbc.h"
#include "TestOdbcConfig.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace testsupport;

namespace {

const QString DemoSource = QStringLiteral("Command Demo");

struct Program : TestProgram {
    QComboBox* Tables() { return Find<QComboBox>("CboTables"); }
    THdbc* Db() { return Find<THdbc>("db"); }

    /// Presses Connect and lets `inDialog` work the Open DB dialog while it is shown.
    void Connect(std::function<void(TOpenDBDlg&)> inDialog) {
        ModalAction action([inDialog](QWidget* modal) {
            auto* dialog = qobject_cast<TOpenDBDlg*>(modal);
            QVERIFY2(dialog, "the Open DB dialog is not showing");
            inDialog(*dialog);
        });
        Find<QPushButton>("BtnOpen")->click();
        QVERIFY(action.ran());
    }
};

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int index = 0; index < combo.count(); ++index)
        items << combo.itemText(index);
    return items;
}

} // namespace

class TestConnectCommand : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc;
    TestSqliteDatabase FDemo;
    QTemporaryDir FRegistry;

    void WriteServerSettings(const QString& values);

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void dialogShowsStoredSettings();
    void cancelLeavesEverything();
};

void TestConnectCommand::initTestCase() {
    FDemo.exec({QStringLiteral("CREATE TABLE Customers (id INTEGER PRIMARY KEY)"),
                QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER)")});
    FOdbc.addSystemDataSource(QStringLiteral("Command Other"), QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDemo.path()}});
    FOdbc.addSystemDataSource(DemoSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FDemo.path()}});
    qputenv("REGISTRY_HKLM_FILE",
            QFile::encodeName(FRegistry.filePath(QStringLiteral("hklm.reg"))));
}

void TestConnectCommand::WriteServerSettings(const QString& values) {
    QFile file(FRegistry.filePath(QStringLiteral("hklm.reg")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\OZM\\OZM-Server]\r\n");
    file.write(values.toUtf8());
}

void TestConnectCommand::dialogShowsStoredSettings() {
    WriteServerSettings(QStringLiteral("\"ConnectionMethod\"=dword:00000001\r\n"
                                       "\"ODBCDatasource\"=\"%1\"\r\n"
                                       "\"DatabaseUsername\"=\"reader\"\r\n")
                            .arg(DemoSource));
    Program program;
    program.Connect([](TOpenDBDlg& dialog) {
        QVERIFY(dialog.DBFrm->ODBCPanel->isVisible());
        QCOMPARE(Items(*dialog.DBFrm->CboODBCDatasource),
                 (QStringList{QStringLiteral("Command Other"), DemoSource}));
        QCOMPARE(dialog.DBFrm->CboODBCDatasource->currentText(), DemoSource);
        QCOMPARE(dialog.EdtUsername->text(), QStringLiteral("reader"));
        dialog.BtnCancel->click();
    });
}

void TestConnectCommand::cancelLeavesEverything() {
    WriteServerSettings(QString());
    Program program;
    program.Connect([](TOpenDBDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QVERIFY(!program.Db()->Connected());
    QVERIFY(!program.Tables()->isEnabled());
    QCOMPARE(program.Tables()->count(), 0);
}

QTEST_MAIN(TestConnectCommand)
#include "tst_connectcommand.moc"
