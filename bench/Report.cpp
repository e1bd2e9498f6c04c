/*
 * Turns the measurements of a benchmark run into plain text or Markdown, and describes the machine
 * they were taken on. formatReport writes the header lines and the notes that hold for a contender
 * everywhere, then has formatTarget build one table per configuration, which renderTable aligns.
 * commonNotes runs before the tables, and its result goes to both places, so a note printed above
 * is left out below. A missing time travels as an empty optional and a missing memory figure as
 * zero or less; only the format functions turn them into "-".
 */
#include "Report.h"

#include "Contender.h"
#include "TableView.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <optional>

namespace bench {

namespace {

/// The fastest repetition: on a shared machine other work only ever adds time, so the fastest
/// is the one least disturbed, and ratios of the fastest move least from run to run.
std::optional<double> fastest(const QList<double>& values) {
    // min_element returns end() for an empty list, which must not be dereferenced.
    if (values.isEmpty())
        return std::nullopt;
    return *std::min_element(values.begin(), values.end());
}

// The number of decimals falls as the value grows, which keeps about three significant digits:
// 0.1234 gives "0.123 ms", 12.34 gives "12.3 ms" and 1500 gives "1.50 s". The range is chosen
// before rounding, so 999.7 still prints as "1000 ms".
QString formatTime(std::optional<double> milliseconds) {
    if (!milliseconds)
        return QStringLiteral("-");
    const double ms = *milliseconds;
    if (ms < 1000)
        return QString::number(ms, 'f',
                               ms < 1     ? 3
                               : ms < 10  ? 2
                               : ms < 100 ? 1
                                          : 0) +
               QStringLiteral(" ms");
    const double seconds = ms / 1000;
    return QString::number(seconds, 'f', seconds < 10 ? 2 : 1) + QStringLiteral(" s");
}

QString formatRatio(std::optional<double> value, std::optional<double> floor) {
    // A floor of zero would make the division meaningless, so it counts as missing. Otherwise 12.5
    // ms against 5 ms gives "2.50x".
    if (!value || !floor || *floor <= 0)
        return QStringLiteral("-");
    const double ratio = *value / *floor;
    return QString::number(ratio, 'f', ratio < 10 ? 2 : ratio < 100 ? 1 : 0) + QLatin1Char('x');
}

// Takes KiB and prints whole MiB without the unit, which the column's title carries: 51200 gives
// "50", and 300 gives "0" rather than "-".
QString formatMemory(qint64 kib) {
    if (kib <= 0)
        return QStringLiteral("-");
    return QString::number(double(kib) / 1024, 'f', 0);
}

// Quotes an argument for a POSIX shell if it is empty or holds a space or a single quote. An empty
// one becomes '' and so stays visible in the command line.
QString quotedArgument(const QString& argument) {
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\'')))
        return argument;
    // A single quote can't stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    return QLatin1Char('\'') +
           QString(argument).replace(QStringLiteral("'"), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

/// A table with its header first; the first column to the left, the others to the right.
QString renderTable(const QList<QStringList>& rows, bool markdown) {
    // All rows are measured before the first is written, since a wide cell further down widens the
    // header too.
    QList<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype column = 0; column < row.size(); ++column) {
            // Columns are visited from the left, so the list is at most one entry short here. Rows
            // may differ in length.
            if (widths.size() <= column)
                widths.append(0);
            widths[column] = std::max(widths[column], row[column].size());
        }
    QString text;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        QStringList cells;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            // value() gives an empty string past the row's end, so the two cells of a failed
            // contender are padded to the full width.
            const QString cell = rows[index].value(column);
            cells.append(column == 0 ? cell.leftJustified(widths[column])
                                     : cell.rightJustified(widths[column]));
        }
        // Plain text drops the padding at the line's end, while Markdown keeps it so that the
        // closing bars line up.
        if (markdown)
            text +=
                QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        else
            text += cells.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
        // The rule belongs under the header alone, which is the first row.
        if (index == 0) {
            QStringList rules;
            for (qsizetype column = 0; column < widths.size(); ++column) {
                const qsizetype width = std::max<qsizetype>(widths[column], 3);
                // In Markdown the closing colon aligns the column to the right and takes the place
                // of one dash, so both forms have the same width: 5 gives "----:" or "-----".
                rules.append(markdown && column > 0
                                 ? QString(width - 1, QLatin1Char('-')) + QLatin1Char(':')
                                 : QString(width, QLatin1Char('-')));
            }
            text += markdown ? QStringLiteral("| ") + rules.join(QStringLiteral(" | ")) +
                                   QStringLiteral(" |\n")
                             : rules.join(QStringLiteral("  ")) + QLatin1Char('\n');
        }
    }
    return text;
}

