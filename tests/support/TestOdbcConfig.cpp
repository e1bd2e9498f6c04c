/*
 * Builds a private unixODBC configuration in a temporary folder and points the process's
 * environment variables at it. The constructor writes the ini files, sets the variables and then
 * proves that the driver manager reads them; data sources added later rewrite the matching
 * odbc.ini as a whole. What the driver manager remembers beyond one configuration is mirrored in a
 * single ProcessState, which the constructor and add consult to refuse changes that would not take
 * effect.
 */
#include "TestOdbcConfig.h"

#include "OdbcDriverPaths.h"
#include "OdbcTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <odbcinst.h>

#include <array>
#include <optional>
#include <stdexcept>

namespace testsupport {

namespace {

/// What outlives one configuration: the driver manager keeps the folder and the trace setting
/// for the whole process, and its value cache remembers what each data source name stood for.
struct ProcessState {
    // Empty until the first configuration picks a path; kept after the folder is deleted, so that
    // the next one uses the same path.
    QString Folder;
    // Unset until a configuration has been constructed successfully.
    std::optional<TestOdbcConfig::Trace> Trace;
    // True while a configuration exists.
    bool Configured = false;
    QHash<QString, QString> SourceContents; // lower-case name -> driver and attributes
    // Counts the checks made, to give each one a name and a fallback value not used before.
    int Verifications = 0;
};

ProcessState& process() {
    static ProcessState State;
    return State;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
// previous ini file as it was.
void writeFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// Refuses names that are empty or hold characters with a meaning in ini syntax. A data source
// called "a]b", for instance, would end its section header early.
void requireIniText(const QString& text, const QString& what) {
    if (text.isEmpty() || text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(']')) ||
        text.contains(QLatin1Char('=')) || text.contains(QLatin1Char('\n')))
        throw std::invalid_argument(
            QStringLiteral("%1 \"%2\" cannot stand in an ini file").arg(what, text).toStdString());
}

} // namespace

TestOdbcConfig::TestOdbcConfig(Trace trace) : FTrace(trace) {
    ProcessState& state = process();
    // Both refusals come before anything is touched, so the configuration that is in use keeps its
    // files.
    if (state.Configured)
        throw std::logic_error("only one TestOdbcConfig may exist at a time");
    if (state.Trace && *state.Trace != trace)
        throw std::logic_error("the driver manager keeps its trace setting for the whole process: "
                               "the first TestOdbcConfig of the process chooses it");
    if (state.Folder.isEmpty()) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ozm-odbc-XXXXXX"));
        if (!dir.isValid())
            throw std::runtime_error("cannot create a temporary ODBC configuration folder");
        // The folder has to outlive this local object, which would otherwise delete it at the end
        // of the block.
        dir.setAutoRemove(false);
        state.Folder = dir.path();
    }
    // From here on a failure removes the folder again but keeps its path, so a later attempt
    // starts from the same place. The trace path may have at most 63 bytes, leaving one for the
    // terminating zero: under /tmp it has 4 + 16 + 10 = 30.
    try {
        // The driver manager copies TraceFile into a 64-byte buffer.
        if (trace == Trace::on && traceFile().toLocal8Bit().size() >= 64)
            throw std::runtime_error(QStringLiteral("trace file path too long for unixODBC: %1")
                                         .arg(traceFile())
                                         .toStdString());
        // Creates the configuration folder too when an earlier destructor has removed it.
        if (!QDir().mkpath(homeFolder()))
            throw std::runtime_error(
                QStringLiteral("cannot create %1").arg(homeFolder()).toStdString());
        writeDriverFile();
        writeDataSources(folder() + QStringLiteral("/odbc.ini"), {});
        writeDataSources(homeFolder() + QStringLiteral("/.odbc.ini"), {});
        // The variables must be set before the verification below, which makes this
        // configuration's first ODBC call.
        qputenv("ODBCSYSINI", QFile::encodeName(folder()));
        qputenv("ODBCINI", QFile::encodeName(homeFolder() + QStringLiteral("/.odbc.ini")));
        qputenv("HOME", QFile::encodeName(homeFolder()));
        // An inherited value could make unixODBC look for the driver file under another name.
        qunsetenv("ODBCINSTINI");
        verifyDriverManagerReadsHere();
    } catch (...) {
        QDir(folder()).removeRecursively();
        throw;
    }

    // Recorded only after success, so a failed construction neither fixes the trace setting nor
    // blocks the next attempt.
    state.Trace = trace;
    state.Configured = true;
}

TestOdbcConfig::~TestOdbcConfig() {
    // Takes the home folder along, as it lies inside. The path, the trace setting and the known
    // source contents stay in ProcessState.
    QDir(folder()).removeRecursively();
    process().Configured = false;
}

QString TestOdbcConfig::folder() const {
    return process().Folder;
}

QString TestOdbcConfig::homeFolder() const {
    return folder() + QStringLiteral("/home");
}

QString TestOdbcConfig::traceFile() const {
    return folder() + QStringLiteral("/trace.log");
}

