#pragma once
// The scripted class both benchmarks call. Its Update is defined in another translation unit,
// so the direct baseline cannot see the target: it loads it from the object's table and calls
// it, as the engine's binding does, instead of being folded into an increment.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace ScriptingInvokeBench
{
struct BenchBehaviour : OrvaneEngine::MonoBehaviour
{
    virtual void Update();
    int frames = 0;
};
} // namespace ScriptingInvokeBench
