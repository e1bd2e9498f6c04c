// The connection's data source, driver and attribute lines for each set of connection details,
// every stored connection method included.
#include "ConnectionDetails.h"
#include "ConnectionProperties.h"
#include "THdbc.h"

#include <QTest>

Q_DECLARE_METATYPE(TConnectionMethod)
Q_DECLARE_METATYPE(TDatabaseKind)

class TestConnectionProperties : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void propertiesForDetails_data();
    void propertiesForDetails();
};

void TestConnectionProperties::propertiesForDetails_data() {
    QTest::addColumn<TConnectionMethod>("method");
    QTest::addColumn<TDatabaseKind>("database");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("attributes");

    const QStringList access{QStringLiteral("DEFAULTDIR=/data/"),
                             QStringLiteral("DBQ=/data/Shop.mdb")};
    const QStringList sqlServer{QStringLiteral("SERVER=srv"), QStringLiteral("DATABASE=Shop"),
                                QStringLiteral("LANGUAGE=British")};
    const QString accessDriver = QLatin1String(AccessDriverName);
    const QString sqlServerDriver = QLatin1String(SQLServerDriverName);
    QTest::newRow("data source") << cmODBCDatasource << dkAccess << "Source"
                                 << "" << QStringList();
    QTest::newRow("Access file") << cmBuildConnectionString << dkAccess << "" << accessDriver
                                 << access;
    QTest::newRow("SQL Server") << cmBuildConnectionString << dkSQLServer << "" << sqlServerDriver
                                << sqlServer;
    // Only the data source's own number names a data source: the frame shows 3 as the data
    // source, but a record holding it builds a connection string, as does one selecting neither.
    QTest::newRow("none selected") << cmNone << dkSQLServer << "" << sqlServerDriver << sqlServer;
    QTest::newRow("stored 3") << TConnectionMethod(3) << dkAccess << "" << accessDriver << access;
    QTest::newRow("stored -5") << TConnectionMethod(-5) << dkSQLServer << "" << sqlServerDriver
                               << sqlServer;
    // Any kind but the Access file is SQL Server.
    QTest::newRow("database kind 2")
        << cmBuildConnectionString << TDatabaseKind(2) << "" << sqlServerDriver << sqlServer;
}

void TestConnectionProperties::propertiesForDetails() {
    QFETCH(TConnectionMethod, method);
    QFETCH(TDatabaseKind, database);
    QFETCH(QString, dataSource);
    QFETCH(QString, driver);
    QFETCH(QStringList, attributes);

    TOZMDBConnectionDetails details;
    details.ConnectionMethod = method;
    details.Database = database;
    details.ODBCDatasource = QStringLiteral("Source");
    details.AccessDatabase = QStringLiteral("/data/Shop.mdb");
    details.SQLSRVServer = QStringLiteral("srv");
    details.SQLSRVDatabase = QStringLiteral("Shop");
    // What an earlier connect left is replaced, the user name and password excepted.
    THdbc db;
    db.SetDataSource(QStringLiteral("Earlier"));
    db.SetDriver(QStringLiteral("Earlier"));
    db.Attributes() << QStringLiteral("EARLIER=1");
    db.SetUserName(QStringLiteral("user"));
    setConnectionProperties(db, details);

    QCOMPARE(db.DataSource(), dataSource);
    QCOMPARE(db.Driver(), driver);
    QCOMPARE(db.Attributes(), attributes);
    QCOMPARE(db.UserName(), QStringLiteral("user"));
    QVERIFY(!db.Connected());
}

QTEST_APPLESS_MAIN(TestConnectionProperties)
#include "tst_connectionproperties.moc"
