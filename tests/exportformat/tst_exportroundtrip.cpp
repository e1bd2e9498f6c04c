// The format writers on real tables, read through the data set on SQLite ODBC and psqlODBC, and
// read back by readers of their own: the SQL file run with sqlite3 or psql into an empty copy of
// the table, which then equals the original value for value and byte for byte; the CSV, the
// tab-separated text and the JSON read with Python's csv and json modules. Long text and binary
// values, NULLs, quotes, line breaks and unicode included.
#include "ConnectionDetailsFor.h"
#include "ExternalReaders.h"
#include "OdbcEnvironment.h"
#include "TDelimitedWriter.h"
#include "TJsonWriter.h"
#include "TODBCDataSet.h"
#include "TSqlInsertWriter.h"
#include "TWindowRows.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestSqliteDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

const QString SqliteSource = QStringLiteral("Round Trip SQLite");

/// A long text of every awkward kind, some hundred KiB: more than one piece of the data set.
QByteArray longText() {
    QByteArray text;
    for (int line = 0; text.size() < 300 * 1024; ++line)
        text += QStringLiteral("line %1: \"quoted\", it's; tab\there; Grüße € 😀\r\n")
                    .arg(line)
                    .toUtf8();
    return text;
}

/// Bytes of every value, some hundred KiB.
QByteArray longBytes() {
    QByteArray bytes(200 * 1024 + 7, Qt::Uninitialized);
    QRandomGenerator random(31);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

QString textLiteral(const QByteArray& text) {
    return QLatin1Char('\'') + QString::fromUtf8(text).replace(u'\'', QStringLiteral("''")) +
           QLatin1Char('\'');
}

/// The rows both databases get, as literals of the test's own: id, name, note, picture and
/// the rest, with NULLs and empty values in rows of their own.
struct TSampleRow {
    int Id;
    QString Name;
    QString Qty;
    QString Price;
    QByteArray Note;
    QByteArray Picture;
    bool NullNote = false;
    bool NullPicture = false;
};

QList<TSampleRow> sampleRows() {
    return {
        {1, QStringLiteral("plain"), QStringLiteral("3"), QStringLiteral("1.5"), "short note",
         QByteArray("\x00\xff\x10", 3)},
        {2, QStringLiteral("quote ' and \"double\", comma,\nline\tand tab"), QStringLiteral("-7"),
         QStringLiteral("-0.25"), longText(), longBytes()},
        {3, QString(), QString(), QString(), {}, {}, true, true},
        {4, QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"), "", "", false, false},
        {5, QStringLiteral("Grüße € 😀"), QStringLiteral("9007199254740993"),
         QStringLiteral("1e+300"), "ünïcödé\n", QByteArray(1, '\0')},
    };
}

QString insertOf(const TSampleRow& row, const QString& binaryOpening,
                 const QString& binaryClosing) {
    const auto orNull = [](const QString& value, const QString& literal) {
        return value.isNull() ? QStringLiteral("NULL") : literal;
    };
    return QStringLiteral("INSERT INTO items (id, name, qty, price, note, picture) VALUES "
                          "(%1, %2, %3, %4, %5, %6)")
        .arg(row.Id)
        .arg(orNull(row.Name, textLiteral(row.Name.toUtf8())), orNull(row.Qty, row.Qty),
             orNull(row.Price, row.Price),
             row.NullNote ? QStringLiteral("NULL") : textLiteral(row.Note),
             row.NullPicture
                 ? QStringLiteral("NULL")
                 : binaryOpening + QString::fromLatin1(row.Picture.toHex()) + binaryClosing);
}

/// What Python's json module reads of a file, written back with the binary columns (named in
/// the arguments) decoded from base64 to hex.
const char* const JsonReader = R"(
import base64, json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    rows = json.load(f)
binary = sys.argv[2:]
for row in rows:
    for key in binary:
        if row[key] is not None:
            row[key] = base64.b64decode(row[key], validate=True).hex()
json.dump(rows, sys.stdout)
)";

/// The rows of an open data set as a row source, from its first row to its last: the data set
/// moves, and its long values are read afresh in pieces.
class TDataSetRows : public TRowSource {
public:
    explicit TDataSetRows(TDataSet& dataSet) : FDataSet(dataSet) {}

    QList<TExportColumn> Columns() const override { return exportformat::columnsOf(FDataSet); }
    bool NextRow() override {
        if (!FStarted) {
            FStarted = true;
            FDataSet.First();
            return !FDataSet.IsEmpty();
        }
        // At the last row Next stays there and says so.
        return FDataSet.MoveBy(1) == 1;
    }
    QVariant Value(int column) override { return FDataSet.ActiveFieldValue(column); }
    bool ReadPieces(int column, const TPieceTaker& take) override {
        return exportformat::readPieces(FDataSet, FDataSet.ActiveRecord(), column, take);
    }

private:
    TDataSet& FDataSet;
    bool FStarted = false;
};

/// Writes the rows of an open data set to a file in a format; the file's path.
QString writeFile(TODBCDataSet& dataSet, const QString& path,
                  const std::function<std::unique_ptr<TFormatWriter>(QIODevice&)>& make) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    TDataSetRows rows(dataSet);
    const std::unique_ptr<TFormatWriter> writer = make(file);
    writeRows(rows, *writer);
    return path;
}

