/*
 * Tests how file versions are read from ELF files, in two ways. QueryFileVersion() and
 * FileVersionString() are asked about modules loaded into this process, while readFileVersion()
 * passes the path of a file to the fileversion functions, loaded or not. initTestCase() loads the
 * fixtures first, and FLibraries keeps them loaded for the tests after it. The file tests take
 * their input from ElfImage, or from a fixture that is changed through ElfPatch, cut short or
 * scrambled, and write it into the shared folder FDir. A test with a _data slot gets its rows from
 * there, just before it runs.
 */
#include "ElfImage.h"
#include "FileVersion.h"

#include "LoadedModules.h"
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Closes a dlopen() handle when its owner goes. unique_ptr does not call its deleter for a null
// pointer, so a failed dlopen() never reaches dlclose().
struct LibraryCloser {
    void operator()(void* library) const { dlclose(library); }
};
using LoadedLibrary = std::unique_ptr<void, LibraryCloser>;

QString versionText(const THalvFileVersion& version) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.Major)
        .arg(version.Minor)
        .arg(version.Release)
        .arg(version.Build);
}

/// The version that the stand-in reads from a file, loaded or not, as "Major.Minor.Release.Build";
/// empty when it finds no version info.
QString readFileVersion(const QString& file) {
    // The path is turned into the bytes the file system uses, since the fileversion functions take
    // a std::string and no QString.
    const std::string name = QFile::encodeName(file).toStdString();
    const std::uint32_t size = fileversion::versionInfoSize(name);
    std::vector<std::byte> info(size);
    // The read is tried even when the size is 0, so that a disagreement between the two calls
    // shows. The texts returned for such a mismatch match no expected version, so the comparison
    // fails and names the cause.
    const bool read = fileversion::readVersionInfo(name, info);
    if (size == 0)
        return read ? QStringLiteral("info without a size") : QString();
    if (!read)
        return QStringLiteral("a size without info");
    const auto fixed = fileversion::queryFixedFileInfo(info);
    if (!fixed)
        return QStringLiteral("info without fixed info");
    return versionText(THalvFileVersion(fixed->FileVersionMs >> 16, fixed->FileVersionMs & 0xFFFF,
                                        fixed->FileVersionLs >> 16, fixed->FileVersionLs & 0xFFFF));
}

// A short write counts as a failure. An existing file is emptied first, because rows of one test
// reuse the same name and a longer file from the row before must leave no tail.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that need
// content must check for it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Field access to a 64-bit ELF file held in memory, for damaging it in chosen places.
class ElfPatch {
public:
    // Works on its own copy of the bytes. No offset is checked against their size, so the file
    // must be a whole 64-bit ELF file whose headers are still right wherever they are used to find
    // something.
    explicit ElfPatch(QByteArray bytes) : FBytes(std::move(bytes)) {}

    const QByteArray& bytes() const { return FBytes; }

    // The getters return copies. A change takes effect only when the copy is handed back to the
    // matching setter.
    Elf64_Ehdr header() const { return at<Elf64_Ehdr>(0); }
    void setHeader(const Elf64_Ehdr& header) { put(0, header); }

    Elf64_Shdr section(std::uint64_t index) const { return at<Elf64_Shdr>(sectionAt(index)); }
    void setSection(std::uint64_t index, const Elf64_Shdr& section) {
        put(sectionAt(index), section);
    }

    /// Index of the section .note.fileversion.
    std::uint64_t noteSection() const {
        // A section's sh_name is an offset into the section that holds the names, which e_shstrndx
        // points out. The search therefore needs an undamaged section table and finds nothing
        // after dropSections().
        const Elf64_Shdr names = section(header().e_shstrndx);
        for (std::uint64_t index = 0; index < header().e_shnum; ++index)
            if (std::strcmp(FBytes.constData() + names.sh_offset + section(index).sh_name,
                            ".note.fileversion") == 0)
                return index;
        // Index 0 is the reserved null section in ELF, so it can stand for "not found".
        return 0;
    }

