// What the catalog tells of a table, read on the real drivers: its columns in order with their
// place in the key, its indexes and its foreign keys both ways, each of that very table only
// (a name that is also a pattern lists no other table's columns), and what a driver does not
// offer or answer told as such, MDB Tools included.
#include "ConnectionDetailsFor.h"
#include "EditingDrivers.h"
#include "LinkedDataSet.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TStructureReader.h"
#include "TestOdbcConfig.h"

#include <QtTest>

#include <optional>

namespace {

/// The tables each database gets: a two-column key, a default, indexes (one unique over two
/// columns, one descending), a foreign key of two columns, decoys that `a_b` would match as a
/// pattern, and a table whose name holds the escape character.
const QStringList Tables{
    QStringLiteral("CREATE TABLE a_b (id integer, k2 varchar(10), v text DEFAULT 'x''y', "
                   "n numeric(10,2) NOT NULL, PRIMARY KEY (id, k2))"),
    QStringLiteral("CREATE UNIQUE INDEX ix_v ON a_b (v, n DESC)"),
    QStringLiteral("CREATE INDEX ix_n ON a_b (n)"),
    QStringLiteral("CREATE TABLE axb (q integer, r integer)"),
    QStringLiteral("CREATE TABLE \"a%b\" (z integer)"),
    QStringLiteral("CREATE TABLE \"a\\_b\" (w integer)"),
    QStringLiteral("CREATE TABLE child (id integer PRIMARY KEY, ab integer, k2 varchar(10), "
                   "CONSTRAINT fk_child FOREIGN KEY (ab, k2) REFERENCES a_b (id, k2) "
                   "ON DELETE CASCADE)")};

/// A column as the test compares it: name, type, size, digits, nullable, default, key place.
QString columnLine(const TColumnStructure& column) {
    return QStringList{column.Name,
                       column.TypeName,
                       column.Size ? QString::number(*column.Size) : QStringLiteral("-"),
                       column.DecimalDigits ? QString::number(*column.DecimalDigits)
                                            : QStringLiteral("-"),
                       column.Nullable == SQL_NO_NULLS   ? QStringLiteral("not null")
                       : column.Nullable == SQL_NULLABLE ? QStringLiteral("null")
                                                         : QStringLiteral("?"),
                       column.Default.isNull() ? QStringLiteral("-") : column.Default,
                       QString::number(column.KeyPosition)}
        .join(QLatin1Char('|'));
}

QStringList columnLines(const TTableStructure& structure) {
    QStringList lines;
    for (const TColumnStructure& column : structure.Columns)
        lines << columnLine(column);
    return lines;
}

QStringList indexLines(const TTableStructure& structure) {
    QStringList lines;
    for (const TIndexStructure& index : structure.Indexes)
        lines << index.Name + (index.Unique ? QStringLiteral(" unique: ") : QStringLiteral(": ")) +
                     index.Columns.join(QStringLiteral(", "));
    return lines;
}

QStringList keyLines(const std::vector<TForeignKeyStructure>& keys) {
    QStringList lines;
    for (const TForeignKeyStructure& key : keys)
        lines << QStringLiteral("%1 %2(%3) -> %4(%5) update %6 delete %7")
                     .arg(key.Name.isEmpty() ? QStringLiteral("-") : key.Name, key.ReferringTable,
                          key.ReferringColumns.join(QLatin1Char(',')), key.ReferencedTable,
                          key.ReferencedColumns.join(QLatin1Char(',')),
                          odbc::referentialRuleName(key.UpdateRule),
                          odbc::referentialRuleName(key.DeleteRule));
    return lines;
}

} // namespace

class TestTableStructure : public QObject {
    Q_OBJECT

    testsupport::TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void tableOfTwoColumnKey_data();
    void tableOfTwoColumnKey();
    void nameThatIsAlsoAPattern_data();
    void nameThatIsAlsoAPattern();
    void sameNameInAnotherSchema();
    void accessFileTellsWhatItHas();
    void resultColumnsAsDescribed_data();
    void resultColumnsAsDescribed();
};

