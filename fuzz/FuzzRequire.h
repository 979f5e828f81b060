#pragma once
// The one check the fuzz targets stop on. Targets share merged units, so each names it with a
// using-declaration instead of defining its own.
namespace FuzzRequire
{
// A broken promise stops the run where the fuzzer sees it.
inline void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace FuzzRequire
