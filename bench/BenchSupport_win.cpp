#include "BenchSupport.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

namespace Bench {

// The process heap has no such settings; the two sides of a pair share it in one process.
void KeepFreedMemory() {}

namespace {
PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return {};
    }
    return counters;
}
} // namespace

// The working set is the pages the process holds in memory, as the resident set on Linux; the pagefile usage would
// be the private memory committed, touched or not, a figure of its own.
long ResidentKiB() {
    return long(Counters().WorkingSetSize / 1024);
}
long PeakResidentKiB() {
    return long(Counters().PeakWorkingSetSize / 1024);
}

} // namespace Bench
