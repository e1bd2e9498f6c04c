/*
 * Ties each export format to its dialog filter, its file extension and the writer that produces
 * it. A new format needs an entry in every function here.
 */
#include "ExportFormats.h"

#include "TDelimitedWriter.h"
#include "TJsonWriter.h"
#include "TSqlInsertWriter.h"

#include <QFileInfo>

namespace exportformat {

QStringList fileFilters() {
    // A filter's position is its format's value in TExportFormat, so the two orders must change
    // together.
    return {QStringLiteral("CSV (*.csv)"), QStringLiteral("Tab-separated (*.tsv *.tab *.txt)"),
            QStringLiteral("SQL INSERT statements (*.sql)"), QStringLiteral("JSON (*.json)")};
}

TExportFormat formatOfFile(const QString& path, TExportFormat chosen) {
    // Only the part after the last dot counts: "rows.old.CSV" is CSV, and a name without a dot
    // gets `chosen`.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return TExportFormat::efCsv;
    if (suffix == QLatin1String("tsv") || suffix == QLatin1String("tab") ||
        suffix == QLatin1String("txt"))
        return TExportFormat::efTabSeparated;
    if (suffix == QLatin1String("sql"))
        return TExportFormat::efSqlInsert;
    if (suffix == QLatin1String("json"))
        return TExportFormat::efJson;
    return chosen;
}

QString extensionOf(TExportFormat format) {
    switch (format) {
    case TExportFormat::efCsv:
        return QStringLiteral("csv");
    case TExportFormat::efTabSeparated:
        return QStringLiteral("tsv");
    case TExportFormat::efSqlInsert:
        return QStringLiteral("sql");
    case TExportFormat::efJson:
        return QStringLiteral("json");
    }
    // Only a value outside the enumeration comes here; without a default case, compilers can warn
    // about a format left out.
    return {};
}

// The writer keeps a reference to `out`, so the device must outlive it.
std::unique_ptr<TFormatWriter> makeWriter(TExportFormat format, QIODevice& out,
                                          const TSqlLiterals& literals, const QString& table) {
    switch (format) {
    case TExportFormat::efCsv:
        return std::make_unique<TDelimitedWriter>(out, TDelimitedWriter::Comma);
    case TExportFormat::efTabSeparated:
        return std::make_unique<TDelimitedWriter>(out, TDelimitedWriter::Tab);
    case TExportFormat::efSqlInsert:
        return std::make_unique<TSqlInsertWriter>(out, literals, table);
    case TExportFormat::efJson:
        return std::make_unique<TJsonWriter>(out);
    }
    return {};
}

} // namespace exportformat