    /// Index of the program header of the first note segment.
    std::uint64_t noteSegment() const {
        for (std::uint64_t index = 0; index < header().e_phnum; ++index)
            if (segment(index).p_type == PT_NOTE)
                return index;
        // Unlike section 0, program header 0 can be a real note segment. A caller that must tell
        // the two apart has to look at the p_type of the result, as damagedModuleFile() does.
        return 0;
    }
    Elf64_Phdr segment(std::uint64_t index) const { return at<Elf64_Phdr>(segmentAt(index)); }
    void setSegment(std::uint64_t index, const Elf64_Phdr& segment) {
        put(segmentAt(index), segment);
    }

    /// Overwrites one 32-bit field of the version note record (0 name size, 1 desc size, 2 type).
    void setVersionNoteWord(int word, std::uint32_t value) {
        // Counts words from the start of the section, so the version note has to be its first
        // record. Word 1, for example, lies at bytes 4 to 7. The lookup goes through the section
        // table, so this has to come before dropSections().
        put(section(noteSection()).sh_offset + 4 * static_cast<std::uint64_t>(word), value);
    }

    /// Takes away the section table, so only the note segment can lead to the note.
    void dropSections() {
        Elf64_Ehdr h = header();
        h.e_shoff = 0;
        h.e_shnum = 0;
        h.e_shstrndx = 0;
        setHeader(h);
    }
    /// Takes away the program headers, so only the section table can lead to the note.
    void dropSegments() {
        Elf64_Ehdr h = header();
        h.e_phoff = 0;
        h.e_phnum = 0;
        setHeader(h);
    }

private:
    std::uint64_t sectionAt(std::uint64_t index) const {
        // The step between entries is taken from the header and not from sizeof. With the usual 64
        // bytes, entry 3 starts 192 bytes after e_shoff. Once e_shentsize or e_shoff is damaged,
        // section() and setSection() go astray too.
        return header().e_shoff + index * header().e_shentsize;
    }
    std::uint64_t segmentAt(std::uint64_t index) const {
        return header().e_phoff + index * header().e_phentsize;
    }
    // Copies the bytes out instead of casting the pointer, since nothing guarantees that the array
    // is aligned for T at this offset. The caller must make sure that offset + sizeof(T) stays
    // inside the array.
    template <class T> T at(std::uint64_t offset) const {
        T value{};
        std::memcpy(&value, FBytes.constData() + offset, sizeof value);
        return value;
    }
    // The non-const data() detaches FBytes from arrays that share its memory, so the array the
    // patch was made from keeps its content.
    template <class T> void put(std::uint64_t offset, const T& value) {
        std::memcpy(FBytes.data() + offset, &value, sizeof value);
    }

    QByteArray FBytes;
};

using Damage = std::function<void(ElfPatch&)>;

} // namespace

// Test columns carry their values as QVariant, which needs these types known to Qt. The macro
// specializes a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(ElfImage)

class TestFileVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadedModule_data();
    void loadedModule();
    void otherSpellingOfLoadedModule_data();
    void otherSpellingOfLoadedModule();
    void ownExecutable_data();
    void ownExecutable();
    void noLoadedModule_data();
    void noLoadedModule();
    void moduleFileName();

    void versionNoteImage_data();
    void versionNoteImage();
    void damagedModuleFile_data();
    void damagedModuleFile();
    void truncatedModuleFile();
    void scrambledModuleFile();
    void notAnElfFile_data();
    void notAnElfFile();
    void foreignVersionInfo_data();
    void foreignVersionInfo();

private:
    QString tempPath(const QString& name) const { return FDir.filePath(name); }

    // Shared by the tests of one run. QFile::link() and QFile::copy() refuse an existing target,
    // so names made with them must be used only once.
    QTemporaryDir FDir;
    // Holding these handles is what keeps the fixtures loaded. Without them the tests for loaded
    // modules would find no version.
    std::vector<LoadedLibrary> FLibraries;
};

// A failure here makes Qt Test skip the test functions, so they can count on the folder and on the
// loaded fixtures.
void TestFileVersion::initTestCase() {
    QVERIFY(FDir.isValid());
    for (const char* path : {FIXTURE_1_0_2_2, FIXTURE_0_0_0_1, FIXTURE_1_10_0_0,
                             FIXTURE_65535_0_65535_1, FIXTURE_unstamped}) {
        // RTLD_NOW resolves the symbols at once, so a library that cannot be used fails here and
        // not in a later test. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
        // afterwards.
        FLibraries.emplace_back(dlopen(path, RTLD_NOW | RTLD_LOCAL));
        QVERIFY2(FLibraries.back(), dlerror());
    }
}

