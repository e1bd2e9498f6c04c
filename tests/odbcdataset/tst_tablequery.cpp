// A table view's statement: its text and parameters, sorting and filtering on the real drivers,
// finding a row and counting rows, and edits on a sorted table that leave the rest as it was.
#include "ConnectionDetailsFor.h"
#include "EODBC.h"
#include "EditingDrivers.h"
#include "ErrorOf.h"
#include "LinkedDataSet.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "TODBCDataSet.h"
#include "TSqlDialect.h"
#include "TTableQuery.h"
#include "TestOdbcConfig.h"

#include <QtTest>

#include <optional>

using namespace testsupport;

namespace {

// Fewer rows than the eight of PeopleRows, so that a walk or a find over them has to go past what
// the data set holds at once. Tests that pass 10 instead get the whole table into the window.
constexpr int Window = 3;
const QString People = QStringLiteral("people");

/// The rows every filter and find case works on: values that LIKE and quoting must take
/// literally, and NULLs.
const QStringList PeopleRows{
    QStringLiteral("1, 'O''Brien', 5, 1.5, '1999-12-31', 'first'"),
    QStringLiteral("2, '50% off', 3, 2.5, '2000-01-01', NULL"),
    QStringLiteral("3, 'a_b', 7, 10.25, '2001-06-15', 'x'"),
    QStringLiteral("4, 'back\\slash', NULL, 0.5, NULL, 'y'"),
    QStringLiteral("5, 'Smith', 1, 3, '1980-05-05', 'z'"),
    QStringLiteral("6, 'smith', 9, 4, '1990-01-01', 'w'"),
    QStringLiteral("7, NULL, 2, 5.5, '2010-10-10', 'v'"),
    QStringLiteral("8, 'ab', 4, 6, '2020-02-29', 'u'"),
};

/// A result column described as a driver describes it.
TODBCColumn column(const char* name, SQLSMALLINT sqlType, SQLULEN size = 0) {
    // Neither CType nor FieldType is set here, though the tests read both later. bindColumn is
    // handed the column to complete, so it has to run after the type and size are filled in.
    TODBCColumn described;
    described.Number = 1;
    described.Name = QString::fromUtf8(name);
    described.SqlType = sqlType;
    described.ColumnSize = size;
    odbc::bindColumn(described, static_cast<SQLLEN>(size), false, TDriverTraits{});
    return described;
}

/// A parameter as the driver gets it: its C type and its bytes.
QString parameterText(const TRowParameter& parameter) {
    // A parameter's own C type wins, and zero means that the column's type counts. Column is
    // followed only in that second case, so a parameter without a C type must have a column.
    const SQLSMALLINT cType = parameter.CType != 0 ? parameter.CType : parameter.Column->CType;
    if (cType == SQL_C_CHAR)
        return QString::fromUtf8(parameter.Value.Data);
    // The integer lies in a plain byte array, so it is copied out rather than read through a cast
    // pointer, which would assume alignment. The array must hold at least sizeof(SQLINTEGER)
    // bytes. The bytes of -5 come back as "int -5".
    if (cType == SQL_C_SLONG) {
        SQLINTEGER value = 0;
        std::memcpy(&value, parameter.Value.Data.constData(), sizeof value);
        return QStringLiteral("int %1").arg(value);
    }
    // A C type not handled above still gives a readable text, so a wrong binding shows up as a
    // difference in the comparison and does not pass unnoticed.
    return QStringLiteral("C type %1").arg(cType);
}

// A data set with its connection, plus the steps a test takes as a user of the grid would: walk,
// type into filter boxes, find. The helpers take column 0 for the key. Several of them move the
// current row, so a test that depends on its position must set it again afterwards.
struct View : LinkedDataSet {
    explicit View(int rows = Window) : LinkedDataSet(rows) {}

    // The callers in this struct and in the tests use the result without a check, so the name has
    // to be one of the open table's columns.
    TField* field(const QString& name) const { return DataSet.FindField(name); }
    /// Every key the table shows now, walked from the first row.
    QStringList allKeys() {
        // Rows are read through the data set itself, so the list has the order and filter now in
        // force. The walk ends on the last row, not where it began. With three rows MoveBy gives a
        // nonzero result twice and then 0, and an empty result gives an empty list.
        QStringList keys;
        DataSet.First();
        while (!DataSet.IsEmpty()) {
            keys << DataSet.Fields(0)->DisplayText();
            // A move of 0 rows means the end was reached. IsEmpty cannot end the loop, since it
            // stays false for a table that has rows.
            if (DataSet.MoveBy(1) == 0)
                break;
        }
        return keys;
    }
    QString activeKey() const { return DataSet.Fields(0)->DisplayText(); }
    /// The criteria of the filter boxes typed so: field name, then its box's text.
    TRowCriteria typed(const QList<std::pair<QString, QString>>& boxes,
                       const QList<TSortKey>& order = {}) const {
        // Box texts are read by the field they belong to, so the same text can mean different
        // things: "7" is an equality on a number and a contained text on a name. A text the field
        // cannot take raises an error here, before the data set is given any criteria.
        TRowCriteria criteria;
        criteria.Order = order;
        for (const auto& [name, text] : boxes)
            criteria.Conditions << dataset::readCondition(*field(name), text);
        return criteria;
    }
    bool goTo(const QString& key) {
        // Tries the rows from the first on and stops at the key, because the comparison comes
        // before the move. Without a match it ends on the last row and returns false, hence the
        // QVERIFY around its calls. The table must have a row, since the key is read before any
        // move.
        DataSet.First();
        while (activeKey() != key && DataSet.MoveBy(1) != 0) {
        }
        return activeKey() == key;
    }
    TSearchResult find(const QString& text, const QStringList& fields, bool forward = true,
                       bool whole = false) {
        // The text and the whole-value flag are given at once, and the columns follow as field
        // indexes, in the order the names were passed. The result's Field is such an index too,
        // which the tests turn back into a name.
        TRowSearch search{text, whole, {}};
        for (const QString& name : fields)
            search.Fields << field(name)->Index();
        return DataSet.Find(search, forward);
    }
};

// Compares the keys as numbers, so "10" would follow "9" and not "1". It serves results without
// ORDER BY, whose row order no database promises.
QStringList sorted(QStringList keys) {
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return keys;
}

} // namespace

