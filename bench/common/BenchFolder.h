// Force-included into every benchmark source (bench/CMakeLists.txt), with ORVANE_BENCH_FOLDER
// naming the source's folder. A benchmark program holds the rows of several folders, so each row
// is registered as "<folder>/<name>": one folder's rows run alone with
// --benchmark_filter='^<folder>/', and two folders' rows of the same name (each folder's memcpy
// baseline) stay apart in one report.
#pragma once

#include <benchmark/benchmark.h>

namespace benchmark::internal
{
// Prefixes the row's name with its folder, then registers it as the library would.
Benchmark* RegisterBenchmarkInFolder(const char* folder, Benchmark* benchmark);
} // namespace benchmark::internal

// Every registration macro (BENCHMARK, BENCHMARK_F, BENCHMARK_CAPTURE, ...) expands to a call of
// this function where it is used, so the folder reaches each of them.
#define RegisterBenchmarkInternal(...) RegisterBenchmarkInFolder(ORVANE_BENCH_FOLDER, __VA_ARGS__)
