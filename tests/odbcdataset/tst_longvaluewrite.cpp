// A long value of one row written alone (TDataSet::WriteValue) on each driver set-up: text and
// bytes from their source in pieces as the statement runs, from a file larger than a piece,
// NULL; the row found by its key, the whole table compared before and after.
#include "IntegrityTables.h"
#include "OdbcEnvironment.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtTest>

#include <array>
#include <memory>
#include <optional>

using namespace testsupport;

namespace {

using View = EditedView;

/// More than one piece of a streamed value (1 MiB).
constexpr qint64 FileBytes = 1536 * 1024 + 7;

/// A source of `bytes`, read as a file would be: in the pieces asked for.
std::shared_ptr<TDataSet::TValueSource> sourceOf(const QByteArray& bytes) {
    auto source = std::make_shared<TDataSet::TValueSource>();
    source->Size = bytes.size();
    auto at = std::make_shared<qint64>(0);
    source->Read = [bytes, at](char* into, qint64 room) {
        const qint64 piece = std::min<qint64>(room, bytes.size() - *at);
        std::memcpy(into, bytes.constData() + *at, static_cast<size_t>(piece));
        *at += piece;
        return piece;
    };
    return source;
}

/// A source that reads `file` as the statement runs; the file stays open while it lives.
std::shared_ptr<TDataSet::TValueSource> sourceOf(const std::shared_ptr<QFile>& file) {
    auto source = std::make_shared<TDataSet::TValueSource>();
    source->Size = file->size();
    source->Read = [file](char* into, qint64 room) { return file->read(into, room); };
    return source;
}

} // namespace

class TestLongValueWrite : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;
    std::optional<IntegrityTables> FTables;

    /// The value of `column` in the row of id 2, as hex digits of its bytes; "NULL" for NULL.
    QString heldHex(const QString& driver, const QString& table, const QString& column) {
        const bool sqlite = EditingDrivers::isSqlite(driver);
        const QString bytes =
            sqlite ? QStringLiteral("lower(hex(%1))").arg(column)
            : column == QLatin1String("note")
                ? QStringLiteral("encode(convert_to(%1, 'UTF8'), 'hex')").arg(column)
                : QStringLiteral("encode(%1, 'hex')").arg(column);
        return FDrivers
            ->query(driver, QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 'NULL' ELSE %2 END "
                                           "FROM %3 WHERE id = 2")
                                .arg(column, bytes, table))
            .value(0)
            .value(0);
    }

private Q_SLOTS:
    void initTestCase() {
        // A data source name takes at most 32 characters.
        FDrivers.emplace(FOdbc, QStringLiteral("LongWrite"));
        FTables.emplace(*FDrivers);
    }
    void cleanupTestCase() { odbc::Environment::Release(); }
    void writesOnlyThatValue_data();
    void writesOnlyThatValue();
    void readOnlyRefuses();
};

void TestLongValueWrite::writesOnlyThatValue_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("column");
    // What goes in: "text", "file" (bytes from a file larger than a piece), "empty", "NULL".
    QTest::addColumn<QString>("what");
    // The table read in windows by its key, or through the driver's cursor.
    QTest::addColumn<bool>("windows");
    const QList<std::array<const char*, 3>> cases{{"memo from text", "note", "text"},
                                                  {"memo to NULL", "note", "NULL"},
                                                  {"picture from a file", "data", "file"},
                                                  {"picture emptied", "data", "empty"},
                                                  {"picture to NULL", "data", "NULL"}};
    for (const char* driver : {"sqlite", "postgres", "generated"})
        for (const bool windows : {true, false})
            for (const auto& [title, column, what] : cases)
                QTest::addRow("%s, %s%s", driver, title, windows ? "" : ", driver's cursor")
                    << driver << column << what << windows;
}

void TestLongValueWrite::writesOnlyThatValue() {
    QFETCH(QString, driver);
    QFETCH(QString, column);
    QFETCH(QString, what);
    QFETCH(bool, windows);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    QStringList columns;
    const QString table = FTables->kindsTable(driver, columns);
    const Snapshot before = FTables->take(driver, table, columns, QStringLiteral("id"));
    QByteArray written;
    std::shared_ptr<TDataSet::TValueSource> source;
    QTemporaryFile file;
    if (what == QLatin1String("text")) {
        written = QByteArrayLiteral("mended 'memo'\r\nwith a second line");
        source = sourceOf(written);
    } else if (what == QLatin1String("file")) {
        written.resize(FileBytes);
        for (char& byte : written)
            byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
        QVERIFY(file.open());
        file.write(written);
        file.close();
        auto opened = std::make_shared<QFile>(file.fileName());
        QVERIFY(opened->open(QIODevice::ReadOnly));
        source = sourceOf(opened);
    } else if (what == QLatin1String("empty")) {
        source = sourceOf(QByteArray());
    }
    View view;
    FDrivers->connectTo(driver, view.Db);
    view.DataSet.SetReadsInKeyWindows(windows);
    view.openTable(table, true);
    QCOMPARE(view.DataSet.ReadingKeyWindows(), windows);
    QVERIFY(view.goTo(QStringLiteral("2")));
    const int field = columns.indexOf(column);
    view.DataSet.WriteValue(field, source);
    // The row shows as the database now holds it.
    QCOMPARE(view.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(view.DataSet.Fields(0)->DisplayText(), QStringLiteral("2"));
    QCOMPARE(view.DataSet.ActiveFieldValue(field).isNull(), !source);

    Snapshot after = FTables->take(driver, table, columns, QStringLiteral("id"));
    QCOMPARE(after.size(), before.size());
    // Everything but the one value is as it was, to the byte.
    const auto at = columns.indexOf(column);
    after[1][at] = before[1][at];
    QCOMPARE(after, before);
    QCOMPARE(heldHex(driver, table, column),
             source ? QString::fromLatin1(written.toHex()) : QStringLiteral("NULL"));

    // Taken back, the old value was read whole before it was written over.
    QVERIFY(view.DataSet.CanUndo());
    QCOMPARE(view.DataSet.UndoText(),
             QStringLiteral("Undo the change of %1 in row id = 2").arg(column));
    view.DataSet.Undo();
    QCOMPARE(FTables->take(driver, table, columns, QStringLiteral("id")), before);
    QCOMPARE(view.DataSet.ActiveFieldValue(field).isNull(), false);

    // The row written beside the cursor takes a change typed in the grid all the same (found by
    // its key: psqlODBC's cursor would take it for changed by someone else).
    view.DataSet.WriteValue(field, nullptr);
    view.field(QStringLiteral("padded"))->SetText(QStringLiteral("typed"));
    view.DataSet.Post();
    QCOMPARE(
        FDrivers->query(driver, QStringLiteral("SELECT padded FROM %1 WHERE id = 2").arg(table)),
        QList<QStringList>{{QStringLiteral("typed")}});
}

void TestLongValueWrite::readOnlyRefuses() {
    QStringList columns;
    const QString table = FTables->kindsTable(QStringLiteral("sqlite"), columns);
    const Snapshot before = FTables->take(QStringLiteral("sqlite"), table, columns, "id");
    View view;
    FDrivers->connectTo(QStringLiteral("sqlite"), view.Db);
    view.openTable(table, false);
    QVERIFY(view.goTo(QStringLiteral("2")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             view.DataSet.WriteValue(columns.indexOf("note"), nullptr));
    QCOMPARE(FTables->take(QStringLiteral("sqlite"), table, columns, "id"), before);
}

QTEST_MAIN(TestLongValueWrite)
#include "tst_longvaluewrite.moc"
