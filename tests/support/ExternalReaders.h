#pragma once

// Programs beside the viewer that read what it writes: Python's csv module, a database's own
// shell. Each is run to its end; the test fails with what it wrote where it failed.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

/// A program run to its end (`input` as its standard input where given), its output; "failed"
/// with its errors shown where it failed.
inline QByteArray
runReader(const QString& program, const QStringList& arguments, const QString& input = {},
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000);
    const QByteArray errors = process.readAllStandardError();
    if (!ended || process.exitCode() != 0 || !errors.isEmpty())
        qWarning("%s failed: %s", qPrintable(program), errors.constData());
    return ended && process.exitCode() == 0 && errors.isEmpty() ? process.readAllStandardOutput()
                                                                : QByteArray("failed");
}

/// What Python's csv module reads of a file (its first argument, the dialect its second), each
/// row as a list of texts, in JSON.
inline const char* const CsvReader = R"(
import csv, json, sys
csv.field_size_limit(sys.maxsize)
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    json.dump(list(csv.reader(f, dialect=sys.argv[2])), sys.stdout)
)";

} // namespace testsupport
