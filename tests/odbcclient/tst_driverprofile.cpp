// The driver profile on the real drivers: what each driver tells of itself, every answer as the
// driver gives it when asked on its own, asked once as a connection is made and again at the
// next connect.
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TDriverProfile.h"
#include "THdbc.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QRegularExpression>
#include <QtTest>

#include <sqlext.h>

#include <array>
#include <utility>

using namespace testsupport;

namespace {

const QString Sqlite = QStringLiteral("sqlite");
const QString Postgres = QStringLiteral("postgres");
const QString Access = QStringLiteral("access");
const QString SqliteSource = QStringLiteral("Profile SQLite");
const QString PostgresSource = QStringLiteral("Profile PostgreSQL");

/// The functions the program calls, or is to call, that a driver may lack.
const std::array<std::pair<const char*, SQLUSMALLINT>, 12> AskedFunctions{{
    {"SQLDescribeParam", SQL_API_SQLDESCRIBEPARAM},
    {"SQLBulkOperations", SQL_API_SQLBULKOPERATIONS},
    {"SQLSetPos", SQL_API_SQLSETPOS},
    {"SQLFetchScroll", SQL_API_SQLFETCHSCROLL},
    {"SQLGetCursorName", SQL_API_SQLGETCURSORNAME},
    {"SQLCancel", SQL_API_SQLCANCEL},
    {"SQLTables", SQL_API_SQLTABLES},
    {"SQLColumns", SQL_API_SQLCOLUMNS},
    {"SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS},
    {"SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS},
    {"SQLStatistics", SQL_API_SQLSTATISTICS},
    {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS},
}};

/// A text the driver gives for `item` when asked on its own; empty without an answer.
QString askedText(SQLHDBC connection, SQLUSMALLINT item) {
    std::array<char, 512> text{};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(connection, item, text.data(), SQLSMALLINT(text.size()), &length)))
        return {};
    return QString::fromUtf8(text.data());
}

/// Calls of one ODBC function that the driver manager traced.
int tracedCalls(const QString& trace, const char* function) {
    return static_cast<int>(trace.count(QRegularExpression(
        QStringLiteral("\\[%1\\.c\\]\\[\\d+\\]\\s*Entry:").arg(QLatin1String(function)))));
}

} // namespace

class TestDriverProfile : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc{TestOdbcConfig::Trace::on};
    TestSqliteDatabase FSqlite;
    TestPostgresServer FPostgres;

    /// Sets `db` up for the test database of `driver`, as the Connect command would.
    void setUp(THdbc& db, const QString& driver) const {
        db.Attributes().clear();
        db.SetDriver(QString());
        db.SetDataSource(QString());
        if (driver == Access) {
            db.SetDriver(QStringLiteral("Microsoft Access Driver (*.mdb)"));
            db.Attributes() << QStringLiteral("DBQ=") + dateTestDatabasePath();
        } else if (driver == Postgres) {
            db.SetDataSource(PostgresSource);
            db.SetUserName(FPostgres.user());
            db.SetPassword(FPostgres.password());
        } else {
            db.SetDataSource(SqliteSource);
        }
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void profileOfEachDriver_data();
    void profileOfEachDriver();
    void askedOnceAtEachConnect();
    void askedOfNoConnectionConnectsFirst();
};

void TestDriverProfile::initTestCase() {
    FSqlite.exec(QStringLiteral("CREATE TABLE placeholder (id integer)"));
    FOdbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FSqlite.path()}});
    if (!FPostgres.isAvailable())
        return;
    FOdbc.addSystemDataSource(PostgresSource, QStringLiteral("PostgreSQL"),
                              {{QStringLiteral("Servername"), FPostgres.host()},
                               {QStringLiteral("Port"), QString::number(FPostgres.port())},
                               {QStringLiteral("Database"), FPostgres.createDatabase("profile")}});
}

void TestDriverProfile::profileOfEachDriver_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("driverName");
    QTest::addColumn<bool>("readsBoundColumns");
    QTest::addColumn<bool>("needsLongDataLength");
    QTest::addColumn<bool>("describesParameters");
    QTest::addColumn<bool>("outlivesRollback");
    QTest::addColumn<QString>("patternEscape");
    QTest::addColumn<int>("identifierCase");
    // Every driver here quotes names with a double quote.
    QTest::newRow("sqlite") << Sqlite << "sqlite3odbc.so" << true << true << true << true << "\\"
                            << int(SQL_IC_SENSITIVE);
    // PostgreSQL folds a name written without quotes to lower case.
    QTest::newRow("postgres") << Postgres << "psqlodbca.so" << true << false << true << true << "\\"
                              << int(SQL_IC_LOWER);
    // MDB Tools tells no name of its own, nor the case of names, nor an escape for catalog
    // patterns.
    QTest::newRow("access") << Access << "" << false << false << false << false << "" << 0;
}

