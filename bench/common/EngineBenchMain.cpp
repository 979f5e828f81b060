// The start of every benchmark program built on the engine, in place of the library's own
// main(): the run-time is started first, as the app starts it, so that every row runs on the
// engine's heaps and per-thread temporaries whichever rows ran before it or were filtered out.
// A row that started it itself would leave the rows before it on the start-up heap and its lock.
#include "Runtime/Misc/RuntimeInitialize.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    RuntimeInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folders' scenes are function statics, torn down after main returns: the run-time
    // stays up for them, as it does at the app's exit.
    return 0;
}
