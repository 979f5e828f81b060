/*
 * Counts each Update call in frames, which the benchmarks check against their iterations.
 */
#include "bench/scripting_invoke/BenchBehaviour.h"

namespace ScriptingInvokeBench
{
void BenchBehaviour::Update()
{
    ++frames;
}
} // namespace ScriptingInvokeBench
