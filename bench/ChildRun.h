#pragma once

#include "Options.h"

namespace bench {

/// Measures one contender on one target in this process: connects, then walks all rows, opens,
/// and jumps to the last row, each as often as the options say, checking the rows each step
/// read. Reads the target from standard input and prints one result line (ChildResult) on
/// standard output; returns the exit code.
int runChild(const Options& options);

} // namespace bench