/// The notes of each contender that said the same on every configuration it ran on: the report
/// gives them once, above the tables.
QMap<QString, QString> commonNotes(const QList<TargetRun>& targets) {
    QMap<QString, QString> common;
    // Contenders whose notes were found to differ. Without this set, the notes A, B, A would put A
    // back as common at the third configuration.
    QSet<QString> differing;
    for (const TargetRun& run : targets)
        for (const ChildResult& result : run.Results) {
            // A failed run has no say in whether the notes agree.
            if (result.Failed() || differing.contains(result.Contender))
                continue;
            const auto known = common.constFind(result.Contender);
            // Empty notes are kept as well, so a contender with a note on one configuration and
            // none on another counts as differing.
            if (known == common.cend()) {
                common.insert(result.Contender, result.Notes);
            } else if (*known != result.Notes) {
                common.remove(result.Contender);
                differing.insert(result.Contender);
            }
        }
    return common;
}

QString formatTarget(const TargetRun& run, const Options& options,
                     const QMap<QString, QString>& commonNotes, bool markdown) {
    QString text = markdown ? QStringLiteral("#### %1\n\n").arg(run.Target.Title)
                            : QStringLiteral("== %1 ==\n").arg(run.Target.Title);
    // A configuration that did not run gets its heading and the reason, but no table.
    if (!run.Unavailable.isEmpty())
        return text + QStringLiteral("Left out: %1\n").arg(run.Unavailable);
    if (!run.Software.isEmpty())
        text += (markdown ? QStringLiteral("%1\n\n") : QStringLiteral("%1\n\n")).arg(run.Software);

    // Each contender against the plain ODBC run that reads the same values.
    const auto floorOf = [&](const ChildResult& result,
                             const QList<double> ChildResult::*times) -> std::optional<double> {
        const ContenderEntry* entry = findContender(result.Contender);
        const QString floorKey = entry != nullptr ? entry->Floor : QString();
        // The floor is sought among the results of this same configuration, so a ratio never mixes
        // two of them. If the floor failed or did not run, the ratio becomes "-".
        for (const ChildResult& floor : run.Results)
            if (floor.Contender == floorKey && !floor.Failed())
                return fastest(floor.*times);
        return std::nullopt;
    };

    const TableView view = TableView::Of(options.View, options.Rows);
    // The ten titles must stay in step with the cells appended below: the name, three pairs of
    // time and ratio, then three memory figures.
    QList<QStringList> rows{
        {QStringLiteral("contender"), QStringLiteral("open + %1 rows").arg(options.FirstRows),
         QStringLiteral("ratio"), QStringLiteral("last row"), QStringLiteral("ratio"),
         QString::fromLatin1(view.Finds ? "find in the last row" : "walk all rows"),
         QStringLiteral("ratio"), QStringLiteral("MiB after open"),
         QString::fromLatin1(view.Finds ? "MiB after find" : "MiB after walk"),
         QStringLiteral("MiB peak")}};
    QStringList notes;
    for (const ChildResult& result : run.Results) {
        const QString name = result.Name.isEmpty() ? result.Contender : result.Name;
        // The reason for a failure goes below the table, where its length does not widen a column.
        if (result.Failed()) {
            rows.append({name, QStringLiteral("failed")});
            notes.append(QStringLiteral("%1 failed: %2").arg(name, result.Error));
            continue;
        }
        QStringList row{name};
        // The order has to match the titles: open, last row, walk. For a view that finds, the
        // walk's times and memory appear under the find titles.
        for (const auto times :
             {&ChildResult::OpenMs, &ChildResult::LastMs, &ChildResult::WalkMs}) {
            const auto value = fastest(result.*times);
            row << formatTime(value) << formatRatio(value, floorOf(result, times));
        }
        row << formatMemory(result.OpenKib) << formatMemory(result.WalkKib)
            << formatMemory(result.PeakKib);
        rows.append(row);
        // Tests for the contender's key, not for the text: a key in the map means that
        // formatReport has already dealt with the note.
        if (!result.Notes.isEmpty() && !commonNotes.contains(result.Contender))
            notes.append(QStringLiteral("%1: %2").arg(name, result.Notes));
    }
    text += renderTable(rows, markdown);
    if (!notes.isEmpty()) {
        text += QLatin1Char('\n');
        for (const QString& note : std::as_const(notes))
            text += QStringLiteral("- ") + note + QLatin1Char('\n');
    }
    return text;
}

} // namespace

