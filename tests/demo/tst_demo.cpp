// The demo that scripts/run prepares: its registry file names a system data source of its own
// ODBC configuration, and that data source opens the demo database with what it promises.
#include "OdbcTestConnection.h"
#include "OdbcTestEnvironment.h"
#include "RegistryReaders.h"

#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// Reads the demo's registry file and runs read-only queries through ODBC, comparing the results
// mostly as text. The first test takes the data source name from the registry and connects with
// it, while the others connect by a fixed name. They all rely on the environment variables that a
// member of the test object sets during its construction.
const QString ServerKey = QStringLiteral("Software\\Halvex\\OZM\\OZM-Server");

/// Points the driver manager and the registry at the demo, as scripts/run does, before anything
/// reads them; user data sources go to a file of the test's own.
struct DemoEnvironment {
    QTemporaryDir Home;

    // The path in ODBCINI lies in a new temporary directory, so the data sources of the account
    // that runs the test stay out of the results.
    DemoEnvironment() {
        qputenv("ODBCSYSINI", OZM_DEMO_DIR "/odbc");
        qputenv("ODBCINI", QFile::encodeName(Home.filePath(QStringLiteral(".odbc.ini"))));
        qputenv("REGISTRY_HKLM_FILE", OZM_DEMO_DIR "/hklm.reg");
    }
};

} // namespace

// The test object is constructed before its first slot runs, so FEnvironment has set the variables
// by the time a test opens a connection.
class TestDemo : public QObject {
    Q_OBJECT

    DemoEnvironment FEnvironment;

private Q_SLOTS:
    void registryNamesTheDemoDataSource();
    void tablesHoldWhatTheDemoPromises_data();
    void tablesHoldWhatTheDemoPromises();
    void longTextsAndPicturesAreStored();
};

void TestDemo::registryNamesTheDemoDataSource() {
    const auto hklm = registry::HKEY_LOCAL_MACHINE;
    // The fallback -7 differs from the expected 1, as "unset" does from the password expected
    // below, so a missing entry fails instead of passing by its default.
    QCOMPARE(ReadRegistryInteger(hklm, ServerKey, QStringLiteral("ConnectionMethod"), -7), 1);
    QCOMPARE(ReadRegistryString(hklm, ServerKey, QStringLiteral("DatabasePassword"),
                                QStringLiteral("unset")),
             QString());
    const QString dataSource =
        ReadRegistryString(hklm, ServerKey, QStringLiteral("ODBCDatasource"), QString());
    // The whole list is compared, so a second system data source fails as much as a missing one.
    QCOMPARE(OdbcTestEnvironment().systemDataSources(), QStringList{dataSource});
    QCOMPARE(OdbcTestConnection(QStringLiteral("DSN=%1;").arg(dataSource))
                 .scalar(QStringLiteral("SELECT count(*) FROM Customers")),
             QStringLiteral("8"));
}

void TestDemo::tablesHoldWhatTheDemoPromises_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rows to scroll") << "SELECT count(*) FROM Readings"
                                    << "100000";
    QTest::newRow("missing readings") << "SELECT count(*) FROM Readings WHERE Value IS NULL"
                                      << "1030";
    QTest::newRow("table name with a blank") << "SELECT count(*) FROM \"Order Details\""
                                             << "10";
    QTest::newRow("view") << "SELECT count(*) FROM OrderTotals"
                          << "6";
    QTest::newRow("unshipped orders") << "SELECT count(*) FROM Orders WHERE ShippedDate IS NULL"
                                      << "2";
    QTest::newRow("non-ASCII text") << "SELECT City FROM Customers WHERE CustomerID = 3"
                                    << "München";
}

void TestDemo::tablesHoldWhatTheDemoPromises() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(OdbcTestConnection(QStringLiteral("DSN=OZM Demo;")).scalar(sql), expected);
}

void TestDemo::longTextsAndPicturesAreStored() {
    const QList<QStringList> rows =
        OdbcTestConnection(QStringLiteral("DSN=OZM Demo;"))
            .query(QStringLiteral("SELECT ProductID, Description, length(Picture) FROM Products "
                                  "WHERE ProductID IN (1, 4) ORDER BY ProductID"));
    // A failed QCOMPARE returns from the test, so the indexing below is reached with two rows.
    // ORDER BY makes rows[0] product 1 and rows[1] product 4.
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0][1].isNull());
    QVERIFY(rows[0][2].isNull());
    QCOMPARE(rows[1][1].size(), 9000);
    QCOMPARE(rows[1][2], QStringLiteral("2048"));
}

QTEST_APPLESS_MAIN(TestDemo)
#include "tst_demo.moc"
