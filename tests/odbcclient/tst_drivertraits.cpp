// What the real drivers do where TDriverTraits records them going wrong, or right. Each case
// checks the driver against its recorded traits: if one fails, the driver changed, and
// TDriverTraits is to be revisited. Values are read back through text the database makes itself
// (SQLite quote(), PostgreSQL ::text), so no check rests on the driver's own conversions.
#include "EODBC.h"
#include "OdbcDriverPaths.h"
#include "OdbcTestConnection.h"
#include "SharedData.h"
#include "TDriverProfile.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <malloc.h>
#include <sqlext.h>

#include <array>
#include <cstring>

using namespace testsupport;

namespace {

const QString Sqlite = QStringLiteral("sqlite");
const QString Postgres = QStringLiteral("postgres");

/// A statement handle of the experiment, freed however the test ends.
class Statement {
public:
    explicit Statement(SQLHDBC connection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &FHandle)))
            FHandle = SQL_NULL_HSTMT;
    }
    ~Statement() {
        if (FHandle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, FHandle);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return FHandle; }

    SQLRETURN exec(const QString& sql) {
        QByteArray text = sql.toUtf8();
        return SQLExecDirect(FHandle, reinterpret_cast<SQLCHAR*>(text.data()),
                             SQLINTEGER(text.size()));
    }
    SQLRETURN setAttribute(SQLINTEGER attribute, SQLULEN value) {
        return SQLSetStmtAttr(FHandle, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
    }
    /// Every diagnostic record as "SQLSTATE message" lines, for a failure message.
    QString diagnostics() const {
        QString text;
        for (SQLSMALLINT record = 1;; ++record) {
            std::array<SQLCHAR, 6> state{};
            std::array<SQLCHAR, 512> message{};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, FHandle, record, state.data(),
                                             &native, message.data(), SQLSMALLINT(message.size()),
                                             &length)))
                break;
            text += QStringLiteral("\n  %1 %2")
                        .arg(QString::fromLatin1(reinterpret_cast<const char*>(state.data())),
                             QString::fromUtf8(reinterpret_cast<const char*>(message.data())));
        }
        return text;
    }

private:
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
};

} // namespace

/// Fails the test with the driver's diagnostics when an ODBC call on `statement` fails.
#define VERIFY_ODBC(statement, call)                                                               \
    do {                                                                                           \
        if (const SQLRETURN rc_ = (call); !SQL_SUCCEEDED(rc_))                                     \
            QFAIL(qPrintable(QStringLiteral("%1 returned %2%3")                                    \
                                 .arg(QLatin1String(#call))                                        \
                                 .arg(rc_)                                                         \
                                 .arg((statement).diagnostics())));                                \
    } while (false)

namespace {

/// How the driver describes a result column.
struct Description {
    SQLSMALLINT Type = 0;
    SQLULEN Size = 0;
    SQLSMALLINT Digits = 0;
};

/// A table `table` of one column `v` of type `declared` holding `literal`, its value selected
/// (`columns` times) on `statement`, described and fetched. False, with the test failed, where
/// the driver refused.
bool selectOneValue(OdbcTestConnection& connection, Statement& statement, const QString& table,
                    const QString& declared, const QString& literal, int columns,
                    Description& description) {
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    connection.exec(QStringLiteral("CREATE TABLE %1 (v %2)").arg(table, declared));
    connection.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, literal));
    QStringList values;
    for (int column = 0; column < columns; ++column)
        values << QStringLiteral("v");
    [&] {
        VERIFY_ODBC(
            statement,
            statement.exec(
                QStringLiteral("SELECT %1 FROM %2").arg(values.join(QStringLiteral(", ")), table)));
        SQLSMALLINT nullable = 0;
        VERIFY_ODBC(statement,
                    SQLDescribeCol(statement.handle(), 1, nullptr, 0, nullptr, &description.Type,
                                   &description.Size, &description.Digits, &nullable));
        VERIFY_ODBC(statement, SQLFetch(statement.handle()));
    }();
    return !QTest::currentTestFailed();
}

/// The names of the traits that are set.
QStringList namesOf(const TDriverTraits& traits) {
    QStringList names;
    const auto add = [&names](bool set, const char* name) {
        if (set)
            names << QLatin1String(name);
    };
    add(traits.WritesIgnoredColumns, "WritesIgnoredColumns");
    add(traits.ReachesOtherRows, "ReachesOtherRows");
    add(traits.BookmarksMayRepeat, "BookmarksMayRepeat");
    add(traits.DescribesIntegersNarrow, "DescribesIntegersNarrow");
    add(traits.ReadsFloatsExactly, "ReadsFloatsExactly");
    add(traits.ReadsDateTimesExactly, "ReadsDateTimesExactly");
    add(traits.MisquotesColumnNames, "MisquotesColumnNames");
    add(traits.KeepsDateTimesAsText, "KeepsDateTimesAsText");
    add(traits.ReadsTypeListUntrimmed, "ReadsTypeListUntrimmed");
    add(traits.SelectsRowIdentity, "SelectsRowIdentity");
    add(traits.KeepsValuesBeyondDeclaredSize, "KeepsValuesBeyondDeclaredSize");
    add(traits.DecodesBinaryToMeasureIt, "DecodesBinaryToMeasureIt");
    add(traits.BuildsWholeResult, "BuildsWholeResult");
    add(traits.StopsAtMaxRows, "StopsAtMaxRows");
    add(traits.KeepsLockAtMaxRows, "KeepsLockAtMaxRows");
    add(traits.KeysMayHoldNull, "KeysMayHoldNull");
    add(traits.HasRowid, "HasRowid");
    add(traits.PatternEscapeStandsForItself, "PatternEscapeStandsForItself");
    add(traits.MisstatesCatalogSizes, "MisstatesCatalogSizes");
    return names;
}

/// Bytes the process has taken from malloc and not given back, in every arena.
qint64 heldByMalloc() {
    const struct mallinfo2 held = mallinfo2();
    return qint64(held.uordblks + held.hblkhd);
}

/// Opens `sql` on the cursor the data set asks for, keyset-driven and compared by values; both
/// drivers put a static cursor in its place (01S02).
void openEditableCursor(Statement& cursor, const QString& sql, bool bookmarks) {
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES));
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN));
    if (bookmarks)
        VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE));
    VERIFY_ODBC(cursor, cursor.exec(sql));
}

} // namespace

class TestDriverTraits : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    TestOdbcConfig FOdbc;
    TestSqliteDatabase FSqlite;
    TestPostgresServer FPostgres;
    QString FPostgresDatabase;

    QString connectionString(const QString& driver) const {
        return driver == Sqlite ? FSqlite.connectionString()
                                : FPostgres.connectionString(FPostgresDatabase);
    }
    /// Rows read on a connection of their own, after the experiment's is done.
    QList<QStringList> query(const QString& driver, const QString& sql) const {
        return driver == Sqlite ? FSqlite.query(sql) : FPostgres.query(FPostgresDatabase, sql);
    }
    /// A column as the database itself writes it.
    static QString text(const QString& driver, const QString& column) {
        return driver == Sqlite ? QStringLiteral("quote(%1)").arg(column)
                                : QStringLiteral("%1::text").arg(column);
    }