// Tests in two layers. The first two build statements from described columns without a connection;
// the others open real tables through View and compare what it shows with what the database
// answers to a query of its own. Tests that need the people table, or another of their own, drop
// and create it first, so none relies on rows an earlier test left. The Access table is only read.
class TestTableQuery : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    // Filled in initTestCase from FOdbc. It is declared after FOdbc and is therefore destroyed
    // before it.
    std::optional<EditingDrivers> FDrivers;

    static bool isSqlite(const QString& driver) { return EditingDrivers::isSqlite(driver); }
    /// Connects `db`, or skips the test where its configuration cannot be used.
    void connectTo(const QString& driver, THdbc& db) { FDrivers->connectTo(driver, db); }
    void makePeople(const QString& driver) {
        // Dropping first makes the call repeatable: whatever an earlier test edited or deleted,
        // the eight rows are back with their first values. The keys 1 to 8 follow the order of
        // PeopleRows, so key n stands at index n - 1 there.
        QStringList statements{
            QStringLiteral("DROP TABLE IF EXISTS people"),
            QStringLiteral("CREATE TABLE people (id integer PRIMARY KEY, name varchar(30), "
                           "qty integer, price double precision, born date, note varchar(40))")};
        for (const QString& row : PeopleRows)
            statements << QStringLiteral("INSERT INTO people VALUES (%1)").arg(row);
        FDrivers->exec(driver, statements);
    }
    /// The keys of the rows, in the order the database itself gives for `orderBy`.
    QStringList keysBy(const QString& driver, const QString& table, const QString& orderBy) {
        // The expected order is asked of the database and not written down, because databases
        // differ in it: in ascending order SQLite puts NULL first and PostgreSQL puts it last, and
        // text collation varies too. Both arguments go into the statement as they are, which lets
        // a caller add a WHERE clause after the table name.
        QStringList keys;
        for (const QStringList& row : FDrivers->query(
                 driver, QStringLiteral("SELECT id FROM %1 ORDER BY %2").arg(table, orderBy)))
            keys << row.first();
        return keys;
    }
    /// Every value of the people table as the database writes it, by key.
    QList<QStringList> snapshot(const QString& driver) {
        // The quoting functions write values as SQL literals, so a NULL and the text 'NULL' stay
        // different and a quote within a text appears doubled. Ordered by id, key n stands at
        // index n - 1 until a row is deleted, and the note is at index 5.
        return FDrivers->query(
            driver, isSqlite(driver)
                        ? QStringLiteral("SELECT quote(id), quote(name), quote(qty), quote(price), "
                                         "quote(born), quote(note) FROM people ORDER BY id")
                        : QStringLiteral("SELECT id, quote_nullable(name), quote_nullable(qty), "
                                         "quote_nullable(price::text), quote_nullable(born), "
                                         "quote_nullable(note) FROM people ORDER BY id"));
    }
    // The table is rebuilt before the view connects, so Open finds the finished rows. The table
    // name and editability are set before Open; the tests that post or delete are the ones that
    // pass true.
    void openPeople(View& view, const QString& driver, bool editable = false) {
        makePeople(driver);
        connectTo(driver, view.Db);
        view.DataSet.SetTable(People);
        view.DataSet.SetEditable(editable);
        view.DataSet.Open();
    }
    static void addAccess() { QTest::newRow("access") << "access"; }
    // Opens DateTest of the shared Access file through MDB Tools. The file is not built by the
    // tests, so its contents are fixed: six rows, which the tests below count on.
    void openAccess(View& view) {
        TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
        setConnectionProperties(view.Db, detailsfor::accessFile(dateTestDatabasePath()));
        view.DataSet.SetTable(QStringLiteral("DateTest"));
        view.DataSet.Open();
    }

private Q_SLOTS:
    void initTestCase() { FDrivers.emplace(FOdbc, QStringLiteral("Query")); }
    void cleanupTestCase() { odbc::Environment::Release(); }

    void statementText_data();
    void statementText();
    void refusedCriteria_data();
    void refusedCriteria();
    void plainOpenIsTheTableAlone_data() { EditingDrivers::addRows(); }
    void plainOpenIsTheTableAlone();
    void filterForms_data();
    void filterForms();
    void hostileNamesSortAndFilter_data() { EditingDrivers::addRows(); }
    void hostileNamesSortAndFilter();
    void filterTypedWrongIsRefused_data();
    void filterTypedWrongIsRefused();
    void sortOrders_data();
    void sortOrders();
    void refusedOrderKeepsTheTable_data();
    void refusedOrderKeepsTheTable();
    void mdbToolsKeepsTheTable_data();
    void mdbToolsKeepsTheTable();
    void sortedTableEditsAsUnsorted_data() { EditingDrivers::addRows(); }
    void sortedTableEditsAsUnsorted();
    void find_data();
    void find();
    void findBeyondAscii_data();
    void findBeyondAscii();
    void findSeesPostedAndDeletedRows_data() { EditingDrivers::addRows(); }
    void findSeesPostedAndDeletedRows();
    void findOnForwardOnlyCursor();
    void count_data();
    void count();
};