void TestFileVersion::loadedModule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<qint32>>("parts");
    QTest::addColumn<QString>("text");

    QTest::newRow("1.0.2.2") << FIXTURE_1_0_2_2 << QList<qint32>{1, 0, 2, 2} << "1.0.2.2";
    QTest::newRow("0.0.0.1: only all four zero is no version")
        << FIXTURE_0_0_0_1 << QList<qint32>{0, 0, 0, 1} << "0.0.0.1";
    QTest::newRow("1.10.0.0") << FIXTURE_1_10_0_0 << QList<qint32>{1, 10, 0, 0} << "1.10.0.0";
    // 65535 fills 16 bits. Read as a signed 16-bit number it would come out as -1.
    QTest::newRow("largest parts")
        << FIXTURE_65535_0_65535_1 << QList<qint32>{65535, 0, 65535, 1} << "65535.0.65535.1";
    QTest::newRow("no version note") << FIXTURE_unstamped << QList<qint32>{0, 0, 0, 0} << "";
}

void TestFileVersion::loadedModule() {
    QFETCH(QString, path);
    QFETCH(QList<qint32>, parts);
    QFETCH(QString, text);

    const std::unique_ptr<THalvFileVersion> version = QueryFileVersion(path);
    QVERIFY(version);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE((QList<qint32>{version->Major, version->Minor, version->Release, version->Build}),
             parts);
    QCOMPARE(FileVersionString(path), text);
}

void TestFileVersion::otherSpellingOfLoadedModule_data() {
    QTest::addColumn<QString>("path");

    // The links get absolute targets, because a relative one would be resolved from the folder of
    // the link and not from the current folder.
    const QFileInfo module(FIXTURE_1_0_2_2);
    const QString link = tempPath("module-link.so");
    const QString folderLink = tempPath("folder-link");
    QVERIFY(QFile::link(module.absoluteFilePath(), link));
    QVERIFY(QFile::link(module.absolutePath(), folderLink));

    QTest::newRow("link to the module") << link;
    QTest::newRow("link to its folder") << folderLink + "/" + module.fileName();
    // Leaves the module's folder and enters it again: /a/b/m.so becomes /a/b/./../b/m.so.
    QTest::newRow("dot and dot-dot")
        << module.absolutePath() + "/./../" + module.dir().dirName() + "/" + module.fileName();
    QTest::newRow("relative") << QDir::current().relativeFilePath(module.absoluteFilePath());
}

void TestFileVersion::otherSpellingOfLoadedModule() {
    QFETCH(QString, path);
    QCOMPARE(FileVersionString(path), QStringLiteral("1.0.2.2"));
}

void TestFileVersion::ownExecutable_data() {
    QTest::addColumn<QString>("path");

    const QString program = QCoreApplication::applicationFilePath();
    QTest::newRow("application file path") << program;
    QTest::newRow("argument 0") << QCoreApplication::arguments().constFirst();
    QTest::newRow("relative") << QDir::current().relativeFilePath(program);
}

// The expected text is the version stamped into this test program itself, so the two have to
// change together.
void TestFileVersion::ownExecutable() {
    QFETCH(QString, path);
    QCOMPARE(FileVersionString(path), QStringLiteral("2.7.0.13"));
}

void TestFileVersion::noLoadedModule_data() {
    QTest::addColumn<QString>("path");

    // A stamped module file that this process has not loaded: its version is not asked for.
    const QString copy = tempPath("copy-of-1.0.2.2.so");
    QVERIFY(QFile::copy(FIXTURE_1_0_2_2, copy));
    // Proves that the copy carries a readable version. Otherwise its row could pass because the
    // note was missing and not because the module is not loaded.
    QCOMPARE(readFileVersion(copy), QStringLiteral("1.0.2.2"));

    QTest::newRow("stamped file, not loaded") << copy;
    QTest::newRow("missing file") << tempPath("missing.so");
    QTest::newRow("empty path") << QString();
    QTest::newRow("folder of a loaded module") << QFileInfo(FIXTURE_1_0_2_2).absolutePath();
    // Read as a C string, this path would end at the zero byte and name a loaded module. The whole
    // text names none, so no version may come back.
    QTest::newRow("zero byte inside") << QString(FIXTURE_1_0_2_2) + QChar(0) + "x";
}