private Q_SLOTS:
    void initTestCase();
    void drivers_data();
    void ignoredColumnsStayUntouched_data() { drivers_data(); }
    void ignoredColumnsStayUntouched();
    void ignoredColumnsOfNewRowGetDefaults_data() { drivers_data(); }
    void ignoredColumnsOfNewRowGetDefaults();
    void positionedOperationsReachTheFetchedRow_data();
    void positionedOperationsReachTheFetchedRow();
    void integersFitTheirDescription_data();
    void integersFitTheirDescription();
    void valuesReadFindTheirRowAgain_data();
    void valuesReadFindTheirRowAgain();
    void traitsOfTheConnection_data();
    void traitsOfTheConnection();
    void quotedColumnNameInPositionedUpdate_data() { drivers_data(); }
    void quotedColumnNameInPositionedUpdate();
    void bookmarksTellRowsApart_data() { drivers_data(); }
    void bookmarksTellRowsApart();
    void timestampParameterKeepsItsForm_data() { drivers_data(); }
    void timestampParameterKeepsItsForm();
    void tableTypesWithBlanks_data();
    void tableTypesWithBlanks();
    void viewOnCursorThatMayWrite_data();
    void viewOnCursorThatMayWrite();
    void binaryValuesFitTheirDescription_data();
    void binaryValuesFitTheirDescription();
    void binaryLengthWithoutItsBytes_data() { drivers_data(); }
    void binaryLengthWithoutItsBytes();
    void wholeResultBuiltAtExecute_data();
    void wholeResultBuiltAtExecute();
    void maxRowsStopsTheBuild_data() { drivers_data(); }
    void maxRowsStopsTheBuild();
    void maxRowsKeepsTheLock_data() { drivers_data(); }
    void maxRowsKeepsTheLock();
    void keysHoldingNull_data();
    void keysHoldingNull();
    void escapeInCatalogPattern_data();
    void escapeInCatalogPattern();
    void catalogSizesOfDeclaredColumns_data() { drivers_data(); }
    void catalogSizesOfDeclaredColumns();
};

void TestDriverTraits::initTestCase() {
    if (FPostgres.isAvailable())
        FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("drivertraits"));
}

void TestDriverTraits::drivers_data() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("sqlite") << Sqlite;
    QTest::newRow("postgres") << Postgres;
}

// Guards WritesIgnoredColumns; if this fails, the driver changed: revisit TDriverTraits.
// SQLite ODBC 0.9998 writes the timestamp back as '2024-01-02 03:04:00.000'.
void TestDriverTraits::ignoredColumnsStayUntouched() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS ignored"));
    connection.exec(QStringLiteral("CREATE TABLE ignored (id integer PRIMARY KEY, ts timestamp, "
                                   "qty bigint, note varchar(20))"));
    connection.exec(QStringLiteral(
        "INSERT INTO ignored VALUES (1, '2024-01-02 03:04:05', 5000000000, 'before')"));
    const QString ignoredColumns =
        QStringLiteral("SELECT %1, %2 FROM ignored")
            .arg(text(driver, QStringLiteral("ts")), text(driver, QStringLiteral("qty")));
    const QList<QStringList> before = query(driver, ignoredColumns);

    {
        Statement cursor(connection.handle());
        openEditableCursor(cursor, QStringLiteral("SELECT id, ts, qty, note FROM ignored"), false);
        if (QTest::currentTestFailed())
            return;
        SQLINTEGER id = 0;
        SQL_TIMESTAMP_STRUCT ts{};
        SQLBIGINT qty = 0;
        std::array<char, 21> note{};
        std::array<SQLLEN, 4> lengths{};
        const SQLHSTMT h = cursor.handle();
        VERIFY_ODBC(cursor, SQLBindCol(h, 1, SQL_C_SLONG, &id, 0, &lengths[0]));
        VERIFY_ODBC(cursor, SQLBindCol(h, 2, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &lengths[1]));
        VERIFY_ODBC(cursor, SQLBindCol(h, 3, SQL_C_SBIGINT, &qty, 0, &lengths[2]));
        VERIFY_ODBC(cursor,
                    SQLBindCol(h, 4, SQL_C_CHAR, note.data(), SQLLEN(note.size()), &lengths[3]));
        VERIFY_ODBC(cursor, SQLFetch(h));
        QCOMPARE(qty, SQLBIGINT(5000000000));
        QCOMPARE(ts.second, SQLUSMALLINT(5));
        // Only the note is sent.
        qstrcpy(note.data(), "after");
        lengths = {SQL_COLUMN_IGNORE, SQL_COLUMN_IGNORE, SQL_COLUMN_IGNORE, SQL_NTS};
        VERIFY_ODBC(cursor, SQLSetPos(h, 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE));
    }

    QCOMPARE(query(driver, QStringLiteral("SELECT count(*) FROM ignored WHERE note = 'after'")),
             QList<QStringList>{{QStringLiteral("1")}});
    const QList<QStringList> after = query(driver, ignoredColumns);
    QVERIFY2((after == before) != traits.WritesIgnoredColumns,
             qPrintable(QStringLiteral("before: %1, after: %2")
                            .arg(before.value(0).join(QStringLiteral(", ")),
                                 after.value(0).join(QStringLiteral(", ")))));
}

// Guards WritesIgnoredColumns for new rows; if this fails, the driver changed: revisit
// TDriverTraits.
void TestDriverTraits::ignoredColumnsOfNewRowGetDefaults() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS defaulted"));
    connection.exec(QStringLiteral("CREATE TABLE defaulted (id integer PRIMARY KEY, qty integer "
                                   "DEFAULT 7, note varchar(20) DEFAULT 'default')"));
    connection.exec(QStringLiteral("INSERT INTO defaulted VALUES (1, 1, 'one')"));
    {
        Statement cursor(connection.handle());
        openEditableCursor(cursor, QStringLiteral("SELECT id, qty, note FROM defaulted"), false);
        if (QTest::currentTestFailed())
            return;
        SQLINTEGER id = 0;
        SQLINTEGER qty = 0;
        std::array<char, 21> note{};
        std::array<SQLLEN, 3> lengths{};
        const SQLHSTMT h = cursor.handle();
        VERIFY_ODBC(cursor, SQLBindCol(h, 1, SQL_C_SLONG, &id, 0, &lengths[0]));
        VERIFY_ODBC(cursor, SQLBindCol(h, 2, SQL_C_SLONG, &qty, 0, &lengths[1]));
        VERIFY_ODBC(cursor,
                    SQLBindCol(h, 3, SQL_C_CHAR, note.data(), SQLLEN(note.size()), &lengths[2]));
        VERIFY_ODBC(cursor, SQLFetch(h));
        // Only the key is sent; the buffers of the others hold what was fetched.
        id = 2;
        lengths = {0, SQL_COLUMN_IGNORE, SQL_COLUMN_IGNORE};
        VERIFY_ODBC(cursor, SQLBulkOperations(h, SQL_ADD));
    }
    const QList<QStringList> added =
        query(driver,
              QStringLiteral("SELECT %1, %2 FROM defaulted WHERE id = 2")
                  .arg(text(driver, QStringLiteral("qty")), text(driver, QStringLiteral("note"))));
    QCOMPARE(added.size(), 1);
    const QStringList defaults{QStringLiteral("7"), driver == Sqlite ? QStringLiteral("'default'")
                                                                     : QStringLiteral("default")};
    QVERIFY2((added.first() == defaults) != traits.WritesIgnoredColumns,
             qPrintable(added.first().join(QStringLiteral(", "))));
}