// A macro and not a function, so that the check expands within the test function itself, where a
// return ends the test.
#define REQUIRE_DRIVER(driver) REQUIRE_EDITING_DRIVER(*FDrivers, driver)

// A row gives the text typed into one filter box and the statement and parameters that must come
// of it, with a sort on the same column. Dialect and quote character are separate columns, so
// quoting can be tried apart from a database's own habits.
void TestTableQuery::statementText_data() {
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parameters");
    const auto add = [](const char* tag, const char* dbms, const char* quote, const char* table,
                        const char* field, const QString& typed, bool descending,
                        const QString& text, const QStringList& parameters) {
        QTest::newRow(tag) << dbms << quote << table << field << typed << descending << text
                           << parameters;
    };
    // Plain text on a text column means "contains": the value is wrapped in "%" and sent as the
    // parameter "%ab%", while the statement holds just the marker.
    add("contains on SQLite", "SQLite", "\"", "t", "name", "ab", false,
        "SELECT * FROM \"t\" WHERE \"name\" LIKE ? ESCAPE '\\' ORDER BY \"name\"", {"%ab%"});
    // PostgreSQL's LIKE heeds case, so ILIKE is needed there for the search that SQLite's LIKE
    // already does without regard to ASCII case.
    add("contains on PostgreSQL", "PostgreSQL", "\"", "t", "name", "ab", true,
        "SELECT * FROM \"t\" WHERE \"name\" ILIKE ? ESCAPE '\\' ORDER BY \"name\" DESC", {"%ab%"});
    // The typed text is 5%_\x. A backslash goes before the percent sign, the underscore and the
    // backslash itself, giving 5\%\_\\x, and the unescaped "%" at both ends are the only wildcards
    // left.
    add("wildcards and escape typed", "SQLite", "\"", "t", "name", "5%_\\x", false,
        "SELECT * FROM \"t\" WHERE \"name\" LIKE ? ESCAPE '\\' ORDER BY \"name\"",
        {"%5\\%\\_\\\\x%"});
    // A quote character within a name is doubled, since a name has to stand in the statement. The
    // value is unchanged apart from the "%" around it, since it travels as a parameter and its
    // quotes and semicolon never become SQL.
    add("quotes in names and value", "SQLite", "\"", "we\"ird", "na\"me", "'; DROP TABLE t; --",
        false,
        "SELECT * FROM \"we\"\"ird\" WHERE \"na\"\"me\" LIKE ? ESCAPE '\\' ORDER BY \"na\"\"me\"",
        {"%'; DROP TABLE t; --%"});
    // The character doubled is the dialect's own, here the backtick. A leading "=" is taken off
    // and turns the condition into an exact comparison, so the parameter is "x" without "%" and
    // there is no ESCAPE.
    add("another quote character", "other", "`", "a`b", "name", "=x", true,
        "SELECT * FROM `a``b` WHERE `name` = ? ORDER BY `name` DESC", {"x"});
    // The blank between operator and number is not part of the value, and the parameter is bound
    // as an integer, not as text.
    add("comparison on an integer", "SQLite", "\"", "t", "qty", ">= -5", false,
        "SELECT * FROM \"t\" WHERE \"qty\" >= ? ORDER BY \"qty\"", {"int -5"});
    add("plain text on an integer", "SQLite", "\"", "t", "qty", "7", false,
        "SELECT * FROM \"t\" WHERE \"qty\" = ? ORDER BY \"qty\"", {"int 7"});
    // The NULL tests are recognised in any case and with more than one blank between the words.
    // They have no value, so no marker and no parameter may appear.
    add("IS NULL", "PostgreSQL", "\"", "t", "qty", "is  null", false,
        "SELECT * FROM \"t\" WHERE \"qty\" IS NULL ORDER BY \"qty\"", {});
    add("IS NOT NULL", "SQLite", "\"", "t", "name", "IS NOT NULL", true,
        "SELECT * FROM \"t\" WHERE \"name\" IS NOT NULL ORDER BY \"name\" DESC", {});
}

void TestTableQuery::statementText() {
    QFETCH(QString, dbms);
    QFETCH(QString, quote);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, descending);
    QFETCH(QString, text);
    QFETCH(QStringList, parameters);
    // The filtered column stands second, behind one that is not used, so a lookup by position
    // instead of by name would bind the wrong type. When the field is "qty" itself, the first
    // column is called "other" to keep the names distinct.
    const std::vector<TODBCColumn> columns{
        column(field == QLatin1String("qty") ? "other" : "qty", SQL_INTEGER),
        column(qPrintable(field), field == QLatin1String("qty") ? SQL_INTEGER : SQL_VARCHAR, 30)};
    // The field reads the box as the grid's field of that column would.
    TODBCDataSet none;
    // The field belongs to a data set that is never connected. Reading a box text needs just the
    // field's name and type, and the type comes from the described column.
    const TField described(none, 0, field, columns[1].FieldType, 30);
    TRowCriteria criteria;
    criteria.Conditions << dataset::readCondition(described, typed);
    criteria.Order << TSortKey{field, descending};
    TTableQuery query;
    query.SetTable(table);
    query.SetCriteria(criteria, columns);
    // ForDbms settles the operators, such as ILIKE for PostgreSQL. The quote character is then
    // replaced by the row's own, which is how the backtick row gets its quoting.
    TSqlDialect dialect = TSqlDialect::ForDbms(dbms);
    dialect.Quote = quote;
    const TStatementText statement = query.Select(dialect);
    QCOMPARE(statement.Text, text);
    QStringList sent;
    for (const TRowParameter& parameter : statement.Parameters)
        sent << parameterText(parameter);
    QCOMPARE(sent, parameters);
    // Its count: the same table and filter, no order.
    const TStatementText count = query.Count(dialect);
    // The expected count is derived from the expected statement, which keeps the two in step:
    // SELECT * FROM "t" WHERE "qty" = ? ORDER BY "qty" becomes SELECT COUNT(*) FROM "t" WHERE
    // "qty" = ?. Section 0 is the part before the first ORDER BY.
    QCOMPARE(count.Text, QString(text)
                             .replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT COUNT(*)"))
                             .section(QStringLiteral(" ORDER BY "), 0, 0));
    // The filter's markers are still in the count, so it needs as many parameters as the full
    // statement.
    QCOMPARE(count.Parameters.size(), statement.Parameters.size());
}