QString machineDescription() {
    QString cpu = QStringLiteral("unknown CPU");
    int processors = 0;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // An empty result from readLine() marks the end, as files under /proc report a size of
        // zero. The blank line between two processors still holds its newline and does not stop
        // the loop.
        for (QByteArray line = cpuinfo.readLine(); !line.isEmpty(); line = cpuinfo.readLine()) {
            // Each logical processor has a block of its own. The model name is taken from the
            // first block and the later ones only add to the count.
            if (line.startsWith("processor"))
                ++processors;
            else if (line.startsWith("model name") && processors <= 1)
                cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
        }
    }
    // Reached when the file could not be read or has no such line.
    if (processors == 0)
        processors = QThread::idealThreadCount();
    double memoryGib = 0;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // "MemTotal:" has 9 characters, and the value after it is in KiB: "16384000 kB" gives
        // 16384000 / 1024 / 1024, printed as 15.6.
        for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine())
            if (line.startsWith("MemTotal:"))
                memoryGib = line.mid(9).trimmed().split(' ')[0].toDouble() / 1024 / 1024;
    }
    return QStringLiteral("%1, %2 cores, %3 GiB memory")
        .arg(cpu)
        .arg(processors)
        .arg(memoryGib, 0, 'f', 1);
}

QString formatReport(const RunReport& report, bool markdown) {
    const Options& options = report.Options;
    QStringList arguments;
    for (const QString& argument : report.Arguments)
        arguments.append(quotedArgument(argument));
    // A fixed locale groups the digits the same way on every machine: 1000000 gives "1,000,000".
    const QString rows = QLocale(QLocale::English).toString(options.Rows);
    // In the line on times the placeholders are not numbered in reading order. Each arg() fills
    // the lowest number left, so the calls follow the numbers: %1 and %2 are repetitions times
    // rounds (3 repetitions in 2 rounds give 6), %3 is the clause on rounds, empty for a single
    // round, and %4 and %5 are the limits for short opens.
    const QStringList header{
        QStringLiteral("Table: %1 rows (integer key, VARCHAR(40), integer, double, timestamp, "
                       "TEXT of 200 to 500 bytes)")
            .arg(rows),
        QStringLiteral("Read: %1").arg(TableView::Of(options.View, options.Rows).Title),
        QStringLiteral("Command: %1").arg(arguments.join(QLatin1Char(' '))),
        QStringLiteral("Machine: %1").arg(report.Machine),
        QStringLiteral("Software: Qt %1, unixODBC (ODBC %2)%3")
            .arg(QString::fromLatin1(qVersion()), report.DriverManager,
                 report.Server.isEmpty() ? QString() : QStringLiteral(", ") + report.Server),
        QStringLiteral(
            "Times: the fastest of %1 for the last row, each right after an open, and of "
            "at least as many opens (a short open repeats until it has run for %4 s, up to %5 "
            "times a process), of %2 for the walk%3; "
            "ratios against plain ODBC reading the same values on the same "
            "configuration (\"key only\" against \"key only\"). Memory: the "
            "contender's own process, resident after open, after walking all rows, "
            "and its peak (VmHWM), the largest of the rounds.")
            .arg(options.Repeat * options.Rounds)
            .arg(options.WalkRepeat * options.Rounds)
            .arg(options.Rounds > 1
                     ? QStringLiteral(", from %1 rounds that each ran every contender in turn")
                           .arg(options.Rounds)
                     : QString())
            .arg(ShortOpenSeconds)
            .arg(ShortOpenMostRepetitions),
        QStringLiteral("plain ODBC reads each fetched row's bookmark with SQLSetPos + "
                       "SQLGetData(0, SQL_C_VARBOOKMARK), as the viewer's data set must do per "
                       "row, except where the driver's bookmarks may repeat (SQLite ODBC): there "
                       "it numbers the rows, as the data set does; \"fetch only\" leaves the "
                       "bookmarks out and is there for information.")};

    QString text = markdown ? QStringLiteral("### Benchmark: %1 rows\n\n").arg(rows)
                            : QStringLiteral("OZMDBViewer benchmark\n\n");
    for (const QString& line : header)
        text += (markdown ? QStringLiteral("- ") : QString()) + line + QLatin1Char('\n');
    const QMap<QString, QString> notes = commonNotes(report.Targets);
    if (!notes.isEmpty())
        text += markdown ? QStringLiteral("- Contenders:\n") : QStringLiteral("Contenders:\n");
    // Follows the order of contenders(), not the map's order by key.
    for (const auto& entry : contenders()) {
        // A contender whose notes differ, one that did not run and one with nothing to say all
        // give an empty string here.
        const QString note = notes.value(entry.Key);
        if (note.isEmpty())
            continue;
        // The key stands in until a result brings a name; if several do, the last one is used.
        QString name = entry.Key;
        for (const TargetRun& run : report.Targets)
            for (const ChildResult& result : run.Results)
                if (result.Contender == entry.Key && !result.Name.isEmpty())
                    name = result.Name;
        text += (markdown ? QStringLiteral("  - ") : QStringLiteral("  ")) +
                QStringLiteral("%1: %2\n").arg(name, note);
    }
    for (const TargetRun& run : report.Targets)
        text += QLatin1Char('\n') + formatTarget(run, options, notes, markdown);
    return text;
}

} // namespace bench