void TestTableStructure::initTestCase() {
    FDrivers.emplace(FOdbc, QStringLiteral("Structure"));
    FDrivers->exec(QStringLiteral("sqlite"), Tables);
    if (FDrivers->Unavailable(QStringLiteral("postgres")).isEmpty())
        FDrivers->exec(QStringLiteral("postgres"), Tables);
}

void TestTableStructure::tableOfTwoColumnKey_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("indexes");
    // SQLite ODBC names types as declared (in capitals where it knows them), tells no size to
    // trust, writes a missing default as NULL and the text of one without its quotes, reads
    // every index column as ascending, and names no foreign key. psqlODBC names the server's
    // types, their sizes in its own way.
    const QStringList sqliteColumns{"id|INTEGER|-|-|null|NULL|1", "k2|varchar(10)|-|-|null|NULL|2",
                                    "v|TEXT|-|-|null|x''y|0",
                                    "n|numeric(10,2)|-|-|not null|NULL|0"};
    const QStringList sqliteIndexes{"ix_n: n", "ix_v unique: v, n",
                                    "sqlite_autoindex_a_b_1 unique: id, k2"};
    const QStringList postgresColumns{"id|int4|10|0|not null|-|1", "k2|varchar|10|-|not null|-|2",
                                      "v|text|8190|-|null|'x''y'::text|0",
                                      "n|numeric|10|2|not null|-|0"};
    const QStringList postgresIndexes{"a_b_pkey unique: id, k2", "ix_n: n",
                                      "ix_v unique: v, n DESC"};
    QTest::newRow("sqlite") << "sqlite" << sqliteColumns << sqliteIndexes;
    QTest::newRow("postgres") << "postgres" << postgresColumns << postgresIndexes;
    QTest::newRow("postgres, generated statements")
        << "generated" << postgresColumns << postgresIndexes;
}

void TestTableStructure::tableOfTwoColumnKey() {
    QFETCH(QString, driver);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    THdbc db;
    FDrivers->connectTo(driver, db);
    const TTableStructure structure = TStructureReader(db).Read(QStringLiteral("a_b"));
    QVERIFY2(structure.ColumnsAnswer.Answered(), qPrintable(structure.ColumnsAnswer.Note()));
    QVERIFY(structure.KeyAnswer.Answered());
    QVERIFY(structure.IndexesAnswer.Answered());
    QVERIFY(structure.ForeignKeysAnswer.Answered());
    QTEST(columnLines(structure), "columns");
    QTEST(indexLines(structure), "indexes");
    const bool sqlite = EditingDrivers::isSqlite(driver);
    const QString key = QStringLiteral("%1 child(ab,k2) -> a_b(id,k2) update NO ACTION delete "
                                       "CASCADE")
                            .arg(sqlite ? QStringLiteral("-") : QStringLiteral("fk_child"));
    QCOMPARE(keyLines(structure.ReferencedBy), QStringList{key});
    QCOMPARE(keyLines(structure.References), QStringList{});
    const TTableStructure child = TStructureReader(db).Read(QStringLiteral("child"));
    QCOMPARE(keyLines(child.References), QStringList{key});
    QCOMPARE(keyLines(child.ReferencedBy), QStringList{});
}

void TestTableStructure::nameThatIsAlsoAPattern_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    for (const char* driver : {"sqlite", "postgres"}) {
        QTest::addRow("%s, a_b", driver) << driver << "a_b" << QStringList{"id", "k2", "v", "n"};
        QTest::addRow("%s, a%%b", driver) << driver << "a%b" << QStringList{"z"};
        // The escape character itself, escaped in turn.
        QTest::addRow("%s, a\\_b", driver) << driver << "a\\_b" << QStringList{"w"};
    }
}

