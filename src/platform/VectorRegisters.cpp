#include "platform/VectorRegisters.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace VectorRegisters {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Built for AVX alone, called only where the processor and the system have it: elsewhere the instruction faults.
__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}

} // namespace

void ClearUpperHalves() {
    static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (avx) {
        ZeroUpper();
    }
}

#else

void ClearUpperHalves() {}

#endif

} // namespace VectorRegisters
