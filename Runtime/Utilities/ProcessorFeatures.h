#pragma once

// What the processor and the operating system let the engine's hand-written vector paths use,
// asked once a process. An answer is true only when the system also saves the registers the
// feature needs across thread switches; on processors other than x86-64 every answer is false.
namespace ProcessorFeatures
{
// 256-bit registers with the half-float conversions.
bool HasF16C();
// 256-bit integer operations.
bool HasAvx2();
// 512-bit registers and the mask registers.
bool HasAvx512F();
} // namespace ProcessorFeatures
