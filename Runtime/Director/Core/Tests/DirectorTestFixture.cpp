/*
 * Builds the world the director tests run in: a player fixture with a delayed-call manager, a
 * managed runtime holding a few script classes, and a freshly reset director manager. Recording
 * players turn the stages they want into callbacks that log to one shared list, and probe nodes
 * log their script calls on themselves. SetUp builds from the player fixture upwards and TearDown
 * takes it down again with that fixture last. The log and the stage hook are statics that outlive
 * a test, so they are cleared between tests.
 */
#include "Runtime/Director/Core/Tests/DirectorTestFixture.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"

ORVANE_IMPLEMENT_OBJECT(DirectorTesting::RecordingDirectorPlayer, false)

namespace DirectorTesting
{
std::vector<StageCall>& StageCalls()
{
    static std::vector<StageCall> s_Calls;
    return s_Calls;
}

std::function<void(DirectorStage)>& OnStage()
{
    static std::function<void(DirectorStage)> s_OnStage;
    return s_OnStage;
}

namespace
{
// A stage callback receives only its jobs, so the stage is built into the function as a template
// argument. The first job's clock stands for the whole group; without jobs, id and time are logged
// as 0.
template<DirectorStage kStage>
void RecordStage(const dynamic_array<DirectorJob>& jobs)
{
    const FrameData* frame = jobs.empty() ? nullptr : &jobs[0].m_Controller->GetFrameData();
    // Logged before the hook runs, so the hook already finds the entry of its own stage.
    StageCalls().push_back(StageCall{kStage, jobs.size(), frame != nullptr ? frame->m_UpdateId : 0u,
                                     frame != nullptr ? frame->m_Time : 0.0});
    if (OnStage())
        OnStage()(kStage);
}

// Maps a run-time stage to its instance of the template. Equal stages give equal addresses, which
// is what lets the manager put several recording players into one group.
DirectorStageCallback RecorderFor(DirectorStage stage)
{
    switch (stage)
    {
    case DirectorStage::FixedUpdate:
        return &RecordStage<DirectorStage::FixedUpdate>;
    case DirectorStage::FixedUpdatePostPhysics:
        return &RecordStage<DirectorStage::FixedUpdatePostPhysics>;
    case DirectorStage::Update:
        return &RecordStage<DirectorStage::Update>;
    case DirectorStage::UpdateAnimationBegin:
        return &RecordStage<DirectorStage::UpdateAnimationBegin>;
    case DirectorStage::UpdateAnimationEnd:
        return &RecordStage<DirectorStage::UpdateAnimationEnd>;
    case DirectorStage::LateUpdate:
        return &RecordStage<DirectorStage::LateUpdate>;
    case DirectorStage::RenderImage:
        return &RecordStage<DirectorStage::RenderImage>;
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

void (*s_ExtraDirectorTestClasses)() = nullptr;

// Handed to the player fixture as its one extra registration; the second hook lets another test
// file add classes on top.
void RegisterDirectorTestClasses()
{
    RegisterInitializeClassCallback(RecordingDirectorPlayer::kClassID, &RecordingDirectorPlayer::RegisterClass, nullptr,
                                    nullptr, nullptr);
    if (s_ExtraDirectorTestClasses != nullptr)
        s_ExtraDirectorTestClasses();
}
} // namespace

// Call it before SetUp. The function stays set until replaced, as TearDown doesn't clear it.
void SetExtraDirectorTestClasses(void (*registration)())
{
    s_ExtraDirectorTestClasses = registration;
}

void RecordingDirectorPlayer::GetStages(dynamic_array<StageDesc>& stages)
{
    for (DirectorStage stage : m_Stages)
        stages.push_back(StageDesc{RecorderFor(stage), stage});
}

void RecordingDirectorPlayer::SetPrepareStage()
{
    // There is no controller before the first play. The stage must be set while the controller
    // isn't playing.
    if (m_Controller != nullptr)
        m_Controller->SetPrepareStage(m_PrepareStage);
}

void ProbePlayable::PrepareFrame(ScriptingFrameData data)
{
    // Entries are the method name and the update id, such as "PrepareFrame 3", so a test can
    // compare the order of calls as plain strings.
    calls.push_back("PrepareFrame " + std::to_string(data.m_UpdateId));
    lastFrame = data;
}

void ProbePlayable::ProcessFrame(ScriptingFrameData data, MonoObject* playerData)
{
    calls.push_back("ProcessFrame " + std::to_string(data.m_UpdateId));
    lastFrame = data;
    lastPlayerData = playerData;
}

void ProbePlayable::OnSetTime(float time)
{
    // std::to_string prints six decimals, so 0.5 is logged as "OnSetTime 0.500000".
    calls.push_back("OnSetTime " + std::to_string(time));
}

void DirectorTest::SetUp()
{
    // Set before the base SetUp, so the recording player's class is among those the fixture
    // registers.
    PlayerTesting::SetExtraPlayerTestClasses(&RegisterDirectorTestClasses);
    PlayerFixture::SetUp();
    m_Delayed = Produce<DelayedCallManager>();
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
    // Old classes and thread attachments go first; the engine assembly, this thread and the test
    // classes are then added to an empty runtime.
    ResetManagedRuntimeForTests();
    ResetScriptingThreadAttachmentsForTests();
    RegisterManagedEngineAssembly();
    mono_thread_attach(mono_domain_get());

    MonoImage* engine = mono_orvane_register_image("OrvaneEngine.dll");
    const char* ns = "OrvaneEngine.Experimental.Director";
    ManagedClassBuilder(engine, ns, "FrameData").ValueType(sizeof(ScriptingFrameData)).CppType<ScriptingFrameData>();
    ManagedClassBuilder base(engine, ns, "Playable");
    // Describes m_Ptr at its place in the C++ object, so managed field access and MakeScriptNode
    // reach the same memory.
    base.AddField({"m_Ptr", MONO_TYPE_I, nullptr, ORVANE_SCRIPT_FIELD_OFFSET(ProbePlayable, m_Ptr)});
    m_PlayableBase = base;
    MonoImage* tests = mono_orvane_register_image("DirectorTests.dll");
    ManagedClassBuilder probe(tests, "DirectorTests", "ProbePlayable");
    // Only methods bound here can be found by the manager's lookup. OnSetPlayState is left out on
    // purpose for the tests that expect an empty slot.
    probe.Parent(m_PlayableBase)
        .CppType<ProbePlayable>()
        .Method<&ProbePlayable::PrepareFrame>("PrepareFrame")
        .Method<&ProbePlayable::ProcessFrame>("ProcessFrame")
        .Method<&ProbePlayable::OnSetTime>("OnSetTime");
    m_ProbeClass = probe;
    // Has no callbacks of its own, which makes it the class that gets no cache entry.
    m_QuietClass =
        ManagedClassBuilder(tests, "DirectorTests", "QuietPlayable").Parent(m_PlayableBase).CppType<QuietPlayable>();
    m_PrepareOnlyClass = ManagedClassBuilder(tests, "DirectorTests", "PrepareOnlyPlayable")
                             .Parent(m_PlayableBase)
                             .CppType<PrepareOnlyPlayable>()
                             .Method<&ProbePlayable::PrepareFrame>("PrepareFrame");
    // The generic definition and its instance both name the probe class as parent, and the
    // instance is laid out as a probe.
    MonoClass* definition =
        ManagedClassBuilder(tests, "DirectorTests", "GenericProbe`1").Parent(m_ProbeClass).GenericDefinition();
    m_GenericProbeClass =
        ManagedClassBuilder::NewGenericInstance(tests, definition).Parent(m_ProbeClass).CppType<ProbePlayable>();

    ResetDirectorManagerForTests();
    DirectorManager::InitializeClass();
    // The tests count on this step, as in 0.045 seconds holding two of them.
    time->SetFixedDeltaTime(0.02f);
    StageCalls().clear();
    OnStage() = nullptr;
}

void DirectorTest::TearDown()
{
    // The hook may refer to locals of a test body that has already ended, so it goes before
    // anything else can run a stage.
    OnStage() = nullptr;
    dynamic_array<Object*> players(kMemTempAlloc);
    Object::FindObjectsOfType(DirectorPlayer::kClassID, players, false);
    // Players are stopped while the manager they are registered with still exists.
    for (Object* player : players)
        static_cast<DirectorPlayer*>(player)->Stop();
    ResetDirectorManagerForTests();
    DirectorManager::CleanupClass();
    ResetScriptingThreadAttachmentsForTests();
    ResetManagedRuntimeForTests();
    PlayerFixture::TearDown();
    PlayerTesting::SetExtraPlayerTestClasses(nullptr);
}

// Moves the test clock and runs one complete player loop, so time, fixed steps, stages and delayed
// calls all take part.
void DirectorTest::Frame(double seconds)
{
    clock.Advance(seconds);
    PlayerLoop(false, true, nullptr);
}

void DirectorTest::WarmUp()
{
    Frame(0.02);
    Frame(0.02);
}

RecordingDirectorPlayer& DirectorTest::MakePlayer()
{
    return *Produce<RecordingDirectorPlayer>();
}

// Makes a script object and its native node and links them both ways: the node gets the object,
// the object the node's address. The node waits outside the manager's list until the next
// insertion, and it is destroyed through the manager by ScheduleForDestruction.
Playable* DirectorTest::MakeScriptNode(MonoClass* klass)
{
    MonoObject* instance = mono_object_new(mono_domain_get(), klass);
    Playable* node = ORVANE_NEW(Playable, kMemDirector)(static_cast<ScriptingObjectPtr>(instance));
    // Stored as a signed native integer, the type the field was declared with.
    const intptr_t address = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(node));
    if (auto* probe = dynamic_cast<ProbePlayable*>(instance)) // prepare-only ones too
        probe->m_Ptr = address;
    else if (auto* quiet = dynamic_cast<QuietPlayable*>(instance))
        quiet->m_Ptr = address;
    return node;
}
} // namespace DirectorTesting
