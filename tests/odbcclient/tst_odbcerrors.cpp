/*
 * Checks how failed ODBC calls become EODBC errors: from a handle without records, where the
 * return code alone gives the text, from a real SQLConnect that fails, and from record lists built
 * by hand. initTestCase points the driver manager at an empty directory before a connection is
 * tried. The tests share one odbc::Environment; the last of them replaces its allocator, and so
 * has to release the environment first and put the default allocator back at the end.
 */
#include "EODBC.h"
#include "OdbcEnvironment.h"
#include "OdbcHandle.h"
#include "THdbc.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlext.h>

// Errors raised for failed ODBC calls: their records, fallbacks and the lost-connection close.
class TestOdbcErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void fallbackRecord_data();
    void fallbackRecord();
    void recordsOfTheFailingHandle();
    void connectionFailureClass_data();
    void connectionFailureClass();
    void environmentAllocationFailure();

private:
    QTemporaryDir FConfig;
};

void TestOdbcErrors::initTestCase() {
    // An empty configuration: no data source and no driver exists.
    QVERIFY(FConfig.isValid());
    // unixODBC looks for its system files in ODBCSYSINI and for the user's in HOME. With either
    // left alone, a source set up on the machine could change the IM002 that
    // recordsOfTheFailingHandle expects.
    qputenv("ODBCSYSINI", FConfig.path().toLocal8Bit());
    qputenv("HOME", FConfig.path().toLocal8Bit());
}

void TestOdbcErrors::fallbackRecord_data() {
    QTest::addColumn<int>("returnCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("error without records") << int(SQL_ERROR) << "Unable to Retrieve ODBC Error";
    QTest::newRow("invalid handle") << int(SQL_INVALID_HANDLE) << "Invalid ODBC Handle";
    QTest::newRow("no data") << int(SQL_NO_DATA) << "No Data Found";
    // A code without a text of its own is shown by its number: SQL_NEED_DATA is 99,
    // SQL_STILL_EXECUTING is 2.
    QTest::newRow("need data") << int(SQL_NEED_DATA) << "ODBC Return Code 99";
    QTest::newRow("still executing") << int(SQL_STILL_EXECUTING) << "ODBC Return Code 2";
}

void TestOdbcErrors::fallbackRecord() {
    QFETCH(int, returnCode);
    QFETCH(QString, message);
    // A null handle has no records to read.
    const auto error = EODBC::FromHandle(SQLRETURN(returnCode), SQL_HANDLE_DBC, SQL_NULL_HANDLE);
    QCOMPARE(error.Records().size(), size_t(1));
    QCOMPARE(error.Message(), message);
    QCOMPARE(QString::fromUtf8(error.what()), message);
    QVERIFY(!error.IsConnectionFailure());
}

void TestOdbcErrors::recordsOfTheFailingHandle() {
    SQLHANDLE connection = SQL_NULL_HANDLE;
    QVERIFY(
        SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment::Handle(), &connection)));
    // Handed over before the checks below, since a failing QCOMPARE or QVERIFY returns from the
    // function at once.
    odbc::DbcHandle owner(connection);
    const SQLRETURN status =
        SQLConnect(connection, (SQLCHAR*)"NoSuchSource", SQL_NTS, nullptr, 0, nullptr, 0);
    QCOMPARE(status, SQLRETURN(SQL_ERROR));

    // Read before another call on this handle, because the next ODBC call clears the records of
    // the last one.
    const auto error = EODBC::FromHandle(status, SQL_HANDLE_DBC, connection);
    QVERIFY(!error.Records().empty());
    // Reading ended with SQL_NO_DATA, so no fallback record follows the driver manager's.
    QCOMPARE(error.Records().front().SqlState, QStringLiteral("IM002"));
    QVERIFY(error.Message().contains(QLatin1String("Data source name not found")));
    QCOMPARE(error.Message(), error.Records().front().Message);
    for (const auto& record : error.Records())
        QVERIFY(record.Message != QLatin1String("Unable to Retrieve ODBC Error"));
}

void TestOdbcErrors::connectionFailureClass_data() {
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("lost");
    QTest::newRow("communication link failure") << QStringList{"08S01"} << true;
    // The class is sought in the later records too: 01000 comes first, yet 08003 makes the
    // connection lost.
    QTest::newRow("class 08 behind another record") << QStringList{"01000", "08003"} << true;
    QTest::newRow("syntax error") << QStringList{"42000"} << false;
    QTest::newRow("08 not at the start") << QStringList{"HY008"} << false;
}

void TestOdbcErrors::connectionFailureClass() {
    QFETCH(QStringList, states);
    QFETCH(bool, lost);
    std::vector<TODBCDiagnostic> records;
    for (const auto& state : states)
        records.push_back({state, 0, QStringLiteral("text of ") + state});
    const EODBC error(SQL_ERROR, records);
    QCOMPARE(error.IsConnectionFailure(), lost);
    // The message stays the first record's even when a later one decides the class: "text of
    // 01000" for the list 01000, 08003.
    QCOMPARE(error.Message(), QStringLiteral("text of ") + states.front());
}

void TestOdbcErrors::environmentAllocationFailure() {
    // An earlier test has allocated the environment; unless it is released, Handle() has no need
    // to call the failing allocator.
    odbc::Environment::Release();
    odbc::Environment::SetAllocator([](SQLSMALLINT, SQLHANDLE, SQLHANDLE* output) -> SQLRETURN {
        *output = SQL_NULL_HANDLE;
        return SQL_ERROR;
    });
    QVERIFY_THROWS_EXCEPTION(EODBC, odbc::Environment::Handle());
    QVERIFY(!odbc::Environment::Allocated());

    THdbc db;
    db.SetDataSource(QStringLiteral("Anything"));
    try {
        db.Connect();
        QFAIL("connected without an environment");
    } catch (const EODBC& error) {
        // SQL_ERROR with a null handle leaves no records, hence the fallback text. A look-up of
        // "Anything" would have brought the driver manager's message instead, so this also shows
        // that Connect stopped at the environment.
        QCOMPARE(error.Message(), QStringLiteral("Unable to Retrieve ODBC Error"));
    }
    QVERIFY(!db.Connected());

    odbc::Environment::SetAllocator(nullptr);
    // The failure must not stick: with the default allocator back, the next call allocates anew.
    QVERIFY(odbc::Environment::Handle() != SQL_NULL_HANDLE);
}

QTEST_APPLESS_MAIN(TestOdbcErrors)
#include "tst_odbcerrors.moc"
