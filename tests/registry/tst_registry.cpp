#include "RegFixtureFiles.h"
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <ctime>
#include <sys/stat.h>

using namespace registry;

namespace {

const QString TestKey = QStringLiteral("Software\\Halvex\\Test");

/// Bytes of a literal, embedded zeros included, without the literal's own terminator.
template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    // N counts the terminator that the compiler adds: bytes("hello\0") is an array of 7 and yields
    // 6 bytes, the last of them the zero written in the literal.
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

/// Opening a key and reading one value the way a caller does: size first, then the data.
struct ValueRead {
    registry::Status Status = ERROR_SUCCESS;
    quint32 Type = REG_NONE;
    QByteArray Data;
};

ValueRead readValue(const QString& key, const QString& name) {
    ValueRead read;
    HKEY handle = nullptr;
    read.Status = openKey(HKEY_LOCAL_MACHINE, key.toUtf8().constData(), 0, KEY_READ, &handle);
    if (read.Status != ERROR_SUCCESS)
        return read;
    const QByteArray valueName = name.toUtf8();
    std::uint32_t size = 0;
    read.Status = queryValue(handle, valueName.constData(), &read.Type, nullptr, &size);
    if (read.Status == ERROR_SUCCESS) {
        read.Data.resize(size);
        read.Status = queryValue(handle, valueName.constData(), &read.Type,
                                 reinterpret_cast<unsigned char*>(read.Data.data()), &size);
        read.Data.resize(size);
    }
    closeKey(handle);
    return read;
}

/// The data of a value of a key that is open already.
QByteArray queryData(HKEY key, const char* name) {
    // Enough for the short values of the version tests. A longer value would fail with
    // ERROR_MORE_DATA and come back empty, just like a missing one.
    unsigned char buffer[64] = {};
    std::uint32_t size = sizeof buffer;
    if (queryValue(key, name, nullptr, buffer, &size) != ERROR_SUCCESS)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(buffer), size);
}

/// An export with `values` as the value lines of the test key.
QByteArray testKeyExport(const QByteArray& values) {
    // The caller's lines follow the section line directly and must bring their own line ends.
    return "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\Test]\n" +
           values;
}

// Tells only whether a key can be opened and closes it at once, which keeps the handle count at
// zero. An empty key arrives as "" and means the root itself.
Status openStatus(const QString& key) {
    HKEY handle = nullptr;
    const Status status =
        openKey(HKEY_LOCAL_MACHINE, key.toUtf8().constData(), 0, KEY_ALL_ACCESS, &handle);
    if (status == ERROR_SUCCESS)
        closeKey(handle);
    return status;
}

// The seed fixes the bytes, so a row that fails on garbage fails on the same garbage in the next
// run. The bound is exclusive and gives 0 to 255.
QByteArray randomBytes(quint32 seed, qsizetype size) {
    QRandomGenerator generator(seed);
    QByteArray data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(generator.bounded(256));
    return data;
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void values_data();
    void values();
    void keys_data();
    void keys();
    void querySizes();
    void handles();
    void readsAfresh();
    void fileChanges_data();
    void fileChanges();
    void handlesKeepTheirVersion();
    void cachedFileReplaced_data();
    void cachedFileReplaced();
    void damagedFiles_data();
    void damagedFiles();
    void hugeLines();
    void unreadableFile_data();
    void unreadableFile();

private:
    RegFixtureFiles FFiles;
    QMap<QString, QString> FExports;
};

void TestRegistry::initTestCase() {
    QVERIFY(FFiles.isValid());
    const QByteArray values = RegFixtureFiles::readFixture(QStringLiteral("values.reg"));
    FExports[QStringLiteral("utf8")] = RegFixtureFiles::fixture(QStringLiteral("values.reg"));
    FExports[QStringLiteral("utf8-bom")] =
        FFiles.write(QStringLiteral("bom.reg"), QByteArray("\xEF\xBB\xBF") + values);
    FExports[QStringLiteral("utf16")] =
        FFiles.write(QStringLiteral("utf16.reg"), RegFixtureFiles::toUtf16WithBom(values));
    FExports[QStringLiteral("regedit4")] = RegFixtureFiles::fixture(QStringLiteral("regedit4.reg"));
}