void TestOdbcConfig::writeDriverFile() const {
    // ConfigurationFolder is there for verifyDriverManagerReadsHere, which reads it back to
    // recognise this file.
    QString text =
        QStringLiteral("[ODBC]\nTrace=%1\nTraceFile=%2\nConfigurationFolder=%3\n")
            .arg(tracing() ? QStringLiteral("Yes") : QStringLiteral("No"), traceFile(), folder());
    const std::array<std::pair<QString, QString>, 4> registered{{
        {QStringLiteral("SQLite3"), drivers::sqlite()},
        {QStringLiteral("SQL Server"), drivers::postgres()},
        {QStringLiteral("Microsoft Access Driver (*.mdb)"), drivers::mdbTools()},
        {QStringLiteral("PostgreSQL"), drivers::postgres()},
    }};
    // A driver that is not installed has an empty path and gets no section.
    for (const auto& [name, library] : registered) {
        if (!library.isEmpty())
            text += QStringLiteral("\n[%1]\nDriver=%2\n").arg(name, library);
    }
    writeFile(folder() + QStringLiteral("/odbcinst.ini"), text);
}

void TestOdbcConfig::verifyDriverManagerReadsHere() const {
    const int check = ++process().Verifications;
    // odbc.ini: a data source of a name never used before is listed only when the driver
    // manager reads this folder; the list of names is read afresh on every enumeration.
    const QString systemFile = folder() + QStringLiteral("/odbc.ini");
    // The second check in a process, for example, looks for "TestOdbcConfig probe 2" and falls
    // back to "unread-2".
    const QString probe = QStringLiteral("TestOdbcConfig probe %1").arg(check);
    writeDataSources(systemFile, {{probe, QStringLiteral("SQLite3"), {}}});
    const bool listed = OdbcTestEnvironment().systemDataSources().contains(probe);
    // The probe is removed before the result is judged, so it never stays behind as a data source.
    writeDataSources(systemFile, {});
    // odbcinst.ini: a default of its own makes the lookup miss the driver manager's value cache.
    const QByteArray fallback = QStringLiteral("unread-%1").arg(check).toUtf8();
    std::array<char, 1024> value{};
    // Returns the fallback when the key is not found, and that can never equal the folder's path.
    SQLGetPrivateProfileString("ODBC", "ConfigurationFolder", fallback.constData(), value.data(),
                               int(value.size()), "odbcinst.ini");
    if (!listed || QString::fromLocal8Bit(value.data()) != folder())
        throw std::logic_error(
            "the ODBC driver manager already chose its configuration folder: construct "
            "TestOdbcConfig before the first ODBC call of the test process");
}

void TestOdbcConfig::addSystemDataSource(const QString& name, const QString& driver,
                                         const OdbcAttributes& attributes) {
    add(FSystemSources, folder() + QStringLiteral("/odbc.ini"), {name, driver, attributes});
}

void TestOdbcConfig::addUserDataSource(const QString& name, const QString& driver,
                                       const OdbcAttributes& attributes) {
    add(FUserSources, homeFolder() + QStringLiteral("/.odbc.ini"), {name, driver, attributes});
}

void TestOdbcConfig::removeSystemDataSource(const QString& name) {
    // Names compare without regard to case, as in add. The entry in SourceContents stays, so
    // adding the name again with other settings still throws.
    FSystemSources.removeIf([&](const DataSource& source) {
        return source.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    writeDataSources(folder() + QStringLiteral("/odbc.ini"), FSystemSources);
}

void TestOdbcConfig::add(QList<DataSource>& sources, const QString& file,
                         const DataSource& source) {
    requireIniText(source.Name, QStringLiteral("data source name"));
    requireIniText(source.Driver, QStringLiteral("driver name"));
    // The driver and attributes joined in order, such as "SQLite3" and "Database=a.db" on two
    // lines. The same attributes in another order therefore count as other content.
    QString content = source.Driver;
    for (const auto& [key, value] : source.Attributes) {
        requireIniText(key, QStringLiteral("attribute name"));
        content += QStringLiteral("\n%1=%2").arg(key, value);
    }
    const QString key = source.Name.toLower();
    // One table serves system and user sources alike, so a name used for one kind cannot take
    // other content in the other.
    auto& contents = process().SourceContents;
    if (contents.contains(key) && contents.value(key) != content)
        throw std::logic_error(
            QStringLiteral("data source \"%1\" was already used with other settings in this "
                           "process, and the driver manager caches them: use a fresh name")
                .arg(source.Name)
                .toStdString());
    contents.insert(key, content);

    // Adding a name again replaces its entry and moves it to the end, so the file never holds two
    // sections for one source.
    sources.removeIf([&](const DataSource& other) {
        return other.Name.compare(source.Name, Qt::CaseInsensitive) == 0;
    });
    sources.append(source);
    writeDataSources(file, sources);
}

// Replaces the whole file with the given sources; an empty list leaves an empty file, which is how
// the constructor and the probe reset it.
void TestOdbcConfig::writeDataSources(const QString& file, const QList<DataSource>& sources) {
    QString text;
    for (const DataSource& source : sources) {
        text += QStringLiteral("[%1]\nDriver=%2\n").arg(source.Name, source.Driver);
        for (const auto& [key, value] : source.Attributes)
            text += QStringLiteral("%1=%2\n").arg(key, value);
        text += QLatin1Char('\n');
    }
    writeFile(file, text);
}

QString TestOdbcConfig::traceText() const {
    // A trace file that does not exist yet reads as empty text.
    QFile file(traceFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TestOdbcConfig::clearTrace() {
    // Empties the file instead of deleting it; a missing file is already clear.
    if (QFile::exists(traceFile()) && !QFile::resize(traceFile(), 0))
        throw std::runtime_error("cannot clear the driver manager trace");
}

} // namespace testsupport