void TestTableQuery::refusedCriteria_data() {
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<QString>("message");
    // Where the sort flag is set, the typed text is not read, so it is left empty.
    QTest::newRow("sort by a long text") << "SQLite" << int(SQL_LONGVARCHAR) << QString() << true
                                         << "Field 'c': long and binary values are not sorted.";
    QTest::newRow("sort by bytes") << "SQLite" << int(SQL_VARBINARY) << QString() << true
                                   << "Field 'c': long and binary values are not sorted.";
    QTest::newRow("comparison on a long text")
        << "SQLite" << int(SQL_LONGVARCHAR) << "=x" << false
        << "Field 'c': '=x' is no filter for a long text, which takes text it contains, IS NULL "
           "or IS NOT NULL";
    QTest::newRow("text in bytes") << "SQLite" << int(SQL_VARBINARY) << "ab" << false
                                   << "Field 'c': 'ab' is no filter for a bytes value, which "
                                      "takes IS NULL or IS NOT NULL";
    QTest::newRow("NULL test on MDB Tools")
        << "MDBTOOLS" << int(SQL_INTEGER) << "IS NULL" << false
        << "This database answers IS NULL and IS NOT NULL wrongly (it finds no row either way): "
           "the filter is not run.";
}

void TestTableQuery::refusedCriteria() {
    QFETCH(QString, dbms);
    QFETCH(int, sqlType);
    QFETCH(QString, typed);
    QFETCH(bool, sort);
    QFETCH(QString, message);
    const std::vector<TODBCColumn> columns{column("c", static_cast<SQLSMALLINT>(sqlType), 20)};
    TODBCDataSet none;
    const TField field(none, 0, QStringLiteral("c"), columns[0].FieldType, 20);
    TTableQuery query;
    query.SetTable(QStringLiteral("t"));
    // The refusal may come from reading the text, from taking the criteria or from building the
    // statement, so all three steps are inside. The one for MDB Tools cannot come before Select,
    // which is the first to learn the dialect.
    const QString refused = errorOf<EDatabaseError>([&] {
        TRowCriteria criteria;
        if (sort)
            criteria.Order << TSortKey{QStringLiteral("c"), false};
        else
            criteria.Conditions << dataset::readCondition(field, typed);
        query.SetCriteria(criteria, columns);
        query.Select(TSqlDialect::ForDbms(dbms));
    });
    QCOMPARE(refused, message);
}

void TestTableQuery::plainOpenIsTheTableAlone() {
    // No order and no filter: the statement is the table's name alone, without parameters,
    // and it is so again once the same table is chosen anew.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    View view;
    openPeople(view, driver);
    QCOMPARE(view.DataSet.StatementText(), QStringLiteral("SELECT * FROM \"people\""));
    // Two names contain "smith" without regard to case: key 5 with qty 1 and key 6 with qty 9.
    // Descending by qty, 6 comes first.
    view.DataSet.SetRowCriteria(view.typed({{"name", "smith"}}, {{"qty", true}}));
    QCOMPARE(view.DataSet.StatementText(),
             QStringLiteral("SELECT * FROM \"people\" WHERE \"name\" %1 ? ESCAPE '\\' ORDER BY "
                            "\"qty\" DESC")
                 .arg(isSqlite(driver) ? "LIKE" : "ILIKE"));
    QCOMPARE(view.allKeys(), (QStringList{"6", "5"}));
    // Choosing a table drops the criteria even if it is the same table. The data set has to be
    // opened again before its rows can be read.
    view.DataSet.SetTable(People);
    QVERIFY(view.DataSet.RowCriteria().IsEmpty());
    view.DataSet.Open();
    QCOMPARE(view.DataSet.StatementText(), QStringLiteral("SELECT * FROM \"people\""));
    QCOMPARE(sorted(view.allKeys()).size(), PeopleRows.size());
}

