/*
 * Checks the text that odbc::buildConnectionString() makes from a data source, user, password,
 * driver and list of attributes. The rows of build_data() fix the order of the parts, which of
 * them are left out when empty, and when a value is put in braces; build() compares the whole
 * string.
 */
#include "ConnectionString.h"

#include <QtTest>

using odbc::ConnectionParts;

class TestConnectionString : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void build_data();
    void build();
};

void TestConnectionString::build_data() {
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QString>("expected");

    const QString access = QStringLiteral("Microsoft Access Driver (*.mdb)");
    QTest::newRow("access file") << ""
                                 << ""
                                 << "" << access
                                 << QStringList{"DEFAULTDIR=/data/", "DBQ=/data/Shop.mdb"}
                                 << "DRIVER=Microsoft Access Driver (*.mdb);DEFAULTDIR=/data/;"
                                    "DBQ=/data/Shop.mdb;";
    // An attribute with an empty value stays in the string, while an empty data source, user,
    // password or driver leaves no trace of its keyword.
    QTest::newRow("access file without folder")
        << ""
        << ""
        << "" << access << QStringList{"DEFAULTDIR=", "DBQ=Shop.mdb"}
        << "DRIVER=Microsoft Access Driver (*.mdb);DEFAULTDIR=;DBQ=Shop.mdb;";
    QTest::newRow("user and password before driver")
        << ""
        << "sa"
        << "secret"
        << "SQL Server" << QStringList{"SERVER=db1", "DATABASE=OZMDATA", "LANGUAGE=British"}
        << "UID=sa;PWD=secret;DRIVER=SQL Server;SERVER=db1;DATABASE=OZMDATA;LANGUAGE=British;";
    QTest::newRow("data source first") << "Shop"
                                       << "u"
                                       << ""
                                       << "" << QStringList{} << "DSN=Shop;UID=u;";
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "" << QStringList{} << "";
    // None of these characters calls for braces, and the blanks around a value are not trimmed.
    QTest::newRow("blanks, brackets and equals kept")
        << ""
        << "  a b "
        << "p=w[x]"
        << "SQL Server" << QStringList{"DBQ=/a=b/c d.mdb"}
        << "UID=  a b ;PWD=p=w[x];DRIVER=SQL Server;DBQ=/a=b/c d.mdb;";
    // Without braces the semicolon would end the password, and the rest would be read as a DRIVER
    // keyword of its own.
    QTest::newRow("semicolon braced")
        << ""
        << ""
        << "a;DRIVER=x"
        << "SQL Server" << QStringList{} << "PWD={a;DRIVER=x};DRIVER=SQL Server;";
    // A closing brace calls for braces even without a semicolon, and is doubled so that it does
    // not end the value: u}v becomes {u}}v}.
    QTest::newRow("closing brace doubled")
        << ""
        << "u}v"
        << ""
        << "SQL Server" << QStringList{} << "UID={u}}v};DRIVER=SQL Server;";
    // Only closing braces are doubled, so {abc gains one brace at each end and becomes {{abc}.
    QTest::newRow("leading brace braced")
        << ""
        << ""
        << "{abc"
        << "SQL Server" << QStringList{} << "PWD={{abc};DRIVER=SQL Server;";
    QTest::newRow("inner opening brace kept")
        << ""
        << ""
        << "a{b"
        << "SQL Server" << QStringList{} << "PWD=a{b;DRIVER=SQL Server;";
    // Only what follows the first equals sign is quoted. For DATABASE={y} the value {y} has its
    // closing brace doubled and is then wrapped, which gives {{y}}}.
    QTest::newRow("attribute value braced, keyword kept")
        << ""
        << ""
        << ""
        << "SQL Server" << QStringList{"SERVER=h;DATABASE=x", "DATABASE={y}"}
        << "DRIVER=SQL Server;SERVER={h;DATABASE=x};DATABASE={{y}}};";
}

void TestConnectionString::build() {
    QFETCH(QString, dataSource);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, driver);
    QFETCH(QStringList, attributes);
    QFETCH(QString, expected);
    // The first four members are filled from strings by position, so a swapped pair would still
    // compile and show only in the result.
    QCOMPARE(odbc::buildConnectionString({dataSource, userName, password, driver, attributes}),
             expected);
}

QTEST_APPLESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
