/*
 * Runs the benchmark from the parent process and prints its report. runParent sets up a temporary
 * folder and the environment, has Targets prepare the databases, then starts one child for each
 * contender, target and round, and merges the rounds. A child gets its task as arguments,
 * environment and a line of JSON on standard input, and answers with a marked line on standard
 * output. The folder has to come before any ODBC call, because the driver manager finds its
 * configuration through the environment set there. An unavailable target or a failed child does
 * not stop the run, but makes the exit code 1.
 */
#include "ParentRun.h"

#include "BenchTable.h"
#include "ChildResult.h"
#include "Contender.h"
#include "ErrorText.h"
#include "Interrupt.h"
#include "PostgresServer.h"
#include "Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

// Goes to standard error so that standard output carries the report alone and can be redirected to
// a file.
void progress(const QString& text) {
    std::fprintf(stderr, "==> %s\n", qPrintable(text));
    std::fflush(stderr);
}

// The timer counts whole milliseconds; the cast keeps the fraction, so 1234 ms reads "1.2 s".
QString seconds(const QElapsedTimer& timer) {
    return QString::number(double(timer.elapsed()) / 1000, 'f', 1) + QStringLiteral(" s");
}

/// The run's own temporary folder, inherited by the children through the environment: the ODBC
/// configuration, so that the driver manager reads no odbc.ini or odbcinst.ini of the machine
/// (the drivers go by absolute path, so the files stay empty), and Qt's runtime folder when the
/// session has none.
class RunFolder {
public:
    RunFolder() : FFolder(QDir::tempPath() + QStringLiteral("/ozm-bench-XXXXXX")) {
        if (!FFolder.isValid())
            throw std::runtime_error("cannot create a temporary folder for the run");
        // QTemporaryDir removes the folder only in its destructor, so the removal is also
        // registered as a command with the interrupt module. The "--" ends rm's options, whatever
        // the path looks like.
        FCleanup.emplace(QStringList{QStandardPaths::findExecutable(QStringLiteral("rm")),
                                     QStringLiteral("-rf"), QStringLiteral("--"), FFolder.path()});
        Write(QStringLiteral("odbcinst.ini"), "[ODBC]\nTrace=No\n");
        Write(QStringLiteral("odbc.ini"), "");
        // unixODBC looks for odbcinst.ini in the folder ODBCSYSINI names, while ODBCINI names a
        // file. An inherited ODBCINSTINI could still select another driver file, so it is removed.
        qputenv("ODBCSYSINI", QFile::encodeName(FFolder.path()));
        qputenv("ODBCINI", QFile::encodeName(FFolder.filePath(QStringLiteral("odbc.ini"))));
        qunsetenv("ODBCINSTINI");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = FFolder.filePath(QStringLiteral("runtime"));
            // A runtime folder is expected to be accessible to its owner alone, hence the explicit
            // permissions.
            QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }

private:
    void Write(const QString& name, const QByteArray& text) {
        QFile file(FFolder.filePath(name));
        // Comparing sizes catches a short write as well as an error, which gives -1. The empty
        // odbc.ini passes, as 0 bytes written equals its size.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }

    QTemporaryDir FFolder;
    // Declared after FFolder and so destroyed before it: the command is given up while the folder
    // still exists.
    std::optional<interrupt::CleanupCommand> FCleanup;
};

/// Reads a file once, so that the first contender does not pay for the disk.
void readThrough(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is passed over, since reading ahead affects only the timing and
    // not the result.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads pieces of 1 MiB and drops them; an empty piece means the end of the file or a read
    // error, and either ends the loop.
    while (!file.read(1 << 20).isEmpty()) {
    }
}

/// Reads a SQLite target's file again before each contender, so that none pays for pages
/// the kernel dropped since the last one ran.
void warmUp(const Target& target) {
    // Must match the spelling PrepareSqlite writes. The comparison heeds case, so PostgreSQL's
    // "DATABASE=bench" does not match and no file named bench is looked for.
    static const QString Prefix = QStringLiteral("Database=");
    for (const QString& attribute : target.Attributes)
        if (attribute.startsWith(Prefix))
            readThrough(attribute.mid(Prefix.size()));
}

// Runs one child to its end and reports trouble in the returned ChildResult's Error rather than by
// an exception, so the remaining runs go on. The contender and target are filled in first, so that
// a failure can be told apart in the report.
ChildResult measureInChild(const Options& options, const QString& contender, const Target& target) {
    ChildResult failed;
    failed.Contender = contender;
    failed.Target = target.Key;

    QProcess process;
    // The child's messages appear at once on the parent's standard error, while its standard
    // output is kept for reading the result.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The wrapper, if any, becomes the program and the benchmark its argument: with "valgrind
    // --tool=callgrind" the process started is valgrind, followed by that option, this program's
    // path and the child's arguments. With no wrapper this program is the first item.
    QStringList command = options.ChildWrapper;
    command << QCoreApplication::applicationFilePath()
            << options.ChildArguments(contender, target.Key);
    process.start(command.constFirst(), command.mid(1));
    if (!process.waitForStarted()) {
        failed.Error = QStringLiteral("the child process did not start: ") + process.errorString();
        return failed;
    }
    // Known to the interrupt module only while the child runs; it is set back to 0 afterwards
    // because the system may give the number to another process.
    interrupt::setChild(pid_t(process.processId()));
    process.write(target.ToJson() + '\n');
    // The child sees the end of its input once the pending line has been written.
    process.closeWriteChannel();
    // -1 lifts the default limit of 30 seconds, which a long walk could exceed. Waiting also moves
    // the child's output into QProcess's buffer, so a full pipe does not block the child.
    process.waitForFinished(-1);
    interrupt::setChild(0);

    const QByteArray output = process.readAllStandardOutput();
    // Other output, such as a library's, is skipped, and the first marked line is taken even if
    // the child ended badly afterwards. sizeof counts the closing zero of the prefix, hence the 1
    // taken off.
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(ResultPrefix))
            return ChildResult::FromJson(line.mid(qsizetype(sizeof ResultPrefix) - 1));
    // Reached only without a result line; a crash has no meaningful exit code, so it gets a text
    // of its own.
    failed.Error = process.exitStatus() == QProcess::CrashExit
                       ? QStringLiteral("the child process crashed")
                       : QStringLiteral("the child process gave no result (exit code %1)")
                             .arg(process.exitCode());
    return failed;
}

