#pragma once

#include <QtGlobal>

namespace bench {

/// This process's memory from /proc/self/status, in KiB.
struct ProcessMemory {
    qint64 residentKib = 0; ///< VmRSS: resident now
    qint64 peakKib = 0;     ///< VmHWM: the most ever resident

    static ProcessMemory now();
};

} // namespace bench