/// The rows of items (or of `sql`) through the data set, on a connection of its own.
struct ItemsDataSet {
    THdbc Db;
    TODBCDataSet DataSet;

    explicit ItemsDataSet(const std::function<void(THdbc&)>& connect, const QString& sql = {}) {
        connect(Db);
        DataSet.SethDbc(&Db);
        if (sql.isEmpty())
            DataSet.SetTable(QStringLiteral("items"));
        else
            DataSet.SetSQL(sql);
        DataSet.Open();
    }
    /// Writes the rows to `path` as INSERT statements of the connected database into items.
    QString writeSql(const QString& path) {
        const TDriverProfile& profile = Db.Profile();
        return writeFile(DataSet, path, [&](QIODevice& out) {
            return std::make_unique<TSqlInsertWriter>(
                out, TSqlLiterals::ForDatabase(profile.DbmsName, profile.IdentifierQuote),
                QStringLiteral("items"));
        });
    }
};

} // namespace

class TestExportRoundTrip : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    TestSqliteDatabase FSqlite;
    TestPostgresServer FPostgres;
    QString FPostgresDatabase;
    QTemporaryDir FFiles;

    QString path(const QString& name) const { return FFiles.filePath(name); }
    std::function<void(THdbc&)> sqlite() const {
        return
            [](THdbc& db) { setConnectionProperties(db, detailsfor::namedSource(SqliteSource)); };
    }
    std::function<void(THdbc&)> postgres() const {
        return [this](THdbc& db) { detailsfor::connectToServer(db, FPostgres, FPostgresDatabase); };
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void sqlIntoSqlite();
    void sqlIntoPostgres();
    void delimitedReadByPython_data();
    void delimitedReadByPython();
    void jsonReadByPython();
};

void TestExportRoundTrip::initTestCase() {
    QStringList statements{
        QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(100), qty "
                       "INTEGER, price DOUBLE, note TEXT, picture BLOB)")};
    for (const TSampleRow& row : sampleRows())
        statements << insertOf(row, QStringLiteral("X'"), QStringLiteral("'"));
    FSqlite.exec(statements);
    FOdbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FSqlite.path()}});
    if (!FPostgres.isAvailable())
        return;
    FPostgres.exportLibpqEnvironment();
    FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("roundtrip"));
    FPostgres.exec(FPostgresDatabase,
                   QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY, name varchar(100), "
                                  "qty bigint, price double precision, note text, picture "
                                  "bytea, amount numeric(40,12), flag boolean, day date, stamp "
                                  "timestamp(6), plain real)"));
    for (const TSampleRow& row : sampleRows())
        FPostgres.exec(FPostgresDatabase,
                       insertOf(row, QStringLiteral("'\\x"), QStringLiteral("'::bytea")));
    FPostgres.exec(FPostgresDatabase,
                   QStringLiteral("UPDATE items SET amount = -12345678901234567890.123456789012, "
                                  "flag = true, day = '2024-02-29', stamp = '2024-01-02 "
                                  "03:04:05.000001', plain = 0.1, price = 0.30000000000000004 "
                                  "WHERE id = 1"));
    FPostgres.exec(FPostgresDatabase,
                   QStringLiteral("UPDATE items SET amount = 0.000000000001, flag = false, price "
                                  "= 'NaN', plain = '-Infinity' WHERE id = 2"));
}

