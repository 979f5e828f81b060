// Invoking a click event: eight run-time listeners (delegates bound to script methods), eight
// persistent listeners (stored records turned into calls of registered methods once), and the
// baseline, eight std::function calls of the same method in a loop.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Events/OrvaneEvent.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace
{
using namespace OrvaneEngine::Events;

constexpr int kListeners = 8;

struct BenchListener : OrvaneEngine::MonoBehaviour
{
    // The counter is what Check later reads to prove that the calls really arrived.
    void OnClick() { ++clicks; }
    int clicks = 0;
};

struct BenchClick : OrvaneEvent<>
{
};

struct BenchScripts
{
    // The engine assembly is registered first because the MonoBehaviour class, looked up in
    // OrvaneEngine.dll, becomes the parent of BenchListener. The name given to Method is the
    // string the persistent listeners are later registered with.
    BenchScripts()
    {
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        RegisterEventClasses();
        MonoImage* image = mono_orvane_register_image("Bench.dll");
        MonoClass* monoBehaviour =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
        ManagedClassBuilder(image, "Bench", "BenchListener")
            .Parent(monoBehaviour)
            .CppType<BenchListener>()
            .Method<&BenchListener::OnClick>("OnClick");
        RegisterEventClass<BenchClick>(image, "Bench", "BenchClick");
    }
};

// Listeners that count as live engine objects: their wrappers' native slots are set.
struct Listeners
{
    Listeners()
    {
        // Registration must happen once per process, while a Listeners is built each time a
        // benchmark function runs, and the library may run one several times to settle its
        // iteration count.
        static BenchScripts s_Scripts;
        for (int i = 0; i < kListeners; ++i)
        {
            objects.push_back(Scripting::New<BenchListener>());
            // Only a non-null address is wanted here. It belongs to this struct, so a Listeners
            // must stay where it was built; objects is declared after fakeNative and is therefore
            // destroyed first.
            objects.back()->m_CachedPtr.store(&fakeNative);
        }
    }
    int Total() const
    {
        int total = 0;
        for (const auto& listener : objects)
            total += listener->clicks;
        return total;
    }
    int fakeNative = 0;
    std::vector<ScriptRef<BenchListener>> objects;
};

// Call it after the timed loop, when the iteration count is final: 1,000 iterations must leave a
// total of 8,000 clicks.
void Check(benchmark::State& state, const Listeners& listeners)
{
    if (listeners.Total() != kListeners * static_cast<int>(state.iterations()))
        state.SkipWithError("a listener was not called once per iteration");
}

void BM_InvokeRuntimeListeners(benchmark::State& state)
{
    Listeners listeners;
    ScriptRef<BenchClick> event(new BenchClick());
    for (const auto& listener : listeners.objects)
        event->AddListener(OrvaneAction<>::Bind<&BenchListener::OnClick>(listener.Get()));
    for (auto _ : state)
        event->Invoke();
    Check(state, listeners);
}
BENCHMARK(BM_InvokeRuntimeListeners);

void BM_InvokePersistentListeners(benchmark::State& state)
{
    Listeners listeners;
    ScriptRef<BenchClick> event(new BenchClick());
    PersistentCallGroup& group = event->GetPersistentCallGroup();
    for (const auto& listener : listeners.objects)
    {
        // Adds a record at the end, which the next call fills in through index count - 1.
        group.AddListener();
        group.RegisterVoidPersistentListener(group.get_Count() - 1, listener.Get(), "OnClick");
    }
    event->Invoke(); // the one rebuild
    // The warm-up call has already counted one click per listener; left in, the total would be 8 *
    // (iterations + 1) and Check would report an error.
    for (auto& listener : listeners.objects)
        listener->clicks = 0;
    for (auto _ : state)
        event->Invoke();
    Check(state, listeners);
}
BENCHMARK(BM_InvokePersistentListeners);

void BM_StdFunctionLoop(benchmark::State& state)
{
    Listeners listeners;
    std::vector<std::function<void()>> calls;
    // Captures a plain pointer, so the listeners must outlive the calls; they do, being declared
    // first.
    for (const auto& listener : listeners.objects)
        calls.emplace_back([target = listener.Get()] { target->OnClick(); });
    for (auto _ : state)
    {
        for (const std::function<void()>& call : calls)
            call();
        // Makes the compiler treat the click counters as observed in each iteration, so it can't
        // merge the increments of many iterations into one addition.
        benchmark::ClobberMemory();
    }
    Check(state, listeners);
}
BENCHMARK(BM_StdFunctionLoop);
} // namespace