void TestDriverTraits::positionedOperationsReachTheFetchedRow_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("throughBookmark");
    // SQLite ODBC 0.9998 reaches the row just fetched; but its bookmark of a row on a two-column
    // key is the first key column's value, and a fetch by it lands on the first row holding it.
    for (const QString& driver : {Sqlite, Postgres}) {
        QTest::addRow("%s, delete after fetch", qPrintable(driver))
            << driver << int(SQL_DELETE) << false;
        QTest::addRow("%s, delete after fetch by bookmark", qPrintable(driver))
            << driver << int(SQL_DELETE) << true;
        QTest::addRow("%s, update after fetch by bookmark", qPrintable(driver))
            << driver << int(SQL_UPDATE) << true;
    }
}

// Guards ReachesOtherRows; if this fails, the driver changed: revisit TDriverTraits.
void TestDriverTraits::positionedOperationsReachTheFetchedRow() {
    QFETCH(QString, driver);
    QFETCH(int, operation);
    QFETCH(bool, throughBookmark);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS pt"));
    connection.exec(QStringLiteral("CREATE TABLE pt (a integer not null, b integer not null, "
                                   "note text, PRIMARY KEY (a, b))"));
    connection.exec(
        QStringLiteral("INSERT INTO pt VALUES (1,3402,'x'),(1,3389,'y'),(1,3390,'z'),(2,1,'w')"));
    const QString fetched = QStringLiteral("1,3389");
    const QString reached =
        throughBookmark && traits.ReachesOtherRows ? QStringLiteral("1,3402") : fetched;

    {
        Statement cursor(connection.handle());
        openEditableCursor(cursor, QStringLiteral("SELECT * FROM pt"), true);
        if (QTest::currentTestFailed())
            return;
        const SQLHSTMT h = cursor.handle();
        SQLINTEGER a = 0;
        SQLINTEGER b = 0;
        std::array<char, 21> note{};
        std::array<SQLLEN, 3> lengths{};
        VERIFY_ODBC(cursor, SQLBindCol(h, 1, SQL_C_SLONG, &a, 0, &lengths[0]));
        VERIFY_ODBC(cursor, SQLBindCol(h, 2, SQL_C_SLONG, &b, 0, &lengths[1]));
        VERIFY_ODBC(cursor,
                    SQLBindCol(h, 3, SQL_C_CHAR, note.data(), SQLLEN(note.size()), &lengths[2]));
        const auto key = [&a, &b]() { return QStringLiteral("%1,%2").arg(a).arg(b); };
        VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_NEXT, 0));
        VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_NEXT, 0));
        QCOMPARE(key(), fetched);
        // The bookmark is read as the data set reads it for every row it fetches.
        std::array<unsigned char, 64> bookmark{};
        SQLLEN bookmarkLength = 0;
        VERIFY_ODBC(cursor, SQLSetPos(h, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
        VERIFY_ODBC(cursor, SQLGetData(h, 0, SQL_C_VARBOOKMARK, bookmark.data(),
                                       SQLLEN(bookmark.size()), &bookmarkLength));
        QVERIFY(bookmarkLength > 0 && bookmarkLength <= SQLLEN(bookmark.size()));
        if (throughBookmark) {
            VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_NEXT, 0));
            VERIFY_ODBC(cursor, SQLSetStmtAttr(h, SQL_ATTR_FETCH_BOOKMARK_PTR, bookmark.data(),
                                               SQL_IS_POINTER));
            VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_BOOKMARK, 0));
        }
        // Where the cursor stands is where the operation goes.
        QCOMPARE(key(), reached);
        qstrcpy(note.data(), "changed");
        lengths = {SQL_COLUMN_IGNORE, SQL_COLUMN_IGNORE, SQL_NTS};
        VERIFY_ODBC(cursor, SQLSetPos(h, 1, SQLUSMALLINT(operation), SQL_LOCK_NO_CHANGE));
    }

    QStringList expected;
    for (const QString& row : {QStringLiteral("1,3389:y"), QStringLiteral("1,3390:z"),
                               QStringLiteral("1,3402:x"), QStringLiteral("2,1:w")}) {
        if (!row.startsWith(reached + QLatin1Char(':')))
            expected << row;
        else if (operation == SQL_UPDATE)
            expected << reached + QStringLiteral(":changed");
    }
    QStringList rows;
    for (const QStringList& row :
         query(driver, QStringLiteral("SELECT a || ',' || b || ':' || note FROM pt ORDER BY a, b")))
        rows << row.value(0);
    QCOMPARE(rows, expected);
}

void TestDriverTraits::integersFitTheirDescription_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("described");
    // SQLite keeps 64-bit integers whatever the declared type.
    QTest::newRow("sqlite integer")
        << Sqlite << "integer" << qint64(5000000000) << int(SQL_INTEGER);
    QTest::newRow("sqlite smallint") << Sqlite << "smallint" << qint64(70000) << int(SQL_SMALLINT);
    QTest::newRow("postgres bigint")
        << Postgres << "bigint" << qint64(5000000000) << int(SQL_BIGINT);
    QTest::newRow("postgres integer") << Postgres << "integer" << qint64(70000) << int(SQL_INTEGER);
}

// Guards DescribesIntegersNarrow; if this fails, the driver changed: revisit TDriverTraits.
// SQLite ODBC 0.9998 gives 705032704 and 4464, and says nothing.
void TestDriverTraits::integersFitTheirDescription() {
    QFETCH(QString, driver);
    QFETCH(QString, declared);
    QFETCH(qint64, value);
    QFETCH(int, described);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    Statement statement(connection.handle());
    const SQLHSTMT h = statement.handle();
    Description description;
    if (!selectOneValue(connection, statement, QStringLiteral("wide"), declared,
                        QString::number(value), 2, description))
        return;
    const SQLSMALLINT type = description.Type;
    QCOMPARE(type, SQLSMALLINT(described));

    // Read into the C type the description calls for, then into 64 bits.
    const SQLSMALLINT narrowType = type == SQL_SMALLINT  ? SQL_C_SSHORT
                                   : type == SQL_INTEGER ? SQL_C_SLONG
                                                         : SQL_C_SBIGINT;
    std::array<char, sizeof(SQLBIGINT)> buffer{};
    SQLLEN length = 0;
    QCOMPARE(SQLGetData(h, 1, narrowType, buffer.data(), 0, &length), SQLRETURN(SQL_SUCCESS));
    qint64 narrow = 0;
    if (narrowType == SQL_C_SSHORT) {
        SQLSMALLINT read = 0;
        std::memcpy(&read, buffer.data(), sizeof read);
        narrow = read;
    } else if (narrowType == SQL_C_SLONG) {
        SQLINTEGER read = 0;
        std::memcpy(&read, buffer.data(), sizeof read);
        narrow = read;
    } else {
        std::memcpy(&narrow, buffer.data(), sizeof narrow);
    }
    SQLBIGINT wide = 0;
    VERIFY_ODBC(statement, SQLGetData(h, 2, SQL_C_SBIGINT, &wide, 0, &length));
    QCOMPARE(qint64(wide), value);
    QVERIFY2((narrow == value) != traits.DescribesIntegersNarrow,
             qPrintable(QStringLiteral("read as described: %1").arg(narrow)));
}