void TestExportRoundTrip::sqlIntoSqlite() {
    ItemsDataSet items(sqlite());
    const QString file = items.writeSql(path(QStringLiteral("items.sql")));
    const QString copy = path(QStringLiteral("copy.sqlite"));
    QCOMPARE(runReader(QStringLiteral("sqlite3"),
                       {copy, QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name "
                                             "VARCHAR(100), qty INTEGER, price DOUBLE, note TEXT, "
                                             "picture BLOB)")}),
             QByteArray());
    QCOMPARE(runReader(QStringLiteral("sqlite3"), {copy}, file), QByteArray());
    // Every value of the copy, its type included, is one of the original's, and the other way
    // round: text and blobs byte for byte.
    const QString values = QStringLiteral(
        "SELECT id, name, typeof(name), qty, typeof(qty), price, typeof(price), note, "
        "typeof(note), picture, typeof(picture) FROM %1.items");
    const QString compare = QStringLiteral("ATTACH '%1' AS original; SELECT count(*) FROM (%2 "
                                           "EXCEPT %3); SELECT count(*) FROM (%3 EXCEPT %2); "
                                           "SELECT count(*) FROM main.items;")
                                .arg(FSqlite.path(), values.arg(QStringLiteral("original")),
                                     values.arg(QStringLiteral("main")));
    QCOMPARE(runReader(QStringLiteral("sqlite3"), {copy, compare}), QByteArray("0\n0\n5\n"));
}

void TestExportRoundTrip::sqlIntoPostgres() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    ItemsDataSet items(postgres());
    const QString file = items.writeSql(path(QStringLiteral("items.pg.sql")));
    const QString copy = FPostgres.createDatabase(QStringLiteral("roundtripcopy"));
    FPostgres.exec(copy, QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY, name "
                                        "varchar(100), qty bigint, price double precision, note "
                                        "text, picture bytea, amount numeric(40,12), flag "
                                        "boolean, day date, stamp timestamp(6), plain real)"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), FPostgres.password());
    QCOMPARE(
        runReader(QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                   QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), FPostgres.host(),
                   QStringLiteral("-p"), QString::number(FPostgres.port()), QStringLiteral("-U"),
                   FPostgres.user(), QStringLiteral("-d"), copy, QStringLiteral("-f"), file},
                  {}, environment),
        QByteArray());
    // Each row as the server writes it (bytea in hex, numerics whole, doubles exactly), its
    // long values by their digest.
    const QString rows = QStringLiteral(
        "SELECT id, md5(row(items.*)::text), name, qty, price::text, amount, flag, day, stamp, "
        "plain::text, md5(note), md5(picture), note IS NULL, picture IS NULL FROM items ORDER BY "
        "id");
    const QList<QStringList> original = FPostgres.query(FPostgresDatabase, rows);
    QCOMPARE(original.size(), 5);
    QCOMPARE(FPostgres.query(copy, rows), original);
}

void TestExportRoundTrip::delimitedReadByPython_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("dialect");
    QTest::newRow("csv") << TDelimitedWriter::Comma << "excel";
    QTest::newRow("tab-separated") << TDelimitedWriter::Tab << "excel-tab";
}

