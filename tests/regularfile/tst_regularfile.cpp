/*
 * Checks that RegularFile opens regular files and links to them, and refuses the other kinds of
 * path tried here. initTestCase fills a temporary folder once, before the rows run; opens_data
 * builds paths into that folder, and opens takes one row at a time. The names and sizes in the
 * rows must therefore match what initTestCase made.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using regularfile::RegularFile;

class TestRegularFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opens_data();
    void opens();

private:
    QByteArray path(const char* name) const { return QFile::encodeName(FDir.filePath(name)); }

    QTemporaryDir FDir;
};

void TestRegularFile::initTestCase() {
    QVERIFY(FDir.isValid());
    QFile file(FDir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("seven b"), 7);
    file.close();
    QFile empty(FDir.filePath(QStringLiteral("empty")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QVERIFY(
        QFile::link(FDir.filePath(QStringLiteral("file")), FDir.filePath(QStringLiteral("link"))));
    QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(path("fifo").constData(), 0600), 0);
}

void TestRegularFile::opens_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<quint64>("size");

    QTest::newRow("regular file") << path("file") << true << quint64{7};
    QTest::newRow("empty file") << path("empty") << true << quint64{0};
    // Seven is the length of "seven b" from initTestCase: the size expected is the target's, not
    // the link's own.
    QTest::newRow("link to a file") << path("link") << true << quint64{7};
    QTest::newRow("missing") << path("missing") << false << quint64{0};
    QTest::newRow("folder") << path("folder") << false << quint64{0};
    // A blocking open would wait here for a writer that never comes.
    QTest::newRow("pipe that nobody writes") << path("fifo") << false << quint64{0};
    QTest::newRow("device") << QByteArray("/dev/zero") << false << quint64{0};
    QTest::newRow("empty path") << QByteArray() << false << quint64{0};
    // The length 5 counts the zero, the dot and three letters. Without it QByteArray would stop at
    // the zero and the row would name the existing file.
    QTest::newRow("zero byte after a file's path")
        << path("file") + QByteArray("\0.reg", 5) << false << quint64{0};
}

void TestRegularFile::opens() {
    QFETCH(QByteArray, path);
    QFETCH(bool, opens);
    QFETCH(quint64, size);

    // The size goes along because a view made from the pointer alone would end at the first zero
    // byte.
    const RegularFile file(
        std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
    QCOMPARE(file.IsOpen(), opens);
    if (!opens) {
        QCOMPARE(file.Descriptor(), -1);
        return;
    }
    QCOMPARE(file.Size(), size);
    QVERIFY(S_ISREG(file.Status().st_mode));
    // No child process may inherit it.
    QVERIFY(::fcntl(file.Descriptor(), F_GETFD) & FD_CLOEXEC);
}

QTEST_APPLESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
