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
    Target target;
    QString software;           ///< driver and database, from describeTarget
    QString unavailable;        ///< why it was left out; empty when it ran
    QList<ChildResult> results; ///< in contender order
};

/// Everything the report shows.
struct RunReport {
    Options options;
    QStringList arguments; ///< the command line as given
    QString machine;       ///< machineDescription()
    QString driverManager; ///< its version as ODBC reports it
    QString server;        ///< the PostgreSQL server's line; empty without one
    QList<TargetRun> targets;
};

/// "CPU model, N cores, M GiB memory", from /proc/cpuinfo and /proc/meminfo.
QString machineDescription();

/// The report as plain text, or as Markdown for the README: for each configuration one table
/// of absolute times and ratios against plain ODBC, memory, and notes.
QString formatReport(const RunReport& report, bool markdown);

} // namespace bench