/// Prepares the configurations and the data behind them.
class Targets {
public:
    explicit Targets(const Options& options) : FOptions(options) {}

    // An exception from any step becomes the text in Unavailable, so a missing driver or a server
    // that does not start costs this target only. The caller has to check that field before
    // measuring.
    TargetRun Prepare(const QString& key) {
        TargetRun run;
        run.Target.Key = key;
        try {
            if (key == QLatin1String("sqlite"))
                PrepareSqlite(run);
            else
                PreparePostgres(run, key == QLatin1String("psql-declare"));
            // Inside the try as well: a target that is prepared but cannot be described counts as
            // unavailable.
            const TargetInfo info = describeTarget(run.Target);
            run.Software = info.Software;
            FDriverManager = info.DriverManagerVersion;
        } catch (const std::exception& error) {
            run.Unavailable = errorText(error);
        }
        return run;
    }

    QString DriverManager() const { return FDriverManager; }
    /// "PostgreSQL 15.18"; empty without a server.
    QString Server() const {
        // Keeps what stands before the first " on ", which cuts the platform and compiler off
        // PostgreSQL's version text.
        return FServer ? FServer->Description().section(QStringLiteral(" on "), 0, 0) : QString();
    }

private:
    void PrepareSqlite(TargetRun& run) {
        // Title and driver are set before anything can throw, so an unavailable target still has
        // its title in the report.
        run.Target.Title = QStringLiteral("SQLite3 ODBC");
        run.Target.Driver = QStringLiteral(OZM_SQLITE_ODBC_DRIVER);
        if (run.Target.Driver.isEmpty())
            throw std::runtime_error("the SQLite3 ODBC driver is not installed (libsqliteodbc)");
        QElapsedTimer timer;
        timer.start();
        progress(QStringLiteral("SQLite database of %1 rows in %2")
                     .arg(FOptions.Rows)
                     .arg(FOptions.DataDir));
        // Takes the row count and folder from the options, so a database kept from an earlier run
        // can serve again.
        const QString path =
            table::cachedSqliteDatabase(FOptions.DataDir, FOptions.Rows, run.Target.Driver);
        progress(QStringLiteral("SQLite database ready (%1): %2").arg(seconds(timer), path));
        run.Target.Attributes = {QStringLiteral("Database=") + path};
    }