void TestDriverTraits::valuesReadFindTheirRowAgain_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<int>("cType");
    // SQLite ODBC 0.9998 hands doubles over with 15 digits (the greatest double becomes
    // infinity), and sends a timestamp as text with milliseconds.
    QTest::newRow("sqlite double, 17 digits") << Sqlite << "double"
                                              << "0.30000000000000004" << int(SQL_C_DOUBLE);
    QTest::newRow("sqlite double, greatest") << Sqlite << "double"
                                             << "1.7976931348623157e308" << int(SQL_C_DOUBLE);
    QTest::newRow("sqlite timestamp, microseconds")
        << Sqlite << "timestamp"
        << "'2024-05-06 07:08:09.123456'" << int(SQL_C_TYPE_TIMESTAMP);
    QTest::newRow("sqlite timestamp, whole seconds")
        << Sqlite << "timestamp"
        << "'2024-05-06 07:08:09'" << int(SQL_C_TYPE_TIMESTAMP);
    QTest::newRow("postgres double, 17 digits") << Postgres << "double precision"
                                                << "0.30000000000000004" << int(SQL_C_DOUBLE);
    QTest::newRow("postgres double, greatest") << Postgres << "double precision"
                                               << "1.7976931348623157e308" << int(SQL_C_DOUBLE);
    QTest::newRow("postgres double, least") << Postgres << "double precision"
                                            << "5e-324" << int(SQL_C_DOUBLE);
    QTest::newRow("postgres real, 8 digits") << Postgres << "real"
                                             << "0.12345679" << int(SQL_C_FLOAT);
    QTest::newRow("postgres real, greatest") << Postgres << "real"
                                             << "3.4028235e38" << int(SQL_C_FLOAT);
    QTest::newRow("postgres timestamp, microseconds")
        << Postgres << "timestamp"
        << "'2024-05-06 07:08:09.123456'" << int(SQL_C_TYPE_TIMESTAMP);
}

// Guards ReadsFloatsExactly and ReadsDateTimesExactly; if this fails, the driver changed:
// revisit TDriverTraits.
void TestDriverTraits::valuesReadFindTheirRowAgain() {
    QFETCH(QString, driver);
    QFETCH(QString, declared);
    QFETCH(QString, literal);
    QFETCH(int, cType);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    const bool exact =
        cType == SQL_C_TYPE_TIMESTAMP ? traits.ReadsDateTimesExactly : traits.ReadsFloatsExactly;
    Statement statement(connection.handle());
    const SQLHSTMT h = statement.handle();
    Description description;
    if (!selectOneValue(connection, statement, QStringLiteral("exact"), declared, literal, 1,
                        description))
        return;
    // Large enough for any of the C types here.
    std::array<char, sizeof(SQL_TIMESTAMP_STRUCT)> value{};
    SQLLEN length = 0;
    VERIFY_ODBC(statement,
                SQLGetData(h, 1, SQLSMALLINT(cType), value.data(), SQLLEN(value.size()), &length));
    VERIFY_ODBC(statement, SQLFreeStmt(h, SQL_CLOSE));

    // Sent back as read, with the column's own description.
    VERIFY_ODBC(statement,
                SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQLSMALLINT(cType), description.Type,
                                 description.Size, description.Digits, value.data(), 0, &length));
    VERIFY_ODBC(statement,
                statement.exec(QStringLiteral("SELECT count(*) FROM exact WHERE v = ?")));
    VERIFY_ODBC(statement, SQLFetch(h));
    SQLINTEGER found = -1;
    VERIFY_ODBC(statement, SQLGetData(h, 1, SQL_C_SLONG, &found, 0, nullptr));
    QCOMPARE(found, SQLINTEGER(exact ? 1 : 0));
}

void TestDriverTraits::traitsOfTheConnection_data() {
    QTest::addColumn<QString>("connection");
    // Empty when the driver does not tell its name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("traits");
    QTest::newRow("SQLite ODBC") << "sqlite"
                                 << "sqlite3odbc.so"
                                 << QStringList{"WritesIgnoredColumns",
                                                "ReachesOtherRows",
                                                "BookmarksMayRepeat",
                                                "DescribesIntegersNarrow",
                                                "KeepsDateTimesAsText",
                                                "ReadsTypeListUntrimmed",
                                                "KeepsValuesBeyondDeclaredSize",
                                                "DecodesBinaryToMeasureIt",
                                                "BuildsWholeResult",
                                                "StopsAtMaxRows",
                                                "KeepsLockAtMaxRows",
                                                "KeysMayHoldNull",
                                                "HasRowid",
                                                "MisstatesCatalogSizes"};
    const QStringList postgres{"ReadsFloatsExactly",   "ReadsDateTimesExactly",
                               "MisquotesColumnNames", "SelectsRowIdentity",
                               "BuildsWholeResult",    "PatternEscapeStandsForItself"};
    QTest::newRow("psqlODBC ANSI") << "postgres ansi"
                                   << "psqlodbca.so" << postgres;
    QTest::newRow("psqlODBC Unicode") << "postgres unicode"
                                      << "psqlodbcw.so" << postgres;
    QTest::newRow("MDB Tools") << "mdb tools" << QString() << QStringList{};
}

// Guards the names the traits are kept by; if this fails, a driver took another name or the
// traits changed: revisit TDriverTraits.
void TestDriverTraits::traitsOfTheConnection() {
    QFETCH(QString, connection);
    QFETCH(QString, name);
    QFETCH(QStringList, traits);
    QString text = FSqlite.connectionString();
    if (connection.startsWith(Postgres)) {
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
        text = connectionString(Postgres);
        if (connection.endsWith(QLatin1String("unicode"))) {
            // Installed beside the ANSI driver.
            const QString unicode = QFileInfo(drivers::postgres())
                                        .absoluteDir()
                                        .filePath(QStringLiteral("psqlodbcw.so"));
            if (!QFileInfo::exists(unicode))
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(unicode)));
            text.replace(drivers::postgres(), unicode);
        }
    } else if (connection == QLatin1String("mdb tools")) {
        if (drivers::mdbTools().isEmpty())
            QSKIP("MDB Tools (odbc-mdbtools) is not installed");
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
        text = QStringLiteral("DRIVER=%1;DBQ=%2;").arg(drivers::mdbTools(), dateTestDatabasePath());
    }

    OdbcTestConnection opened(text);
    std::array<SQLCHAR, 256> driverName{};
    SQLSMALLINT length = 0;
    const bool told = SQL_SUCCEEDED(SQLGetInfo(opened.handle(), SQL_DRIVER_NAME, driverName.data(),
                                               SQLSMALLINT(driverName.size()), &length));
    QCOMPARE(told ? QString::fromLatin1(reinterpret_cast<const char*>(driverName.data()))
                  : QString(),
             name);
    QCOMPARE(namesOf(TDriverProfile::Probe(opened.handle()).Measured), traits);
}

