#pragma once

#include "Options.h"

#include <QStringList>

namespace bench {

/// The benchmark run: prepares the table in SQLite and in a PostgreSQL server of its own,
/// measures every contender on every configuration in a child process of its own, and prints
/// the report. Progress goes to standard error, the report to standard output. Returns the exit
/// code: 1 when any contender failed.
int runParent(const Options& options, const QStringList& arguments);

} // namespace bench