    void PreparePostgres(TargetRun& run, bool declareFetch) {
        run.Target.Title = declareFetch ? QStringLiteral("psqlODBC, UseDeclareFetch=1")
                                        : QStringLiteral("psqlODBC");
        run.Target.Driver = QStringLiteral(OZM_PSQL_ODBC_DRIVER);
        if (run.Target.Driver.isEmpty())
            throw std::runtime_error("psqlODBC is not installed (odbc-postgresql)");
        // Started at first need and shared: the second psqlODBC configuration reads the same
        // server and rows and differs just in its attributes. A run of SQLite alone starts no
        // server.
        if (!FServer)
            StartServer(run.Target.Driver);
        run.Target.UserName = FServer->User();
        run.Target.Password = FServer->Password();
        run.Target.Attributes = {QStringLiteral("SERVER=") + FServer->Host(),
                                 QStringLiteral("PORT=%1").arg(FServer->Port()),
                                 QStringLiteral("DATABASE=bench")};
        if (declareFetch)
            run.Target.Attributes.append(QStringLiteral("UseDeclareFetch=1"));
    }

    void StartServer(const QString& driver) {
        QElapsedTimer timer;
        timer.start();
        progress(QStringLiteral("Starting a PostgreSQL server on 127.0.0.1"));
        FServer = std::make_unique<PostgresServer>();
        progress(FServer->Description());

        Target admin;
        admin.Driver = driver;
        admin.UserName = FServer->User();
        admin.Password = FServer->Password();
        // The database bench does not exist yet, so the first connection goes to postgres, which a
        // new server has. DATABASE must stay the last attribute, as it is replaced below through
        // last().
        admin.Attributes = {QStringLiteral("SERVER=") + FServer->Host(),
                            QStringLiteral("PORT=%1").arg(FServer->Port()),
                            QStringLiteral("DATABASE=postgres")};
        // Without it a scan of a large table starts where the last one stopped, so a table
        // opened again would show its rows in another order; so would a filter that the server
        // scans with parallel workers, whose rows come in the order the workers find them.
        runStatements(admin, {QStringLiteral("CREATE DATABASE bench"),
                              QStringLiteral("ALTER DATABASE bench SET synchronize_seqscans = off"),
                              QStringLiteral(
                                  "ALTER DATABASE bench SET max_parallel_workers_per_gather = 0")});
        // ALTER DATABASE settings take effect in sessions begun afterwards, so the rows are
        // generated over a connection to bench itself.
        admin.Attributes.last() = QStringLiteral("DATABASE=bench");
        progress(QStringLiteral("Generating %1 rows in PostgreSQL").arg(FOptions.Rows));
        runStatements(admin, table::postgresStatements(FOptions.Rows));
        progress(QStringLiteral("PostgreSQL ready (%1)").arg(seconds(timer)));
    }

    // A reference and not a copy: the options must outlive this object.
    const Options& FOptions;
    // Owned here, so the server object lives until runParent returns, past the last child.
    std::unique_ptr<PostgresServer> FServer;
    QString FDriverManager;
};

} // namespace