// Guards MisquotesColumnNames; if this fails, the driver changed: revisit TDriverTraits.
// psqlODBC 13.02 fails a positioned update of a column named "q" (quotes part of the name) with
// 42601 "zero-length delimited identifier".
void TestDriverTraits::quotedColumnNameInPositionedUpdate() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS quoted"));
    connection.exec(QStringLiteral("CREATE TABLE quoted (id integer PRIMARY KEY, "
                                   "\"\"\"q\"\"\" varchar(20))"));
    connection.exec(QStringLiteral("INSERT INTO quoted VALUES (1, 'before')"));
    Statement cursor(connection.handle());
    openEditableCursor(cursor, QStringLiteral("SELECT * FROM quoted"), false);
    if (QTest::currentTestFailed())
        return;
    SQLINTEGER id = 0;
    std::array<char, 21> note{};
    std::array<SQLLEN, 2> lengths{};
    const SQLHSTMT h = cursor.handle();
    VERIFY_ODBC(cursor, SQLBindCol(h, 1, SQL_C_SLONG, &id, 0, &lengths[0]));
    VERIFY_ODBC(cursor,
                SQLBindCol(h, 2, SQL_C_CHAR, note.data(), SQLLEN(note.size()), &lengths[1]));
    VERIFY_ODBC(cursor, SQLFetch(h));
    qstrcpy(note.data(), "after");
    lengths = {SQL_COLUMN_IGNORE, SQL_NTS};
    const bool written = SQL_SUCCEEDED(SQLSetPos(h, 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE));
    QVERIFY2(written != traits.MisquotesColumnNames, qPrintable(cursor.diagnostics()));
}

// Guards BookmarksMayRepeat; if this fails, the driver changed: revisit TDriverTraits. On a
// table whose key has two columns, SQLite ODBC 0.9998 gives rows the first key column's value.
void TestDriverTraits::bookmarksTellRowsApart() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS marked"));
    connection.exec(QStringLiteral("CREATE TABLE marked (a integer NOT NULL, b integer NOT NULL, "
                                   "PRIMARY KEY (a, b))"));
    connection.exec(QStringLiteral("INSERT INTO marked VALUES (1, 3402), (1, 3389), (2, 1)"));
    Statement cursor(connection.handle());
    openEditableCursor(cursor, QStringLiteral("SELECT a, b FROM marked"), true);
    if (QTest::currentTestFailed())
        return;
    QSet<QByteArray> bookmarks;
    int rows = 0;
    while (SQLFetch(cursor.handle()) == SQL_SUCCESS) {
        ++rows;
        VERIFY_ODBC(cursor, SQLSetPos(cursor.handle(), 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
        std::array<char, 64> bookmark{};
        SQLLEN length = 0;
        VERIFY_ODBC(cursor, SQLGetData(cursor.handle(), 0, SQL_C_VARBOOKMARK, bookmark.data(),
                                       SQLLEN(bookmark.size()), &length));
        bookmarks.insert(QByteArray(bookmark.data(), int(length)));
    }
    QCOMPARE(rows, 3);
    QCOMPARE(bookmarks.size() < rows, traits.BookmarksMayRepeat);
}

// Guards KeepsDateTimesAsText; if this fails, the driver changed: revisit TDriverTraits.
// SQLite ODBC 0.9998 writes a whole second's timestamp parameter as '... 03:04:05.000'.
void TestDriverTraits::timestampParameterKeepsItsForm() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS stamped"));
    connection.exec(QStringLiteral("CREATE TABLE stamped (ts timestamp)"));
    {
        Statement statement(connection.handle());
        SQL_TIMESTAMP_STRUCT stamp{2024, 1, 2, 3, 4, 5, 0};
        SQLLEN length = sizeof stamp;
        VERIFY_ODBC(statement,
                    SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                     SQL_TYPE_TIMESTAMP, 26, 6, &stamp, 0, &length));
        VERIFY_ODBC(statement, statement.exec(QStringLiteral("INSERT INTO stamped VALUES (?)")));
    }
    const QString stored =
        query(driver,
              QStringLiteral("SELECT %1 FROM stamped").arg(text(driver, QStringLiteral("ts"))))
            .first()
            .first();
    QCOMPARE(stored.contains(QLatin1String("03:04:05.")), traits.KeepsDateTimesAsText);
}

void TestDriverTraits::tableTypesWithBlanks_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("types");
    for (const QString& driver : {Sqlite, Postgres}) {
        QTest::addRow("%s, blank after the comma", qPrintable(driver))
            << driver << "'TABLE', 'VIEW'";
        QTest::addRow("%s, no blank", qPrintable(driver)) << driver << "'TABLE','VIEW'";
    }
}

// Guards ReadsTypeListUntrimmed; if this fails, the driver changed: revisit TDriverTraits.
// SQLite ODBC 0.9998 lists no view for 'TABLE', 'VIEW', and both kinds for 'TABLE','VIEW'.
void TestDriverTraits::tableTypesWithBlanks() {
    QFETCH(QString, driver);
    QFETCH(QString, types);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP VIEW IF EXISTS listed_view"));
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS listed_table"));
    connection.exec(QStringLiteral("CREATE TABLE listed_table (id integer)"));
    connection.exec(QStringLiteral("CREATE VIEW listed_view AS SELECT id FROM listed_table"));
    Statement statement(connection.handle());
    QByteArray typeList = types.toLatin1();
    QByteArray pattern("listed%");
    VERIFY_ODBC(statement,
                SQLTables(statement.handle(), nullptr, 0, nullptr, 0,
                          reinterpret_cast<SQLCHAR*>(pattern.data()), SQLSMALLINT(pattern.size()),
                          reinterpret_cast<SQLCHAR*>(typeList.data()),
                          SQLSMALLINT(typeList.size())));
    QStringList listed;
    while (SQL_SUCCEEDED(SQLFetch(statement.handle()))) {
        std::array<char, 256> type{};
        SQLLEN length = 0;
        VERIFY_ODBC(statement, SQLGetData(statement.handle(), 4, SQL_C_CHAR, type.data(),
                                          SQLLEN(type.size()), &length));
        listed << QString::fromLatin1(type.data()).trimmed();
    }
    listed.sort();
    const bool blank = types.contains(QLatin1Char(' '));
    QCOMPARE(listed, blank && traits.ReadsTypeListUntrimmed
                         ? QStringList{QStringLiteral("TABLE")}
                         : (QStringList{QStringLiteral("TABLE"), QStringLiteral("VIEW")}));
}

