#pragma once

#include "ExportFormats.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TODBCDataSet;

namespace rowexport {

/// How SQL INSERT statements of `dataSet`'s rows are written: the literals of the database it is
/// connected to, into its table (for typed SQL, the table the driver names for the result's
/// first column, else "result").
struct TInsertTarget {
    TSqlLiterals Literals;
    QString Table;
};
TInsertTarget insertTarget(TODBCDataSet& dataSet);

/// Writes the rows `shown` shows to `path` in `format`, as one long call with the rows written
/// as its progress and Cancel: `picked` rows of its window (top to bottom) where there are
/// any, otherwise every row of its table with its order and filter, or of its SQL run again,
/// on a data set and statement of their own (the grid's cursor and current row stay). Written
/// to a temporary file in the target folder that takes the name once complete: false when
/// cancelled, and then, as after a failure, no file is left and an earlier one of the name
/// stays as it was.
bool exportToFile(TODBCDataSet& shown, const QList<int>& picked, TExportFormat format,
                  const QString& path);

/// The `picked` rows of `shown`'s window in `format`, their long values read whole, as one long
/// call with Cancel; empty when cancelled.
QByteArray copyRows(TODBCDataSet& shown, const QList<int>& picked, TExportFormat format);

} // namespace rowexport
