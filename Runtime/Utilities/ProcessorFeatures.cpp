/*
 * Decides which vector extensions may be used by combining cpuid's feature bits with the register
 * state the operating system says it saves. The first query runs Ask through Asked, and later
 * queries read the stored result. Builds for other processors or compilers answer false without
 * asking.
 */
#include "Runtime/Utilities/ProcessorFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

namespace
{
struct Features
{
    bool f16c = false;
    bool avx2 = false;
    bool avx512f = false;
};

Features Ask()
{
    Features features;
    unsigned a = 0, b = 0, c = 0, d = 0;
    // OSXSAVE has to be confirmed before xgetbv runs below, because that instruction faults
    // without it. Returning here leaves all three answers false.
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
        return features;
    const bool hasF16C = (c & bit_F16C) != 0;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // SSE and AVX state; for 512-bit code also the mask registers and both register halves.
    const bool savesYmm = (lo & 6u) == 6u;
    const bool savesZmm = (lo & 0xE6u) == 0xE6u;
    if (!savesYmm)
        return features;
    features.f16c = hasF16C;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d))
    {
        features.avx2 = (b & bit_AVX2) != 0;
        features.avx512f = savesZmm && (b & bit_AVX512F) != 0;
    }
    return features;
}

const Features& Asked()
{
    static const Features features = Ask();
    return features;
}
} // namespace

namespace ProcessorFeatures
{
bool HasF16C()
{
    return Asked().f16c;
}
bool HasAvx2()
{
    return Asked().avx2;
}
bool HasAvx512F()
{
    return Asked().avx512f;
}
} // namespace ProcessorFeatures

#else

namespace ProcessorFeatures
{
bool HasF16C()
{
    return false;
}
bool HasAvx2()
{
    return false;
}
bool HasAvx512F()
{
    return false;
}
} // namespace ProcessorFeatures

#endif
