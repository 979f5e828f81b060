#pragma once
// The NEON intrinsics for the vector kernels: the compiler's own on ARM, SIMDe's translation to
// SSE elsewhere. SIMDe's native aliases give its functions the plain NEON names, so only the
// kernel sources include this, and each of them is compiled alone (never merged with other
// sources), so the aliases reach no other file. No fused multiply-add is used anywhere: with
// contraction off, a kernel then equals a scalar loop of the same products and sums.
#if defined(__ARM_NEON) || defined(__ARM_NEON__)
#include <arm_neon.h>
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/arm/neon.h>
#endif
