// Force-included into every benchmark source (bench/CMakeLists.txt; through the benchmarks'
// precompiled header where there is one). A benchmark program holds the rows of several folders,
// so each row is registered as "<folder>/<name>", the folder being that of the source the row is
// defined in (bench/<folder>/...): one folder's rows run alone with
// --benchmark_filter='^<folder>/', and two folders' rows of the same name (each folder's memcpy
// baseline) stay apart in one report. The folder comes from the source's own path rather than a
// definition per folder, which would keep a precompiled header shared by every folder from being
// used.
#pragma once

#include <benchmark/benchmark.h>

namespace benchmark::internal
{
// Prefixes the row's name with the folder of `source` (a source path, as __FILE__ gives it), then
// registers it as the library would.
Benchmark* RegisterBenchmarkInFolder(const char* source, Benchmark* benchmark);
} // namespace benchmark::internal

// Every registration macro (BENCHMARK, BENCHMARK_F, BENCHMARK_CAPTURE, ...) expands to a call of
// this function where it is used, so the source's path reaches each of them.
#define RegisterBenchmarkInternal(...) RegisterBenchmarkInFolder(__FILE__, __VA_ARGS__)
