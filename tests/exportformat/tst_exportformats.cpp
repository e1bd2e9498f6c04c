// The format writers on tables of cases: each kind of value in CSV, tab-separated text, JSON and
// the SQL of each database, long values handed over in small pieces that end inside characters.
#include "MemoryRows.h"
#include "TDelimitedWriter.h"
#include "TJsonWriter.h"
#include "TSqlInsertWriter.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <malloc.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Compares what the format writers put out, byte for byte, with expected files. For the value
// table, addCase stores a format, a type, a value and the expected field; eachValue makes a
// one-row source of them, written runs it through the writer that writerFor picks, and
// fileOfOneValue wraps the field in the rest of the file. Other tests cover headers, repeated
// names, early stops and write errors with sources of their own, and one measures heap use while a
// long value is streamed. The order of this list matters, because the expected SQL literals are
// looked up by the same index.
const QStringList SqlFormats{"sqlite", "postgres", "sqlserver", "access", "standard"};

/// A writer of `format` onto `out`: "csv", "tsv", "json", or the SQL of a database into a table
/// "t".
std::unique_ptr<TFormatWriter> writerFor(const QString& format, QIODevice& out) {
    if (format == QLatin1String("csv"))
        return std::make_unique<TDelimitedWriter>(out, TDelimitedWriter::Comma);
    if (format == QLatin1String("tsv"))
        return std::make_unique<TDelimitedWriter>(out, TDelimitedWriter::Tab);
    if (format == QLatin1String("json"))
        return std::make_unique<TJsonWriter>(out);
    // Nothing is rejected here: "standard", and a misspelt format too, ends up as the SQL of
    // "Other".
    const QString dbms = format == QLatin1String("sqlite")     ? QStringLiteral("SQLite")
                         : format == QLatin1String("postgres") ? QStringLiteral("PostgreSQL")
                         : format == QLatin1String("sqlserver")
                             ? QStringLiteral("Microsoft SQL Server")
                         : format == QLatin1String("access") ? QStringLiteral("ACCESS")
                                                             : QStringLiteral("Other");
    return std::make_unique<TSqlInsertWriter>(out, TSqlLiterals::ForDatabase(dbms, "\""), "t");
}

// Reading advances rows.Current, so a caller that writes the same rows again must first set it
// back to -1. The bytes are taken while the writer still exists, so writeRows itself has to have
// put out the end of the file.
QByteArray written(const QString& format, MemoryRows& rows) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<TFormatWriter> writer = writerFor(format, buffer);
    writeRows(rows, *writer);
    return buffer.data();
}

/// The whole file of one column "c" and one row whose value is written as `field`.
QByteArray fileOfOneValue(const QString& format, const QByteArray& field) {
    // Both delimited formats end their lines with CR LF, while JSON and SQL use a bare line feed.
    // The name c needs no quotes in a CSV or tab-separated header.
    if (format == QLatin1String("csv") || format == QLatin1String("tsv"))
        return "c\r\n" + field + "\r\n";
    if (format == QLatin1String("json"))
        return "[\n{\"c\":" + field + "}\n]\n";
    return "INSERT INTO \"t\" (\"c\") VALUES (" + field + ");\n";
}

// The fraction counts billionths of a second: 500000000 is written as .5 and 1000 as .000001.
QVariant stamp(int year, int month, int day, int hour, int minute, int second, quint32 nanos) {
    TSqlTimeStamp value;
    value.Year = static_cast<qint16>(year);
    value.Month = static_cast<quint16>(month);
    value.Day = static_cast<quint16>(day);
    value.Hour = static_cast<quint16>(hour);
    value.Minute = static_cast<quint16>(minute);
    value.Second = static_cast<quint16>(second);
    value.Fraction = nanos;
    return QVariant::fromValue(value);
}