void TestTableStructure::nameThatIsAlsoAPattern() {
    QFETCH(QString, driver);
    QFETCH(QString, table);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    THdbc db;
    FDrivers->connectTo(driver, db);
    const TTableStructure structure = TStructureReader(db).Read(table);
    QStringList names;
    for (const TColumnStructure& column : structure.Columns)
        names << column.Name;
    QTEST(names, "columns");
}

void TestTableStructure::sameNameInAnotherSchema() {
    REQUIRE_EDITING_DRIVER(*FDrivers, QStringLiteral("postgres"));
    // The table a plain name opens is the one described, not its namesake further on.
    FDrivers->exec(QStringLiteral("postgres"),
                   {QStringLiteral("CREATE SCHEMA IF NOT EXISTS other"),
                    QStringLiteral("CREATE TABLE IF NOT EXISTS other.a_b (elsewhere integer "
                                   "PRIMARY KEY)"),
                    QStringLiteral("CREATE INDEX IF NOT EXISTS ix_elsewhere ON other.a_b "
                                   "(elsewhere)")});
    THdbc db;
    FDrivers->connectTo(QStringLiteral("postgres"), db);
    const TTableStructure structure = TStructureReader(db).Read(QStringLiteral("a_b"));
    QCOMPARE(structure.Schema, QStringLiteral("public"));
    QCOMPARE(structure.Columns.size(), size_t(4));
    QCOMPARE(indexLines(structure).size(), 3);
}

void TestTableStructure::accessFileTellsWhatItHas() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(testsupport::dateTestDatabasePath());
    THdbc db;
    setConnectionProperties(db, detailsfor::accessFile(testsupport::dateTestDatabasePath()));
    const TTableStructure structure = TStructureReader(db).Read(QStringLiteral("DateTest"));
    // MDB Tools tells types, not sizes; it offers no keys, and its SQLStatistics gives a result
    // of no columns whose fetch would end the process.
    QCOMPARE(
        columnLines(structure),
        (QStringList{"IDCol|LONGINT|-|-|not null|-|0", "DateTimeCol|DATETIME|-|-|not null|-|0",
                     "DateCol|DATETIME|-|-|not null|-|0", "TimeCol|DATETIME|-|-|not null|-|0",
                     "LongTextCol|MEMO|-|-|not null|-|0", "ShortTextCol|TEXT|-|-|not null|-|0"}));
    QCOMPARE(structure.KeyAnswer.Note(), QStringLiteral("Not offered by this driver."));
    QCOMPARE(structure.IndexesAnswer.Note(), QStringLiteral("Not answered by this driver."));
    QCOMPARE(structure.ForeignKeysAnswer.Note(), QStringLiteral("Not offered by this driver."));
}

void TestTableStructure::resultColumnsAsDescribed_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("columns");
    // Described by SQLDescribeCol, SQLite ODBC's sizes are its own too.
    QTest::newRow("sqlite") << "sqlite"
                            << QStringList{"id|INTEGER|10|0|null|-|0", "vee|TEXT|65536|0|null|-|0"};
    QTest::newRow("postgres") << "postgres"
                              << QStringList{"id|int4|10|0|not null|-|0",
                                             "vee|text|8190|0|null|-|0"};
}

void TestTableStructure::resultColumnsAsDescribed() {
    QFETCH(QString, driver);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    LinkedDataSet view(3);
    FDrivers->connectTo(driver, view.Db);
    view.DataSet.SetSQL(QStringLiteral("SELECT id, v AS vee FROM a_b"));
    view.DataSet.Open();
    const std::vector<TColumnStructure> columns = view.DataSet.ResultStructure();
    QStringList lines;
    for (const TColumnStructure& column : columns) {
        lines << columnLine(column);
        QCOMPARE(column.Table, QStringLiteral("a_b"));
        QVERIFY(column.Shown);
    }
    QTEST(lines, "columns");
}

QTEST_GUILESS_MAIN(TestTableStructure)
#include "tst_tablestructure.moc"
