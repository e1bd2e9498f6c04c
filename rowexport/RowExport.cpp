#include "RowExport.h"

#include "EDatabaseError.h"
#include "LongCall.h"
#include "TDataSetRows.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TWindowRows.h"

#include <QBuffer>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EDatabaseError(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    odbc::TWaitRun run(QStringLiteral("Exporting the rows to %1").arg(path));
    bool complete = false;
    if (!picked.isEmpty()) {
        TWindowRows rows(shown, picked);
        complete = writeWithProgress(run, rows, format, file, shown, picked.size());
    } else {
        TODBCDataSet own;
        own.SetStatementOf(shown);
        own.SetEditable(false);
        try {
            own.Open();
        } catch (const EDatabaseError&) {
            if (!run.Progress(0, -1))
                return false;
            throw;
        }
        TDataSetRows rows(own);
        complete =
            writeWithProgress(run, rows, format, file, own, shown.CountedRows().value_or(-1));
    }
    // Not committed, the temporary file goes with `file`.
    if (!complete)
        return false;
    if (!file.commit())
        throw EDatabaseError(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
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