// The boxes are a flat list of field and text in turn, and the keys are in ascending order because
// the result is sorted before the comparison. Each case runs on all three drivers and must give
// the same rows.
void TestTableQuery::filterForms_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("keys");
    for (const char* driver : {"sqlite", "postgres", "generated"}) {
        const auto add = [driver](const char* what, const QStringList& boxes,
                                  const QStringList& keys) {
            QTest::addRow("%s, %s", driver, what) << driver << boxes << keys;
        };
        add("quote", {"name", "o'b"}, {"1"});
        add("percent", {"name", "%"}, {"2"});
        // As a wildcard "_" would match every name that is not NULL. Taken literally it finds just
        // 'a_b'. The "ab" case below is its counterpart: it finds key 8 and not key 3.
        add("underscore", {"name", "_"}, {"3"});
        add("backslash", {"name", "\\"}, {"4"});
        add("contains, any case", {"name", "SMITH"}, {"5", "6"});
        add("contains, no wildcard", {"name", "ab"}, {"8"});
        add("equal text", {"name", "=Smith"}, {"5"});
        // Comparisons heed case, unlike "contains", so 'smith' of key 6 counts as unequal. Key 7
        // is missing because its name is NULL, and a comparison with NULL is never true in SQL.
        add("unequal text", {"name", "<>Smith"}, {"1", "2", "3", "4", "6", "8"});
        add("plain integer", {"qty", "5"}, {"1"});
        add("integer at least", {"qty", ">=5"}, {"1", "3", "6"});
        add("integer below", {"qty", "< 3"}, {"5", "7"});
        // Key 2 has the value 3 and key 4 has NULL, so both are left out.
        add("integer unequal", {"qty", "<>3"}, {"1", "3", "5", "6", "7", "8"});
        add("double at most", {"price", "<=2.5"}, {"1", "2", "4"});
        add("plain double", {"price", "10.25"}, {"3"});
        add("date after", {"born", ">2000-01-01"}, {"3", "7", "8"});
        add("date equal", {"born", "=2000-01-01"}, {"2"});
        add("IS NULL", {"qty", "IS NULL"}, {"4"});
        add("IS NOT NULL", {"name", "is not null"}, {"1", "2", "3", "4", "5", "6", "8"});
        add("text IS NULL", {"note", "IS NULL"}, {"2"});
        // Conditions are joined by AND: "smith" alone gives keys 5 and 6, and of their qty values
        // 1 and 9 only the 9 is above 5.
        add("two boxes", {"name", "smith", "qty", ">5"}, {"6"});
        add("nothing matches", {"name", "nobody"}, {});
    }
}

void TestTableQuery::filterForms() {
    QFETCH(QString, driver);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, keys);
    REQUIRE_DRIVER(driver);
    // Ten rows hold the whole table, so this test is about the filters and not about moving the
    // window.
    View view(10);
    openPeople(view, driver);
    QList<std::pair<QString, QString>> typed;
    // Takes the list two entries at a time. The bound i + 1 keeps the second read within the list.
    for (qsizetype i = 0; i + 1 < boxes.size(); i += 2)
        typed << std::pair{boxes[i], boxes[i + 1]};
    view.DataSet.SetRowCriteria(view.typed(typed));
    QCOMPARE(sorted(view.allKeys()), keys);
    // A filter that matches nothing keeps the titles.
    QCOMPARE(view.DataSet.FieldNames(),
             (QStringList{"id", "name", "qty", "price", "born", "note"}));
    QCOMPARE(view.DataSet.RowCriteria().Conditions.size(), typed.size());
}

void TestTableQuery::hostileNamesSortAndFilter() {
    // Names with the quote character, blanks, "%" and a keyword, values with quotes and a
    // would-be statement: each name one identifier, each value a parameter, on the driver itself.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    FDrivers->exec(driver,
                   {QStringLiteral("DROP TABLE IF EXISTS \"odd\"\"name %\""),
                    QStringLiteral("CREATE TABLE \"odd\"\"name %\" (id integer PRIMARY KEY, "
                                   "\"val\"\"ue\" varchar(30), \"order\" integer)"),
                    QStringLiteral("INSERT INTO \"odd\"\"name %\" VALUES (1, 'a''b', 3), "
                                   "(2, '''; DROP TABLE x; --', 1), (3, 'plain', 2)")});
    View view(10);
    connectTo(driver, view.Db);
    // The data set is given the bare name, with one quote character, and does the quoting itself.
    // The statement above had to write the same name delimited, with the quote doubled.
    view.DataSet.SetTable(QStringLiteral("odd\"name %"));
    view.DataSet.Open();
    // A single quote occurs in the values of keys 1 and 2. Their "order" values are 3 and 1, so
    // descending order gives 1 before 2.
    view.DataSet.SetRowCriteria(view.typed({{"val\"ue", "'"}}, {{"order", true}}));
    QCOMPARE(view.DataSet.StatementText(),
             QStringLiteral("SELECT * FROM \"odd\"\"name %\" WHERE \"val\"\"ue\" %1 ? "
                            "ESCAPE '\\' ORDER BY \"order\" DESC")
                 .arg(isSqlite(driver) ? "LIKE" : "ILIKE"));
    QCOMPARE(view.allKeys(), (QStringList{"1", "2"}));
    // New criteria replace the former ones whole, so the sort is gone as well. The text after "="
    // has to equal the complete value, which is true for key 2 alone.
    view.DataSet.SetRowCriteria(view.typed({{"val\"ue", "='; DROP TABLE x; --"}}));
    QCOMPARE(view.allKeys(), (QStringList{"2"}));
    // The count goes through the same filter and parameter as the rows: 1, not the table's 3.
    QCOMPARE(view.DataSet.CountRows(), 1);
}

void TestTableQuery::filterTypedWrongIsRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters for a number")
        << "price"
        << "abc"
        << "Field 'price': 'abc' is not a valid floating-point number";
    // An operator with nothing after it is no comparison. The whole text is then read as a value,
    // so the message quotes '<=' itself, while in the date case below the "=" has been taken off
    // first.
    QTest::newRow("comparison without a value")
        << "price"
        << "<="
        << "Field 'price': '<=' is not a valid floating-point number";
    QTest::newRow("date in another form")
        << "born"
        << "=31.12.1999"
        << "Field 'born': '31.12.1999' is not a valid date (yyyy-MM-dd)";
}

