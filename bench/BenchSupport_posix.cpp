#include "BenchSupport.h"

#include <malloc.h>

namespace Bench {

void KeepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

} // namespace Bench