void TestRegistry::cleanup() {
    QCOMPARE(openHandleCount(), std::size_t{0});
}

void TestRegistry::values_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Status>("status");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");

    const auto row = [](const char* file, const char* tag, const QString& key, const char* name,
                        Status status, quint32 type, const QByteArray& data) {
        QTest::addRow("%s: %s", file, tag) << QString::fromLatin1(file) << key
                                           << QString::fromUtf8(name) << status << type << data;
    };
    // The same export as UTF-8, UTF-8 with BOM and UTF-16LE with BOM must read the same.
    for (const char* file : {"utf8", "utf8-bom", "utf16"}) {
        const auto found = [&](const char* tag, const char* name, quint32 type,
                               const QByteArray& data) {
            row(file, tag, TestKey, name, ERROR_SUCCESS, type, data);
        };
        const auto missing = [&](const char* tag, const QString& key, const char* name) {
            row(file, tag, key, name, ERROR_FILE_NOT_FOUND, REG_NONE, QByteArray());
        };
        found("text with its zero", "Plain", REG_SZ, bytes("hello\0"));
        found("default value", "", REG_SZ, bytes("default text\0"));
        found("escapes", "Escapes", REG_SZ, bytes("C:\\Data\\\"quoted\" \\n\0"));
        found("empty text", "Empty", REG_SZ, bytes("\0"));
        found("non-ASCII text", "Unicode", REG_SZ, bytes("Grüße €\0"));
        found("dword", "Number", REG_DWORD, bytes("\x0a\0\0\0"));
        found("dword upper case", "Negative", REG_DWORD, bytes("\xff\xff\xff\xff"));
        found("binary", "Binary", REG_BINARY, bytes("\x01\xab\x00\xff"));
        found("empty binary", "EmptyBinary", REG_BINARY, QByteArray());
        found("expandable text as 8-bit", "Expand", REG_EXPAND_SZ, bytes("%TEMP%/x\0"));
        found("text as hex(1)", "HexString", REG_SZ, bytes("a\xc3\xbc\0"));
        found("embedded zero kept", "EmbeddedZero", REG_SZ, bytes("ab\0c\0"));
        found("multi-string", "Multi", REG_MULTI_SZ, bytes("a\0b\0\0"));
        found("qword raw", "Quad", REG_QWORD, bytes("\x01\x02\x03\x04\x05\x06\x07\x08"));
        found("any other type raw", "Custom", 0xffff, bytes("\xaa\xbb"));
        found("odd UTF-16 byte dropped", "OddString", REG_SZ, bytes("a"));
        found("surrogates", "Surrogates", REG_SZ, bytes("\xF0\x9F\x98\x80?A\0"));
        found("continuation lines", "Continued", REG_EXPAND_SZ, bytes("ABC\0"));
        found("blanks around =", "Indented", REG_SZ, bytes("spaces around the equals sign\0"));
        found("later section overrides", "Overridden", REG_SZ, bytes("second\0"));
        found("value names ignore case", "MIXEDCASE", REG_SZ, bytes("MIXED\0"));
        row(file, "key names ignore case", QStringLiteral("SOFTWARE\\HALVEX\\test"), "Plain",
            ERROR_SUCCESS, REG_SZ, bytes("hello\0"));
        row(file, "value on the root", QString(), "RootValue", ERROR_SUCCESS, REG_SZ,
            bytes("on the root itself\0"));
        row(file, "value of a recreated key", QStringLiteral("Software\\Halvex\\Reborn"), "New",
            ERROR_SUCCESS, REG_SZ, bytes("after the deletion\0"));
        missing("deleted value", TestKey, "Deleted");
        missing("other root ignored", TestKey, "OtherRootOnly");
        missing("missing value", TestKey, "Nothing");
        missing("value deleted with its key", QStringLiteral("Software\\Halvex\\Reborn"), "Old");
        missing("missing key", QStringLiteral("Software\\Halvex\\Nothing"), "Plain");
    }
    // REGEDIT4 writes 8-bit text, also inside hex string data.
    const auto found4 = [&](const char* tag, const char* name, quint32 type,
                            const QByteArray& data) {
        row("regedit4", tag, TestKey, name, ERROR_SUCCESS, type, data);
    };
    found4("text", "Plain", REG_SZ, bytes("hello\0"));
    found4("8-bit text", "Unicode", REG_SZ, bytes("Grüße\0"));
    found4("dword", "Number", REG_DWORD, bytes("\x2a\0\0\0"));
    found4("expandable text", "Expand", REG_EXPAND_SZ, bytes("%TEMP%\0"));
    found4("multi-string", "Multi", REG_MULTI_SZ, bytes("a\0b\0\0"));
    found4("binary", "Binary", REG_BINARY, bytes("\x01\x00"));
}