void TestTableQuery::filterTypedWrongIsRefused() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    View view;
    openPeople(view, QStringLiteral("sqlite"));
    // The error comes from reading the box, before any statement is built, so the data set never
    // sees the criteria and one driver is enough.
    QCOMPARE(errorOf<EDatabaseError>([&] { view.typed({{field, typed}}); }), message);
}

// Within each of these columns the values are distinct and there is at most one NULL, so the order
// has no ties and the comparison with the database's own answer is exact.
void TestTableQuery::sortOrders_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    for (const char* driver : {"sqlite", "postgres", "generated"})
        for (const char* field : {"name", "qty", "price", "born"})
            for (const bool descending : {false, true})
                QTest::addRow("%s, %s%s", driver, field, descending ? ", descending" : "")
                    << driver << field << descending;
}

void TestTableQuery::sortOrders() {
    QFETCH(QString, driver);
    QFETCH(QString, field);
    QFETCH(bool, descending);
    REQUIRE_DRIVER(driver);
    View view;
    openPeople(view, driver);
    view.DataSet.SetRowCriteria(view.typed({}, {{field, descending}}));
    // The first row after a sort is the current one.
    QCOMPARE(view.DataSet.ActiveRecord(), 0);
    QCOMPARE(view.allKeys(),
             keysBy(driver, People, field + (descending ? QStringLiteral(" DESC") : QString())));
    // And sorted and filtered at once.
    view.DataSet.SetRowCriteria(view.typed({{"note", "IS NOT NULL"}}, {{field, descending}}));
    QStringList filtered = keysBy(driver, People, field + (descending ? " DESC" : ""));
    // Key 2 is the one row whose note is NULL. Taking it out of the full order gives the filtered
    // order, as a filter does not change how the remaining rows stand to one another.
    filtered.removeOne(QStringLiteral("2"));
    QCOMPARE(view.allKeys(), filtered);
}

void TestTableQuery::refusedOrderKeepsTheTable_data() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("postgres") << "postgres";
    QTest::newRow("postgres, generated statements") << "generated";
}

void TestTableQuery::refusedOrderKeepsTheTable() {
    // PostgreSQL has no order for json values: the driver's message, and the rows as they were.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    FDrivers->exec(driver, {QStringLiteral("DROP TABLE IF EXISTS docs"),
                            QStringLiteral("CREATE TABLE docs (id integer PRIMARY KEY, "
                                           "doc json, tag varchar(10))"),
                            QStringLiteral("INSERT INTO docs VALUES (1, '{}', 'b'), "
                                           "(2, '[]', 'a'), (3, '1', 'c')")});
    View view;
    connectTo(driver, view.Db);
    view.DataSet.SetTable(QStringLiteral("docs"));
    view.DataSet.Open();
    // The filter drops key 3, and by tag 'a' (key 2) comes before 'b' (key 1). An order that
    // differs from that of the keys shows later whether the old sort really survived.
    const TRowCriteria before = view.typed({{"tag", "<>c"}}, {{"tag", false}});
    view.DataSet.SetRowCriteria(before);
    QCOMPARE(view.allKeys(), (QStringList{"2", "1"}));
    try {
        // The filter is the same as before, so the order by the json column is the only thing the
        // database can object to.
        view.DataSet.SetRowCriteria(view.typed({{"tag", "<>c"}}, {{"doc", false}}));
        QFAIL("json values were sorted");
    } catch (const EODBC& error) {
        // Just the type's name is looked for, because the rest of the message is the server's and
        // depends on its language.
        QVERIFY2(error.Message().contains(QStringLiteral("json")), qPrintable(error.Message()));
    }
    // A refused statement must leave three things as they were: the data set open, the former
    // criteria in force and their rows readable from the start.
    QVERIFY(view.DataSet.Active());
    QCOMPARE(view.DataSet.RowCriteria(), before);
    QCOMPARE(view.allKeys(), (QStringList{"2", "1"}));
}

void TestTableQuery::mdbToolsKeepsTheTable_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<QString>("message");
    // MDB Tools 1.0 parses no ORDER BY and no parameter marker.
    QTest::newRow("sort") << "IDCol" << QString() << true << "Couldn't parse SQL";
    QTest::newRow("value") << "IDCol"
                           << "3" << false << "Couldn't parse SQL";
    QTest::newRow("text") << "ShortTextCol"
                          << "ell" << false << "Couldn't parse SQL";
    QTest::newRow("NULL test") << "IDCol"
                               << "IS NOT NULL" << false
                               << "This database answers IS NULL and IS NOT NULL wrongly (it "
                                  "finds no row either way): the filter is not run.";
}

void TestTableQuery::mdbToolsKeepsTheTable() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, sort);
    QFETCH(QString, message);
    // A cursor that moves only forward: the rows are those of the window.
    View view(10);
    openAccess(view);
    // Just the rows in the window are read, since allKeys would go back to the first row, which
    // this cursor cannot do. A window of ten holds all six rows, so nothing is missed.
    const QStringList before = view.keys();
    QCOMPARE(before.size(), 6);
    const QString refused = errorOf<EDatabaseError>([&] {
        view.DataSet.SetRowCriteria(sort ? view.typed({}, {{field, false}})
                                         : view.typed({{field, typed}}));
    });
    // The driver may add more to its message, so just the beginning is compared.
    QVERIFY2(refused.startsWith(message), qPrintable(refused));
    QVERIFY(view.DataSet.Active());
    // There were no criteria before the attempt, so the refused ones must not stay behind.
    QVERIFY(view.DataSet.RowCriteria().IsEmpty());
    QCOMPARE(view.keys(), before);
}