// The values are streamed in the order in which eachValue_data adds its columns, and the two must
// change together. The type travels as an int, which eachValue casts back. The format in the row
// name keeps rows apart when several formats share a case name.
void addCase(const char* name, const QString& format, TFieldType type, const QVariant& value,
             const QByteArray& field) {
    QTest::addRow("%s: %s", qPrintable(format), name) << format << int(type) << value << field;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name without that ending, which then runs once
// for each row.
class TestExportFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachValue_data();
    void eachValue();
    void longTextInEveryPieceSize_data();
    void longTextInEveryPieceSize();
    void rowsUnderTheirHeader();
    void jsonKeysOfRepeatedNames();
    void namesDelimitedAsTheProgramWritesThem();
    void exactDecimalsAsJsonNumbers_data();
    void exactDecimalsAsJsonNumbers();
    void longValuesNeverHeldWhole_data();
    void longValuesNeverHeldWhole();
    void progressStopsTheWriting();
    void deviceThatTakesNothingFails();
};

void TestExportFormats::eachValue_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("field");
    using T = TFieldType;
    // An invalid QVariant stands for NULL, as distinct from an empty text or an empty byte array.
    const QVariant null;
    // Ten bytes longer than the look-ahead, so the writer has to choose between quotes and none
    // before it has seen the end of the value.
    const QByteArray longText(TDelimitedWriter::LookAhead + 10, 'x');

    // Both delimited formats share these cases. The flag swaps the separators, so that each format
    // gets its own one, which forces quotes, and the other's, which does not.
    for (const QString& csv : {QStringLiteral("csv"), QStringLiteral("tsv")}) {
        const bool tab = csv == QLatin1String("tsv");
        addCase("plain text", csv, T::ftString, "abc", "abc");
        addCase("the other separator", csv, T::ftString, tab ? "a,b" : "a\tb",
                tab ? "a,b" : "a\tb");
        addCase("its separator", csv, T::ftString, tab ? "a\tb" : "a,b",
                tab ? "\"a\tb\"" : "\"a,b\"");
        addCase("quotes", csv, T::ftString, "say \"hi\"", "\"say \"\"hi\"\"\"");
        addCase("line feed", csv, T::ftString, "a\nb", "\"a\nb\"");
        addCase("carriage return", csv, T::ftString, "a\rb", "\"a\rb\"");
        addCase("blanks kept", csv, T::ftString, " x ", " x ");
        // Quotes tell an empty text from NULL, which leaves the field bare; the memo cases below
        // keep the same distinction.
        addCase("empty text", csv, T::ftString, "", "\"\"");
        addCase("NULL text", csv, T::ftString, null, "");
        addCase("unicode", csv, T::ftString, QStringLiteral("Grüße €"), "Grüße €");
        addCase("integer", csv, T::ftInteger, 42, "42");
        addCase("NULL integer", csv, T::ftInteger, null, "");
        // This is 2^53 + 1, which a double would round to 9007199254740992, so the case fails if
        // the integer passes through a double.
        addCase("large integer", csv, T::ftLargeint, qlonglong(9007199254740993),
                "9007199254740993");
        addCase("double", csv, T::ftFloat, 0.1, "0.1");
        addCase("huge double", csv, T::ftFloat, 1e300, "1e+300");
        addCase("decimal", csv, T::ftBCD, "1234.500", "1234.500");
        addCase("Boolean", csv, T::ftBoolean, true, "True");
        addCase("date", csv, T::ftDate, QDate(2024, 1, 2), "2024-01-02");
        addCase("timestamp", csv, T::ftDateTime, stamp(2024, 1, 2, 3, 4, 5, 500000000),
                "2024-01-02 03:04:05.5");
        // The length is given because the first byte is zero, where a plain C string would end.
        addCase("bytes", csv, T::ftBytes, QByteArray("\x00\xff", 2), "00ff");
        addCase("memo", csv, T::ftMemo, QByteArray("hello"), "hello");
        addCase("memo with quotes", csv, T::ftMemo, QByteArray("a\"b,c"), "\"a\"\"b,c\"");
        addCase("empty memo", csv, T::ftMemo, QByteArray(""), "\"\"");
        addCase("NULL memo", csv, T::ftMemo, null, "");
        // The byte FF cannot occur in UTF-8 and comes out as the replacement character U+FFFD,
        // whose bytes are EF BF BD.
        addCase("memo not UTF-8", csv, T::ftMemo, QByteArray("a\xff"), "a\xEF\xBF\xBD");
        // No x needs quoting, yet quotes are expected: past the look-ahead the writer cannot rule
        // out a later separator or quote.
        addCase("memo past the look-ahead", csv, T::ftMemo, longText, '"' + longText + '"');
        addCase("blob", csv, T::ftBlob, QByteArray("\x01\x02\xfe", 3), "0102fe");
        addCase("NULL blob", csv, T::ftBlob, null, "");
    }

    const QString json = QStringLiteral("json");
    addCase("integer", json, T::ftInteger, -42, "-42");
    // 2^53 - 1 is still written as a number. The next case, 2^53 + 1, becomes a string, since a
    // reader that keeps numbers as doubles would change its last digit.
    addCase("largest exact integer", json, T::ftLargeint, qlonglong(9007199254740991),
            "9007199254740991");
    addCase("integer beyond 2^53", json, T::ftLargeint, qlonglong(9007199254740993),
            "\"9007199254740993\"");
    // 1234.5 is exact in binary, so the decimal stays a number and keeps its trailing zeros. 0.1
    // has no exact binary form and goes as a string.
    addCase("decimal a double holds", json, T::ftBCD, "1234.500", "1234.500");
    addCase("decimal no double holds", json, T::ftBCD, "0.1", "\"0.1\"");
    addCase("double", json, T::ftFloat, 0.1, "0.1");
    addCase("negative zero", json, T::ftFloat, -0.0, "-0");
    // JSON has no number for NaN or the infinities, so they are written as strings.
    addCase("NaN", json, T::ftFloat, std::nan(""), "\"NaN\"");
    addCase("infinity", json, T::ftFloat, -std::numeric_limits<double>::infinity(),
            "\"-Infinity\"");
    addCase("Boolean", json, T::ftBoolean, false, "false");
    addCase("NULL", json, T::ftString, null, "null");
    addCase("text escaped", json, T::ftString, QStringLiteral("a\"b\\c\n\t\x01/"),
            "\"a\\\"b\\\\c\\n\\t\\u0001/\"");
    addCase("unicode", json, T::ftString, QStringLiteral("Grüße €"), "\"Grüße €\"");
    addCase("date", json, T::ftDate, QDate(2024, 1, 2), "\"2024-01-02\"");
    addCase("time", json, T::ftTime, QTime(3, 4, 5), "\"03:04:05\"");
    // Four bytes make one full Base64 group and a remainder: 00 01 02 gives AAEC, and 03 gives
    // Aw==.
    addCase("bytes", json, T::ftBytes, QByteArray("\x00\x01\x02\x03", 4), "\"AAECAw==\"");
    // The literals are split before the e because a hex escape takes every hex digit that follows,
    // and \x9fe would be read as one escape.
    addCase("memo", json, T::ftMemo,
            QByteArray("Gr\xc3\xbc\xc3\x9f"
                       "e\n\"x\""),
            "\"Gr\xc3\xbc\xc3\x9f"
            "e\\n\\\"x\\\"\"");
    // C3 opens a two-byte character that never ends, so the replacement character can be written
    // only once the value is known to be over.
    addCase("memo cut inside a character", json, T::ftMemo, QByteArray("ab\xc3"),
            "\"ab\xEF\xBF\xBD\"");
    addCase("NULL memo", json, T::ftMemo, null, "null");
    addCase("empty memo", json, T::ftMemo, QByteArray(""), "\"\"");
    // The lengths 1, 2 and 5 each leave an incomplete Base64 group, with five bytes arriving as
    // pieces of three and two. None of the values holds a zero byte, so qstrlen measures them in
    // full.
    for (const char* bytes : {"\x01", "\x01\x02", "\x01\x02\x03\x04\x05"})
        addCase(qPrintable(QStringLiteral("blob of %1").arg(qstrlen(bytes))), json, T::ftBlob,
                QByteArray(bytes), '"' + QByteArray(bytes).toBase64() + '"');
    addCase("NULL blob", json, T::ftBlob, null, "null");

    const QByteArray binary("\x00\xff", 2);
    // This list and those below hold one literal for each entry of SqlFormats, in its order:
    // sqlite, postgres, sqlserver, access, standard. A new format needs an entry in each of them.
    const QList<QByteArray> binaries{"X'00ff'", "'\\x00ff'::bytea", "0x00ff", "0x00ff", "X'00ff'"};
    const QList<QByteArray> truths{"1", "TRUE", "1", "True", "TRUE"};
    const QList<QByteArray> dates{"'2024-01-02'", "'2024-01-02'", "'2024-01-02'", "#2024-01-02#",
                                  "DATE '2024-01-02'"};
    const QList<QByteArray> stamps{"'2024-01-02 03:04:05.000001'", "'2024-01-02 03:04:05.000001'",
                                   "'2024-01-02T03:04:05.000001'", "#2024-01-02 03:04:05.000001#",
                                   "TIMESTAMP '2024-01-02 03:04:05.000001'"};
    // SQLite reads 9e999 as infinity because it overflows a double, and PostgreSQL takes the
    // quoted word. The other formats write NULL.
    const QList<QByteArray> infinities{"9e999", "'Infinity'", "NULL", "NULL", "NULL"};
    const QList<QByteArray> texts{"'it''s'", "'it''s'", "N'it''s'", "'it''s'", "'it''s'"};
    for (qsizetype i = 0; i < SqlFormats.size(); ++i) {
        const QString& sql = SqlFormats.at(i);
        addCase("text", sql, T::ftString, "it's", texts.at(i));
        addCase("NULL", sql, T::ftString, null, "NULL");
        addCase("integer", sql, T::ftInteger, -7, "-7");
        // Thirty digits are more than a double can carry, so the decimal has to be written from
        // its text.
        addCase("decimal as given", sql, T::ftBCD, "-12345678901234567890.1234567890",
                "-12345678901234567890.1234567890");
        // This double needs all 17 significant digits; with fewer, it would read back as another
        // value.
        addCase("double", sql, T::ftFloat, 0.30000000000000004, "0.30000000000000004");
        addCase("infinity", sql, T::ftFloat, std::numeric_limits<double>::infinity(),
                infinities.at(i));
        addCase("Boolean", sql, T::ftBoolean, true, truths.at(i));
        addCase("date", sql, T::ftDate, QDate(2024, 1, 2), dates.at(i));
        addCase("timestamp", sql, T::ftDateTime, stamp(2024, 1, 2, 3, 4, 5, 1000), stamps.at(i));
        addCase("bytes", sql, T::ftBytes, binary, binaries.at(i));
        addCase("blob", sql, T::ftBlob, binary, binaries.at(i));
        // Taking the digits out of the expected literal leaves the empty form of each database,
        // such as X'' or 0x.
        addCase("empty blob", sql, T::ftBlob, QByteArray(""),
                QByteArray(binaries.at(i)).replace("00ff", ""));
        addCase("NULL blob", sql, T::ftBlob, null, "NULL");
        // Replacing just the inner text keeps what surrounds it, such as the N prefix of SQL
        // Server.
        addCase("memo", sql, T::ftMemo, QByteArray("a'b\nc"),
                QByteArray(texts.at(i)).replace("it''s", "a''b\nc"));
        addCase("NULL memo", sql, T::ftMemo, null, "NULL");
    }
    // The sqlite3 shell drops a carriage return before a line feed, inside literals too: such a
    // text goes as its bytes, and so does a long text whose end is not looked at.
    addCase("text with CR LF", "sqlite", T::ftString, "a\r\nb", "CAST(X'610d0a62' AS TEXT)");
    // PostgreSQL gets the same text as an ordinary literal, with the line end inside it unchanged.
    addCase("text with CR LF", "postgres", T::ftString, "a\r\nb", "'a\r\nb'");
    addCase("memo with CR LF", "sqlite", T::ftMemo, QByteArray("a\r\nb"),
            "CAST(X'610d0a62' AS TEXT)");
    // One byte over the look-ahead is the shortest length at which the SQLite writer has to turn
    // to hex, even though this text holds no carriage return.
    const QByteArray longMemo(TSqlInsertWriter::LookAhead + 1, 'y');
    addCase("memo past the look-ahead", "sqlite", T::ftMemo, longMemo,
            "CAST(X'" + longMemo.toHex() + "' AS TEXT)");
    addCase("memo past the look-ahead", "postgres", T::ftMemo, longMemo, "'" + longMemo + "'");
}