void TestRegistry::values() {
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(Status, status);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);

    RegFixtureFiles::useExportFile(FExports.value(file));
    const ValueRead read = readValue(key, name);
    QCOMPARE(read.Status, status);
    if (status == ERROR_SUCCESS) {
        QCOMPARE(read.Type, type);
        QCOMPARE(read.Data, data);
    }
}

void TestRegistry::keys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<Status>("status");

    QTest::newRow("key with values") << TestKey << ERROR_SUCCESS;
    QTest::newRow("other case") << QStringLiteral("software\\HALVEX\\tEsT") << ERROR_SUCCESS;
    QTest::newRow("root itself") << QString() << ERROR_SUCCESS;
    QTest::newRow("parent without a section") << QStringLiteral("Software") << ERROR_SUCCESS;
    QTest::newRow("parent of a kept child")
        << QStringLiteral("Software\\Halvex\\Parent") << ERROR_SUCCESS;
    QTest::newRow("recreated after deletion")
        << QStringLiteral("Software\\Halvex\\Reborn") << ERROR_SUCCESS;
    QTest::newRow("deleted key") << QStringLiteral("Software\\Halvex\\Gone")
                                 << ERROR_FILE_NOT_FOUND;
    QTest::newRow("deleted with its parent")
        << QStringLiteral("Software\\Halvex\\Gone\\Child") << ERROR_FILE_NOT_FOUND;
    QTest::newRow("deleted subkey")
        << QStringLiteral("Software\\Halvex\\Parent\\Dropped") << ERROR_FILE_NOT_FOUND;
    QTest::newRow("missing key") << QStringLiteral("Software\\Halvex\\Nothing")
                                 << ERROR_FILE_NOT_FOUND;
    QTest::newRow("parent left by a deleted child")
        << QStringLiteral("Software\\Halvex\\Emptied") << ERROR_SUCCESS;
    QTest::newRow("deleted key that stood through its child")
        << QStringLiteral("Software\\Halvex\\Emptied\\Only") << ERROR_FILE_NOT_FOUND;
    QTest::newRow("deleting a missing key makes no parent")
        << QStringLiteral("Software\\Halvex\\Never") << ERROR_FILE_NOT_FOUND;
    QTest::newRow("part of a name") << QStringLiteral("Software\\Halv") << ERROR_FILE_NOT_FOUND;
    QTest::newRow("below a key") << TestKey + QStringLiteral("\\Sub") << ERROR_FILE_NOT_FOUND;
    QTest::newRow("only under another root")
        << QStringLiteral("Software\\Halvex\\UserOnly") << ERROR_FILE_NOT_FOUND;
}