void TestTableQuery::sortedTableEditsAsUnsorted() {
    // Sorted by name, descending: a change, a delete, a refresh and the value viewer reach
    // their rows by key, and every other value of the table stays as it was.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    View view;
    openPeople(view, driver, true);
    view.DataSet.SetRowCriteria(view.typed({{"qty", "IS NOT NULL"}}, {{"name", true}}));
    // The snapshot has all eight rows, also key 4, which the filter hides. It is adjusted by hand
    // after each edit and compared whole, so a change to some other row or column would be
    // noticed.
    QList<QStringList> expected = snapshot(driver);
    QVERIFY(view.goTo(QStringLiteral("3")));
    view.field(QStringLiteral("note"))->SetText(QStringLiteral("changed 'here'"));
    view.DataSet.Post();
    // Index 2 is key 3 and index 5 is the note. The snapshot writes SQL literals, so the text is
    // enclosed in quotes and its own quotes are doubled.
    expected[2][5] = QStringLiteral("'changed ''here'''");
    QCOMPARE(snapshot(driver), expected);

    QVERIFY(view.goTo(QStringLiteral("5")));
    view.DataSet.Delete();
    // Index 4 is key 5. From here on later keys stand one place further up, so key 8 is at index 6
    // below.
    expected.removeAt(4);
    QCOMPARE(snapshot(driver), expected);

    // This change goes past the view, which can show it only after it has read the row again.
    FDrivers->exec(driver, {QStringLiteral("UPDATE people SET note = 'theirs' WHERE id = 8")});
    expected[6][5] = QStringLiteral("'theirs'");
    QVERIFY(view.goTo(QStringLiteral("8")));
    view.DataSet.Refresh();
    QCOMPARE(view.field(QStringLiteral("note"))->DisplayText(), QStringLiteral("theirs"));
    QByteArray read;
    // The value is handed over in pieces, which are copied to the end of the buffer, since a value
    // need not arrive in one. The name of key 8 is 'ab', so reading another row's value would
    // show.
    const auto value = view.DataSet.ReadValue(view.field(QStringLiteral("name"))->Index(),
                                              [&read](QByteArrayView piece, qint64) {
                                                  read += piece.toByteArray();
                                                  return true;
                                              });
    QVERIFY(!value.IsNull);
    QCOMPARE(read, QByteArray("ab"));
    QCOMPARE(snapshot(driver), expected);
    // Still in the order asked for, the deleted row passed over.
    QCOMPARE(view.allKeys(), keysBy(driver, QStringLiteral("people WHERE qty IS NOT NULL"),
                                    QStringLiteral("name DESC")));
}

// The key is the row that must be current afterwards and the field is the column of the match. An
// empty field means nothing is found, and then the key equals the start because the current row
// must not move.
void TestTableQuery::find_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field");
    for (const char* driver : {"sqlite", "postgres", "generated"}) {
        const auto add = [driver](const char* what, const char* start, const char* text,
                                  const QStringList& fields, bool forward, bool whole,
                                  const char* key, const char* field) {
            QTest::addRow("%s, %s", driver, what)
                << driver << start << text << fields << forward << whole << key << field;
        };
        const QStringList all{"id", "name", "qty", "price", "born", "note"};
        add("next in the window", "1", "50%", {"name"}, true, false, "2", "name");
        // From key 1 the window holds three rows, and the match is key 5, so the find has to read
        // on.
        add("next beyond the window", "1", "SMITH", {"name"}, true, false, "5", "name");
        // The current row is not searched again: from 'Smith' at key 5 the next match is key 6,
        // which lets a repeated find go forward.
        add("next again", "5", "smith", {"name"}, true, false, "6", "name");
        add("none after it", "6", "smith", {"name"}, true, false, "6", "");
        add("previous beyond the window", "8", "o'b", {"name"}, false, false, "1", "name");
        add("whole value", "1", "AB", {"name"}, true, true, "8", "name");
        add("whole value, not a part", "1", "smit", {"name"}, true, true, "1", "");
        add("a number as shown", "1", "10.25", {"price"}, true, false, "3", "price");
        add("a date as shown", "1", "2010-10", {"born"}, true, false, "7", "born");
        add("all columns", "1", "w", all, true, false, "6", "note");
        // From key 3 the next row is tried column by column: id 4, the name and a NULL qty have no
        // "5", but the price 0.5 has.
        add("all columns, first match", "3", "5", all, true, false, "4", "price");
        add("not in this column", "1", "first", {"name"}, true, false, "1", "");
    }
}

