#include "RegFixtureFiles.h"
#include "RegistryReaders.h"

#include <QStringList>
#include <QTest>

namespace {

const QString ServerKey = QStringLiteral("Software\\Halvex\\OZM\\OZM-Server");

/// The settings in the order and with the defaults that the Open DB dialog reads them.
QStringList readServerSettings() {
    const auto text = [](const char* name, const QString& fallback) {
        return ReadRegistryString(registry::HKEY_LOCAL_MACHINE, ServerKey,
                                  QString::fromLatin1(name), fallback);
    };
    const auto number = [](const char* name, qint32 fallback) {
        return QString::number(ReadRegistryInteger(registry::HKEY_LOCAL_MACHINE, ServerKey,
                                                   QString::fromLatin1(name), fallback));
    };
    return {number("SelectedDatabase", 1),
            text("SQLSRVServer", QString()),
            text("SQLSRVDatabase", QStringLiteral("OZMDATA")),
            text("AccessDatabase", QString()),
            text("DatabaseUsername", QString()),
            text("DatabasePassword", QString()),
            number("ConnectionMethod", 0),
            text("ODBCDatasource", QString())};
}

} // namespace

class TestRegistryReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void settingsParseOnce();

private:
    void addFileColumns();
    void useFile(const QString& file);

    RegFixtureFiles FFiles;
};

void TestRegistryReaders::initTestCase() {
    QVERIFY(FFiles.isValid());
    // Set, so that an expansion would show.
    qputenv("TEMP", "/expanded");
}

void TestRegistryReaders::init() {
    QCOMPARE(registry::openHandleCount(), std::size_t{0});
}

// Every path through a reader, failures included, closes the key it opened.
void TestRegistryReaders::cleanup() {
    QCOMPARE(registry::openHandleCount(), std::size_t{0});
}

void TestRegistryReaders::addFileColumns() {
    QTest::addColumn<QString>("file"); // a fixture, "missing", "folder" or "pipe"
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
}

void TestRegistryReaders::useFile(const QString& file) {
    if (file == QLatin1String("missing"))
        RegFixtureFiles::useExportFile(FFiles.path(QStringLiteral("missing.reg")));
    else if (file == QLatin1String("folder"))
        RegFixtureFiles::useExportFile(FFiles.directory());
    else if (file == QLatin1String("pipe"))
        RegFixtureFiles::useExportFile(FFiles.pipe());
    else
        RegFixtureFiles::useExportFile(RegFixtureFiles::fixture(file));
}

void TestRegistryReaders::readString_data() {
    addFileColumns();
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    const QString readers = QStringLiteral("readers.reg");
    const QString fallback = QStringLiteral("OZMDATA");
    const auto row = [&](const char* tag, const QString& name, const QString& expected) {
        QTest::newRow(tag) << readers << ServerKey << name << fallback << expected;
    };
    const auto fallsBack = [&](const char* tag, const QString& file, const QString& key,
                               const QString& name) {
        QTest::newRow(tag) << file << key << name << fallback << fallback;
    };
    row("text", QStringLiteral("SQLSRVServer"), QStringLiteral("db01\\main"));
    row("empty text is no default", QStringLiteral("SQLSRVDatabase"), QString());
    row("non-ASCII and quotes", QStringLiteral("DatabasePassword"),
        QStringLiteral("p;w\"d=\u00fc"));
    row("expandable text not expanded", QStringLiteral("ExpandPath"), QStringLiteral("%TEMP%/a"));
    row("text up to an embedded zero", QStringLiteral("EmbeddedZero"), QStringLiteral("ab"));
    row("text stored without its zero", QStringLiteral("NoTerminator"), QStringLiteral("ab"));
    row("empty data of a string type", QStringLiteral("EmptyHexString"), QString());
    row("empty data of any type", QStringLiteral("EmptyBinary"), QString());
    row("value names ignore case", QStringLiteral("sqlsrvserver"), QStringLiteral("db01\\main"));
    row("default value", QString(), QStringLiteral("default value"));
    fallsBack("dword", readers, ServerKey, QStringLiteral("SelectedDatabase"));
    fallsBack("binary", readers, ServerKey, QStringLiteral("Binary"));
    fallsBack("multi-string", readers, ServerKey, QStringLiteral("Multi"));
    fallsBack("missing value", readers, ServerKey, QStringLiteral("Nothing"));
    fallsBack("missing key", readers, ServerKey + QStringLiteral("2"),
              QStringLiteral("SQLSRVServer"));
    fallsBack("missing file", QStringLiteral("missing"), ServerKey, QStringLiteral("SQLSRVServer"));
    fallsBack("folder in place of the file", QStringLiteral("folder"), ServerKey,
              QStringLiteral("SQLSRVServer"));
    fallsBack("pipe in place of the file", QStringLiteral("pipe"), ServerKey,
              QStringLiteral("SQLSRVServer"));
    QTest::newRow("key names ignore case")
        << readers << ServerKey.toUpper() << QStringLiteral("SQLSRVServer") << fallback
        << QStringLiteral("db01\\main");
}