void TestFileVersion::noLoadedModule() {
    QFETCH(QString, path);

    // A path without a loaded module gives an object with zeros and not a null pointer.
    const std::unique_ptr<THalvFileVersion> version = QueryFileVersion(path);
    QVERIFY(version);
    QCOMPARE(versionText(*version), QStringLiteral("0.0.0.0"));
    QCOMPARE(FileVersionString(path), QString());
}

void TestFileVersion::moduleFileName() {
    const QString link = tempPath("program-link");
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));
    // Asking by a link must give the same handle as asking by the program's own path, so the
    // handle stands for the module and not for the spelling.
    const fileversion::ModuleHandle program = fileversion::moduleHandle(link.toStdString());
    QVERIFY(program);
    QCOMPARE(program,
             fileversion::moduleHandle(QCoreApplication::applicationFilePath().toStdString()));

    // The module's own file, not the link it was asked for by.
    const QByteArray expected =
        QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    std::array<char, 1024> buffer{};
    QCOMPARE(fileversion::moduleFileName(program, buffer), std::size_t(expected.size()));
    QCOMPARE(QByteArray(buffer.data()), expected);

    // Too small: cut to fit, zero-terminated, and the result is the buffer's size.
    std::array<char, 5> small{};
    // The filling makes a missing terminator visible, which the zeros from the initialization
    // would hide. For the path /opt/t the five bytes become "/opt" and a zero.
    small.fill('#');
    QCOMPARE(fileversion::moduleFileName(program, small), small.size());
    QCOMPARE(QByteArray(small.data()), expected.left(4));

    QCOMPARE(fileversion::moduleFileName(program, std::span<char>()), std::size_t(0));
    QCOMPARE(fileversion::moduleFileName(fileversion::ModuleHandle{}, buffer), std::size_t(0));
    // Only the exact base address names a module; an address one byte further on does not.
    QCOMPARE(fileversion::moduleFileName(fileversion::ModuleHandle{program.Base + 1}, buffer),
             std::size_t(0));
}

void TestFileVersion::versionNoteImage_data() {
    QTest::addColumn<ElfImage>("image");
    QTest::addColumn<QString>("version");

    const QByteArray stamp = ElfImage::versionNote(1, 2, 3, 4);
    // Placed before the stamp, so the reader has to step over a foreign record: 12 bytes of
    // header, 4 of name and 20 of description put the stamp at byte 36.
    const QByteArray otherNote = ElfImage::note("GNU", NT_GNU_BUILD_ID, QByteArray(20, '\x5a'));
    const auto image = [&](bool is64, bool sections, bool segment) {
        ElfImage result;
        result.Is64 = is64;
        result.Notes = otherNote + stamp;
        result.WithSections = sections;
        result.WithSegment = segment;
        return result;
    };

    QTest::newRow("64-bit, section and segment") << image(true, true, true) << "1.2.3.4";
    QTest::newRow("64-bit, section only") << image(true, true, false) << "1.2.3.4";
    QTest::newRow("64-bit, segment only") << image(true, false, true) << "1.2.3.4";
    QTest::newRow("32-bit, section only") << image(false, true, false) << "1.2.3.4";
    QTest::newRow("32-bit, segment only") << image(false, false, true) << "1.2.3.4";
    QTest::newRow("neither") << image(true, false, false) << "";

    // Built without the segment, which would otherwise still lead to the note and hide that the
    // section was passed over. The row with another section name does the same.
    ElfImage notNote = image(true, true, false);
    notNote.SectionType = SHT_PROGBITS;
    QTest::newRow("section not of note type") << notNote << "";
    // AddressSanitizer aligns the stamp's object to 32 and pads it with zeros.
    ElfImage sanitized = image(true, true, true);
    sanitized.Alignment = 32;
    // Read as note records, 28 zero bytes are two empty ones of 12 bytes each and 4 bytes too few
    // for a third.
    sanitized.Notes += QByteArray(28, '\0');
    QTest::newRow("aligned to 32 and padded, as under AddressSanitizer") << sanitized << "1.2.3.4";
    ElfImage misaligned = image(true, true, true);
    misaligned.Alignment = 12;
    QTest::newRow("aligned to 12, no power of two") << misaligned << "";
    ElfImage otherName = image(true, true, false);
    otherName.SectionName = ".note.fileversio";
    QTest::newRow("section of another name") << otherName << "";

    const auto withNotes = [&](const QByteArray& notes) {
        ElfImage result = image(true, true, true);
        result.Notes = notes;
        return result;
    };
    // The description is the last 8 bytes of the stamp, 2 for each part. The rows below keep it
    // and change one thing about the record at a time.
    const QByteArray desc = stamp.right(8);
    QTest::newRow("other owner") << withNotes(ElfImage::note("OZN", 1, desc)) << "";
    QTest::newRow("longer owner") << withNotes(ElfImage::note("OZMX", 1, desc)) << "";
    QTest::newRow("other type") << withNotes(ElfImage::note("OZM", 2, desc)) << "";
    // Padding brings 6 bytes up to 8 again, so only the size field tells this record from a good
    // one.
    QTest::newRow("short description") << withNotes(ElfImage::note("OZM", 1, desc.left(6))) << "";
    QTest::newRow("long description") << withNotes(ElfImage::note("OZM", 1, desc + "ab")) << "";
    QTest::newRow("after a foreign note of the same size")
        << withNotes(ElfImage::note("GNU", 1, desc) + stamp) << "1.2.3.4";
    // The stamp has 24 bytes: 12 of header, 4 of name and 8 of description. Cut at 20, it loses
    // the last two parts while its header still promises them.
    QTest::newRow("cut short") << withNotes(otherNote + stamp.left(20)) << "";
    QTest::newRow("no notes") << withNotes({}) << "";
}