void TestTableQuery::find() {
    QFETCH(QString, driver);
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(bool, forward);
    QFETCH(bool, whole);
    QFETCH(QString, key);
    QFETCH(QString, field);
    REQUIRE_DRIVER(driver);
    View view;
    openPeople(view, driver);
    QVERIFY(view.goTo(start));
    const TSearchResult found = view.find(text, fields, forward, whole);
    QCOMPARE(view.activeKey(), key);
    // Field is used as an index only if something was found; otherwise an empty name stands for
    // "no match".
    QCOMPARE(found.Found() ? view.DataSet.Fields(found.Field)->FieldName() : QString(), field);
    QVERIFY(!found.Stopped);
    // The window holds no more rows than it did, and walks on from the row found.
    QVERIFY(view.DataSet.RecordCount() <= Window);
    QCOMPARE(view.allKeys(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

void TestTableQuery::findBeyondAscii_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    for (const char* driver : {"sqlite", "postgres", "generated"}) {
        const auto add = [driver](const char* what, const char* start, const QString& text,
                                  const char* key) {
            QTest::addRow("%s, %s", driver, what) << driver << start << text << key;
        };
        add("letters beyond ASCII, other case", "1", QStringLiteral("MÜLLER"), "5");
        add("ASCII text in a value beyond ASCII", "1", QStringLiteral("LLER"), "5");
        // The text has a plain K and the value has the Kelvin sign, a different character. Upper
        // and lower case of ASCII letters alone would not make them equal.
        add("a letter that folds to ASCII", "5", QStringLiteral("XKY"), "6");
        add("ASCII text in ASCII values", "1", QStringLiteral("PLAIN"), "4");
    }
}

void TestTableQuery::findBeyondAscii() {
    // Without regard to case as Unicode folds it, whether values or the text are ASCII or not:
    // the Kelvin sign folds to "k".
    QFETCH(QString, driver);
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QString, key);
    REQUIRE_DRIVER(driver);
    FDrivers->exec(driver, {QStringLiteral("DROP TABLE IF EXISTS letters"),
                            QStringLiteral("CREATE TABLE letters (id integer PRIMARY KEY, "
                                           "word varchar(20))"),
                            QStringLiteral("INSERT INTO letters VALUES (1, 'one'), (2, 'two'), "
                                           "(3, 'three'), (4, 'plain'), (5, 'Müller'), "
                                           "(6, 'x\u212Ay'), (7, 'seven')")});
    View view;
    connectTo(driver, view.Db);
    view.DataSet.SetTable(QStringLiteral("letters"));
    view.DataSet.Open();
    QVERIFY(view.goTo(start));
    QVERIFY(view.find(text, {"word"}).Found());
    QCOMPARE(view.activeKey(), key);
}

void TestTableQuery::findSeesPostedAndDeletedRows() {
    // What the grid shows is found: a posted value, not the cursor's copy; a deleted row never.
    QFETCH(QString, driver);
    REQUIRE_DRIVER(driver);
    View view;
    openPeople(view, driver, true);
    QVERIFY(view.goTo(QStringLiteral("8")));
    view.field(QStringLiteral("note"))->SetText(QStringLiteral("posted here"));
    view.DataSet.Post();
    QVERIFY(view.goTo(QStringLiteral("6")));
    view.DataSet.Delete();
    view.DataSet.First();
    // Field 1 is the name column, and the match is key 5.
    QCOMPARE(view.find(QStringLiteral("smith"), {"name"}).Field, 1);
    QCOMPARE(view.activeKey(), QStringLiteral("5"));
    // The other match was key 6, which has been deleted. The find must pass over it and leave the
    // current row at key 5.
    QVERIFY(!view.find(QStringLiteral("smith"), {"name"}).Found());
    QCOMPARE(view.activeKey(), QStringLiteral("5"));
    QVERIFY(view.find(QStringLiteral("posted"), {"note"}).Found());
    QCOMPARE(view.activeKey(), QStringLiteral("8"));
    QCOMPARE(view.field(QStringLiteral("note"))->DisplayText(), QStringLiteral("posted here"));
    view.DataSet.First();
    // 'u' was the note of key 8 before the post. Finding it would mean that the cursor's old copy
    // was searched.
    QVERIFY(!view.find(QStringLiteral("u"), {"note"}, true, true).Found());
}

void TestTableQuery::findOnForwardOnlyCursor() {
    // MDB Tools moves only forward: a find reads on row by row and shows the row found first.
    View view(2);
    openAccess(view);
    const TSearchResult found = view.find(QStringLiteral("new line"), {"ShortTextCol"});
    QVERIFY(found.Found());
    QCOMPARE(view.activeKey(), QStringLiteral("5"));
    // The rows before the match cannot be fetched again, so the window begins with the row found,
    // whatever its place in the table.
    QCOMPARE(view.DataSet.ActiveRecord(), 0);
    view.DataSet.Next();
    QCOMPARE(view.activeKey(), QStringLiteral("6"));
    // Nothing found: the rows read past are gone from this cursor, and the rows shown stay.
    QVERIFY(!view.find(QStringLiteral("nowhere"), {"ShortTextCol"}).Found());
    QCOMPARE(view.activeKey(), QStringLiteral("6"));
    QVERIFY(view.DataSet.Active());
}

void TestTableQuery::count_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("rows");
    for (const char* driver : {"sqlite", "postgres", "generated"}) {
        QTest::addRow("%s, all", driver) << driver << QString() << QString() << qint64(8);
        QTest::addRow("%s, filtered", driver) << driver << "name"
                                              << "smith" << qint64(2);
        QTest::addRow("%s, nothing", driver) << driver << "qty"
                                             << ">100" << qint64(0);
    }
    QTest::newRow("access, all") << "access" << QString() << QString() << qint64(6);
}

void TestTableQuery::count() {
    QFETCH(QString, driver);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(qint64, rows);
    View view;
    // The Access file is not one of the editing drivers, so it is opened without their check.
    if (driver == QLatin1String("access")) {
        openAccess(view);
    } else {
        REQUIRE_DRIVER(driver);
        openPeople(view, driver);
    }
    // An empty field name stands for no filter; the full table is then counted.
    if (!field.isEmpty())
        view.DataSet.SetRowCriteria(view.typed({{field, typed}}));
    // Read before and after the count, since counting runs a statement of its own while the data
    // set stays open. In the case without matches there is no row, and the two readings just have
    // to agree.
    const QString activeKey = view.activeKey();
    QCOMPARE(view.DataSet.CountRows(), rows);
    // Counting leaves the rows shown as they were.
    QCOMPARE(view.activeKey(), activeKey);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestTableQuery)
#include "tst_tablequery.moc"
