// The viewer on the demo that scripts/run prepares: Connect, then OK, lists its tables.
#include "ModalWindows.h"
#include "OZMDBViewerOpenDlg.h"
#include "OdbcEnvironment.h"
#include "TApplication.h"
#include "THdbc.h"
#include "TestProgram.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestDemoConnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectThenOkListsDemoTables();
    void cleanupTestCase() { odbc::Environment::Release(); }
};

void TestDemoConnect::connectThenOkListsDemoTables() {
    TestProgram program;
    testsupport::MessageBoxCatcher boxes;
    testsupport::ModalAction accept([](QWidget* modal) {
        auto* dialog = qobject_cast<TOpenDBDlg*>(modal);
        QVERIFY(dialog);
        // Pre-filled from the demo's registry file: its data source, listed and chosen.
        QVERIFY(dialog->DBFrm->ODBCPanel->isVisible());
        QCOMPARE(dialog->DBFrm->CboODBCDatasource->currentText(), QStringLiteral("OZM Demo"));
        QVERIFY(dialog->DBFrm->CboODBCDatasource->findText(QStringLiteral("OZM Demo")) >= 0);
        dialog->BtnOk->click();
    });
    program.find<QPushButton>("BtnOpen")->click();
    QVERIFY(accept.ran());
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(program.find<THdbc>("db")->Connected());

    // SQLite ODBC lists tables and views in creation order.
    auto* tables = program.find<QComboBox>("CboTables");
    QStringList names;
    for (int index = 0; index < tables->count(); ++index)
        names << tables->itemText(index);
    QCOMPARE(names, (QStringList{"Customers", "Products", "Orders", "Order Details", "Readings",
                                 "OrderTotals"}));
    QVERIFY(tables->isEnabled());
}

int main(int argc, char* argv[]) {
    // As scripts/run starts the viewer; user data sources go to a file of the test's own.
    QTemporaryDir home;
    qputenv("ODBCSYSINI", OZM_DEMO_DIR "/odbc");
    qputenv("ODBCINI", QFile::encodeName(home.filePath(QStringLiteral(".odbc.ini"))));
    qputenv("REGISTRY_HKLM_FILE", OZM_DEMO_DIR "/hklm.reg");
    TApplication application(argc, argv);
    TestDemoConnect test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_democonnect.moc"
