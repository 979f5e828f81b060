// GetComponent<T> through the script API on a game object with eight components, against the
// engine's own typed query of the same script class; one "yield null" coroutine step per frame
// on each of 10,000 behaviours, against one bare delayed call of a method per behaviour and
// frame, both drained by the delayed-call phase of the frame.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "bench/common/BenchSmoke.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/ScriptingApiRegistration.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The parts array in BenchWorld lists its registrations by hand and the lookup benchmark names
// Part<6>, so a change here must be made in both places as well.
constexpr int kComponentScripts = 7; // with the transform, eight components
// A smoke run steps a few hundred: making 20,000 behaviours under the sanitizers took nearly all
// of its time, and each behaviour takes the same path.
const int kRoutineBehaviours = BenchSmoke::Size(10000, 200);

// Each N is a distinct C++ type, so each can be bound to a managed class of its own.
template<int N>
struct Part : OrvaneEngine::MonoBehaviour
{
};

// The script of the coroutine benchmark. Its steps field lets the benchmark prove that the loop
// advanced.
struct Stepper : OrvaneEngine::MonoBehaviour
{
    System::Collections::EnumeratorRoutine Loop()
    {
        // Never finishes by itself; the coroutine runs until DropDelayedCalls stops it.
        for (;;)
        {
            // Counted before the yield, so each resumption adds exactly one.
            ++steps;
            co_yield nullptr;
        }
    }
    long steps = 0;
};

// Shared by all bare calls and never reset, so a reader must take the difference between two
// readings.
long gBareCalls = 0;

// The baseline: a delayed call that schedules itself again for the next frame.
void BareCall(Object* object, void*)
{
    ++gBareCalls;
    // The delay is 0, so kDelayedCallNotThisFrame is what puts the new call off to the next frame.
    // The benchmark relies on this: its check expects one call per behaviour and frame.
    CallDelayed(&BareCall, PPtr<Object>(object), 0.0f, nullptr, 0.0f, nullptr,
                DelayedCallManager::kDelayedCallFrame | DelayedCallManager::kDelayedCallNotThisFrame);
}

// Registers Part<N> under a name made from N, from Part0 to Part6, so that the seven classes stay
// distinct in the image.
template<int N>
MonoClass* RegisterPart(MonoImage* image, MonoClass* monoBehaviour)
{
    std::string name = "Part" + std::to_string(N);
    return ManagedClassBuilder(image, "Bench", name.c_str()).Parent(monoBehaviour).CppType<Part<N>>();
}

// Makes a behaviour natively and puts it on the game object. The script is set before the
// component is added and awakened, and MakeSteppers asks for the script instance as soon as this
// returns.
MonoBehaviour& AttachScript(Orvane::GameObject& go, MonoScript& script)
{
    auto* behaviour =
        static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(&script));
    Orvane::GameObject::AddComponentInternal(go, behaviour);
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *behaviour;
}

// The state shared by all benchmarks here: the registered classes, the managers, one host object
// for the lookups, and the behaviours of the running frame benchmark. The constructor works in
// dependency order: script classes, object model, managers, then game objects.
struct BenchWorld
{
    BenchWorld()
    {
        RegisterScriptingApiClasses();
        mono_thread_attach(mono_domain_get());
        MonoImage* image = mono_orvane_register_image("Bench.dll");
        MonoClass* monoBehaviour =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
        MonoClass* parts[kComponentScripts] = {
            RegisterPart<0>(image, monoBehaviour), RegisterPart<1>(image, monoBehaviour),
            RegisterPart<2>(image, monoBehaviour), RegisterPart<3>(image, monoBehaviour),
            RegisterPart<4>(image, monoBehaviour), RegisterPart<5>(image, monoBehaviour),
            RegisterPart<6>(image, monoBehaviour)};
        MonoClass* stepper = ManagedClassBuilder(image, "Bench", "Stepper")
                                 .Parent(monoBehaviour)
                                 .CppType<Stepper>()
                                 .Method<&Stepper::Loop>("Loop");

        InitializeObjectModel();
        auto* manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
        // This manager is made with ORVANE_NEW and not through Object::Produce like the two below,
        // so its class ID and instance ID are assigned by hand before it enters the context.
        Object::CalculateCachedClassID(manager);
        Object::AllocateAndAssignInstanceID(manager);
        SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
        FillCommonScriptingClasses(manager->GetCommonClasses());
        manager->RebuildClassIDToScriptingClass();
        FillCoreScriptingClasses();
        time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetTime(true);
        time->SetCaptureFramerate(60);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        delayed = static_cast<DelayedCallManager*>(
            Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayed);

        Orvane::GameObject& host = CreateGameObject("host", nullptr);
        // Attached in array order, so Part<6> is the last component on the host.
        for (MonoClass* part : parts)
            AttachScript(host, *CreateMonoScriptFromScriptingType(part));
        hostHandle =
            OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&host)));
        hostNative = &host;
        // The type object of Part<6>, so the engine query looks for the same class as the script
        // call.
        lastPartType = scripting_class_get_object(parts[kComponentScripts - 1]);

        stepperScript = CreateMonoScriptFromScriptingType(stepper);
        // The baseline only needs a behaviour to own the delayed call, so it reuses the first
        // part's script.
        bareScript = CreateMonoScriptFromScriptingType(parts[0]);
    }

    // Each behaviour of the coroutine world runs its loop; those of the baseline a bare call.
    void MakeSteppers()
    {
        for (int i = 0; i < kRoutineBehaviours; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("stepper", nullptr);
            MonoBehaviour& behaviour = AttachScript(go, *stepperScript);
            // The cast holds because stepperScript was made from the class registered with
            // CppType<Stepper>.
            auto* script = static_cast<Stepper*>(behaviour.GetInstance());
            steppers.push_back(script);
            OrvaneEngine::MonoBehaviourRef(script).StartCoroutine(script->Loop());
        }
    }
    void MakeBareCalls()
    {
        for (int i = 0; i < kRoutineBehaviours; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("bare", nullptr);
            MonoBehaviour& behaviour = AttachScript(go, *bareScript);
            // Called directly to start the chain: it counts once and schedules the next call. The
            // counter has therefore already risen when the benchmark takes its first reading.
            BareCall(&behaviour, nullptr);
            bareBehaviours.push_back(&behaviour);
        }
    }
    // Ends the repeating work of both benchmarks and empties their lists. Without it, the next
    // benchmark, or the same one entered again with more iterations, would also drain the old
    // behaviours' calls. The game objects themselves remain.
    void DropDelayedCalls()
    {
        for (Stepper* script : steppers)
            OrvaneEngine::MonoBehaviourRef(script).StopAllCoroutines();
        steppers.clear();
        for (MonoBehaviour* behaviour : bareBehaviours)
            delayed->CancelCallDelayed(PPtr<Object>(behaviour), &BareCall, nullptr, nullptr);
        bareBehaviours.clear();
    }
    // One frame as both benchmarks time it. Time advances first, so that calls put off to the next
    // frame can come due in the drain that follows.
    void Frame()
    {
        time->Update();
        delayed->Update(DelayedCallManager::kDelayedCallFrame);
    }

    TimeManager* time = nullptr;
    DelayedCallManager* delayed = nullptr;
    OrvaneEngine::GameObjectRef hostHandle;
    Orvane::GameObject* hostNative = nullptr;
    MonoObject* lastPartType = nullptr;
    MonoScript* stepperScript = nullptr;
    MonoScript* bareScript = nullptr;
    std::vector<Stepper*> steppers;
    std::vector<MonoBehaviour*> bareBehaviours;
};

