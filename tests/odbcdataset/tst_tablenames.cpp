// Every name that comes from the database means its own object: tables and columns of awkward
// names are listed, opened, changed and read again, each in itself and nowhere else, on SQLite
// ODBC, psqlODBC with its positioned operations and psqlODBC without them.
#include "EditingDrivers.h"
#include "LinkedDataSet.h"
#include "OdbcEnvironment.h"
#include "TODBCCatalog.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"

#include <QtTest>

#include <optional>

namespace {

/// A name as both databases write a delimited identifier.
QString delimited(QString name) {
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

/// The awkward names, each the name of a table and of its second column.
QStringList awkwardNames(bool sqlite) {
    return {QStringLiteral("Order Details"), QStringLiteral("Sheet1$"), QStringLiteral("\"q\""),
            QStringLiteral("it's"), QStringLiteral("back`tick"), QStringLiteral("[bracketed]"),
            QStringLiteral("semi;colon"), QStringLiteral("order"), QStringLiteral("user"),
            QStringLiteral("MixedCase"), QStringLiteral("1abc"), QStringLiteral("Grüße"),
            // The longest each database allows: PostgreSQL's 63 bytes; SQLite has no limit, and
            // the driver's descriptors give up to 255.
            QString(sqlite ? 255 : 63, QLatin1Char('l'))};
}

} // namespace

class TestTableNames : public QObject {
    Q_OBJECT

    testsupport::TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;

private Q_SLOTS:
    void initTestCase() { FDrivers.emplace(FOdbc, QStringLiteral("Names")); }
    void cleanupTestCase() { odbc::Environment::Release(); }
    void eachNameMeansItsOwnObject_data();
    void eachNameMeansItsOwnObject();
};

void TestTableNames::eachNameMeansItsOwnObject_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("name");
    for (const char* driver : {"sqlite", "postgres", "generated"})
        for (const QString& name : awkwardNames(EditingDrivers::isSqlite(QLatin1String(driver))))
            QTest::addRow("%s, %s", driver, qPrintable(name.left(20))) << driver << name;
}

void TestTableNames::eachNameMeansItsOwnObject() {
    QFETCH(QString, driver);
    QFETCH(QString, name);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    const QString table = delimited(name);
    // A decoy the name could be taken for once its quotes are lost or its case folded.
    FDrivers->exec(driver,
                   {QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
                    QStringLiteral("DROP TABLE IF EXISTS q"),
                    QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, %1 "
                                   "varchar(20))")
                        .arg(table),
                    QStringLiteral("INSERT INTO %1 VALUES (1, 'one'), (2, 'two')").arg(table),
                    QStringLiteral("CREATE TABLE q (id integer PRIMARY KEY, q varchar(20))"),
                    QStringLiteral("INSERT INTO q VALUES (1, 'decoy')")});
    LinkedDataSet view(5);
    FDrivers->connectTo(driver, view.Db);
    TODBCCatalog catalog;
    catalog.SethDbc(&view.Db);
    QVERIFY(catalog.TableNames().contains(name));

    view.openTable(name, true);
    QCOMPARE(view.DataSet.FieldNames(), (QStringList{QStringLiteral("id"), name}));
    QCOMPARE(view.keys(), (QStringList{"1", "2"}));
    QCOMPARE(view.row(1).last(), QStringLiteral("two"));
    view.DataSet.Next();
    view.DataSet.Fields(1)->SetText(QStringLiteral("changed"));
    view.DataSet.Post();
    view.DataSet.Refresh();
    QCOMPARE(view.DataSet.Fields(1)->DisplayText(), QStringLiteral("changed"));
    QCOMPARE(
        FDrivers->query(driver, QStringLiteral("SELECT id, %1 FROM %1 ORDER BY id").arg(table)),
        (QList<QStringList>{{"1", "one"}, {"2", "changed"}}));
    view.DataSet.First();
    view.DataSet.Delete();
    QCOMPARE(FDrivers->query(driver, QStringLiteral("SELECT id FROM %1").arg(table)),
             QList<QStringList>{{QStringLiteral("2")}});
    QCOMPARE(FDrivers->query(driver, QStringLiteral("SELECT q FROM q")),
             QList<QStringList>{{QStringLiteral("decoy")}});
}

QTEST_GUILESS_MAIN(TestTableNames)
#include "tst_tablenames.moc"