void TestExportRoundTrip::delimitedReadByPython() {
    QFETCH(char, separator);
    QFETCH(QString, dialect);
    ItemsDataSet items(sqlite());
    const QString file = writeFile(
        items.DataSet, path(QStringLiteral("items.") + dialect),
        [separator](QIODevice& out) { return std::make_unique<TDelimitedWriter>(out, separator); });
    const QJsonArray read =
        QJsonDocument::fromJson(
            runReader(QStringLiteral("python3"),
                      {QStringLiteral("-c"), QLatin1String(CsvReader), file, dialect}))
            .array();
    QCOMPARE(read.size(), 6);
    QCOMPARE(read.at(0).toVariant().toStringList(),
             (QStringList{"id", "name", "qty", "price", "note", "picture"}));
    const QList<TSampleRow> samples = sampleRows();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const TSampleRow& row = samples.at(i);
        // NULL and empty text both read as empty; bytes as hex.
        QCOMPARE(
            read.at(i + 1).toVariant().toStringList(),
            (QStringList{QString::number(row.Id), row.Name, row.Qty, row.Price,
                         QString::fromUtf8(row.Note), QString::fromLatin1(row.Picture.toHex())}));
    }
}

void TestExportRoundTrip::jsonReadByPython() {
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    ItemsDataSet items(postgres(), QStringLiteral("SELECT * FROM items ORDER BY id"));
    const QString file =
        writeFile(items.DataSet, path(QStringLiteral("items.json")),
                  [](QIODevice& out) { return std::make_unique<TJsonWriter>(out); });
    const QByteArray read =
        runReader(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(JsonReader), file,
                                              QStringLiteral("picture")});
    const QJsonArray rows = QJsonDocument::fromJson(read).array();
    QCOMPARE(rows.size(), 5);
    const QList<TSampleRow> samples = sampleRows();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const TSampleRow& sample = samples.at(i);
        const QJsonObject row = rows.at(i).toObject();
        QCOMPARE(row.value("id").toInt(), sample.Id);
        QCOMPARE(row.value("name").toVariant().toString(), sample.Name);
        QCOMPARE(row.value("note").isNull(), sample.NullNote);
        QCOMPARE(row.value("note").toString().toUtf8(), sample.Note);
        QCOMPARE(row.value("picture").isNull(), sample.NullPicture);
        QCOMPARE(row.value("picture").toString().toLatin1(), sample.Picture.toHex());
    }
    // Numbers only where a reader gets them exactly.
    const QJsonObject first = rows.at(0).toObject();
    QCOMPARE(first.value("qty").toInteger(), 3);
    QCOMPARE(first.value("price").toDouble(), 0.30000000000000004);
    QCOMPARE(first.value("amount").toString(),
             QStringLiteral("-12345678901234567890.123456789012"));
    // psqlODBC hands Booleans over as text, and so does the data set.
    QCOMPARE(first.value("flag").toString(), QStringLiteral("1"));
    QCOMPARE(first.value("day").toString(), QStringLiteral("2024-02-29"));
    QCOMPARE(first.value("stamp").toString(), QStringLiteral("2024-01-02 03:04:05.000001"));
    QCOMPARE(first.value("plain").toDouble(), 0.1);
    const QJsonObject second = rows.at(1).toObject();
    QCOMPARE(second.value("price").toString(), QStringLiteral("NaN"));
    QCOMPARE(second.value("plain").toString(), QStringLiteral("-Infinity"));
    QCOMPARE(second.value("amount").toString(), QStringLiteral("0.000000000001"));
    QCOMPARE(second.value("flag").toString(), QStringLiteral("0"));
    QVERIFY(rows.at(4).toObject().value("qty").isString());
    QCOMPARE(rows.at(4).toObject().value("qty").toString(), QStringLiteral("9007199254740993"));
    QCOMPARE(rows.at(3).toObject().value("amount").isNull(), true);
}

QTEST_GUILESS_MAIN(TestExportRoundTrip)
#include "tst_exportroundtrip.moc"