void TestFileVersion::versionNoteImage() {
    QFETCH(ElfImage, image);
    QFETCH(QString, version);

    const QString file = tempPath("image.so");
    QVERIFY(writeFile(file, image.bytes()));
    QCOMPARE(readFileVersion(file), version);
}

void TestFileVersion::damagedModuleFile_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("version");

    // Each way to the note alone still finds it.
    QTest::newRow("section table gone")
        << Damage([](ElfPatch& f) { f.dropSections(); }) << "1.0.2.2";
    QTest::newRow("program headers gone")
        << Damage([](ElfPatch& f) { f.dropSegments(); }) << "1.0.2.2";
    QTest::newRow("both gone") << Damage([](ElfPatch& f) {
        f.dropSections();
        f.dropSegments();
    }) << "";
    // ELF's way to store a section count too large for e_shnum: the header holds 0 and SHN_XINDEX,
    // while sh_size and sh_link of section 0 hold the real count and names index. They are copied
    // there before the header fields are overwritten.
    QTest::newRow("section count in the first entry") << Damage([](ElfPatch& f) {
        f.dropSegments();
        Elf64_Ehdr h = f.header();
        Elf64_Shdr first = f.section(0);
        first.sh_size = h.e_shnum;
        first.sh_link = h.e_shstrndx;
        f.setSection(0, first);
        h.e_shnum = 0;
        h.e_shstrndx = SHN_XINDEX;
        f.setHeader(h);
    }) << "1.0.2.2";

    // Damage to the section way, with the segment way gone.
    const auto header = [](const std::function<void(Elf64_Ehdr&)>& change) {
        // Captures change by value, since the row runs after this function has returned. The
        // header is read after dropSegments(); an older copy would bring the program headers back
        // when it is written.
        return Damage([change](ElfPatch& f) {
            f.dropSegments();
            Elf64_Ehdr h = f.header();
            change(h);
            f.setHeader(h);
        });
    };
    const auto noteSection = [](const std::function<void(Elf64_Shdr&)>& change) {
        return Damage([change](ElfPatch& f) {
            f.dropSegments();
            Elf64_Shdr s = f.section(f.noteSection());
            change(s);
            f.setSection(f.noteSection(), s);
        });
    };
    // The offset is 2^64 - 9, so adding one entry of 64 bytes wraps around to 55, which looks like
    // a place inside the file. A bounds check has to hold without that sum.
    QTest::newRow("section table past the end")
        << header([](Elf64_Ehdr& h) { h.e_shoff = ~Elf64_Off{0} - 8; }) << "";
    QTest::newRow("section count past the end")
        << header([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; }) << "";
    QTest::newRow("section entries too small")
        << header([](Elf64_Ehdr& h) { h.e_shentsize = 8; }) << "";
    // Valid indexes end at e_shnum - 1, so this is the first one outside the table.
    QTest::newRow("names index out of range")
        << header([](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; }) << "";
    QTest::newRow("section name out of range")
        << noteSection([](Elf64_Shdr& s) { s.sh_name = 0xFFFFFFFF; }) << "";
    QTest::newRow("note section past the end")
        << noteSection([](Elf64_Shdr& s) { s.sh_offset = ~Elf64_Off{0} - 2; }) << "";
    // Claims 2^40 bytes, far more than the file holds, so the size has to be checked against the
    // file before it is used.
    QTest::newRow("note section huge")
        << noteSection([](Elf64_Shdr& s) { s.sh_size = Elf64_Xword{1} << 40; }) << "";

    // Damage to the segment way, with the section way gone.
    const auto noteSegment = [](const std::function<void(Elf64_Phdr&)>& change) {
        return Damage([change](ElfPatch& f) {
            // noteSegment() looks at the program headers only, so it does not depend on the
            // section table that is dropped at the end.
            const std::uint64_t index = f.noteSegment();
            Elf64_Phdr p = f.segment(index);
            change(p);
            f.setSegment(index, p);
            f.dropSections();
        });
    };
    QTest::newRow("note segment past the end")
        << noteSegment([](Elf64_Phdr& p) { p.p_offset = ~Elf64_Off{0} - 2; }) << "";
    QTest::newRow("note segment huge")
        << noteSegment([](Elf64_Phdr& p) { p.p_filesz = Elf64_Xword{1} << 40; }) << "";
    QTest::newRow("program headers past the end") << Damage([](ElfPatch& f) {
        f.dropSections();
        Elf64_Ehdr h = f.header();
        // Leaves 4 bytes of the file for a table whose first entry alone takes 56.
        h.e_phoff = static_cast<Elf64_Off>(f.bytes().size()) - 4;
        f.setHeader(h);
    }) << "";

    // Damage to the note itself, seen from both ways.
    QTest::newRow("name size huge")
        << Damage([](ElfPatch& f) { f.setVersionNoteWord(0, 0xFFFFFFF0); }) << "";
    // Rounding 0xFFFFFFFF up to a multiple of 4 in 32 bits wraps around to 0, so a reader that
    // pads that way would take the description for an empty one.
    QTest::newRow("description size huge")
        << Damage([](ElfPatch& f) { f.setVersionNoteWord(1, 0xFFFFFFFF); }) << "";
    QTest::newRow("other byte order") << Damage([](ElfPatch& f) {
        Elf64_Ehdr h = f.header();
        // Flips only the mark in the header; the fields themselves keep their order and no longer
        // fit it.
        h.e_ident[EI_DATA] = h.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
        f.setHeader(h);
    }) << "";
    QTest::newRow("unknown class") << Damage([](ElfPatch& f) {
        Elf64_Ehdr h = f.header();
        h.e_ident[EI_CLASS] = ELFCLASSNONE;
        f.setHeader(h);
    }) << "";
}