void TestDriverTraits::escapeInCatalogPattern_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("pattern");
    // The tables listed where the escape can be escaped, as ODBC says, and where it stands for
    // itself.
    QTest::addColumn<QString>("asOdbcSays");
    QTest::addColumn<QString>("standingForItself");
    for (const QString& driver : {Sqlite, Postgres}) {
        const QByteArray name = driver.toLatin1();
        QTest::addRow("%s, a\\b in the ODBC form", name.data()) << driver << R"(a\\b)"
                                                                << R"(a\b)"
                                                                << R"(a\\b)";
        QTest::addRow("%s, a\\b as it is", name.data()) << driver << R"(a\b)"
                                                        << R"(a\b)"
                                                        << R"(a\b)";
        QTest::addRow("%s, a\\\\b in the ODBC form", name.data()) << driver << R"(a\\\\b)"
                                                                  << R"(a\\b)"
                                                                  << "";
    }
}

// Guards PatternEscapeStandsForItself; if this fails, the driver changed: revisit TDriverTraits.
// psqlODBC 13.02 lists the table a\\b for the pattern a\\b (the ODBC form of a\b), and none for
// a\\\\b; SQLite ODBC 0.9998 reads both as ODBC says.
void TestDriverTraits::escapeInCatalogPattern() {
    QFETCH(QString, driver);
    QFETCH(QString, pattern);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    for (const QString& table : {QStringLiteral(R"("a\b")"), QStringLiteral(R"("a\\b")")}) {
        connection.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        connection.exec(QStringLiteral("CREATE TABLE %1 (v integer)").arg(table));
    }
    Statement statement(connection.handle());
    QByteArray text = pattern.toUtf8();
    VERIFY_ODBC(statement, SQLColumns(statement.handle(), nullptr, 0, nullptr, 0,
                                      reinterpret_cast<SQLCHAR*>(text.data()),
                                      SQLSMALLINT(text.size()), nullptr, 0));
    QStringList tables;
    while (SQL_SUCCEEDED(SQLFetch(statement.handle()))) {
        std::array<char, 256> name{};
        SQLLEN length = 0;
        VERIFY_ODBC(statement, SQLGetData(statement.handle(), 3, SQL_C_CHAR, name.data(),
                                          SQLLEN(name.size()), &length));
        tables << QString::fromUtf8(name.data());
    }
    if (traits.PatternEscapeStandsForItself)
        QTEST(tables.join(QLatin1Char(' ')), "standingForItself");
    else
        QTEST(tables.join(QLatin1Char(' ')), "asOdbcSays");
}

// Guards MisstatesCatalogSizes; if this fails, the driver changed: revisit TDriverTraits.
// SQLite ODBC 0.9998 answers SQLColumns for a decimal(12,4) with COLUMN_SIZE 4 and
// DECIMAL_DIGITS 10, for a varchar(33) with DECIMAL_DIGITS 10.
void TestDriverTraits::catalogSizesOfDeclaredColumns() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS sized"));
    connection.exec(QStringLiteral("CREATE TABLE sized (d decimal(12,4), s varchar(33))"));
    Statement statement(connection.handle());
    QByteArray table("sized");
    VERIFY_ODBC(statement, SQLColumns(statement.handle(), nullptr, 0, nullptr, 0,
                                      reinterpret_cast<SQLCHAR*>(table.data()),
                                      SQLSMALLINT(table.size()), nullptr, 0));
    QStringList sizes;
    while (SQL_SUCCEEDED(SQLFetch(statement.handle()))) {
        QStringList row;
        for (const SQLUSMALLINT column : {SQLUSMALLINT(7), SQLUSMALLINT(9)}) {
            std::array<char, 32> text{};
            SQLLEN length = 0;
            VERIFY_ODBC(statement, SQLGetData(statement.handle(), column, SQL_C_CHAR, text.data(),
                                              SQLLEN(text.size()), &length));
            row << (length == SQL_NULL_DATA ? QStringLiteral("-")
                                            : QString::fromLatin1(text.data()));
        }
        sizes << row.join(QLatin1Char('/'));
    }
    const QStringList described{QStringLiteral("12/4"), QStringLiteral("33/-")};
    QCOMPARE(sizes != described, traits.MisstatesCatalogSizes);
}

void TestDriverTraits::viewOnCursorThatMayWrite_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("updatableCursors"); // psqlODBC's setting
    QTest::newRow("sqlite") << Sqlite << false;
    QTest::newRow("postgres") << Postgres << true;
    QTest::newRow("postgres, UpdatableCursors=0") << Postgres << false;
}

// Guards SelectsRowIdentity; if this fails, the driver changed: revisit TDriverTraits.
// psqlODBC 13.02 with UpdatableCursors=1 fails "SELECT * FROM" a view on any concurrency but
// read-only: 42703 ERROR: column "ctid" does not exist. A read-only cursor reads the view, with
// bookmarks that find its rows again.
void TestDriverTraits::viewOnCursorThatMayWrite() {
    QFETCH(QString, driver);
    QFETCH(bool, updatableCursors);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    QString text = connectionString(driver);
    if (driver == Postgres && !updatableCursors)
        text += QStringLiteral("UpdatableCursors=0;");
    OdbcTestConnection connection(text);
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP VIEW IF EXISTS shown"));
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS behind"));
    connection.exec(QStringLiteral("CREATE TABLE behind (id integer PRIMARY KEY, name text)"));
    connection.exec(QStringLiteral("INSERT INTO behind VALUES (1, 'one'), (2, 'two')"));
    connection.exec(QStringLiteral("CREATE VIEW shown AS SELECT id, name FROM behind"));
    const QString select = QStringLiteral("SELECT * FROM shown");
    const bool refused = traits.SelectsRowIdentity && updatableCursors;
    {
        Statement cursor(connection.handle());
        VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES));
        VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN));
        const SQLRETURN executed = cursor.exec(select);
        QVERIFY2(SQL_SUCCEEDED(executed) != refused, qPrintable(cursor.diagnostics()));
        if (!SQL_SUCCEEDED(executed))
            QVERIFY2(traits.LacksRowIdentity(
                         EODBC::FromHandle(executed, SQL_HANDLE_STMT, cursor.handle())),
                     qPrintable(cursor.diagnostics()));
    }
    Statement cursor(connection.handle());
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN));
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE));
    VERIFY_ODBC(cursor, cursor.exec(select));
    // The data set trusts a read-only cursor with no write.
    SQLULEN concurrency = 0;
    VERIFY_ODBC(cursor,
                SQLGetStmtAttr(cursor.handle(), SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr));
    if (refused)
        QCOMPARE(concurrency, SQLULEN(SQL_CONCUR_READ_ONLY));
    const SQLHSTMT h = cursor.handle();
    SQLINTEGER id = 0;
    SQLLEN length = 0;
    VERIFY_ODBC(cursor, SQLBindCol(h, 1, SQL_C_SLONG, &id, 0, &length));
    VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_NEXT, 0));
    VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_NEXT, 0));
    std::array<unsigned char, 64> bookmark{};
    SQLLEN bookmarkLength = 0;
    VERIFY_ODBC(cursor, SQLSetPos(h, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    VERIFY_ODBC(cursor, SQLGetData(h, 0, SQL_C_VARBOOKMARK, bookmark.data(),
                                   SQLLEN(bookmark.size()), &bookmarkLength));
    VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_FIRST, 0));
    QCOMPARE(id, SQLINTEGER(1));
    VERIFY_ODBC(cursor,
                SQLSetStmtAttr(h, SQL_ATTR_FETCH_BOOKMARK_PTR, bookmark.data(), SQL_IS_POINTER));
    VERIFY_ODBC(cursor, SQLFetchScroll(h, SQL_FETCH_BOOKMARK, 0));
    QCOMPARE(id, SQLINTEGER(2));
}

