/*
 * Linux side: glibc allocator settings and memory figures read from /proc/self/status.
 */
#include "BenchSupport.h"

#include <QFile>

#include <malloc.h>

namespace Bench {

void KeepFreedMemory() {
    // Trims only above 1 GiB free; a fixed 32 MiB mmap threshold also turns off its dynamic
    // adjustment.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

namespace {
long StatusKiB(const char* AKey) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray key(AKey);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            // A line "VmRSS:   1234 kB" gives 1234; an unreadable file or absent key gives 0.
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}
} // namespace

long ResidentKiB() {
    return StatusKiB("VmRSS:");
}
long PeakResidentKiB() {
    return StatusKiB("VmHWM:");
}

} // namespace Bench