// MemoryRows keeps its default piece size of three bytes here, so a memo or blob of four bytes or
// more is handed over in several pieces.
void TestExportFormats::eachValue() {
    QFETCH(QString, format);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, field);
    MemoryRows rows;
    rows.Shape = {{QStringLiteral("c"), static_cast<TFieldType>(type)}};
    rows.Rows = {{value}};
    QCOMPARE(written(format, rows), fileOfOneValue(format, field));
}

void TestExportFormats::longTextInEveryPieceSize_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("field");
    // Characters of two, three and four bytes, and a quote.
    const QByteArray text("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"");
    // The same quote character is doubled in CSV, escaped with a backslash in JSON and left alone
    // between the single quotes of SQL.
    QTest::newRow("csv") << "csv" << QByteArray("\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"\"\"");
    QTest::newRow("json") << "json" << QByteArray("\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\\\"\"");
    QTest::newRow("sqlite") << "sqlite" << QByteArray("'" + text + "'");
}

void TestExportFormats::longTextInEveryPieceSize() {
    QFETCH(QString, format);
    QFETCH(QByteArray, field);
    // The text has 2 + 3 + 4 + 1 = 10 bytes. Sizes from 1 to 9 cut it at different places, and 10
    // and 11 hand it over in one piece. The rows are built anew each time, which also resets the
    // position.
    for (qsizetype size = 1; size <= 11; ++size) {
        MemoryRows rows;
        rows.Shape = {{QStringLiteral("c"), TFieldType::ftMemo}};
        rows.Rows = {{QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"")}};
        rows.PieceSize = size;
        QCOMPARE(written(format, rows), fileOfOneValue(format, field));
    }
}