void TestRegistryReaders::readString() {
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);

    useFile(file);
    QCOMPARE(ReadRegistryString(registry::HKEY_LOCAL_MACHINE, key, name, fallback), expected);
}

void TestRegistryReaders::readInteger_data() {
    addFileColumns();
    QTest::addColumn<qint32>("fallback");
    QTest::addColumn<qint32>("expected");

    const QString readers = QStringLiteral("readers.reg");
    const auto row = [&](const char* tag, const char* name, qint32 expected) {
        QTest::newRow(tag) << readers << ServerKey << QString::fromLatin1(name) << qint32(-7)
                           << expected;
    };
    row("dword zero", "SelectedDatabase", 0);
    row("dword all ones", "ConnectionMethod", -1);
    row("largest dword", "Max", 2147483647);
    row("text 5", "Text5", -7);
    row("four bytes of binary", "Binary4", -7);
    row("eight bytes of binary", "Binary8", -7);
    row("dword with five bytes", "LongDword", -7);
    row("dword with two bytes", "ShortDword", 0x0107);
    row("qword", "Quad", -7);
    row("big-endian dword", "BigEndian", -7);
    row("missing value", "Nothing", -7);
    row("value names ignore case", "selecteddatabase", 0);
    QTest::newRow("key names ignore case")
        << readers << ServerKey.toLower() << QStringLiteral("ConnectionMethod") << qint32(3)
        << qint32(-1);
    QTest::newRow("missing key") << readers << QStringLiteral("Software\\Halvex")
                                 << QStringLiteral("SelectedDatabase") << qint32(1) << qint32(1);
    QTest::newRow("missing file") << QStringLiteral("missing") << ServerKey
                                  << QStringLiteral("SelectedDatabase") << qint32(1) << qint32(1);
    QTest::newRow("folder in place of the file")
        << QStringLiteral("folder") << ServerKey << QStringLiteral("SelectedDatabase") << qint32(1)
        << qint32(1);
    QTest::newRow("pipe in place of the file")
        << QStringLiteral("pipe") << ServerKey << QStringLiteral("SelectedDatabase") << qint32(1)
        << qint32(1);
}

void TestRegistryReaders::readInteger() {
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(qint32, fallback);
    QFETCH(qint32, expected);

    useFile(file);
    QCOMPARE(ReadRegistryInteger(registry::HKEY_LOCAL_MACHINE, key, name, fallback), expected);
}

// Each reader opens the key afresh, yet the dialog's eight reads cost one parse of the file.
void TestRegistryReaders::settingsParseOnce() {
    const QByteArray settings("Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\OZM\\OZM-Server]\n"
                              "\"SelectedDatabase\"=dword:00000000\n"
                              "\"SQLSRVServer\"=\"db01\\\\main\"\n"
                              "\"DatabaseUsername\"=\"reader\"\n"
                              "\"ConnectionMethod\"=dword:00000001\n"
                              "\"ODBCDatasource\"=\"Shop\"\n");
    const QString name = QStringLiteral("settings.reg");
    RegFixtureFiles::useExportFile(FFiles.write(name, settings));
    const std::size_t parsed = registry::parseCount();
    QCOMPARE(readServerSettings(),
             (QStringList{"0", "db01\\main", "OZMDATA", "", "reader", "", "1", "Shop"}));
    QCOMPARE(registry::parseCount(), parsed + 1);

    // A changed file is parsed once more, and all eight come from the new version.
    FFiles.write(name, settings + "\"AccessDatabase\"=\"/data/Shop.mdb\"\n");
    QCOMPARE(readServerSettings(), (QStringList{"0", "db01\\main", "OZMDATA", "/data/Shop.mdb",
                                                "reader", "", "1", "Shop"}));
    QCOMPARE(registry::parseCount(), parsed + 2);
}

QTEST_APPLESS_MAIN(TestRegistryReaders)
#include "tst_registryreaders.moc"