void TestRegistry::keys() {
    QFETCH(QString, key);
    QFETCH(Status, status);

    RegFixtureFiles::useExportFile(FExports.value(QStringLiteral("utf16")));
    QCOMPARE(openStatus(key), status);
}

void TestRegistry::querySizes() {
    RegFixtureFiles::useExportFile(FExports.value(QStringLiteral("utf8")));
    HKEY key = nullptr;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software\\Halvex\\Test", 0, KEY_READ, &key),
             ERROR_SUCCESS);
    std::uint32_t type = REG_NONE;
    std::uint32_t size = 0;
    unsigned char buffer[16] = {};

    QCOMPARE(queryValue(key, "Plain", &type, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(type, REG_SZ);
    QCOMPARE(size, 6u);

    size = 3;
    type = REG_NONE;
    QCOMPARE(queryValue(key, "Plain", &type, buffer, &size), ERROR_MORE_DATA);
    QCOMPARE(size, 6u);
    QCOMPARE(type, REG_SZ);

    size = sizeof buffer;
    QCOMPARE(queryValue(key, "Plain", nullptr, buffer, &size), ERROR_SUCCESS);
    QCOMPARE(size, 6u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), 6), bytes("hello\0"));

    QCOMPARE(queryValue(key, "Plain", &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    QCOMPARE(queryValue(key, "Plain", nullptr, nullptr, nullptr), ERROR_SUCCESS);
    QCOMPARE(queryValue(key, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, 13u); // the default value
    size = sizeof buffer;
    QCOMPARE(queryValue(key, "Nothing", &type, buffer, &size), ERROR_FILE_NOT_FOUND);
    QCOMPARE(closeKey(key), ERROR_SUCCESS);
}

void TestRegistry::handles() {
    RegFixtureFiles::useExportFile(FExports.value(QStringLiteral("utf8")));
    HKEY parent = nullptr;
    HKEY child = nullptr;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software\\Halvex", 0, KEY_ALL_ACCESS, &parent),
             ERROR_SUCCESS);
    QCOMPARE(openKey(parent, "TEST", 0, KEY_READ, &child), ERROR_SUCCESS);
    QCOMPARE(openHandleCount(), std::size_t{2});
    std::uint32_t size = 0;
    QCOMPARE(queryValue(child, "Plain", nullptr, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, 6u);
    QCOMPARE(closeKey(child), ERROR_SUCCESS);
    QCOMPARE(closeKey(parent), ERROR_SUCCESS);
    QCOMPARE(closeKey(parent), ERROR_INVALID_HANDLE);
    QCOMPARE(queryValue(parent, "Plain", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);

    // The predefined root needs no opening and survives closing.
    QCOMPARE(closeKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "RootValue", nullptr, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, 19u);
    HKEY root = nullptr;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
    QCOMPARE(closeKey(root), ERROR_SUCCESS);

    QCOMPARE(openKey(nullptr, "Software", 0, KEY_READ, &root), ERROR_INVALID_HANDLE);
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, nullptr),
             ERROR_INVALID_PARAMETER);
    root = HKEY_LOCAL_MACHINE;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software\\Nothing", 0, KEY_READ, &root),
             ERROR_FILE_NOT_FOUND);
    QVERIFY(root == nullptr);
}

