#include "BenchSupport.h"

namespace Bench {

// The process heap has no such settings; the two sides of a pair share it in one process.
void KeepFreedMemory() {}

} // namespace Bench