void TestExportFormats::rowsUnderTheirHeader() {
    MemoryRows rows;
    rows.Shape = {{QStringLiteral("id"), TFieldType::ftInteger},
                  {QStringLiteral("name, first"), TFieldType::ftString}};
    rows.Rows = {{1, QStringLiteral("one")}, {2, QVariant()}};
    QCOMPARE(written(QStringLiteral("csv"), rows),
             QByteArray("id,\"name, first\"\r\n1,one\r\n2,\r\n"));
    // NextRow increments before it compares, so after two rows Current stands at 2. Without the
    // reset the next writer would find no rows.
    rows.Current = -1;
    QCOMPARE(
        written(QStringLiteral("json"), rows),
        QByteArray("[\n{\"id\":1,\"name, first\":\"one\"},\n{\"id\":2,\"name, first\":null}\n]\n"));
    rows.Current = -1;
    QCOMPARE(written(QStringLiteral("postgres"), rows),
             QByteArray("INSERT INTO \"t\" (\"id\", \"name, first\") VALUES (1, 'one');\n"
                        "INSERT INTO \"t\" (\"id\", \"name, first\") VALUES (2, NULL);\n"));
    // No rows: the header alone, an empty array, no statement.
    rows.Rows.clear();
    rows.Current = -1;
    // The comma in the second name needs no quotes here, because the separator is a tab.
    QCOMPARE(written(QStringLiteral("tsv"), rows), QByteArray("id\tname, first\r\n"));
    rows.Current = -1;
    QCOMPARE(written(QStringLiteral("json"), rows), QByteArray("[\n]\n"));
}

