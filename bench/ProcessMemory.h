#pragma once

#include <QtGlobal>

namespace bench {

/// This process's memory from /proc/self/status, in KiB.
struct ProcessMemory {
    qint64 ResidentKib = 0; ///< VmRSS: resident now
    qint64 PeakKib = 0;     ///< VmHWM: the most ever resident

    static ProcessMemory Now();
};

} // namespace bench