// Built on first use and deliberately kept on the heap without a delete, so no destructor runs on
// engine objects during static destruction at exit.
BenchWorld& World()
{
    static BenchWorld* s_World = new BenchWorld();
    return *s_World;
}

// ---- GetComponent<T>: the last of seven script components behind the transform ----

void BM_ScriptGetComponentGeneric(benchmark::State& state)
{
    // Fetched before the loop, so building the world is not timed.
    const OrvaneEngine::GameObjectRef& host = World().hostHandle;
    for (auto _ : state)
    {
        OrvaneEngine::ObjectRef<Part<6>> found = host.GetComponent<Part<6>>();
        benchmark::DoNotOptimize(found.GetWrapper());
    }
    // Checked once outside the timing, since a lookup that finds nothing could otherwise pass for
    // a fast one.
    if (!host.GetComponent<Part<6>>())
        state.SkipWithError("the component was not found");
}
BENCHMARK(BM_ScriptGetComponentGeneric);

void BM_EngineTypedComponentQuery(benchmark::State& state)
{
    // The native object and the type object are read up front, leaving just the query in the loop.
    Orvane::GameObject* host = World().hostNative;
    MonoObject* type = World().lastPartType;
    for (auto _ : state)
    {
        MonoObject* found = ScriptingGetComponentsOfTypeFromGameObjectFastPath(host, type);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_EngineTypedComponentQuery);

// ---- One frame's delayed-call phase over 10,000 behaviours ----

void SetPerBehaviourCounter(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kRoutineBehaviours);
    // A rate is the count divided by the elapsed seconds, and kInvert turns it into seconds per
    // behaviour. With 10,000 behaviours, 100 frames in 1 second give 1,000,000 steps per second,
    // shown as 1 microsecond each.
    state.counters["per_behaviour"] = benchmark::Counter(double(state.iterations()) * kRoutineBehaviours,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CoroutineYieldNullStep(benchmark::State& state)
{
    BenchWorld& world = World();
    world.MakeSteppers();
    // One untimed frame takes the coroutines past their start, so the loop measures steady frames.
    world.Frame();
    long before = 0;
    // Read after the untimed frame, so the difference covers the timed frames alone.
    for (Stepper* script : world.steppers)
        before += script->steps;
    for (auto _ : state)
        world.Frame();
    long after = 0;
    for (Stepper* script : world.steppers)
        after += script->steps;
    // With 10,000 behaviours, 100 iterations must add exactly 1,000,000 steps over all scripts.
    if (after - before != long(state.iterations()) * kRoutineBehaviours)
        state.SkipWithError("not every coroutine stepped once per frame");
    // Must follow the second sum, because it clears the steppers list that the sum walks.
    world.DropDelayedCalls();
    SetPerBehaviourCounter(state);
}
BENCHMARK(BM_CoroutineYieldNullStep)->Unit(benchmark::kMicrosecond);

void BM_BareDelayedCall(benchmark::State& state)
{
    BenchWorld& world = World();
    world.MakeBareCalls();
    // As in the coroutine benchmark, one frame runs untimed before the first reading.
    world.Frame();
    const long before = gBareCalls;
    for (auto _ : state)
        world.Frame();
    // Every behaviour reschedules itself once per call, so a lost or doubled call shows up as a
    // wrong total.
    if (gBareCalls - before != long(state.iterations()) * kRoutineBehaviours)
        state.SkipWithError("not every delayed call ran once per frame");
    // Cancels the calls still pending for the next frame, which would otherwise go on rescheduling
    // themselves.
    world.DropDelayedCalls();
    SetPerBehaviourCounter(state);
}
BENCHMARK(BM_BareDelayedCall)->Unit(benchmark::kMicrosecond);
} // namespace