void TestDriverTraits::binaryValuesFitTheirDescription_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("literal");
    // SQLite ODBC 0.9998 describes a blob as 255 bytes, a varbinary(20) as 20.
    QTest::newRow("sqlite blob") << Sqlite << "blob"
                                 << "zeroblob(1000)";
    QTest::newRow("sqlite varbinary(20)") << Sqlite << "varbinary(20)"
                                          << "zeroblob(1000)";
    QTest::newRow("postgres uuid") << Postgres << "uuid"
                                   << "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'";
}

// Guards KeepsValuesBeyondDeclaredSize; if this fails, the driver changed: revisit
// TDriverTraits.
void TestDriverTraits::binaryValuesFitTheirDescription() {
    QFETCH(QString, driver);
    QFETCH(QString, declared);
    QFETCH(QString, literal);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    Statement statement(connection.handle());
    Description description;
    if (!selectOneValue(connection, statement, QStringLiteral("sized"), declared, literal, 1,
                        description))
        return;
    QVERIFY(description.Type == SQL_BINARY || description.Type == SQL_VARBINARY ||
            description.Type == SQL_GUID);
    QVERIFY(description.Size > 0);
    std::array<char, 1> room{};
    SQLLEN length = 0;
    QVERIFY(
        SQL_SUCCEEDED(SQLGetData(statement.handle(), 1, SQL_C_BINARY, room.data(), 0, &length)));
    QVERIFY2(
        (length > SQLLEN(description.Size)) == traits.KeepsValuesBeyondDeclaredSize,
        qPrintable(
            QStringLiteral("described as %1 bytes, holds %2").arg(description.Size).arg(length)));
}

// Guards DecodesBinaryToMeasureIt; if this fails, the driver changed: revisit TDriverTraits.
// SQLite ODBC 0.9998 keeps a decoded copy of the whole value when asked into no room as binary,
// none when asked as text; psqlODBC 13.02 the other way round.
void TestDriverTraits::binaryLengthWithoutItsBytes() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    constexpr qint64 Size = 32 * 1024 * 1024;
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    const QString literal = driver == Sqlite
                                ? QStringLiteral("zeroblob(%1)").arg(Size)
                                : QStringLiteral("convert_to(repeat('x', %1), 'UTF8')").arg(Size);
    // What asking whether the value is NULL, into no room for its bytes, leaves held.
    const auto heldAfterAsking = [&](SQLSMALLINT cType) -> qint64 {
        Statement statement(connection.handle());
        Description description;
        if (!selectOneValue(connection, statement, QStringLiteral("measured"),
                            driver == Sqlite ? QStringLiteral("blob") : QStringLiteral("bytea"),
                            literal, 1, description))
            return -1;
        std::array<char, 1> room{};
        SQLLEN length = 0;
        const qint64 before = heldByMalloc();
        const SQLRETURN status =
            SQLGetData(statement.handle(), 1, cType, room.data(),
                       cType == SQL_C_CHAR ? SQLLEN(room.size()) : SQLLEN(0), &length);
        const qint64 held = heldByMalloc() - before;
        return SQL_SUCCEEDED(status) && length != SQL_NULL_DATA ? held : -1;
    };
    const qint64 asBinary = heldAfterAsking(SQL_C_BINARY);
    const qint64 asText = heldAfterAsking(SQL_C_CHAR);
    QVERIFY(asBinary >= 0 && asText >= 0);
    QVERIFY2((asBinary >= Size) == traits.DecodesBinaryToMeasureIt,
             qPrintable(QString::number(asBinary)));
    QVERIFY2((asText < Size) == traits.DecodesBinaryToMeasureIt,
             qPrintable(QString::number(asText)));
}

namespace {

/// 5,000 rows whose 3,001st fails to be computed: a driver that builds the whole result when the
/// statement runs fails there, one that reads rows as they are fetched hands the first 3,000.
QString failingAtRow3001(const QString& driver) {
    return driver == Sqlite
               ? QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                                "WHERE i < 5000) SELECT i, CASE WHEN i > 3000 THEN "
                                "abs(-9223372036854775807 - 1) ELSE i END FROM r")
               : QStringLiteral("SELECT i, 1 / (3001 - i) FROM generate_series(1, 5000) i");
}

} // namespace

void TestDriverTraits::wholeResultBuiltAtExecute_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("built");
    QTest::newRow("sqlite") << Sqlite << QString() << true;
    QTest::newRow("postgres") << Postgres << QString() << true;
    QTest::newRow("postgres, declare fetch") << Postgres << "UseDeclareFetch=1;" << false;
}

// Guards BuildsWholeResult and the profile's CursorsOutliveRollback, which tells psqlODBC's
// server-side cursors apart; if this fails, the driver changed: revisit TDriverTraits. SQLite
// ODBC 0.9998 and psqlODBC 13.02 fail the execution of a keyset cursor's statement at a row far
// beyond the first; psqlODBC with UseDeclareFetch=1 hands over the rows before it.
void TestDriverTraits::wholeResultBuiltAtExecute() {
    QFETCH(QString, driver);
    QFETCH(QString, attributes);
    QFETCH(bool, built);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver) + attributes);
    const TDriverProfile profile = TDriverProfile::Probe(connection.handle());
    Statement cursor(connection.handle());
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN));
    const bool executed = SQL_SUCCEEDED(cursor.exec(failingAtRow3001(driver)));
    int fetched = 0;
    while (executed && SQL_SUCCEEDED(SQLFetch(cursor.handle())))
        ++fetched;
    QCOMPARE(!executed, built);
    QCOMPARE(fetched, built ? 0 : 3000);
    QCOMPARE(profile.BuildsWholeResult(), built);
}

// Guards StopsAtMaxRows; if this fails, the driver changed: revisit TDriverTraits. SQLite ODBC
// 0.9998 stops at the tenth row and never computes the failing one; psqlODBC 13.02 reads on.
void TestDriverTraits::maxRowsStopsTheBuild() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    Statement cursor(connection.handle());
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_MAX_ROWS, 10));
    const bool executed = SQL_SUCCEEDED(cursor.exec(failingAtRow3001(driver)));
    int fetched = 0;
    while (executed && SQL_SUCCEEDED(SQLFetch(cursor.handle())))
        ++fetched;
    QCOMPARE(executed, traits.StopsAtMaxRows);
    QCOMPARE(fetched, traits.StopsAtMaxRows ? 10 : 0);
}