void TestFileVersion::damagedModuleFile() {
    QFETCH(Damage, damage);
    QFETCH(QString, version);

    ElfPatch file(readFile(FIXTURE_1_0_2_2));
    QVERIFY(file.bytes().startsWith(ELFMAG));
    if (file.header().e_ident[EI_CLASS] != ELFCLASS64)
        QSKIP("the damage is placed by 64-bit ELF fields");
    // These checks make sure there is something to damage. Without them the rows that expect no
    // version would also pass on a fixture that has no note.
    QVERIFY(file.noteSection() != 0);
    QCOMPARE(file.segment(file.noteSegment()).p_type, Elf64_Word{PT_NOTE});
    damage(file);

    const QString path = tempPath("damaged.so");
    QVERIFY(writeFile(path, file.bytes()));
    QCOMPARE(readFileVersion(path), version);
}

void TestFileVersion::truncatedModuleFile() {
    // Cut at every length: either the note and everything leading to it are still there, or
    // nothing is found; never a read past the end.
    const QString path = tempPath("truncated.so");
    QVERIFY(QFile::copy(FIXTURE_1_0_2_2, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    int found = 0;
    // Shrinks one file in place, down to and including length 0. The file is opened anew by name
    // in each step, so it is read at its current length.
    for (qint64 length = file.size(); length >= 0; --length) {
        QVERIFY(file.resize(length));
        const QString version = readFileVersion(path);
        if (version.isEmpty())
            continue;
        QCOMPARE(version, QStringLiteral("1.0.2.2"));
        ++found;
    }
    // Keeps the test from passing when no length at all gives a version.
    QVERIFY(found > 0);
}

void TestFileVersion::scrambledModuleFile() {
    // Random bytes over the headers and the tables; whatever comes out, it is a version or none.
    const QByteArray original = readFile(FIXTURE_1_0_2_2);
    const ElfPatch layout(original);
    const auto tableEnd = static_cast<quint32>(original.size());
    const auto tableStart = static_cast<quint32>(layout.header().e_shoff);
    // The random range below must not be empty. Its upper end is excluded, so the last byte that
    // can be hit is the last one of the file.
    QVERIFY(tableStart < tableEnd);
    // A fixed seed gives the same damage in every run, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    const QString path = tempPath("scrambled.so");
    for (int round = 0; round < 400; ++round) {
        // Starts from the intact file in each round, so damage does not pile up beyond six bytes.
        QByteArray bytes = original;
        for (int change = 0; change < 6; ++change) {
            const quint32 at = random.bounded(2) ? random.bounded(quint32{1024})
                                                 : random.bounded(tableStart, tableEnd);
            bytes[at] = static_cast<char>(random.bounded(256));
        }
        QVERIFY(writeFile(path, bytes));
        const QString version = readFileVersion(path);
        // Three dots mark a version text. The mismatch texts of readFileVersion() have none, so a
        // size without info, or info without a size, fails here as well.
        QVERIFY2(version.isEmpty() || version.count('.') == 3, qPrintable(version));
    }
}

void TestFileVersion::notAnElfFile_data() {
    QTest::addColumn<QString>("path");

    const auto file = [this](const QString& name, const QByteArray& bytes) {
        const QString path = tempPath(name);
        return writeFile(path, bytes) ? path : QString();
    };
    QTest::newRow("empty") << file("empty", {});
    QTest::newRow("text") << file("text", "[HKEY_LOCAL_MACHINE\\Software]\n");
    QTest::newRow("magic only") << file("magic", ELFMAG);
    // A 64-bit ELF header has 64 bytes, so the magic and the class are there but the fields at the
    // end are not.
    QTest::newRow("header cut short") << file("short", readFile(FIXTURE_1_0_2_2).left(40));
    const QString fifo = tempPath("fifo");
    // Opening a fifo for reading normally blocks until a writer comes, so a reader that opens it
    // plainly would hang here. /dev/zero below is the other trap: it never reaches an end.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("fifo without a writer") << fifo;
    QTest::newRow("folder") << FDir.path();
    QTest::newRow("missing") << tempPath("missing");
    QTest::newRow("device") << "/dev/zero";
}

void TestFileVersion::notAnElfFile() {
    QFETCH(QString, path);
    QCOMPARE(readFileVersion(path), QString());
}

void TestFileVersion::foreignVersionInfo_data() {
    QTest::addColumn<QByteArray>("info");

    const QByteArray stamp = ElfImage::versionNote(1, 0, 2, 2);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << stamp.left(stamp.size() - 1);
    QTest::newRow("other owner") << ElfImage::note("GNU", 1, stamp.right(8));
}

// Hands over bytes that readVersionInfo() did not fill, so queryFixedFileInfo() has to check size
// and owner itself.
void TestFileVersion::foreignVersionInfo() {
    QFETCH(QByteArray, info);
    QVERIFY(
        !fileversion::queryFixedFileInfo(std::as_bytes(std::span(info.constData(), info.size()))));
}

// Creates a QCoreApplication, which applicationFilePath() and arguments() need, but asks for no
// display.
QTEST_GUILESS_MAIN(TestFileVersion)
#include "tst_fileversion.moc"
