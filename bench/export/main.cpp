// ozm_bench_export: the viewer's export of the benchmark table to CSV (a data set and statement
// of its own, the walk of its rows one long call on the program's waiter's worker, a temporary
// file renamed at the end), against the floor: a plain ODBC walk of the same rows on a forward-only
// cursor that reads every value as text and writes it, separated by commas, to a file. Each in
// turn, the fastest of the rounds; the table is SQLite's, kept between runs as ozm_bench keeps it.
//   ozm_bench_export [--rows N] [--rounds R]
#include "BenchTable.h"
#include "MallocArena.h"
#include "OdbcEnvironment.h"
#include "OdbcStatement.h"
#include "ProcessMemory.h"
#include "RowExport.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TStatementWaiter.h"
#include "Target.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

/// Seconds that `step` takes.
template <typename Step> double secondsOf(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

/// The floor: every row of the table on a forward-only cursor, each value read as text with
/// SQLGetData (a long one in pieces) and written as it comes, a comma between values and CR LF
/// after each row.
void plainWalk(THdbc& db, const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    odbc::Statement statement;
    statement.SetConnection(&db);
    statement.Allocate();
    const QByteArray sql = "SELECT * FROM bench";
    statement.Call(SQLExecDirect, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                   SQLINTEGER(sql.size()));
    SQLSMALLINT columns = 0;
    statement.Call(SQLNumResultCols, &columns);
    std::vector<char> piece(32768 + 1);
    while (statement.CallData(SQLFetch)) {
        for (SQLUSMALLINT column = 1; column <= columns; ++column) {
            if (column > 1)
                out.putChar(',');
            for (;;) {
                SQLLEN length = 0;
                const SQLRETURN status = SQLGetData(statement.Handle(), column, SQL_C_CHAR,
                                                    piece.data(), SQLLEN(piece.size()), &length);
                if (status == SQL_NO_DATA || length == SQL_NULL_DATA)
                    break;
                statement.Check(status);
                const qint64 got = length == SQL_NO_TOTAL || length >= SQLLEN(piece.size())
                                       ? qint64(piece.size()) - 1
                                       : qint64(length);
                out.write(piece.data(), got);
                if (status == SQL_SUCCESS)
                    break;
            }
        }
        out.write("\r\n", 2);
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int run(qint64 rows, int rounds) {
    bench::Target target;
    target.Driver = QStringLiteral(OZM_SQLITE_ODBC_DRIVER);
    target.Attributes = {QStringLiteral("Database=") +
                         bench::table::cachedSqliteDatabase(QStringLiteral(OZM_BENCH_DATA_DIR),
                                                            rows, target.Driver)};
    THdbc db;
    target.ApplyTo(db);
    db.Connect();
    // The program's waiter, as in the viewer; OZM_BENCH_NO_WAITER runs every call at once, on
    // this thread.
    std::unique_ptr<TStatementWaiter> waiter;
    if (qEnvironmentVariableIsEmpty("OZM_BENCH_NO_WAITER"))
        waiter = std::make_unique<TStatementWaiter>();
    QTemporaryDir folder;
    const QString plainPath = folder.filePath(QStringLiteral("plain.csv"));
    const QString exportPath = folder.filePath(QStringLiteral("export.csv"));
    double plain = 1e300;
    double exported = 1e300;
    qint64 peakAfterPlain = 0;
    for (int round = 0; round < rounds; ++round) {
        plain = std::min(plain, secondsOf([&] { plainWalk(db, plainPath); }));
        peakAfterPlain = std::max(peakAfterPlain, bench::ProcessMemory::Now().PeakKib);
        TODBCDataSet shown;
        shown.SethDbc(&db);
        shown.SetTable(QStringLiteral("bench"));
        shown.Open();
        exported =
            std::min(exported, secondsOf([&] {
                         if (!rowexport::exportToFile(shown, {}, TExportFormat::efCsv, exportPath))
                             throw std::runtime_error("the export was stopped");
                     }));
        std::fprintf(stderr, "round %d: plain %.2f s, export %.2f s\n", round + 1, plain, exported);
    }
    const bench::ProcessMemory memory = bench::ProcessMemory::Now();
    std::printf("| rows | plain ODBC walk + write | export to CSV | ratio | plain MiB | export "
                "MiB | peak MiB after plain | peak MiB |\n");
    std::printf("| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    std::printf("| %lld | %.2f s | %.2f s | %.2fx | %.1f | %.1f | %lld | %lld |\n",
                static_cast<long long>(rows), plain, exported, exported / plain,
                double(QFileInfo(plainPath).size()) / (1024 * 1024),
                double(QFileInfo(exportPath).size()) / (1024 * 1024), peakAfterPlain / 1024,
                memory.PeakKib / 1024);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    allocateFromMainArena();
    odbc::EnvironmentLifetime environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qint64 rows = 1000000;
    int rounds = 3;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--rows"))
            rows = arguments.at(i + 1).toLongLong();
        else if (arguments.at(i) == QLatin1String("--rounds"))
            rounds = arguments.at(i + 1).toInt();
    }
    try {
        return run(rows, std::max(rounds, 1));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ozm_bench_export: %s\n", error.what());
        return 1;
    }
}