// The second id becomes id_2, which is also the third column's own name, so that column has to
// move on to id_2_2. Without this the object would hold a key twice.
void TestExportFormats::jsonKeysOfRepeatedNames() {
    MemoryRows rows;
    rows.Shape = {{QStringLiteral("id"), TFieldType::ftInteger},
                  {QStringLiteral("id"), TFieldType::ftInteger},
                  {QStringLiteral("id_2"), TFieldType::ftInteger}};
    rows.Rows = {{1, 2, 3}};
    QCOMPARE(written(QStringLiteral("json"), rows),
             QByteArray("[\n{\"id\":1,\"id_2\":2,\"id_2_2\":3}\n]\n"));
}

void TestExportFormats::namesDelimitedAsTheProgramWritesThem() {
    MemoryRows rows;
    rows.Shape = {{QStringLiteral("we\"ird"), TFieldType::ftInteger}};
    rows.Rows = {{1}};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer is built directly because writerFor fixes the table name to t. The blank in the
    // table name needs the delimiters, and the quote in the column name has to be doubled within
    // them.
    TSqlInsertWriter writer(buffer, TSqlLiterals::ForDatabase("SQLite", "\""), "Order Details");
    writeRows(rows, writer);
    QCOMPARE(buffer.data(),
             QByteArray("INSERT INTO \"Order Details\" (\"we\"\"ird\") VALUES (1);\n"));
}

