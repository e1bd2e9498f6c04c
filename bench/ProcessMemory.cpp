#include "ProcessMemory.h"

#include <QFile>

#include <stdexcept>

namespace bench {

ProcessMemory ProcessMemory::Now() {
    // QFile::atEnd cannot be trusted on /proc files, so read until readLine gives nothing.
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read /proc/self/status");
    ProcessMemory memory;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const auto kib = [&] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ')[0]; };
        if (line.startsWith("VmRSS:"))
            memory.ResidentKib = kib().toLongLong();
        else if (line.startsWith("VmHWM:"))
            memory.PeakKib = kib().toLongLong();
    }
    return memory;
}

} // namespace bench