// Guards KeepsLockAtMaxRows; if this fails, the driver changed: revisit TDriverTraits. SQLite
// ODBC 0.9998, stopped at the tenth row, keeps the statement going and the database locked:
// another connection's write fails ("database is locked"); PostgreSQL takes it.
void TestDriverTraits::maxRowsKeepsTheLock() {
    QFETCH(QString, driver);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS maxrows"));
    connection.exec(QStringLiteral("CREATE TABLE maxrows (id integer PRIMARY KEY, v integer)"));
    for (int row = 1; row <= 20; ++row)
        connection.exec(QStringLiteral("INSERT INTO maxrows VALUES (%1, %1)").arg(row));
    Statement cursor(connection.handle());
    VERIFY_ODBC(cursor, cursor.setAttribute(SQL_ATTR_MAX_ROWS, 10));
    VERIFY_ODBC(cursor, cursor.exec(QStringLiteral("SELECT * FROM maxrows ORDER BY id")));
    VERIFY_ODBC(cursor, SQLFetch(cursor.handle()));
    // Waits a moment only for the lock (SQLite ODBC's Timeout, in milliseconds).
    OdbcTestConnection writer(connectionString(driver) +
                              (driver == Sqlite ? QStringLiteral("Timeout=200;") : QString()));
    Statement update(writer.handle());
    const bool written =
        SQL_SUCCEEDED(update.exec(QStringLiteral("UPDATE maxrows SET v = 0 WHERE id = 1")));
    QVERIFY2(written != traits.KeepsLockAtMaxRows, qPrintable(update.diagnostics()));
}

namespace {

/// What SQLColumns tells of the nullability of `table`'s column `column`; -1 without its row.
int catalogNullable(OdbcTestConnection& connection, const QString& table, const QString& column) {
    Statement columns(connection.handle());
    QByteArray name = table.toLatin1();
    if (!SQL_SUCCEEDED(SQLColumns(columns.handle(), nullptr, 0, nullptr, 0,
                                  reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS, nullptr, 0)))
        return -1;
    while (SQL_SUCCEEDED(SQLFetch(columns.handle()))) {
        std::array<SQLCHAR, 128> found{};
        SQLLEN length = 0;
        SQLSMALLINT nullable = -1;
        SQLGetData(columns.handle(), 4, SQL_C_CHAR, found.data(), SQLLEN(found.size()), &length);
        SQLGetData(columns.handle(), 11, SQL_C_SSHORT, &nullable, 0, &length);
        if (QLatin1String(reinterpret_cast<const char*>(found.data())) == column)
            return nullable;
    }
    return -1;
}

/// The name the driver describes `SELECT rowid FROM table` by; empty where it is refused.
QString rowidName(OdbcTestConnection& connection, const QString& table) {
    Statement select(connection.handle());
    if (!SQL_SUCCEEDED(select.exec(QStringLiteral("SELECT rowid FROM %1").arg(table))))
        return {};
    std::array<SQLCHAR, 128> name{};
    SQLSMALLINT length = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLDescribeCol(select.handle(), 1, name.data(), SQLSMALLINT(name.size()), &length, &type, &size,
                   &digits, &nullable);
    return QString::fromLatin1(reinterpret_cast<const char*>(name.data()));
}

} // namespace

void TestDriverTraits::keysHoldingNull_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("options");
    // Whether a NULL key is taken, and what the catalog tells of the key.
    QTest::addColumn<bool>("nullTaken");
    QTest::addColumn<int>("nullable");
    // The name `SELECT rowid` is described by; empty where there is no rowid.
    QTest::addColumn<QString>("rowid");
    QTest::newRow("sqlite, text key") << Sqlite << "k varchar(10) PRIMARY KEY" << QString() << true
                                      << int(SQL_NULLABLE) << "rowid";
    QTest::newRow("sqlite, text key NOT NULL")
        << Sqlite << "k varchar(10) NOT NULL PRIMARY KEY" << QString() << false << int(SQL_NO_NULLS)
        << "rowid";
    QTest::newRow("sqlite, WITHOUT ROWID") << Sqlite << "k varchar(10) PRIMARY KEY"
                                           << "WITHOUT ROWID" << false << int(SQL_NO_NULLS) << "";
    // The rowid under another name: a NULL given it is a new rowid.
    QTest::newRow("sqlite, INTEGER PRIMARY KEY")
        << Sqlite << "k integer PRIMARY KEY" << QString() << false << int(SQL_NULLABLE) << "k";
    // Not the rowid, by a quirk SQLite keeps: a column of its own, which takes NULL.
    QTest::newRow("sqlite, INTEGER PRIMARY KEY DESC")
        << Sqlite << "k integer PRIMARY KEY DESC" << QString() << true << int(SQL_NULLABLE)
        << "rowid";
    QTest::newRow("sqlite, int key")
        << Sqlite << "k int PRIMARY KEY" << QString() << true << int(SQL_NULLABLE) << "rowid";
    QTest::newRow("postgres, text key")
        << Postgres << "k varchar(10) PRIMARY KEY" << QString() << false << int(SQL_NO_NULLS) << "";
    QTest::newRow("postgres, integer key")
        << Postgres << "k integer PRIMARY KEY" << QString() << false << int(SQL_NO_NULLS) << "";
}

// Guards KeysMayHoldNull and HasRowid; if this fails, the driver changed: revisit TDriverTraits.
// SQLite takes a NULL in a primary key not declared NOT NULL, but for its rowid (an INTEGER
// PRIMARY KEY) and in a WITHOUT ROWID table; SQLite ODBC's catalog tells NOT NULL as declared,
// and the rowid as nullable. PostgreSQL takes no NULL in a key, and tells so.
void TestDriverTraits::keysHoldingNull() {
    QFETCH(QString, driver);
    QFETCH(QString, key);
    QFETCH(QString, options);
    QFETCH(bool, nullTaken);
    QFETCH(int, nullable);
    QFETCH(QString, rowid);
    if (driver == Postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    OdbcTestConnection connection(connectionString(driver));
    const TDriverTraits traits = TDriverProfile::Probe(connection.handle()).Measured;
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS nullkey"));
    connection.exec(QStringLiteral("CREATE TABLE nullkey (%1, v integer) %2").arg(key, options));
    Statement insert(connection.handle());
    const bool taken =
        SQL_SUCCEEDED(insert.exec(QStringLiteral("INSERT INTO nullkey VALUES (NULL, 1)")));
    const QString held =
        connection.scalar(QStringLiteral("SELECT count(*) FROM nullkey WHERE k IS NULL"));
    QCOMPARE(taken && held == QLatin1String("1"), nullTaken);
    QVERIFY(!nullTaken || traits.KeysMayHoldNull);
    QVERIFY(traits.KeysMayHoldNull || !taken);
    QCOMPARE(catalogNullable(connection, QStringLiteral("nullkey"), QStringLiteral("k")), nullable);
    QCOMPARE(rowidName(connection, QStringLiteral("nullkey")), rowid);
    // A WITHOUT ROWID table has none; elsewhere the answer tells whether there is one.
    if (options.isEmpty())
        QCOMPARE(traits.HasRowid, !rowid.isEmpty());
}

QTEST_GUILESS_MAIN(TestDriverTraits)
#include "tst_drivertraits.moc"