void TestRegistry::readsAfresh() {
    const QByteArray header("Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\Test]\n");
    const QString path = FFiles.write(QStringLiteral("edited.reg"), header + "\"Value\"=\"one\"\n");
    RegFixtureFiles::useExportFile(path);
    HKEY before = nullptr;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software\\Halvex\\Test", 0, KEY_READ, &before),
             ERROR_SUCCESS);

    FFiles.write(QStringLiteral("edited.reg"), header + "\"Value\"=\"two\"\n");
    // Of the same size: only a modification time of its own tells it from the first version.
    RegFixtureFiles::setModified(path, timespec{1'600'000'000, 0});
    QCOMPARE(readValue(TestKey, QStringLiteral("Value")).Data, bytes("two\0"));
    // A handle keeps what it saw when it was opened.
    unsigned char buffer[8] = {};
    std::uint32_t size = sizeof buffer;
    QCOMPARE(queryValue(before, "Value", nullptr, buffer, &size), ERROR_SUCCESS);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), size), bytes("one\0"));
    QCOMPARE(closeKey(before), ERROR_SUCCESS);

    FFiles.write(QStringLiteral("edited.reg"), QByteArray("REGEDIT4\n"));
    QCOMPARE(openStatus(TestKey), ERROR_FILE_NOT_FOUND);
    QVERIFY(QFile::remove(path));
    QCOMPARE(openStatus(TestKey), ERROR_FILE_NOT_FOUND);
}

// A file is parsed once and kept while its name, device, inode, size and modification time stay
// the same. Each row changes one of them and keeps the others; a rewrite in place that keeps the
// size and the time (possible within one tick of the file system clock) goes unseen.
void TestRegistry::fileChanges_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("newFile"); // moved over the old one, as editors save
    QTest::addColumn<long>("laterNanoseconds");

    QTest::newRow("other size, same time") << QByteArray("three") << false << 0L;
    QTest::newRow("same size, a second later") << QByteArray("two") << false << 1'000'000'000L;
    QTest::newRow("same size, a nanosecond later") << QByteArray("two") << false << 1L;
    QTest::newRow("same size and time, another file") << QByteArray("two") << true << 0L;
}

