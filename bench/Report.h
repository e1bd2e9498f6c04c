#pragma once

#include "ChildResult.h"
#include "Options.h"
#include "Target.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

/// One configuration's part of the report.
struct TargetRun {
    bench::Target Target;
    QString Software;           ///< driver and database, from describeTarget
    QString Unavailable;        ///< why it was left out; empty when it ran
    QList<ChildResult> Results; ///< in contender order
};

/// Everything the report shows.
struct RunReport {
    bench::Options Options;
    QStringList Arguments; ///< the command line as given
    QString Machine;       ///< machineDescription()
    QString DriverManager; ///< its version as ODBC reports it
    QString Server;        ///< the PostgreSQL server's line; empty without one
    QList<TargetRun> Targets;
};

/// "CPU model, N cores, M GiB memory", from /proc/cpuinfo and /proc/meminfo.
QString machineDescription();

/// The report as plain text, or as Markdown for the README: for each configuration one table
/// of absolute times and ratios against plain ODBC, memory, and notes.
QString formatReport(const RunReport& report, bool markdown);

} // namespace bench
