#include "RowExport.h"

#include "EDatabaseError.h"
#include "LongCall.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TResultRows.h"
#include "TWindowRows.h"

#include <QBuffer>
#include <QSaveFile>

#include <atomic>
#include <memory>

namespace rowexport {

namespace {

QString rowsWritten(qint64 rows) {
    return rows == 1 ? QStringLiteral("1 row written")
                     : QStringLiteral("%1 rows written").arg(rows);
}

/// Writes the rows of `source` with a writer of `format` to `out`, the run's progress telling
/// the rows written (of `total`, where known); false when the user stopped it. A failure of a
/// call that the user cancelled counts as stopped.
bool writeWithProgress(odbc::TWaitRun& run, TRowSource& source, TExportFormat format,
                       QIODevice& out, TODBCDataSet& target, qint64 total) {
    bool stopped = false;
    try {
        const TInsertTarget insert =
            format == TExportFormat::efSqlInsert ? insertTarget(target) : TInsertTarget{};
        const auto writer = exportformat::makeWriter(format, out, insert.Literals, insert.Table);
        writeRows(source, *writer, [&](qint64 rows) {
            stopped = !run.Progress(rows, total, rowsWritten(rows));
            return !stopped;
        });
    } catch (const EDatabaseError&) {
        if (stopped || !run.Progress(0, total))
            return false;
        throw;
    }
    return !stopped;
}

/// The rows of a walk through a data set's result as a row source, on the walk's thread.
class TWalkedRows : public TRowSource {
public:
    TWalkedRows(TResultRows& rows, QList<TExportColumn> columns)
        : FRows(rows), FColumns(std::move(columns)) {}

    QList<TExportColumn> Columns() const override { return FColumns; }
    bool NextRow() override { return FRows.Next(); }
    QVariant Value(int column) override { return FRows.Value(static_cast<size_t>(column)); }
    bool ReadPieces(int column, const TPieceTaker& take) override {
        return FRows.ReadPieces(static_cast<size_t>(column), take);
    }

private:
    TResultRows& FRows;
    QList<TExportColumn> FColumns;
};

/// Writes every row of `own`'s result to `file` in `format` as one long call on the waiter's
/// worker (TODBCDataSet::WalkRows), the rows written counted there and told in `run`'s wait
/// window; false when the user stopped it, even as the last row went.
bool walkToFile(odbc::TWaitRun& run, TODBCDataSet& own, TExportFormat format,
                const std::shared_ptr<QSaveFile>& file, qint64 total, const QString& what) {
    const TInsertTarget insert =
        format == TExportFormat::efSqlInsert ? insertTarget(own) : TInsertTarget{};
    const QList<TExportColumn> columns = exportformat::columnsOf(own);
    auto written = std::make_shared<std::atomic<qint64>>(0);
    // The walk owns the file and what it writes with: one given up goes on alone, and the
    // file, never committed, goes with it.
    const auto walk = [file, format, insert, columns, written](TResultRows& rows,
                                                               const std::atomic<bool>& stop) {
        TWalkedRows source(rows, columns);
        const auto writer = exportformat::makeWriter(format, *file, insert.Literals, insert.Table);
        writeRows(source, *writer, [&](qint64 done) {
            written->store(done, std::memory_order_relaxed);
            return !stop.load(std::memory_order_relaxed);
        });
    };
    const auto progress = [written, total] {
        const qint64 done = written->load(std::memory_order_relaxed);
        return odbc::TCallProgress{done, total, rowsWritten(done)};
    };
    if (!own.WalkRows(what, walk, progress))
        return false;
    const odbc::TCallProgress made = progress();
    return run.Progress(made.Done, made.Total, made.Told);
}

} // namespace

TInsertTarget insertTarget(TODBCDataSet& dataSet) {
    TInsertTarget target;
    if (THdbc* db = dataSet.hDbc())
        target.Literals =
            TSqlLiterals::ForDatabase(db->Profile().DbmsName, db->Profile().IdentifierQuote);
    target.Table = dataSet.Table();
    if (target.Table.isEmpty() && dataSet.Active()) {
        const std::vector<TColumnStructure> columns = dataSet.ResultStructure();
        if (!columns.empty())
            target.Table = columns.front().Table;
    }
    if (target.Table.isEmpty())
        target.Table = QStringLiteral("result");
    return target;
}

bool exportToFile(TODBCDataSet& shown, const QList<int>& picked, TExportFormat format,
                  const QString& path) {
    if (!shown.Active())
        throw EDatabaseError("There are no rows to export.");
    const auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw EDatabaseError(
            QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()).toStdString());
    const QString what = QStringLiteral("Exporting the rows to %1").arg(path);
    odbc::TWaitRun run(what);
    bool complete = false;
    if (!picked.isEmpty()) {
        TWindowRows rows(shown, picked);
        complete = writeWithProgress(run, rows, format, *file, shown, picked.size());
    } else {
        TODBCDataSet own;
        own.SetStatementOf(shown);
        own.SetEditable(false);
        // The walk reads the result straight from the cursor, to its end: the whole table's,
        // not a window of it by its key.
        own.SetReadsInKeyWindows(false);
        const qint64 total = shown.CountedRows().value_or(-1);
        try {
            own.Open();
            complete = walkToFile(run, own, format, file, total, what);
        } catch (const EDatabaseError&) {
            // A failure of a call that the user cancelled counts as stopped.
            if (!run.Progress(0, total))
                return false;
            throw;
        }
    }
    // Not committed, the temporary file goes with the last owner of `file`.
    if (!complete)
        return false;
    if (!file->commit())
        throw EDatabaseError(
            QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()).toStdString());
    return true;
}

QByteArray copyRows(TODBCDataSet& shown, const QList<int>& picked, TExportFormat format) {
    QByteArray copied;
    QBuffer buffer(&copied);
    buffer.open(QIODevice::WriteOnly);
    odbc::TWaitRun run(QStringLiteral("Copying the rows"));
    TWindowRows rows(shown, picked);
    if (!writeWithProgress(run, rows, format, buffer, shown, picked.size()))
        return {};
    return copied;
}

} // namespace rowexport