// An empty result means that the decimal cannot be a JSON number without loss. Where it can, the
// text comes back unchanged, with its trailing zeros or exponent.
void TestExportFormats::exactDecimalsAsJsonNumbers_data() {
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QByteArray>("number");
    QTest::newRow("integer") << "12" << QByteArray("12");
    QTest::newRow("2^53") << "9007199254740992" << QByteArray("9007199254740992");
    QTest::newRow("2^53 + 1") << "9007199254740993" << QByteArray();
    // Doubles of this size lie 2048 apart, and this integer is not a multiple of 2048.
    QTest::newRow("20 digits") << "12345678901234567890" << QByteArray();
    QTest::newRow("a half") << "0.500" << QByteArray("0.500");
    QTest::newRow("a tenth") << "0.1" << QByteArray();
    QTest::newRow("negative quarter") << "-0.25" << QByteArray("-0.25");
    QTest::newRow("zero") << "0.000" << QByteArray("0.000");
    QTest::newRow("exponent") << "25E-2" << QByteArray("25E-2");
    // The value is far below the smallest subnormal double, about 4.9e-324, and would become zero.
    // 1e400 in the next row would overflow to infinity.
    QTest::newRow("least subnormal's neighbour") << "1e-400" << QByteArray();
    QTest::newRow("beyond a double") << "1e400" << QByteArray();
    // A half is exact in binary, but JSON requires a digit before the point.
    QTest::newRow("no JSON number") << ".5" << QByteArray();
}

void TestExportFormats::exactDecimalsAsJsonNumbers() {
    QFETCH(QString, decimal);
    QFETCH(QByteArray, number);
    QCOMPARE(exportformat::exactJsonNumber(decimal), number);
}

namespace {

/// One row of one long value of `size` bytes, made piece by piece as it is read: the source
/// holds one piece, so what the process holds besides is the writer's.
struct GeneratedValue : TRowSource {
    TFieldType Type;
    // The value is given in whole pieces of 1 MiB, so a size that is not a multiple of that is
    // rounded up.
    qint64 Size;
    // The highest heap use seen, sampled after each piece has been taken, while the piece itself
    // is still allocated.
    qint64 MostHeld = 0;
    bool Done = false;

