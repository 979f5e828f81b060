#pragma once
// Test fixture of script components: the scripting runtime with a loaded scripting manager,
// the object model, a time manager driven in frames of exactly 0.25 s (no real clock) and a
// delayed-call manager. Frame() runs one frame's phases in player-loop order. The probe
// script classes record every call in Events() as "<game object>:<event>" and may run a
// hook inside any call.
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class MonoBehaviour;
class MonoScript;
class TimeManager;
class DelayedCallManager;
namespace Orvane
{
class GameObject;
}

namespace BehaviourScriptTesting
{
std::vector<std::string>& Events();
// Where the frame is: "<frame>/<phase>", phases start, fixed, update, after-update, late,
// after-late, end.
std::string Now();

// The native behaviour of a script object.
MonoBehaviour& Native(OrvaneEngine::MonoBehaviour& script);

struct LifeProbe : OrvaneEngine::MonoBehaviour
{
    void Awake() { Record("Awake"); }
    void OnEnable() { Record("OnEnable"); }
    void Start() { Record("Start"); }
    void Update() { Record("Update"); }
    void LateUpdate() { Record("LateUpdate"); }
    void FixedUpdate() { Record("FixedUpdate"); }
    void OnDisable() { Record("OnDisable"); }
    void OnDestroy() { Record("OnDestroy"); }
    void OnBecameVisible() { Record("OnBecameVisible"); }
    void OnPreRender() { Record("OnPreRender"); }
    void TakesInt(int value) { Record("TakesInt " + std::to_string(value)); }
    void TakesFloat(float value) { Record("TakesFloat " + std::to_string(value)); }
    void Ping() { Record("Ping"); }
    void Record(const std::string& event);

    // Hooks by event name, run after the event is recorded.
    std::map<std::string, std::function<void(LifeProbe&)>> hooks;
    int recorded = 0;
};

// Only an Update: the lazy start has nothing to call.
struct UpdateOnlyProbe : OrvaneEngine::MonoBehaviour
{
    void Update();
};

// Coroutines: every routine records its steps, with where the frame is.
struct RoutineProbe : OrvaneEngine::MonoBehaviour
{
    System::Collections::EnumeratorRoutine Start();
    System::Collections::EnumeratorRoutine NoYield();
    System::Collections::EnumeratorRoutine YieldNull();
    System::Collections::EnumeratorRoutine Seconds();
    System::Collections::EnumeratorRoutine EndOfFrame();
    System::Collections::EnumeratorRoutine FixedStep();
    System::Collections::EnumeratorRoutine Nested();
    System::Collections::EnumeratorRoutine Inner();
    System::Collections::EnumeratorRoutine Forever();
    System::Collections::EnumeratorRoutine WaitFor(); // yields s_Awaited
    System::Collections::EnumeratorRoutine WaitOperation();
    System::Collections::EnumeratorRoutine Throws();
    System::Collections::EnumeratorRoutine StopsAll();
    System::Collections::EnumeratorRoutine DestroysOwner();
    System::Collections::EnumeratorRoutine OnLevelWasLoaded(int level);
    // Chains s_ChainLength deep, each link adding its number to s_ChainEnds when it ends:
    // by yielding a new routine of itself, by starting one from its own step, or by yielding
    // the finished s_Awaited that many times.
    System::Collections::EnumeratorRoutine YieldsItself();
    System::Collections::EnumeratorRoutine StartsItself();
    System::Collections::EnumeratorRoutine YieldsFinishedOften();
    void Update();
    void Step(const std::string& what);

    bool startRoutine = false; // Start yields once when set
    static inline MonoObject* s_Awaited = nullptr;
    static inline MonoObject* s_Operation = nullptr;
    static inline bool s_StartInUpdate = false; // the next Update starts YieldNull
    static inline int s_ChainLength = 0;
    static inline int s_ChainLinks = 0; // links made so far
    static inline std::vector<int> s_ChainEnds;
};

class BehaviourScriptTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Loads like a scene object: enabled state and script first, then attached and awakened.
    // prepare runs once the instance exists, before the awakening.
    MonoBehaviour& Attach(Orvane::GameObject& go, MonoClass* klass, bool enabled = true, int executionOrder = 0,
                          const std::function<void(MonoBehaviour&)>& prepare = nullptr);
    Orvane::GameObject& MakeObject(const char* name);
    template<class T>
    static T& Script(MonoBehaviour& behaviour);
    MonoScript& ScriptFor(MonoClass* klass);
    void Frame();
    // A frame's start of time: the stepped real-time clock moves by the frame's step, then the
    // time manager updates. Every frame of a fixture built on this one starts with it.
    void UpdateTime();
    static std::vector<std::string> EventsWithout(const std::string& excluded);

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    // The real-time clock the frames step (unless a test brought its own): each frame moves it
    // by the frame's fixed step, so real time, unscaled time and their deltas are the same on
    // any machine however long a frame or a wait between frames takes.
    bool m_StepsRealTime = false;
    MonoClass* m_LifeProbe = nullptr;
    MonoClass* m_UpdateOnlyProbe = nullptr;
    MonoClass* m_RoutineProbe = nullptr;
    std::map<MonoClass*, MonoScript*> m_Scripts;
};

MonoObject* InstanceOf(MonoBehaviour& behaviour);

template<class T>
T& BehaviourScriptTest::Script(MonoBehaviour& behaviour)
{
    return *static_cast<T*>(InstanceOf(behaviour));
}
} // namespace BehaviourScriptTesting