void TestRegistry::fileChanges() {
    QFETCH(QByteArray, value);
    QFETCH(bool, newFile);
    QFETCH(long, laterNanoseconds);

    // A folder of its own: no version of another row can be the one kept.
    const RegFixtureFiles files;
    QVERIFY(files.isValid());
    const QString name = QStringLiteral("changing.reg");
    const timespec before{1'600'000'000, 0};
    const QString path = files.write(name, testKeyExport("\"Value\"=\"one\"\n"));
    RegFixtureFiles::setModified(path, before);
    RegFixtureFiles::useExportFile(path);
    QCOMPARE(readValue(TestKey, QStringLiteral("Value")).Data, bytes("one\0"));
    const std::size_t parsed = parseCount();
    QCOMPARE(readValue(TestKey, QStringLiteral("Value")).Data, bytes("one\0"));
    QCOMPARE(parseCount(), parsed);

    const QByteArray content = testKeyExport("\"Value\"=\"" + value + "\"\n");
    if (newFile)
        files.replace(name, content);
    else
        files.write(name, content);
    RegFixtureFiles::setModified(path, timespec{before.tv_sec + laterNanoseconds / 1'000'000'000,
                                                laterNanoseconds % 1'000'000'000});
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    if (status.st_mtim.tv_nsec != laterNanoseconds % 1'000'000'000)
        QSKIP("the file system keeps whole seconds only");

    QCOMPARE(readValue(TestKey, QStringLiteral("Value")).Data, value + '\0');
    QCOMPARE(parseCount(), parsed + 1);
    QCOMPARE(readValue(TestKey, QStringLiteral("Other")).Status, ERROR_FILE_NOT_FOUND);
    QCOMPARE(parseCount(), parsed + 1);
}

void TestRegistry::handlesKeepTheirVersion() {
    const QString name = QStringLiteral("versions.reg");
    const QString path = FFiles.write(name, testKeyExport("\"Value\"=\"one\"\n"));
    RegFixtureFiles::useExportFile(path);
    HKEY first = nullptr;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software\\Halvex\\Test", 0, KEY_READ, &first),
             ERROR_SUCCESS);
    FFiles.write(name, testKeyExport("\"Value\"=\"second\"\n"));
    HKEY second = nullptr;
    QCOMPARE(openKey(HKEY_LOCAL_MACHINE, "Software\\Halvex\\Test", 0, KEY_READ, &second),
             ERROR_SUCCESS);
    QVERIFY(QFile::remove(path));
    QCOMPARE(openStatus(TestKey), ERROR_FILE_NOT_FOUND);

    // Each handle reads the version it was opened on, though neither is the file any more.
    QCOMPARE(queryData(first, "Value"), bytes("one\0"));
    QCOMPARE(queryData(second, "Value"), bytes("second\0"));
    // A key opened through a handle is looked up in the file as it is now.
    HKEY again = nullptr;
    QCOMPARE(openKey(first, nullptr, 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
    QCOMPARE(closeKey(first), ERROR_SUCCESS);
    QCOMPARE(queryData(second, "Value"), bytes("second\0"));
    QCOMPARE(closeKey(second), ERROR_SUCCESS);
}

void TestRegistry::cachedFileReplaced_data() {
    QTest::addColumn<QString>("replacement");

    QTest::newRow("removed") << QString();
    QTest::newRow("folder in its place") << QStringLiteral("folder");
    QTest::newRow("pipe in its place") << QStringLiteral("pipe");
}

void TestRegistry::cachedFileReplaced() {
    QFETCH(QString, replacement);

    const RegFixtureFiles files;
    QVERIFY(files.isValid());
    const QString path = files.write(QStringLiteral("replaced.reg"),
                                     RegFixtureFiles::readFixture(QStringLiteral("values.reg")));
    RegFixtureFiles::useExportFile(path);
    QCOMPARE(readValue(TestKey, QStringLiteral("Plain")).Data, bytes("hello\0"));
    const std::size_t parsed = parseCount();

    QVERIFY(QFile::remove(path));
    if (replacement == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (replacement == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(openStatus(TestKey), ERROR_FILE_NOT_FOUND);
    QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "RootValue", nullptr, nullptr, nullptr),
             ERROR_FILE_NOT_FOUND);
    QCOMPARE(parseCount(), parsed);
}

void TestRegistry::damagedFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data"); // empty: the value is not found

    const QByteArray garbled = RegFixtureFiles::readFixture(QStringLiteral("garbled.reg"));
    const auto garbledRow = [&](const char* tag, const char* name, const QByteArray& data) {
        QTest::newRow(tag) << garbled << TestKey << QString::fromLatin1(name) << data;
    };
    garbledRow("value before garbage", "Before", bytes("kept\0"));
    garbledRow("garbled redefinition keeps the value", "Number", bytes("\x01\0\0\0"));
    garbledRow("value after a truncated list", "AfterTruncated", bytes("kept too\0"));
    garbledRow("value after binary garbage", "After", bytes("kept\0"));
    garbledRow("truncated hex list", "Truncated", QByteArray());
    garbledRow("hex list cut by the end of the file", "Last", QByteArray());
    garbledRow("bad dword digit", "BadDword", QByteArray());
    garbledRow("dword too long", "LongDword", QByteArray());
    garbledRow("bad hex byte", "BadHex", QByteArray());
    garbledRow("bad hex type", "BadType", QByteArray());
    garbledRow("hex without colon", "NoColon", QByteArray());
    garbledRow("junk after the text", "TrailingJunk", QByteArray());
    garbledRow("value under a broken section", "Orphan", QByteArray());
    QTest::newRow("broken section is no key")
        << garbled << QStringLiteral("Software\\Halvex\\Broken") << QString() << QByteArray();

    const QByteArray values = RegFixtureFiles::readFixture(QStringLiteral("values.reg"));
    const qsizetype cut = values.indexOf("\"Plain\"=\"hel") + 12;
    QTest::newRow("file ends inside a line")
        << values.left(cut) << TestKey << QStringLiteral("Plain") << QByteArray();
    QTest::newRow("lines before the cut stay")
        << values.left(cut) << TestKey << QString() << bytes("default text\0");
    const QByteArray wide = RegFixtureFiles::toUtf16WithBom(values);
    QTest::newRow("UTF-16 with an odd last byte")
        << wide + 'x' << QString() << QStringLiteral("RootValue") << bytes("on the root itself\0");
    QTest::newRow("UTF-16 cut inside a character")
        << wide.left(wide.indexOf(QByteArray("\"\0P\0l\0a\0i\0n\0", 12)) - 1) << TestKey
        << QString() << bytes("default text\0");
    QTest::newRow("empty file") << QByteArray() << TestKey << QString() << QByteArray();
    QTest::newRow("cut inside the header")
        << values.left(19) << TestKey << QString() << QByteArray();
    QTest::newRow("no header") << values.mid(values.indexOf('\n')) << TestKey
                               << QStringLiteral("Plain") << QByteArray();
    QTest::newRow("binary garbage")
        << randomBytes(1, 1 << 16) << TestKey << QString() << QByteArray();
    QTest::newRow("binary garbage with a UTF-16 mark")
        << QByteArray("\xFF\xFE") + randomBytes(2, 1 << 16) << TestKey << QString() << QByteArray();
    QTest::newRow("binary garbage after the values") << values + randomBytes(3, 1 << 16) << TestKey
                                                     << QStringLiteral("Plain") << bytes("hello\0");
}

void TestRegistry::damagedFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QByteArray, data);

    RegFixtureFiles::useExportFile(FFiles.write(QStringLiteral("damaged.reg"), content));
    const ValueRead read = readValue(key, name);
    QCOMPARE(read.Status, data.isEmpty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
    QCOMPARE(read.Data, data);
}

void TestRegistry::hugeLines() {
    // A 50 MB line and a hex list continued past any sensible size are passed over; the lines
    // around them still count.
    const QString path = FFiles.write(QStringLiteral("huge.reg"), QByteArray());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Windows Registry Editor Version 5.00\n\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\Test]\n"
               "\"Before\"=\"kept\"\n\"Huge\"=\"");
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 50; ++i)
        file.write(chunk);
    file.write("\"\n\"Between\"=\"kept\"\n\"HugeHex\"=hex:00,\\\n");
    QByteArray hexLine;
    for (int i = 0; i < (1 << 19); ++i)
        hexLine += "00,";
    for (int i = 0; i < 4; ++i)
        file.write("  " + hexLine + "\\\n");
    file.write("  00\n\"After\"=\"kept\"\n");
    file.close();
    RegFixtureFiles::useExportFile(path);

    QCOMPARE(readValue(TestKey, QStringLiteral("Before")).Data, bytes("kept\0"));
    QCOMPARE(readValue(TestKey, QStringLiteral("Huge")).Status, ERROR_FILE_NOT_FOUND);
    QCOMPARE(readValue(TestKey, QStringLiteral("Between")).Data, bytes("kept\0"));
    QCOMPARE(readValue(TestKey, QStringLiteral("HugeHex")).Status, ERROR_FILE_NOT_FOUND);
    QCOMPARE(readValue(TestKey, QStringLiteral("After")).Data, bytes("kept\0"));
}

void TestRegistry::unreadableFile_data() {
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << FFiles.path(QStringLiteral("missing.reg"));
    QTest::newRow("folder in its place") << FFiles.directory();
    // Opened without blocking, then refused: no check of the path beforehand guards it.
    QTest::newRow("pipe that nobody writes") << FFiles.pipe();
}

void TestRegistry::unreadableFile() {
    QFETCH(QString, path);

    RegFixtureFiles::useExportFile(path);
    QCOMPARE(openStatus(TestKey), ERROR_FILE_NOT_FOUND);
    // The root stays there, empty.
    QCOMPARE(openStatus(QString()), ERROR_SUCCESS);
    QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "RootValue", nullptr, nullptr, nullptr),
             ERROR_FILE_NOT_FOUND);
}

QTEST_APPLESS_MAIN(TestRegistry)
#include "tst_registry.moc"
