// One pass of the behaviour update list over 10,000 script components whose classes have an
// Update, in four execution-order keys, against a loop calling a virtual Update on the same
// script objects in the same order (and, to separate the lists' share, a loop calling the
// engine behaviours' virtual Update).
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "bench/behaviours/BenchUpdate.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kBehaviourCount = 10000;
constexpr int kKeyCount = 4;
const int kExecutionOrders[kKeyCount] = {-100, 0, 50, 200};

using BehavioursBench::BenchUpdate;
using BehavioursBench::BenchUpdateBase;

template<int Key>
MonoClass* RegisterBenchClass(MonoImage* image, MonoClass* monoBehaviour, const char* name)
{
    return ManagedClassBuilder(image, "Bench", name)
        .Parent(monoBehaviour)
        .CppType<BenchUpdate<Key>>()
        .template Method<&BenchUpdateBase::Update>("Update");
}

struct BenchWorld
{
    BenchWorld()
    {
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        MonoImage* image = mono_orvane_register_image("Bench.dll");
        MonoClass* monoBehaviour =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
        MonoClass* classes[kKeyCount] = {RegisterBenchClass<0>(image, monoBehaviour, "Update0"),
                                         RegisterBenchClass<1>(image, monoBehaviour, "Update1"),
                                         RegisterBenchClass<2>(image, monoBehaviour, "Update2"),
                                         RegisterBenchClass<3>(image, monoBehaviour, "Update3")};

        InitializeObjectModel();
        // Another folder of the program may have installed the manager already.
        HeadlessUI::InstallScriptingManager();

        MonoScript* scripts[kKeyCount];
        for (int key = 0; key < kKeyCount; ++key)
        {
            scripts[key] = CreateMonoScriptFromScriptingType(classes[key]);
            scripts[key]->SetExecutionOrder(kExecutionOrders[key]);
        }
        std::vector<BenchUpdateBase*> byKey[kKeyCount];
        std::vector<Behaviour*> nativeByKey[kKeyCount];
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            const int key = (i * 7) % kKeyCount; // the keys interleaved in creation order
            Orvane::GameObject& go = CreateGameObject("bench", nullptr);
            auto* behaviour = static_cast<MonoBehaviour*>(
                Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
            behaviour->SetScript(PPtr<MonoScript>(scripts[key]));
            Orvane::GameObject::AddComponentInternal(go, behaviour);
            behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
            byKey[key].push_back(static_cast<BenchUpdateBase*>(behaviour->GetInstance()));
            nativeByKey[key].push_back(behaviour);
        }
        for (int key = 0; key < kKeyCount; ++key)
        {
            inUpdateOrder.insert(inUpdateOrder.end(), byKey[key].begin(), byKey[key].end());
            nativeInUpdateOrder.insert(nativeInUpdateOrder.end(), nativeByKey[key].begin(), nativeByKey[key].end());
        }
        // The first pass runs every lazy start and integrates the lists.
        GetBehaviourManager().Update();
    }
    long TotalFrames() const
    {
        long total = 0;
        for (const BenchUpdateBase* script : inUpdateOrder)
            total += script->frames;
        return total;
    }
    std::vector<BenchUpdateBase*> inUpdateOrder;
    std::vector<Behaviour*> nativeInUpdateOrder;
};

BenchWorld& World()
{
    static BenchWorld s_World;
    return s_World;
}

void SetPerBehaviourCounter(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    // Seconds per behaviour, printed with an SI prefix ("27.5n" is 27.5 ns).
    state.counters["per_behaviour"] = benchmark::Counter(double(state.iterations()) * kBehaviourCount,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BehaviourUpdatePass(benchmark::State& state)
{
    BenchWorld& world = World();
    const long before = world.TotalFrames();
    for (auto _ : state)
        GetBehaviourManager().Update();
    if (world.TotalFrames() - before != long(state.iterations()) * kBehaviourCount)
        state.SkipWithError("not every behaviour was updated once per pass");
    SetPerBehaviourCounter(state);
}
BENCHMARK(BM_BehaviourUpdatePass)->Unit(benchmark::kMicrosecond);

void BM_VirtualUpdateLoop(benchmark::State& state)
{
    BenchWorld& world = World();
    const long before = world.TotalFrames();
    for (auto _ : state)
    {
        for (BenchUpdateBase* script : world.inUpdateOrder)
        {
            benchmark::DoNotOptimize(script);
            script->Update();
        }
        benchmark::ClobberMemory();
    }
    if (world.TotalFrames() - before != long(state.iterations()) * kBehaviourCount)
        state.SkipWithError("not every object was updated once per pass");
    SetPerBehaviourCounter(state);
}
BENCHMARK(BM_VirtualUpdateLoop)->Unit(benchmark::kMicrosecond);

// The same dispatch into the scripts without the lists: the engine behaviours' virtual Update
// from an array in update order. The difference to the pass is what the lists cost.
void BM_BehaviourVirtualUpdateLoop(benchmark::State& state)
{
    BenchWorld& world = World();
    const long before = world.TotalFrames();
    for (auto _ : state)
    {
        for (Behaviour* behaviour : world.nativeInUpdateOrder)
        {
            benchmark::DoNotOptimize(behaviour);
            behaviour->Update();
        }
        benchmark::ClobberMemory();
    }
    if (world.TotalFrames() - before != long(state.iterations()) * kBehaviourCount)
        state.SkipWithError("not every behaviour was updated once per pass");
    SetPerBehaviourCounter(state);
}
BENCHMARK(BM_BehaviourVirtualUpdateLoop)->Unit(benchmark::kMicrosecond);
} // namespace