void TestDriverProfile::profileOfEachDriver() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    if (driver == Access)
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    THdbc db;
    setUp(db, driver);
    db.Connect();
    const TDriverProfile& profile = db.Profile();
    QTEST(profile.DriverName, "driverName");
    QCOMPARE(profile.IdentifierQuote, QStringLiteral("\""));
    QTEST(profile.CanReadBoundColumns, "readsBoundColumns");
    QTEST(profile.NeedLongDataLen, "needsLongDataLength");
    QTEST(profile.Offers(SQL_API_SQLDESCRIBEPARAM), "describesParameters");
    QTEST(profile.CursorsOutliveRollback, "outlivesRollback");
    QTEST(profile.SearchPatternEscape, "patternEscape");
    QTEST(int(profile.IdentifierCase), "identifierCase");
    QCOMPARE(profile.Measured.WritesIgnoredColumns,
             TDriverTraits::ForDriver(profile.DriverName).WritesIgnoredColumns);

    // Each answer is the one the driver gives when asked on its own.
    SQLHDBC handle = db.Handle();
    QCOMPARE(profile.DriverName, askedText(handle, SQL_DRIVER_NAME));
    QCOMPARE(profile.DriverVersion, askedText(handle, SQL_DRIVER_VER));
    QCOMPARE(profile.DbmsName, askedText(handle, SQL_DBMS_NAME));
    QCOMPARE(profile.DbmsVersion, askedText(handle, SQL_DBMS_VER));
    QCOMPARE(profile.IdentifierQuote, askedText(handle, SQL_IDENTIFIER_QUOTE_CHAR).trimmed());
    QCOMPARE(profile.SearchPatternEscape, askedText(handle, SQL_SEARCH_PATTERN_ESCAPE));
    QCOMPARE(profile.NeedLongDataLen, askedText(handle, SQL_NEED_LONG_DATA_LEN) == "Y");
    SQLUSMALLINT identifierCase = 0;
    SQLGetInfo(handle, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr);
    QCOMPARE(profile.IdentifierCase, identifierCase);
    SQLUINTEGER extensions = 0;
    SQLGetInfo(handle, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    QCOMPARE(profile.CanReadBoundColumns, (extensions & SQL_GD_BOUND) != 0);
    SQLUSMALLINT rollback = 0;
    SQLGetInfo(handle, SQL_CURSOR_ROLLBACK_BEHAVIOR, &rollback, sizeof rollback, nullptr);
    QCOMPARE(profile.CursorsOutliveRollback, rollback == SQL_CB_PRESERVE);
    for (const auto& [name, function] : AskedFunctions) {
        SQLUSMALLINT offered = SQL_FALSE;
        SQLGetFunctions(handle, function, &offered);
        QVERIFY2(profile.Offers(function) == (offered == SQL_TRUE), name);
    }
}

void TestDriverProfile::askedOnceAtEachConnect() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    // One connection, as the main window's: another database at each connect.
    THdbc db;
    setUp(db, Sqlite);
    FOdbc.clearTrace();
    db.Connect();
    QCOMPARE(db.Profile().DriverName, QStringLiteral("sqlite3odbc.so"));
    QVERIFY(db.Profile().Measured.WritesIgnoredColumns);
    QVERIFY(db.Profile().NeedLongDataLen);
    db.Profile();
    QCOMPARE(tracedCalls(FOdbc.traceText(), "SQLGetFunctions"), 1);

    db.Disconnect();
    setUp(db, Postgres);
    FOdbc.clearTrace();
    db.Connect();
    QCOMPARE(db.Profile().DriverName, QStringLiteral("psqlodbca.so"));
    QVERIFY(!db.Profile().Measured.WritesIgnoredColumns);
    QVERIFY(db.Profile().Measured.ReadsFloatsExactly);
    QVERIFY(!db.Profile().NeedLongDataLen);
    QCOMPARE(tracedCalls(FOdbc.traceText(), "SQLGetFunctions"), 1);
}

void TestDriverProfile::askedOfNoConnectionConnectsFirst() {
    THdbc db;
    setUp(db, Sqlite);
    QVERIFY(!db.Connected());
    QCOMPARE(db.Profile().DriverName, QStringLiteral("sqlite3odbc.so"));
    QVERIFY(db.Connected());
}

QTEST_GUILESS_MAIN(TestDriverProfile)
#include "tst_driverprofile.moc"
