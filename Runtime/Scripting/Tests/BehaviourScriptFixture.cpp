/*
 * Runs script components through a simulated player loop and logs what they do. Attach() brings a
 * probe script to life on a game object, and Frame() then steps the clock and calls the behaviour
 * managers and the delayed-call manager phase by phase. Probes append to one shared event list,
 * and coroutine steps also stamp the current frame and phase, which are kept in file-wide
 * variables. Since that list, the stamps and the coroutine settings are static, SetUp() has to
 * reset them before each test.
 */
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <atomic>

namespace BehaviourScriptTesting
{
namespace
{
// Stays 0 until the first Frame(), so a step recorded while a script is being attached reads
// "0/none".
int gFrameNumber = 0;
const char* gPhase = "none";

// The frames' real-time clock: read on any thread (a download's start time), moved by Frame().
constexpr double kFrameClockStart = 100.0;
constexpr int kFrameClockRate = 4; // the step when a test turns the capture rate off
std::atomic<double> s_FrameClock{kFrameClockStart};
double FrameClockNow()
{
    return s_FrameClock.load();
}

std::string OwnerName(OrvaneEngine::MonoBehaviour& script)
{
    // The fallback name lets a script without a game object still record its events.
    Orvane::GameObject* go = Native(script).GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "?";
}
} // namespace

std::vector<std::string>& Events()
{
    // One list for the whole process; it outlives a single test, which is why both SetUp() and
    // TearDown() clear it.
    static std::vector<std::string> s_Events;
    return s_Events;
}

std::string Now()
{
    return std::to_string(gFrameNumber) + "/" + gPhase;
}

MonoBehaviour& Native(OrvaneEngine::MonoBehaviour& script)
{
    // There is no null check: the script must still have its native object when this is called.
    return *static_cast<MonoBehaviour*>(static_cast<Object*>(script.m_CachedPtr.load()));
}

MonoObject* InstanceOf(MonoBehaviour& behaviour)
{
    return behaviour.GetInstance();
}

void LifeProbe::Record(const std::string& event)
{
    Events().push_back(OwnerName(*this) + ":" + event);
    // The key is the event text without the object name but with any argument: TakesInt(7) on
    // object "A" logs "A:TakesInt 7" and looks up the hook "TakesInt 7".
    auto hook = hooks.find(event);
    if (hook != hooks.end())
    {
        // Copied: a hook may destroy this object, and with it the map.
        std::function<void(LifeProbe&)> run = hook->second;
        run(*this);
    }
    ++recorded; // a script goes on after destroying its own object
}

void UpdateOnlyProbe::Update()
{
    Events().push_back(OwnerName(*this) + ":Update");
}

void RoutineProbe::Step(const std::string& what)
{
    // Gives entries such as "null 1@3/update". The object name is not included, so steps of two
    // probes running the same routine look alike. No member is touched, which lets a routine
    // record after its owner is destroyed.
    Events().push_back(what + "@" + Now());
}

void RoutineProbe::Update()
{
    Events().push_back("Update@" + Now());
    // The flag is cleared before the routine starts, so one request starts one routine. It is
    // static: with several probes, the first to update takes it.
    if (std::exchange(s_StartInUpdate, false))
        Native(*this).StartCoroutine("YieldNull", nullptr);
}

System::Collections::EnumeratorRoutine RoutineProbe::Start()
{
    Step("start 1");
    // Without startRoutine both steps run in one go, with no suspension between them.
    if (startRoutine)
        co_yield nullptr;
    Step("start 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::NoYield()
{
    Step("no-yield");
    // Makes the function a coroutine although it never suspends; without it there would be no
    // routine object to return.
    co_return;
}

System::Collections::EnumeratorRoutine RoutineProbe::YieldNull()
{
    Step("null 1");
    co_yield nullptr;
    Step("null 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::Seconds()
{
    Step("seconds 1");
    // Half a second equals two frames at the capture rate set in SetUp().
    co_yield OrvaneEngine::WaitForSeconds(0.5f);
    Step("seconds 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::EndOfFrame()
{
    Step("end 1");
    co_yield OrvaneEngine::WaitForEndOfFrame();
    Step("end 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::FixedStep()
{
    Step("fixed 1");
    co_yield OrvaneEngine::WaitForFixedUpdate();
    Step("fixed 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::Nested()
{
    Step("outer 1");
    // The inner routine is yielded directly, not started by name through StartCoroutine.
    co_yield Inner();
    Step("outer 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::Inner()
{
    Step("inner 1");
    co_yield nullptr;
    Step("inner 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::Forever()
{
    // Has no end of its own, so it suits tests that stop a routine from outside.
    for (int i = 1;; ++i)
    {
        Step("forever " + std::to_string(i));
        co_yield nullptr;
    }
}

System::Collections::EnumeratorRoutine RoutineProbe::WaitFor()
{
    Step("wait 1");
    // Must be set by the test before the routine runs; SetUp() leaves it null.
    co_yield s_Awaited;
    Step("wait 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::WaitOperation()
{
    Step("operation 1");
    co_yield s_Operation;
    Step("operation 2");
}

System::Collections::EnumeratorRoutine RoutineProbe::Throws()
{
    Step("throws 1");
    co_yield nullptr;
    // Thrown after one yield, so the exception comes out of a resumed step and not out of the
    // first one.
    throw System::InvalidOperationException("routine failed");
}

System::Collections::EnumeratorRoutine RoutineProbe::StopsAll()
{
    Step("stops 1");
    co_yield nullptr;
    // Called from inside the running step, which still finishes: "stops 2" is recorded. "stops 3"
    // would show that the routine was resumed after being stopped.
    Native(*this).StopAllCoroutines();
    Step("stops 2");
    co_yield nullptr;
    Step("stops 3");
}

System::Collections::EnumeratorRoutine RoutineProbe::DestroysOwner()
{
    Step("destroys 1");
    // The owner goes away in the middle of a step. "destroys 2" still follows in the same step,
    // while "destroys 3" would need another resume.
    DestroyObjectHighLevel(Native(*this).GetGameObjectPtr());
    Step("destroys 2");
    co_yield nullptr;
    Step("destroys 3");
}

System::Collections::EnumeratorRoutine RoutineProbe::OnLevelWasLoaded(int level)
{
    Step("level " + std::to_string(level));
    co_yield nullptr;
    Step("level after");
}

System::Collections::EnumeratorRoutine RoutineProbe::YieldsItself()
{
    // Kept in a local because deeper links move the shared counter on. With s_ChainLength 2, links
    // 0 and 1 each yield another routine and link 2 does not, so a chain that runs to its end
    // records three numbers.
    const int link = s_ChainLinks++;
    if (link < s_ChainLength)
        co_yield YieldsItself();
    s_ChainEnds.push_back(link);
}

System::Collections::EnumeratorRoutine RoutineProbe::StartsItself()
{
    const int link = s_ChainLinks++;
    if (link < s_ChainLength)
        Native(*this).StartCoroutine("StartsItself", nullptr);
    s_ChainEnds.push_back(link);
    co_return;
}

System::Collections::EnumeratorRoutine RoutineProbe::YieldsFinishedOften()
{
    // The loop counts in the static itself, so a test can see how far it got. With s_ChainLength 3
    // it yields three times and then records 3.
    for (; s_ChainLinks < s_ChainLength; ++s_ChainLinks)
        co_yield s_Awaited;
    s_ChainEnds.push_back(s_ChainLinks);
}

void BehaviourScriptTest::SetUp()
{
    // Comes first because the class lookup and the test image used below belong to the base
    // fixture.
    ScriptingManagerTest::SetUp();
    Events().clear();
    gFrameNumber = 0;
    gPhase = "none";
    RoutineProbe::s_Awaited = nullptr;
    RoutineProbe::s_Operation = nullptr;
    RoutineProbe::s_StartInUpdate = false;
    RoutineProbe::s_ChainLength = 0;
    RoutineProbe::s_ChainLinks = 0;
    RoutineProbe::s_ChainEnds.clear();

    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    m_LifeProbe = ManagedClassBuilder(m_TestImage, "Tests", "LifeProbe")
                      .Parent(monoBehaviour)
                      .CppType<LifeProbe>()
                      .Method<&LifeProbe::Awake>("Awake")
                      .Method<&LifeProbe::OnEnable>("OnEnable")
                      .Method<&LifeProbe::Start>("Start")
                      .Method<&LifeProbe::Update>("Update")
                      .Method<&LifeProbe::LateUpdate>("LateUpdate")
                      .Method<&LifeProbe::FixedUpdate>("FixedUpdate")
                      .Method<&LifeProbe::OnDisable>("OnDisable")
                      .Method<&LifeProbe::OnDestroy>("OnDestroy")
                      .Method<&LifeProbe::OnBecameVisible>("OnBecameVisible")
                      .Method<&LifeProbe::OnPreRender>("OnPreRender")
                      .Method<&LifeProbe::TakesInt>("TakesInt")
                      .Method<&LifeProbe::TakesFloat>("TakesFloat")
                      .Method<&LifeProbe::Ping>("Ping");
    m_UpdateOnlyProbe = ManagedClassBuilder(m_TestImage, "Tests", "UpdateOnlyProbe")
                            .Parent(monoBehaviour)
                            .CppType<UpdateOnlyProbe>()
                            .Method<&UpdateOnlyProbe::Update>("Update");
    // The strings are the names by which routines are found, as in StartCoroutine("YieldNull"). A
    // routine added to the probe needs an entry here before it can be started that way.
    m_RoutineProbe = ManagedClassBuilder(m_TestImage, "Tests", "RoutineProbe")
                         .Parent(monoBehaviour)
                         .CppType<RoutineProbe>()
                         .Method<&RoutineProbe::Start>("Start")
                         .Method<&RoutineProbe::NoYield>("NoYield")
                         .Method<&RoutineProbe::YieldNull>("YieldNull")
                         .Method<&RoutineProbe::Seconds>("Seconds")
                         .Method<&RoutineProbe::EndOfFrame>("EndOfFrame")
                         .Method<&RoutineProbe::FixedStep>("FixedStep")
                         .Method<&RoutineProbe::Nested>("Nested")
                         .Method<&RoutineProbe::Inner>("Inner")
                         .Method<&RoutineProbe::Forever>("Forever")
                         .Method<&RoutineProbe::WaitFor>("WaitFor")
                         .Method<&RoutineProbe::WaitOperation>("WaitOperation")
                         .Method<&RoutineProbe::Throws>("Throws")
                         .Method<&RoutineProbe::StopsAll>("StopsAll")
                         .Method<&RoutineProbe::DestroysOwner>("DestroysOwner")
                         .Method<&RoutineProbe::OnLevelWasLoaded>("OnLevelWasLoaded")
                         .Method<&RoutineProbe::YieldsItself>("YieldsItself")
                         .Method<&RoutineProbe::StartsItself>("StartsItself")
                         .Method<&RoutineProbe::YieldsFinishedOften>("YieldsFinishedOften")
                         .Method<&RoutineProbe::Update>("Update");

    // Asked before installing the fixture's own clock, since afterwards the answer would always be
    // that the source is replaced. The start value is stored before the source is switched, so no
    // reader sees the time of an earlier test.
    m_StepsRealTime = !IsTimeSinceStartupSourceReplaced();
    if (m_StepsRealTime)
    {
        s_FrameClock.store(kFrameClockStart);
        SetTimeSinceStartupSource(&FrameClockNow);
    }
    m_Time = ObjectTransferTesting::Produce<TimeManager>();
    m_Time->Reset();
    m_Time->ResetTime(true);
    // A capture rate of 4 gives frames of 0.25 s, equal to the fixed step set next. Binary
    // floating point holds 0.25 exactly, so repeated sums do not drift.
    m_Time->SetCaptureFramerate(4);
    m_Time->SetFixedDeltaTime(0.25f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    m_Delayed = ObjectTransferTesting::Produce<DelayedCallManager>();
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
}

void BehaviourScriptTest::TearDown()
{
    // Drops only the pointers; the script objects are not deleted here.
    m_Scripts.clear();
    Events().clear();
    ScriptingManagerTest::TearDown();
    // Done after the base teardown, so code running there still reads the stepped clock. A source
    // that a test brought itself is left in place.
    if (m_StepsRealTime)
        SetTimeSinceStartupSource(nullptr);
    m_StepsRealTime = false;
}

MonoScript& BehaviourScriptTest::ScriptFor(MonoClass* klass)
{
    // A reference to the map slot: an unseen class gets a null entry, which is filled at once.
    // Each class thus has one MonoScript, shared by all its behaviours in the test.
    MonoScript*& script = m_Scripts[klass];
    if (script == nullptr)
        script = CreateMonoScriptFromScriptingType(klass);
    return *script;
}

Orvane::GameObject& BehaviourScriptTest::MakeObject(const char* name)
{
    return ObjectModelTesting::MakeGameObject(name);
}

MonoBehaviour& BehaviourScriptTest::Attach(Orvane::GameObject& go, MonoClass* klass, bool enabled, int executionOrder,
                                           const std::function<void(MonoBehaviour&)>& prepare)
{
    MonoScript& script = ScriptFor(klass);
    // The order is set on the shared script, so attaching the same class again with another value,
    // even the default 0, changes it for the earlier behaviours' script too.
    script.SetExecutionOrder(executionOrder);
    auto* behaviour = ObjectTransferTesting::Produce<MonoBehaviour>();
    behaviour->SetEnabled(enabled);
    behaviour->SetScript(PPtr<MonoScript>(&script));
    Orvane::GameObject::AddComponentInternal(go, behaviour);
    if (prepare)
        prepare(*behaviour);
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *behaviour;
}

void BehaviourScriptTest::UpdateTime()
{
    if (m_StepsRealTime)
    {
        const int rate = m_Time->GetCaptureFramerate();
        // A rate of 10 moves the clock by 0.1 s, and a rate of 0 falls back to kFrameClockRate,
        // 0.25 s. The load and the store are separate steps, so only one thread may advance the
        // clock while others read it.
        s_FrameClock.store(s_FrameClock.load() + 1.0 / (rate >= 1 ? rate : kFrameClockRate));
    }
    m_Time->Update();
}

void BehaviourScriptTest::Frame()
{
    ++gFrameNumber;
    UpdateTime();
    // The phase name is set before each group of calls because Now() reads it at the moment a step
    // is recorded; setting it later would stamp steps with the previous phase.
    gPhase = "start";
    m_Delayed->Update(4);
    // May run several times or not at all, depending on how much fixed time is due. The phase is
    // set inside the loop, so "fixed" never appears in a frame without a fixed step.
    while (m_Time->StepFixedTime())
    {
        gPhase = "fixed";
        GetFixedBehaviourManager().Update();
        m_Delayed->Update(1);
    }
    gPhase = "update";
    GetBehaviourManager().Update();
    gPhase = "after-update";
    m_Delayed->Update(2);
    gPhase = "late";
    GetLateBehaviourManager().Update();
    // The delayed calls get the same argument here as after the update, and the separate phase
    // name shows in which of the two passes a step ran.
    gPhase = "after-late";
    m_Delayed->Update(2);
    gPhase = "end";
    m_Delayed->Update(32);
    // Whatever is recorded between two frames carries the number of the finished frame and "none".
    gPhase = "none";
}

std::vector<std::string> BehaviourScriptTest::EventsWithout(const std::string& excluded)
{
    std::vector<std::string> kept;
    for (const std::string& event : Events())
        if (event.find(excluded) == std::string::npos)
            kept.push_back(event);
    return kept;
}
} // namespace BehaviourScriptTesting
