#pragma once

#include <cpuid.h>

/// Whether the upper halves of the vector registers are in use can be read (the processor has AVX and tells which of
/// its register states are in use): where not, the tests that need it are skipped.
inline bool UpperHalvesReadable() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xd, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 2));
}

/// Whether the upper halves of the first sixteen vector registers are in use (the AVX state is not at rest).
inline bool UpperHalvesInUse() {
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

/// Leaves the upper halves in use, as AVX code that does not clear them does.
inline void UseUpperHalves() {
    __asm__ volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
}
