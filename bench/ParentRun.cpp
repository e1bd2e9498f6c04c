/*
 * Prepares the targets, measures each selected contender on each of them in child processes, and
 * prints the report. runParent first sets up the signal handling and the run's own folder, whose
 * environment variables the children inherit. Targets then builds the SQLite file or starts the
 * PostgreSQL server, and measureInChild passes a target to a child and picks the result line out
 * of its output. Failures are kept as text in the results, so that the other measurements go on,
 * and they show in the exit code.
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

// Goes to standard error, so that standard output holds the report alone and can be redirected to
// a file.
void progress(const QString& text) {
    std::fprintf(stderr, "==> %s\n", qPrintable(text));
    std::fflush(stderr);
}

QString seconds(const QElapsedTimer& timer) {
    return QString::number(double(timer.elapsed()) / 1000, 'f', 1) + QStringLiteral(" s");
}

/// The run's own temporary folder, inherited by the children through the environment: the ODBC
/// configuration, so that the driver manager reads no odbc.ini or odbcinst.ini of the machine
/// (the drivers go by absolute path, so the files stay empty), and Qt's runtime folder when the
/// session has none.
class RunFolder {
public:
    RunFolder() : folder_(QDir::tempPath() + QStringLiteral("/ozm-bench-XXXXXX")) {
        if (!folder_.isValid())
            throw std::runtime_error("cannot create a temporary folder for the run");
        // In force as soon as the folder exists, before anything is written to it. execv does not
        // search PATH, so the program needs its full path.
        cleanup_.emplace(QStringList{QStandardPaths::findExecutable(QStringLiteral("rm")),
                                     QStringLiteral("-rf"), QStringLiteral("--"), folder_.path()});
        write(QStringLiteral("odbcinst.ini"), "[ODBC]\nTrace=No\n");
        write(QStringLiteral("odbc.ini"), "");
        qputenv("ODBCSYSINI", QFile::encodeName(folder_.path()));
        qputenv("ODBCINI", QFile::encodeName(folder_.filePath(QStringLiteral("odbc.ini"))));
        // An inherited value could name another driver file in place of the one just written.
        qunsetenv("ODBCINSTINI");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = folder_.filePath(QStringLiteral("runtime"));
            // Qt expects the runtime folder to be open to its owner only.
            QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }

private:
    void write(const QString& name, const QByteArray& text) {
        QFile file(folder_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }

    // Declared before cleanup_ and so destroyed after it: the command is withdrawn first, then
    // QTemporaryDir removes the folder.
    QTemporaryDir folder_;
    std::optional<interrupt::CleanupCommand> cleanup_;
};

/// Reads a file once, so that the first contender does not pay for the disk.
void readThrough(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads pieces of 1 MiB and drops them; an empty piece means the end or a read error, and both
    // end the loop.
    while (!file.read(1 << 20).isEmpty()) {
    }
}

/// Reads a SQLite target's file again before each contender, so that none pays for pages
/// the kernel dropped since the last one ran.
void warmUp(const Target& target) {
    // The comparison minds case, and the spelling must match the attribute that prepareSqlite
    // writes. PostgreSQL targets carry "DATABASE=" and so are passed over.
    static const QString prefix = QStringLiteral("Database=");
    for (const QString& attribute : target.attributes)
        if (attribute.startsWith(prefix))
            readThrough(attribute.mid(prefix.size()));
}

// Starts this same program again with --child. A child that does not start, crashes or prints no
// result line yields a ChildResult with its error set.
ChildResult measureInChild(const Options& options, const QString& contender, const Target& target) {
    ChildResult failed;
    failed.contender = contender;
    failed.target = target.key;

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  options.childArguments(contender, target.key));
    if (!process.waitForStarted()) {
        failed.error = QStringLiteral("the child process did not start: ") + process.errorString();
        return failed;
    }
    interrupt::setChild(pid_t(process.processId()));
    process.write(target.toJson() + '\n');
    // Ends the child's input after the one line of JSON.
    process.closeWriteChannel();
    // Without -1 the wait would give up after Qt's default of 30 seconds, which a long walk can
    // exceed.
    process.waitForFinished(-1);
    // The child has been reaped, and the system may give its id to another process, which the
    // signal handler must not kill.
    interrupt::setChild(0);

    // The first line with the prefix counts, so other text on the child's standard output does not
    // matter. Subtracting 1 leaves out the null that sizeof counts, so mid() cuts off exactly the
    // prefix. The exit code is consulted only when there is no such line.
    const QByteArray output = process.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(resultPrefix))
            return ChildResult::fromJson(line.mid(qsizetype(sizeof resultPrefix) - 1));
    failed.error = process.exitStatus() == QProcess::CrashExit
                       ? QStringLiteral("the child process crashed")
                       : QStringLiteral("the child process gave no result (exit code %1)")
                             .arg(process.exitCode());
    return failed;
}

/// Prepares the configurations and the data behind them.
class Targets {
public:
    explicit Targets(const Options& options) : options_(options) {}

    // An error at any step, from a driver that is not installed to a failed connection, ends up in
    // `unavailable`. runParent then skips the target's measurements but still reports it.
    TargetRun prepare(const QString& key) {
        TargetRun run;
        run.target.key = key;
        try {
            if (key == QLatin1String("sqlite"))
                prepareSqlite(run);
            else
                preparePostgres(run, key == QLatin1String("psql-declare"));
            const TargetInfo info = describeTarget(run.target);
            run.software = info.software;
            driverManager_ = info.driverManagerVersion;
        } catch (const std::exception& error) {
            run.unavailable = errorText(error);
        }
        return run;
    }

    QString driverManager() const { return driverManager_; }
    /// "PostgreSQL 15.18"; empty without a server.
    QString server() const {
        return server_ ? server_->description().section(QStringLiteral(" on "), 0, 0) : QString();
    }

private:
    void prepareSqlite(TargetRun& run) {
        run.target.title = QStringLiteral("SQLite3 ODBC");
        run.target.driver = QStringLiteral(OZM_SQLITE_ODBC_DRIVER);
        if (run.target.driver.isEmpty())
            throw std::runtime_error("the SQLite3 ODBC driver is not installed (libsqliteodbc)");
        QElapsedTimer timer;
        timer.start();
        progress(QStringLiteral("SQLite database of %1 rows in %2")
                     .arg(options_.rows)
                     .arg(options_.dataDir));
        const QString path =
            table::cachedSqliteDatabase(options_.dataDir, options_.rows, run.target.driver);
        progress(QStringLiteral("SQLite database ready (%1): %2").arg(seconds(timer), path));
        run.target.attributes = {QStringLiteral("Database=") + path};
    }

    void preparePostgres(TargetRun& run, bool declareFetch) {
        run.target.title = declareFetch ? QStringLiteral("psqlODBC, UseDeclareFetch=1")
                                        : QStringLiteral("psqlODBC");
        run.target.driver = QStringLiteral(OZM_PSQL_ODBC_DRIVER);
        if (run.target.driver.isEmpty())
            throw std::runtime_error("psqlODBC is not installed (odbc-postgresql)");
        // The first PostgreSQL configuration starts the server and the second shares it and its
        // data; a run on SQLite alone starts none. It lives as long as this object, through all
        // measurements.
        if (!server_)
            startServer(run.target.driver);
        run.target.userName = server_->user();
        run.target.password = server_->password();
        run.target.attributes = {QStringLiteral("SERVER=") + server_->host(),
                                 QStringLiteral("PORT=%1").arg(server_->port()),
                                 QStringLiteral("DATABASE=bench")};
        if (declareFetch)
            run.target.attributes.append(QStringLiteral("UseDeclareFetch=1"));
    }

    void startServer(const QString& driver) {
        QElapsedTimer timer;
        timer.start();
        progress(QStringLiteral("Starting a PostgreSQL server on 127.0.0.1"));
        server_ = std::make_unique<PostgresServer>();
        progress(server_->description());

        // The first statements go to the "postgres" database, because "bench" does not exist until
        // they have run.
        Target admin;
        admin.driver = driver;
        admin.userName = server_->user();
        admin.password = server_->password();
        admin.attributes = {QStringLiteral("SERVER=") + server_->host(),
                            QStringLiteral("PORT=%1").arg(server_->port()),
                            QStringLiteral("DATABASE=postgres")};
        // Without it a scan of a large table starts where the last one stopped, so a table
        // opened again would show its rows in another order.
        runStatements(admin,
                      {QStringLiteral("CREATE DATABASE bench"),
                       QStringLiteral("ALTER DATABASE bench SET synchronize_seqscans = off")});
        // Overwrites the last attribute, so DATABASE must stay at the end of the list above. The
        // rows have to be generated in "bench", the database that the measured targets open.
        admin.attributes.last() = QStringLiteral("DATABASE=bench");
        progress(QStringLiteral("Generating %1 rows in PostgreSQL").arg(options_.rows));
        runStatements(admin, table::postgresStatements(options_.rows));
        progress(QStringLiteral("PostgreSQL ready (%1)").arg(seconds(timer)));
    }

    // Held by reference, so the options must outlive this object.
    const Options& options_;
    std::unique_ptr<PostgresServer> server_;
    QString driverManager_;
};

} // namespace

int runParent(const Options& options, const QStringList& arguments) {
    interrupt::install();
    // Must come before any ODBC call, here or in a child, as it sets the environment they read.
    // Declared before `targets`, it is also removed only after the server has gone.
    const RunFolder folder;

    QStringList contenderKeys = options.contenders;
    if (contenderKeys.isEmpty())
        for (const auto& entry : contenders())
            contenderKeys.append(entry.key);
    const QStringList targetKeyList = options.targets.isEmpty() ? targetKeys() : options.targets;

    RunReport report;
    report.options = options;
    report.arguments = arguments;
    report.machine = machineDescription();

    Targets targets(options);
    for (const QString& key : targetKeyList)
        report.targets.append(targets.prepare(key));
    // Asked only now, because prepare() fills in both the driver manager's version and the server.
    report.driverManager = targets.driverManager();
    report.server = targets.server();

    // In the report's order, whatever the order on the command line.
    std::vector<const ContenderEntry*> selected;
    // Goes through the registry and not through the keys, so a key given twice still selects its
    // contender once.
    for (const auto& entry : contenders())
        if (contenderKeys.contains(entry.key))
            selected.push_back(&entry);
    const auto contenderCount = selected.size();

    QElapsedTimer total;
    total.start();
    int count = 0;
    bool anyFailed = false;
    // The total for the progress lines: 4 contenders on 3 targets in 2 rounds make 24 runs.
    const auto runs = qsizetype(contenderCount) * targetKeyList.size() * options.rounds;
    for (TargetRun& run : report.targets) {
        // Indexed like `selected`, so the results keep the report's order whichever contender ran
        // first.
        std::vector<std::optional<ChildResult>> results(contenderCount);
        for (int round = 0; round < options.rounds; ++round) {
            // Each round starts one contender further on, so that none is always the first
            // after another's memory was given back.
            for (size_t turn = 0; turn < contenderCount; ++turn) {
                // With three contenders, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2
                // runs 2, 0, 1.
                const size_t index = (turn + size_t(round)) % contenderCount;
                const ContenderEntry& entry = *selected[index];
                // Counted before the skip, so that the numbers still reach the total when a target
                // is unavailable.
                ++count;
                if (!run.unavailable.isEmpty())
                    continue;
                warmUp(run.target);
                QElapsedTimer timer;
                timer.start();
                progress(QStringLiteral("[%1/%2] %3: %4")
                             .arg(count)
                             .arg(runs)
                             .arg(run.target.title, entry.key));
                const ChildResult result = measureInChild(options, entry.key, run.target);
                if (result.failed())
                    progress(QStringLiteral("%1 failed: %2").arg(entry.key, result.error));
                else
                    progress(QStringLiteral("done in %1").arg(seconds(timer)));
                // The first round stores its result and later rounds merge into it, failed ones
                // included.
                if (results[index])
                    results[index]->merge(result);
                else
                    results[index] = result;
                anyFailed = anyFailed || result.failed();
            }
        }
        for (const auto& result : results)
            if (result)
                run.results.append(*result);
        // A target that could not be prepared makes the exit code 1 too, though nothing was run on
        // it.
        anyFailed = anyFailed || !run.unavailable.isEmpty();
    }
    progress(QStringLiteral("All measured in %1").arg(seconds(total)));

    // Printed even after failures, with whatever was measured.
    std::fputs(qPrintable(formatReport(report, options.markdown)), stdout);
    std::fflush(stdout);
    return anyFailed ? 1 : 0;
}

} // namespace bench
