// The per-frame call of a behaviour's Update: a ScriptingInvocationNoArgs through the
// runtime's invoke (registered invoker, exception capture) against calling the same virtual
// C++ method directly.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "bench/scripting_invoke/BenchBehaviour.h"

#include <benchmark/benchmark.h>

namespace
{
using ScriptingInvokeBench::BenchBehaviour;

// Registers the engine assembly and a Bench.dll image with one class, then keeps the class and its
// Update method for the benchmarks.
struct BenchScripts
{
    BenchScripts()
    {
        // Comes first because the MonoBehaviour lookup below searches the OrvaneEngine.dll image.
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        MonoImage* image = mono_orvane_register_image("Bench.dll");
        MonoClass* monoBehaviour =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
        klass = ManagedClassBuilder(image, "Bench", "BenchBehaviour")
                    .Parent(monoBehaviour)
                    .CppType<BenchBehaviour>()
                    .Method<&BenchBehaviour::Update>("Update");
        // The lookup goes by the name given to the builder above and by a parameter count of 0, so
        // a rename must change both strings.
        update = scripting_class_get_method_from_name(klass, "Update", 0);
    }
    MonoClass* klass = nullptr;
    ScriptingMethodMono update;
};

BenchScripts& Scripts()
{
    // Built on the first call and then shared: the library may enter a benchmark function several
    // times, and the registration must not be repeated.
    static BenchScripts s_Scripts;
    return s_Scripts;
}

void BM_ScriptingInvocationNoArgs(benchmark::State& state)
{
    BenchScripts& scripts = Scripts();
    ScriptRef<BenchBehaviour> behaviour = Scripting::New<BenchBehaviour>();
    ScriptingInvocationNoArgs invocation(scripts.update);
    invocation.object = behaviour.Get();
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    // The behaviour is new on each entry, so frames starts at 0 and 1,000 iterations must leave
    // exactly 1,000.
    if (behaviour->frames != static_cast<int>(state.iterations()))
        state.SkipWithError("the method was not called once per iteration");
}
BENCHMARK(BM_ScriptingInvocationNoArgs);

void BM_DirectVirtualCall(benchmark::State& state)
{
    ScriptRef<BenchBehaviour> behaviour = Scripting::New<BenchBehaviour>();
    BenchBehaviour* target = behaviour.Get();
    for (auto _ : state)
    {
        // Makes the pointer opaque to the optimiser, so the call target is looked up afresh in
        // each iteration.
        benchmark::DoNotOptimize(target);
        target->Update();
        benchmark::ClobberMemory();
    }
    if (behaviour->frames != static_cast<int>(state.iterations()))
        state.SkipWithError("the method was not called once per iteration");
}
BENCHMARK(BM_DirectVirtualCall);
} // namespace
