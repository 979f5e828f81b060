/*
 * Follows script components through their life and compares the calls a script receives with an
 * exact list. Attach delivers Awake and OnEnable at once, Frame plays a whole frame, and
 * GetBehaviourManager().Update() runs the update pass by itself, so a test can choose what reaches
 * a script first. Hooks on a LifeProbe run code inside a given call, to throw or to destroy the
 * object there. Further tests cover message arguments, delayed calls by method name, and writing
 * and reading the engine's part of a component. The event list is shared, so many tests clear it
 * before the part they check.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/InvokeDelayed.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace BehaviourScriptTesting;

namespace
{
using Strings = std::vector<std::string>;

// Adds nothing; it gives these tests a suite name of their own while they use the shared fixture.
class MonoBehaviourTest : public BehaviourScriptTest
{
};

// Ignores the class it is asked for and makes a LifeProbe, so that StateProbe can use LifeProbe's
// methods and record its events.
MonoObject* MakeStateProbe(MonoClass*) noexcept
{
    return new LifeProbe();
}

// Stands in for the engine library's attribute helper: answers the type it was given.
MonoObject* EchoRequiredComponents(System::Type* type)
{
    return type;
}

TEST_F(MonoBehaviourTest, FramesMoveRealTimeByTheirFixedStepHoweverLongTheyTake)
{
    // What reads real time in a frame (unscaled deltas of fades and scrolling, real-time waits)
    // sees the frame's step, not how long the machine took: a slow frame and a wait between
    // frames change nothing.
    Frame();
    // Read after one frame, so the differences below count whole steps: 0.25, 0.5 and 0.75 after
    // the three frames.
    const double realtime = m_Time->GetRealtime();
    const double unscaled = m_Time->GetUnscaledTime();
    const double time = m_Time->GetCurTime();
    for (int frame = 1; frame <= 3; ++frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a slow frame, or a wait on a thread
        Frame();
        EXPECT_DOUBLE_EQ(m_Time->GetUnscaledDeltaTime(), 0.25) << frame;
        EXPECT_DOUBLE_EQ(m_Time->GetUnscaledTime() - unscaled, 0.25 * frame) << frame;
        EXPECT_DOUBLE_EQ(m_Time->GetRealtime() - realtime, 0.25 * frame) << frame;
        EXPECT_DOUBLE_EQ(m_Time->GetCurTime() - time, 0.25 * frame) << frame;
    }
}

TEST_F(MonoBehaviourTest, AwakeThenOnEnableThenStartFromTheDelayedCallThenTheUpdates)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    // Both calls are made within Attach, before any frame. Start waits for the first frame and
    // isn't repeated in the second.
    EXPECT_EQ(Events(), (Strings{"a:Awake", "a:OnEnable"}));
    Frame();
    Frame();
    EXPECT_EQ(EventsWithout("Fixed"),
              (Strings{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"}));
    EXPECT_TRUE(behaviour.GetDidStart());
}

// What the persistent manager does for a loaded script component: the script reference as
// read and an instance of the script's class; a missing script leaves the reference and no
// instance. Loading learns the behaviour's script through the registered look-up.
TEST_F(MonoBehaviourTest, ALoadedBehaviourIsProducedWithItsScriptOrWithoutAMissingOne)
{
    MonoScript& script = ScriptFor(m_LifeProbe);
    auto* loaded =
        static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // Takes the ID and the script separately, because the reference has to be kept even when there
    // is no script to go with it.
    loaded->ProduceWithScript(script.GetInstanceID(), &script);
    EXPECT_EQ(loaded->GetScript().GetInstanceID(), script.GetInstanceID());
    ASSERT_NE(loaded->GetInstance(), nullptr);
    EXPECT_EQ(mono_object_get_class(loaded->GetInstance()), m_LifeProbe);
    EXPECT_EQ(GetBehaviourScriptInstanceID(*loaded), script.GetInstanceID());
    EXPECT_TRUE(Events().empty()); // produced, not awakened

    auto* orphan =
        static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // With no script passed, the ID is still kept as read, but no instance is made.
    orphan->ProduceWithScript(12345, nullptr);
    EXPECT_EQ(orphan->GetScript().GetInstanceID(), 12345);
    EXPECT_EQ(orphan->GetInstance(), nullptr);
    // Neither behaviour was added to a game object, so no hierarchy destroys them and the test has
    // to.
    DestroySingleObject(loaded);
    DestroySingleObject(orphan);
}

// Tools produce behaviours without a script manager: the new cache then has no registry
// entry, and the behaviour must hold its only reference (it once held two, and leaked it).
TEST_F(MonoBehaviourTest, WithoutAScriptManagerABehaviourHoldsItsCachesOnlyReference)
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptingManager);
    // The manager is taken out before the behaviour is made and put back after it is destroyed, so
    // the behaviour's whole life passes without one.
    SetManagerPtrInContext(ManagerContext::kScriptingManager, nullptr);
    auto* behaviour =
        static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->RebuildMonoInstance(m_LifeProbe, nullptr, nullptr);
    ASSERT_NE(behaviour->GetScriptCache(), nullptr);
    // A count of 1 means that destroying the behaviour releases the cache; a second reference
    // would keep it alive.
    EXPECT_EQ(behaviour->GetScriptCache()->GetRefCount(), 1);
    DestroySingleObject(behaviour);
    SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
}

TEST_F(MonoBehaviourTest, TheFirstUpdateRunsTheLazyStartWhenItComesFirst)
{
    Orvane::GameObject& go = MakeObject("a");
    Attach(go, m_LifeProbe);
    // Called straight after Attach, so the update pass comes before the scheduled start. It has to
    // run Start itself, and the frame after it must not run Start again.
    GetBehaviourManager().Update();
    Frame(); // the scheduled start finds it done
    EXPECT_EQ(EventsWithout("Fixed"),
              (Strings{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update", "a:LateUpdate"}));
}

TEST_F(MonoBehaviourTest, ADisabledBehaviourOnAnActiveObjectGetsAwakeOnly)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe, false);
    Frame();
    EXPECT_EQ(Events(), (Strings{"a:Awake"}));
    // OnEnable comes from this call. Awake was given at attachment and isn't repeated, and Start
    // waits for the next frame.
    behaviour.SetEnabled(true);
    Frame();
    EXPECT_EQ(EventsWithout("Fixed"), (Strings{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(MonoBehaviourTest, AnExceptionInAwakeDisablesTheBehaviour)
{
    CapturedLog log;
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe, true, 0,
                                      [](MonoBehaviour& b) {
                                          // The hook is set in Attach's callback, which runs
                                          // before Awake; once Attach has returned it would be too
                                          // late.
                                          Script<LifeProbe>(b).hooks["Awake"] = [](LifeProbe&)
                                          { throw System::InvalidOperationException("awake failed"); };
                                      });
    Frame();
    EXPECT_FALSE(behaviour.GetEnabled());
    // OnDisable is heard though OnEnable never was, and the frame brings neither Start nor Update.
    EXPECT_EQ(Events(), (Strings{"a:Awake", "a:OnDisable"}));
    EXPECT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].context, behaviour.GetInstanceID());
}

TEST_F(MonoBehaviourTest, DestroyingTheGameObjectInOnEnableEndsTheAddition)
{
    Orvane::GameObject& go = MakeObject("a");
    // The ID is read first because the object is destroyed within Attach; afterwards neither go
    // nor the reference Attach returns may be used.
    const int goID = go.GetInstanceID();
    Attach(go, m_LifeProbe, true, 0,
           [](MonoBehaviour& b)
           {
               Script<LifeProbe>(b).hooks["OnEnable"] = [](LifeProbe& probe)
               { DestroyObjectHighLevel(Native(probe).GetGameObjectPtr()); };
           });
    EXPECT_EQ(Object::IDToPointer(goID), nullptr);
    Frame();
    Frame();
    // The hierarchy is deactivated before it is destroyed.
    EXPECT_EQ(Events(), (Strings{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(MonoBehaviourTest, ASecondDestroyFromOnDestroyLogsAndCallsNothing)
{
    CapturedLog log;
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    // Asks for the destruction again from inside the destruction. The call must end in the log
    // message alone, without a second OnDestroy.
    Script<LifeProbe>(behaviour).hooks["OnDestroy"] = [](LifeProbe& probe) { Native(probe).WillDestroyComponent(); };
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(Events(), (Strings{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(log.Count("DestroyImmediate should not be called on the same game object when destroying a "
                        "MonoBehaviour"),
              1u);
}

TEST_F(MonoBehaviourTest, DeactivationCallsOnDisableAndActivationOnEnable)
{
    Orvane::GameObject& go = MakeObject("a");
    Attach(go, m_LifeProbe);
    Frame();
    Events().clear();
    go.Deactivate(Orvane::kNormalDeactivate);
    // This frame adds nothing to the list, as an inactive object gets no updates. Activation then
    // brings OnEnable without another Awake.
    Frame();
    go.Activate();
    EXPECT_EQ(Events(), (Strings{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(MonoBehaviourTest, UpdatesFollowTheScriptsExecutionOrder)
{
    // Attached in the reverse of the wanted order, so the list below can't come from the order of
    // attachment: -1 runs before 100.
    Attach(MakeObject("late"), m_UpdateOnlyProbe, true, 100);
    Attach(MakeObject("early"), m_LifeProbe, true, -1);
    Events().clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(Events(), (Strings{"early:Start", "early:Update", "late:Update"}));
}

TEST_F(MonoBehaviourTest, AnExceptionInUpdateIsLoggedAndThePassGoesOn)
{
    MonoBehaviour& failing = Attach(MakeObject("a"), m_LifeProbe);
    Attach(MakeObject("b"), m_UpdateOnlyProbe);
    // This hook can be set after Attach because Update hasn't run yet. Unlike a throw in Awake, a
    // throw here leaves the behaviour enabled.
    Script<LifeProbe>(failing).hooks["Update"] = [](LifeProbe&) { throw System::ArgumentException("update failed"); };
    Events().clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(Events(), (Strings{"a:Start", "a:Update", "b:Update"}));
    ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].context, failing.GetInstanceID());
    EXPECT_TRUE(failing.GetEnabled());
}

TEST_F(MonoBehaviourTest, ABehaviourDestroyingItselfInUpdateEndsItsCallsAndThePassGoesOn)
{
    MonoBehaviour& doomed = Attach(MakeObject("a"), m_LifeProbe);
    Attach(MakeObject("b"), m_UpdateOnlyProbe);
    Script<LifeProbe>(doomed).hooks["Update"] = [](LifeProbe& probe)
    { DestroyObjectHighLevel(Native(probe).GetGameObjectPtr()); };
    mono_gc_collect(0); // only the behaviours' handles hold the instances now
    Events().clear();
    // The first pass destroys "a" in the middle of its own Update and must still reach "b"; the
    // second pass finds only "b".
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(Events(), (Strings{"a:Start", "a:Update", "a:OnDisable", "a:OnDestroy", "b:Update", "b:Update"}));
}

TEST_F(MonoBehaviourTest, InertStateAssetsGetNoCalls)
{
    MonoClass* stateMachine = ManagedClassBuilder(m_TestImage, "OrvaneEngine", "StateMachineBehaviour")
                                  .Parent(ClassNamed("OrvaneEngine", "ScriptableObject"));
    MonoClass* state = ManagedClassBuilder(m_TestImage, "Tests", "StateProbe")
                           .Parent(stateMachine)
                           .Factory(&MakeStateProbe, static_cast<int>(sizeof(LifeProbe)))
                           .Method<&LifeProbe::Awake>("Awake")
                           .Method<&LifeProbe::OnEnable>("OnEnable")
                           .Method<&LifeProbe::Update>("Update");
    // Has to follow the building of StateMachineBehaviour, since this call looks up the engine's
    // core classes; a class added later wouldn't be known to it.
    FillCoreScriptingClasses();
    Orvane::GameObject& persistent = MakeObject("asset");
    // Marked persistent in the callback, before Awake, so it counts as an asset and no call
    // reaches it. The copy attached below isn't persistent and gets its calls.
    Attach(persistent, state, true, 0, [](MonoBehaviour& b) { b.SetIsPersistent(true); });
    Frame();
    EXPECT_TRUE(Events().empty());
    Attach(MakeObject("copy"), state);
    Frame();
    EXPECT_EQ(Events(), (Strings{"copy:Awake", "copy:OnEnable", "copy:Update"}));
}

TEST_F(MonoBehaviourTest, TheOptionalArgumentIsMatchedConvertedOrHandedToInvokeMember)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    Events().clear();
    const float single = 2.75f;
    const int integer = 9;
    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* expected;
    };
    // Boxed 2.75 reaches an int parameter as 2, its fraction cut off; the integer 9 becomes
    // 9.000000 for a float; the string "7" is converted to 7; and Ping, which takes no parameter,
    // is called with the argument dropped.
    const Case cases[] = {
        {"TakesInt", scripting_value_box(mono_orvane_class_for_cpp_type(typeid(float)), &single), "a:TakesInt 2"},
        {"TakesInt", scripting_value_box(mono_orvane_class_for_cpp_type(typeid(int32_t)), &integer), "a:TakesInt 9"},
        {"TakesFloat", scripting_value_box(mono_orvane_class_for_cpp_type(typeid(int32_t)), &integer),
         "a:TakesFloat 9.000000"},
        {"TakesInt", scripting_string_new("7"), "a:TakesInt 7"},
        {"Ping", scripting_string_new("ignored"), "a:Ping"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        Events().clear();
        EXPECT_EQ(behaviour.InvokeMethodOrCoroutineChecked(behaviour.FindMethod(c.method), c.argument), nullptr);
        EXPECT_EQ(Events(), (Strings{c.expected}));
    }
    CapturedLog log;
    Events().clear();
    // A missing argument isn't replaced by a default: the method isn't called and the log tells
    // why.
    behaviour.InvokeMethodOrCoroutineChecked(behaviour.FindMethod("TakesInt"), nullptr);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(log.Contains("Failed to call function TakesInt of class LifeProbe\nCalling function TakesInt with no "
                             "parameters but the function requires 1."));
}

TEST_F(MonoBehaviourTest, MessagesReachScriptsAndOnlySomeReachDisabledOnes)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    behaviour.SetEnabled(false);
    Events().clear();
    MessageData data;
    go.SendMessageAny(kBecameVisible, data);
    // This message is dropped, not kept for later: the single OnPreRender in the list comes after
    // OnEnable, from the second send.
    go.SendMessageAny(kPreRender, data); // not sent to disabled behaviours
    behaviour.SetEnabled(true);
    go.SendMessageAny(kPreRender, data);
    EXPECT_EQ(Events(), (Strings{"a:OnBecameVisible", "a:OnEnable", "a:OnPreRender"}));
}

TEST_F(MonoBehaviourTest, RequiredComponentsComeFromTheAttributeHelperForTheScriptsType)
{
    MonoBehaviour& behaviour = Attach(MakeObject("a"), m_LifeProbe);
    EXPECT_EQ(MonoBehaviour::RequiredComponentsOf(behaviour), nullptr); // no helper in the library
    ManagedClassBuilder(m_TestImage, "OrvaneEngine", "AttributeHelperEngine")
        .Parent(ClassNamed("System", "Object"))
        .Method<&EchoRequiredComponents>("GetRequiredComponents", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
    // The helper's method is looked up here, so its class must be built first. Until then the
    // answer is null and not an error.
    FillCoreScriptingClasses();
    // EchoRequiredComponents answers its argument, so getting the script's own type object back
    // proves which type was passed.
    EXPECT_EQ(MonoBehaviour::RequiredComponentsOf(behaviour), scripting_class_get_object(m_LifeProbe));
    EXPECT_EQ(MonoBehaviour::RequiredComponentsOf(nullptr), nullptr);
}

TEST_F(MonoBehaviourTest, TheClassRegistersItsFieldRenames)
{
    // The table leads from a field's current name to the old names it may have in stored data, so
    // a stored m_EditorClassIdentifier is accepted for m_ScriptingClassIdentifier.
    const AllowNameConversions::OldNames* names =
        GetAllowNameConversions(GetGlobalAllowNameConversions(), "MonoBehaviour", "m_ScriptingClassIdentifier");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count("m_EditorClassIdentifier"), 1u);
    names = GetAllowNameConversions(GetGlobalAllowNameConversions(), "GUISkin", "m_CustomStyles");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count("customStyles"), 1u);
}

// ---- Delayed method calls ----

TEST_F(MonoBehaviourTest, InvokeCallsByNameAfterTheDelayAndRepeats)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    Frame();
    Events().clear();
    InvokeDelayed(behaviour, scripting_string_new("Ping"), 0.5f, 0.0f);
    InvokeDelayed(behaviour, scripting_string_new("Ping"), 0.0f, 0.5f); // rate 0 is Invoke, a rate repeats
    InvokeDelayed(behaviour, scripting_string_new("Missing"), 0.0f, 0.0f);
    EXPECT_TRUE(IsInvoking(behaviour, scripting_string_new("Ping")));
    EXPECT_TRUE(IsInvoking(behaviour));
    // Holds the running total after each frame of 0.25: the repeating call alone has fired after
    // the first (1), both fire at 0.5 (3), none at 0.75 (3), and the repeating one again at 1.0
    // (4).
    std::vector<size_t> pings;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame();
        pings.push_back(std::count(Events().begin(), Events().end(), "a:Ping"));
    }
    // Repeating at 0, 0.5, 1.0 ... of frame time; the single one at 0.5.
    EXPECT_EQ(pings, (std::vector<size_t>{1, 3, 3, 4}));
    CancelInvoke(behaviour, scripting_string_new("Ping"));
    EXPECT_FALSE(IsInvoking(behaviour, scripting_string_new("Ping")));
    // Also false without a name: the single Ping has fired, and the entry for the unknown method
    // Missing hasn't stayed behind.
    EXPECT_FALSE(IsInvoking(behaviour));
}

TEST_F(MonoBehaviourTest, InvokeRefusesATinyRepeatRate)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    // 0.00001 is the limit itself and is refused too. A rate of 0 would be accepted, as it asks
    // for a single call.
    for (float rate : {0.00001f, -1.0f})
    {
        try
        {
            InvokeDelayed(behaviour, scripting_string_new("Ping"), 0.0f, rate);
            ADD_FAILURE() << "no exception for rate " << rate;
        }
        catch (const MonoException& exception)
        {
            EXPECT_EQ(exception.GetMessage(), "Invoke repeat rate has to be larger than 0.00001F)");
        }
    }
    EXPECT_FALSE(IsInvoking(behaviour));
}

TEST_F(MonoBehaviourTest, CancelInvokeByNameAndAllAndADestroyedBehavioursCallIsDropped)
{
    Orvane::GameObject& go = MakeObject("a");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    InvokeDelayed(behaviour, scripting_string_new("Ping"), 1.0f, 0.0f);
    // Both delays are 1.0 and no frame runs before the checks, so only the cancels can take these
    // entries away.
    InvokeDelayed(behaviour, scripting_string_new("Update"), 1.0f, 0.0f);
    CancelInvoke(behaviour, scripting_string_new("Ping"));
    EXPECT_FALSE(IsInvoking(behaviour, scripting_string_new("Ping")));
    EXPECT_TRUE(IsInvoking(behaviour, scripting_string_new("Update")));
    CancelInvoke(behaviour);
    EXPECT_FALSE(IsInvoking(behaviour));

    InvokeDelayed(behaviour, scripting_string_new("Ping"), 0.25f, 0.0f);
    DestroyObjectHighLevel(&go);
    // Cleared after the destruction, whose OnDisable and OnDestroy would otherwise be in the list.
    // The call was due at 0.25, well within the three frames.
    Events().clear();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(m_Delayed->GetCallbackCountForTests(), 0u); // the name copy went with the entry
}

// ---- The engine half of the transfer ----

TEST_F(MonoBehaviourTest, TheEngineHalfRoundTripsAndAnUnchangedScriptKeepsTheInstance)
{
    Orvane::GameObject& go = MakeObject("a");
    // Attached disabled, so the enabled state is a value the round trip has to carry over.
    MonoBehaviour& source = Attach(go, m_LifeProbe, false);
    const int scriptID = source.GetScript().GetInstanceID();
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);

    // Only the safe read takes this tree; the streamed read goes by the bytes alone and must
    // consume exactly their full length.
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    EXPECT_STREQ(ObjectTransferTesting::FindNode(tree.Root(), "m_Script").Type(), "PPtr<MonoScript>");
    EXPECT_STREQ(ObjectTransferTesting::FindNode(tree.Root(), "m_Name").Type(), "string");

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "streamed read");
        auto* read = ObjectTransferTesting::Produce<MonoBehaviour>();
        if (safe)
            ObjectTransferTesting::SafeReadObject(*read, tree, bytes);
        else
            EXPECT_EQ(ObjectTransferTesting::ReadObject<false>(*read, bytes), bytes.size());
        EXPECT_EQ(read->GetScript().GetInstanceID(), scriptID);
        EXPECT_FALSE(read->GetEnabled());
        ASSERT_NE(read->GetInstance(), nullptr);
        EXPECT_EQ(read->GetClass(), m_LifeProbe);

        MonoObject* instance = read->GetInstance();
        // Reads the same bytes into the same object again. The script reference doesn't change, so
        // the instance must be kept: a rebuilt one would be a new object without the script's
        // state.
        EXPECT_EQ(ObjectTransferTesting::ReadObject<false>(*read, bytes), bytes.size());
        EXPECT_EQ(read->GetInstance(), instance);
        DestroySingleObject(read);
    }
}

TEST_F(MonoBehaviourTest, AMissingScriptLeavesNoInstanceAndWarns)
{
    CapturedLog log;
    Orvane::GameObject& go = MakeObject("lost");
    auto* behaviour = ObjectTransferTesting::Produce<MonoBehaviour>();
    // Added to the game object before the class is set, because the warning names that object.
    Orvane::GameObject::AddComponentInternal(go, behaviour);
    behaviour->SetClass(nullptr);
    EXPECT_TRUE(log.Contains("The referenced script on this Behaviour (Game Object 'lost') is missing!"));
    // Waking up and a whole frame have to cope with a behaviour that has no instance.
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    Frame();
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_TRUE(Events().empty());
}
} // namespace