    GeneratedValue(TFieldType type, qint64 size) : Type(type), Size(size) {}
    // Adds the bytes in use in the ordinary heap and those in blocks mapped on their own. glibc
    // may put large blocks in either, so one figure alone could miss a big buffer.
    static qint64 held() {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    }
    QList<TExportColumn> Columns() const override { return {{QStringLiteral("v"), Type}}; }
    // std::exchange returns the old flag, so the first call reports a row and later calls report
    // the end.
    bool NextRow() override { return !std::exchange(Done, true); }
    QVariant Value(int) override { return {}; }
    bool ReadPieces(int, const TPieceTaker& take) override {
        // Text with a quote and a line end in every piece.
        QByteArray piece(1024 * 1024, 'x');
        piece[10] = '"';
        piece[20] = '\n';
        for (qint64 given = 0; given < Size; given += piece.size()) {
            take(piece);
            MostHeld = std::max(MostHeld, held());
        }
        return true;
    }
};

} // namespace

void TestExportFormats::longValuesNeverHeldWhole_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("type");
    for (const char* format : {"csv", "json", "sqlite", "postgres"})
        for (const TFieldType type : {TFieldType::ftMemo, TFieldType::ftBlob})
            QTest::addRow("%s, %s", format, type == TFieldType::ftMemo ? "memo" : "blob")
                << format << int(type);
}

void TestExportFormats::longValuesNeverHeldWhole() {
    QFETCH(QString, format);
    QFETCH(int, type);
    // The device discards what it gets, so the output does not count as memory held by the writer,
    // as it would in a QBuffer.
    QFile sink(QStringLiteral("/dev/null"));
    QVERIFY(sink.open(QIODevice::WriteOnly));
    // 64 pieces of 1 MiB, eight times the growth allowed below, so a writer that gathered the
    // whole value would go over the limit.
    constexpr qint64 Size = 64 * 1024 * 1024;
    GeneratedValue source(static_cast<TFieldType>(type), Size);
    // Taken before the writer is built, so its own buffers count towards the growth as well.
    const qint64 before = GeneratedValue::held();
    const std::unique_ptr<TFormatWriter> writer = writerFor(format, sink);
    writeRows(source, *writer);
    // A few pieces and the look-ahead, whatever the value's size.
    QVERIFY2(source.MostHeld - before < 8 * 1024 * 1024,
             qPrintable(QString::number(source.MostHeld - before)));
}

void TestExportFormats::progressStopsTheWriting() {
    MemoryRows rows;
    rows.Shape = {{QStringLiteral("n"), TFieldType::ftInteger}};
    rows.Rows = {{1}, {2}, {3}, {4}};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TJsonWriter writer(buffer);
    // The callback gets the number of rows done: 1 lets the writing go on and 2 stops it. The
    // count returned includes the row after which it stopped.
    QCOMPARE(writeRows(rows, writer, [](qint64 done) { return done < 2; }), qint64(2));
    // After a stop the closing bracket is left out, so the file remains visibly incomplete.
    QCOMPARE(buffer.data(), QByteArray("[\n{\"n\":1},\n{\"n\":2}"));
}

void TestExportFormats::deviceThatTakesNothingFails() {
    MemoryRows rows;
    rows.Shape = {{QStringLiteral("n"), TFieldType::ftInteger}};
    rows.Rows = {{1}};
    QBuffer buffer;
    // A buffer opened for reading refuses each write. The writer is built outside the checked
    // expression, so the exception has to come from writeRows and not from the constructor.
    buffer.open(QIODevice::ReadOnly);
    TDelimitedWriter writer(buffer, TDelimitedWriter::Comma);
    QVERIFY_THROWS_EXCEPTION(EWriteError, writeRows(rows, writer));
}

// Creates a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestExportFormats)
#include "tst_exportformats.moc"
