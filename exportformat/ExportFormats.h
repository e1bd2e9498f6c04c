#pragma once

#include "TFormatWriter.h"
#include "TSqlLiterals.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

/// The file formats rows are exported and copied in.
enum class TExportFormat { efCsv, efTabSeparated, efSqlInsert, efJson };

namespace exportformat {

/// The file dialog's filters, one a format in the order of TExportFormat: "CSV (*.csv)", ...
QStringList fileFilters();
/// The format of a file by its extension (.csv, .tsv or .tab or .txt, .sql, .json, in any
/// case); `chosen` (the filter picked) for any other.
TExportFormat formatOfFile(const QString& path, TExportFormat chosen);
/// The extension a file of the format is given where its name has none: "csv", "tsv", ...
QString extensionOf(TExportFormat format);
/// A writer of the format to `out`; INSERT statements go into `table`, as `literals` write
/// names and values.
std::unique_ptr<TFormatWriter> makeWriter(TExportFormat format, QIODevice& out,
                                          const TSqlLiterals& literals, const QString& table);

} // namespace exportformat