int runParent(const Options& options, const QStringList& arguments) {
    // Comes before the folder, which registers its cleanup command with the interrupt module.
    interrupt::install();
    // Declared ahead of targets and so destroyed after it: the folder is still there while the
    // server object goes.
    const RunFolder folder;

    // A view of the table is read by the contenders that take one.
    const bool table = options.View == QLatin1String("table");
    QStringList contenderKeys = options.Contenders;
    if (contenderKeys.isEmpty())
        for (const auto& entry : contenders())
            if (table || entry.TakesViews)
                contenderKeys.append(entry.Key);
    // Checked before the targets are prepared, so a wrong choice fails at once and not after
    // millions of rows were generated. Keys named by the user were checked in Parse, so
    // findContender has an entry to give.
    for (const QString& key : std::as_const(contenderKeys))
        if (!table && !findContender(key)->TakesViews)
            throw std::invalid_argument("the contender " + key.toStdString() +
                                        " reads the table only, not --view " +
                                        options.View.toStdString());
    // Unlike the contenders, targets named on the command line keep the order given there.
    const QStringList targetKeyList = options.Targets.isEmpty() ? targetKeys() : options.Targets;

    RunReport report;
    report.Options = options;
    report.Arguments = arguments;
    report.Machine = machineDescription();

    Targets targets(options);
    for (const QString& key : targetKeyList) {
        // Prepare returns a run even on failure, so back() is this key's run in either case and
        // the report shows view and rows for it.
        report.Targets.append(targets.Prepare(key));
        report.Targets.back().Target.View = options.View;
        report.Targets.back().Target.Rows = options.Rows;
    }
    // Known only after the loop, since Prepare fills in both along the way.
    report.DriverManager = targets.DriverManager();
    report.Server = targets.Server();

    // In the report's order, whatever the order on the command line.
    std::vector<const ContenderEntry*> selected;
    // Keeps pointers to the registry's entries, which must therefore stay in place during the run.
    // A key given twice selects its contender once.
    for (const auto& entry : contenders())
        if (contenderKeys.contains(entry.Key))
            selected.push_back(&entry);
    const auto contenderCount = selected.size();

    QElapsedTimer total;
    total.start();
    int count = 0;
    bool anyFailed = false;
    // For the progress lines: 3 contenders on 2 targets in 2 rounds make 12 runs.
    const auto runs = qsizetype(contenderCount) * targetKeyList.size() * options.Rounds;
    for (TargetRun& run : report.Targets) {
        // One slot per contender in report order, empty until its first child ends; the slots of
        // an unavailable target stay empty and add no results.
        std::vector<std::optional<ChildResult>> results(contenderCount);
        for (int round = 0; round < options.Rounds; ++round) {
            // Each round starts one contender further on, so that none is always the first
            // after another's memory was given back.
            for (size_t turn = 0; turn < contenderCount; ++turn) {
                // With three contenders, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0. The result
                // goes to the slot of index, not of turn, so the rotation leaves the report's
                // order alone.
                const size_t index = (turn + size_t(round)) % contenderCount;
                const ContenderEntry& entry = *selected[index];
                // Counted before the check for an unavailable target, so that skipped runs still
                // move the count on and the last run reaches the total.
                ++count;
                if (!run.Unavailable.isEmpty())
                    continue;
                warmUp(run.Target);
                // Started after the warm-up and used for the progress line only; the measured
                // times come from the child.
                QElapsedTimer timer;
                timer.start();
                progress(QStringLiteral("[%1/%2] %3: %4")
                             .arg(count)
                             .arg(runs)
                             .arg(run.Target.Title, entry.Key));
                const ChildResult result = measureInChild(options, entry.Key, run.Target);
                if (result.Failed())
                    progress(QStringLiteral("%1 failed: %2").arg(entry.Key, result.Error));
                else
                    progress(QStringLiteral("done in %1").arg(seconds(timer)));
                // The first round fills the slot and later rounds are merged into it, failed ones
                // included.
                if (results[index])
                    results[index]->Merge(result);
                else
                    results[index] = result;
                anyFailed = anyFailed || result.Failed();
            }
        }
        for (const auto& result : results)
            if (result)
                run.Results.append(*result);
        // An unavailable target has run no child, so its failure is noted here.
        anyFailed = anyFailed || !run.Unavailable.isEmpty();
    }
    progress(QStringLiteral("All measured in %1").arg(seconds(total)));

    std::fputs(qPrintable(formatReport(report, options.Markdown)), stdout);
    std::fflush(stdout);
    // Decided after the report is printed: a partial failure still gives the results of all other
    // runs.
    return anyFailed ? 1 : 0;
}

} // namespace bench
