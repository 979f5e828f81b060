// Animation events reaching scripts: the receiver's signature decides the argument, every script
// of the object is called in component order, and the clip fires the events a time window passes.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace AnimationEventTests
{
using namespace BehaviourScriptTesting;
using Strings = std::vector<std::string>;

// Adds a coroutine to the recording script. It notes one line before its single yield and one
// after, so it is still active after the call that starts it and finished after the next frame.
struct EventProbe : LifeProbe
{
    System::Collections::EnumeratorRoutine Routine()
    {
        Record("Routine 1");
        co_yield nullptr;
        Record("Routine 2");
    }
};

// One invoker for every receiver: records the method and what it was given.
MonoObject* RecordCall(MonoMethod* method, MonoObject* self, void** args)
{
    // The cast holds because RecordCall is registered only on classes whose C++ type is
    // EventProbe.
    auto* probe = static_cast<EventProbe*>(self);
    const std::string name = method->name;
    std::string given;
    // The registration stores a small number in userData, and that number says how args[0] must be
    // read. It has to match the declared parameter, as nothing here checks the type: for values
    // args[0] points at the value, for references it is the object itself.
    const int kind = int(reinterpret_cast<intptr_t>(method->userData));
    switch (kind)
    {
    case 0:
        // Notes the flag as the receiver sees it during the call. The tests expect "deferred" here
        // and the flag cleared again once the event has been fired.
        given = GetDisableImmediateDestruction() ? "deferred" : "immediate";
        break;
    case 1:
        // std::to_string prints six decimals, so 1.5 becomes "1.500000". The hook names and
        // expected strings further down depend on this form.
        given = std::to_string(*static_cast<float*>(args[0]));
        break;
    case 2:
        given = std::to_string(*static_cast<int*>(args[0]));
        break;
    case 3:
        given = scripting_cpp_string_for(static_cast<MonoString*>(static_cast<MonoObject*>(args[0])));
        break;
    case 4:
    {
        MonoAnimationEvent* value = GetScriptAnimationEventValue(static_cast<MonoObject*>(args[0]));
        given = value == nullptr ? "none"
                                 : scripting_cpp_string_for(value->functionName.Get()) + " " +
                                       std::to_string(value->intParameter) + " source " + std::to_string(value->source);
        break;
    }
    case 5:
        given = args[0] == nullptr ? "null" : "object";
        break;
    default:
        given = "two";
    }
    // Recorded lines carry the object's name in front, as in "hero:TakesInt 7", but hooks are
    // keyed by the text passed here, "TakesInt 7". The hook runs inside Record, and so in the
    // middle of the event call.
    probe->Record(name + " " + given);
    // A null result gives the caller nothing to run as a coroutine. Only Routine, which is bound
    // directly and not through this function, returns an enumerator.
    return nullptr;
}

class AnimationEventTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        RegisterManagedEngineAssemblyDescriptors(m_TestImage);
        // This class serves as a parameter type further down, so the set-up stops here if it was
        // not found.
        ASSERT_NE(GetAnimationScriptingClasses().animationEvent, nullptr);
        MonoClass* single = ManagedBinding::ClassOf<float>();
        MonoClass* integer = ManagedBinding::ClassOf<int>();
        MonoClass* text = mono_orvane_defaults().stringClass;
        // The enum is built on int, so its argument arrives as an int and TakesMood can share kind
        // 2 with TakesInt.
        MonoClass* mood = ManagedClassBuilder(m_TestImage, "Tests", "Mood").Enum(integer);
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "EventProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<EventProbe>()
                      .Method<&EventProbe::Routine>("Routine");
        m_Camera = ClassNamed("OrvaneEngine", "Camera");
        // A second builder on the finished class adds the methods that go through the common
        // invoker.
        ManagedClassBuilder builder(m_Probe);
        auto add = [&](const char* name, std::vector<MonoClass*> params, int kind)
        {
            ManagedClassBuilder::MethodSpec method{name};
            method.params = std::move(params);
            method.invoker = &RecordCall;
            method.userData = reinterpret_cast<const void*>(intptr_t(kind));
            builder.AddMethod(method);
        };
        add("NoArguments", {}, 0);
        add("TakesFloat", {single}, 1);
        add("TakesInt", {integer}, 2);
        add("TakesString", {text}, 3);
        add("TakesMood", {mood}, 2);
        add("TakesEvent", {GetAnimationScriptingClasses().animationEvent}, 4);
        add("TakesProbe", {m_Probe}, 5);
        add("TakesCamera", {m_Camera}, 5);
        // Two parameters are never a valid receiver. The method has its own kind so that a call
        // made by mistake would show up as "two" in the record.
        add("TakesTwo", {single, integer}, 6);
        add("TakesSystemObject", {mono_orvane_defaults().objectClass}, 5);
    }

    // Every kind of parameter except the object reference is filled in. Which one reaches the
    // script is then decided by the receiver's signature and not by what the event happens to
    // contain.
    AnimationEvent Event(const char* name)
    {
        AnimationEvent event;
        event.functionName = name;
        event.floatParameter = 1.5f;
        event.intParameter = 7;
        event.stringParameter = "hello";
        return event;
    }

    MonoClass* m_Probe = nullptr;
    MonoClass* m_Camera = nullptr;
};

TEST_F(AnimationEventTest, TheReceiversSignatureChoosesTheArgumentOrTheCallFails)
{
    Orvane::GameObject& go = MakeObject("hero");
    MonoBehaviour& behaviour = Attach(go, m_Probe);
    const std::string failure =
        "Failed to call AnimationEvent %s of class EventProbe.\nThe function must have either 0 or 1 parameters and "
        "the parameter can only be: string, float, int, enum, Object and AnimationEvent.";
    struct Case
    {
        const char* method;
        int reference;      // 0 none, 1 the behaviour itself
        const char* called; // empty: the call fails
    };
    // An object parameter accepts a missing reference and gets null, but a reference of the wrong
    // class is refused: the behaviour is an EventProbe, so TakesProbe takes it and TakesCamera
    // does not. A plain system object parameter is refused as well, even though any reference
    // would fit it.
    const Case cases[] = {
        {"NoArguments", 0, "hero:NoArguments deferred"},
        {"TakesFloat", 0, "hero:TakesFloat 1.500000"},
        {"TakesInt", 0, "hero:TakesInt 7"},
        {"TakesString", 0, "hero:TakesString hello"},
        {"TakesMood", 0, "hero:TakesMood 7"},
        {"TakesEvent", 0, "hero:TakesEvent TakesEvent 7 source 0"},
        {"TakesProbe", 1, "hero:TakesProbe object"},
        {"TakesProbe", 0, "hero:TakesProbe null"},
        {"TakesCamera", 1, ""},
        {"TakesTwo", 0, ""},
        {"TakesSystemObject", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " reference " + std::to_string(c.reference));
        AnimationLogRecorder log;
        // The record is emptied for each case, since all cases share one object and one script.
        Events().clear();
        AnimationEvent event = Event(c.method);
        if (c.reference == 1)
            event.objectReferenceParameter = &behaviour;
        // The result is true even where the signature is refused. A refusal shows only in the log,
        // while false is what the next test gets for an inactive object.
        EXPECT_TRUE(FireEvent(event, behaviour, nullptr, nullptr, nullptr));
        if (c.called[0] != '\0')
        {
            EXPECT_EQ(EventsWithout("Awake"), Strings{c.called});
            EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
        }
        else
        {
            EXPECT_TRUE(EventsWithout("Awake").empty());
            ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
            char expected[512];
            // The same format gives the expected text for every refused method; only the method
            // name is filled in.
            std::snprintf(expected, sizeof(expected), failure.c_str(), c.method);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].message, expected);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, behaviour.GetInstanceID());
            // The mode is a set of bits, so only the error bit is tested and others may be set
            // beside it.
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].mode & kLogModeError, kLogModeError);
        }
        // The flag was on during the call, as "deferred" shows, and must be off again afterwards,
        // also when the call was refused.
        EXPECT_FALSE(GetDisableImmediateDestruction());
        EXPECT_EQ(event.stateSender, nullptr);
    }
}

TEST_F(AnimationEventTest, EveryScriptIsCalledInComponentOrderAndAnInactiveObjectFiresNothing)
{
    Orvane::GameObject& go = MakeObject("hero");
    MonoBehaviour& first = Attach(go, m_Probe);
    Attach(go, m_LifeProbe); // no such method: skipped silently
    MonoBehaviour& second = Attach(go, m_Probe);
    Events().clear();
    AnimationEvent event = Event("TakesMood");
    // The event is fired through the second script, yet the first one on the same object is called
    // too. The behaviour passed in only leads to the object.
    EXPECT_TRUE(FireEvent(event, second, nullptr, nullptr, nullptr));
    EXPECT_EQ(EventsWithout("Awake"), (Strings{"hero:TakesMood 7", "hero:TakesMood 7"}));
    // Both scripts leave the same text, so the two lines could also come from one script called
    // twice. The separate counters rule that out.
    EXPECT_EQ(Script<EventProbe>(first).recorded, 1);
    EXPECT_EQ(Script<EventProbe>(second).recorded, 1);

    go.Deactivate(Orvane::kNormalDeactivate);
    Events().clear();
    EXPECT_FALSE(FireEvent(event, first, nullptr, nullptr, nullptr));
    // Deactivating can add OnDisable lines of its own, so these are left out before checking that
    // no receiver ran.
    EXPECT_TRUE(EventsWithout("OnDisable").empty());
}

TEST_F(AnimationEventTest, AnEnumeratorResultStartsACoroutine)
{
    Orvane::GameObject& go = MakeObject("hero");
    MonoBehaviour& behaviour = Attach(go, m_Probe);
    AnimationEvent event = Event("Routine");
    FireEvent(event, behaviour, nullptr, nullptr, nullptr);
    // The routine has run up to its yield and is now held by the behaviour. One frame later it
    // runs to its end and the count drops to zero.
    EXPECT_EQ(behaviour.GetActiveCoroutineCountForTests(), 1u);
    Frame();
    EXPECT_EQ(behaviour.GetActiveCoroutineCountForTests(), 0u);
}

TEST_F(AnimationEventTest, TheScriptValueCarriesTheEventBothWays)
{
    Orvane::GameObject& go = MakeObject("hero");
    MonoBehaviour& behaviour = Attach(go, m_Probe);
    // The fields get values that differ from one another, so two fields swapped on the way there
    // or back would be noticed.
    AnimationEvent event = Event("Anything");
    event.time = 0.25f;
    event.messageOptions = 2;
    event.objectReferenceParameter = &behaviour;
    MonoAnimationEvent value;
    AnimationEventToMono(event, value);
    EXPECT_EQ(value.source, 0);
    AnimationEvent back;
    // The second conversion fills a fresh event, so whatever is compared below has passed through
    // the script value.
    AnimationEventFromMono(value, back);
    EXPECT_EQ(back.time, 0.25f);
    EXPECT_EQ(back.functionName, "Anything");
    EXPECT_EQ(back.stringParameter, "hello");
    EXPECT_EQ(back.objectReferenceParameter.GetInstanceID(), behaviour.GetInstanceID());
    EXPECT_EQ(back.floatParameter, 1.5f);
    EXPECT_EQ(back.intParameter, 7);
    EXPECT_EQ(back.messageOptions, 2);
}

// ---- The clip's firing windows ----

class ClipFiringTest : public AnimationEventTest
{
protected:
    void SetUp() override
    {
        AnimationEventTest::SetUp();
        m_Clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        AnimationClip::Events events;
        // The events are listed in rising time and each carries its own time as the float
        // argument. The record of a walk is therefore the list of times it fired.
        for (float t : {0.0f, 0.1f, 0.2f, 0.35f, 0.5f, 0.9f, 0.95f})
        {
            AnimationEvent e = Event("TakesFloat");
            e.time = t;
            e.floatParameter = t;
            events.push_back(e);
        }
        m_Clip->SetRuntimeEvents(events);
        m_Target = &Attach(MakeObject("hero"), m_Probe);
    }
    // Clears the record, fires one window and returns the times as text, so a test can call it
    // several times. The prefix "hero:TakesFloat " has 16 characters, and the 4 after it turn
    // "0.350000" into "0.35".
    Strings Fire(float from, float to, bool reverse)
    {
        Events().clear();
        m_Clip->FireAnimationEvents(from, to, *m_Target, nullptr, nullptr, reverse);
        Strings times;
        for (const std::string& e : EventsWithout("Awake"))
            times.push_back(e.substr(std::string("hero:TakesFloat ").size(), 4));
        return times;
    }
    AnimationClip* m_Clip = nullptr;
    MonoBehaviour* m_Target = nullptr;
};

TEST_F(ClipFiringTest, ForwardWrappedAndBackwardWindowsFireTheEventsTheyPass)
{
    // The start of a window is excluded and its end included: 0.0 does not fire and 0.1 does.
    // Windows that follow one another therefore fire an event on their common border once.
    EXPECT_EQ(Fire(0.0f, 0.1f, false), (Strings{"0.10"}));
    EXPECT_EQ(Fire(0.1f, 0.5f, false), (Strings{"0.20", "0.35", "0.50"}));
    EXPECT_EQ(Fire(0.9f, 0.1f, false), (Strings{"0.95", "0.00"})); // the event at 0.1 waits
    // Going backwards the same rule holds with the direction turned round: 0.5 is the start and
    // stays silent, 0.2 is the end and fires last.
    EXPECT_EQ(Fire(0.5f, 0.2f, true), (Strings{"0.35", "0.20"}));
    // A backward window with from below to passes the beginning of the clip. It fires what lies
    // below 0.1, then goes on from the end down to 0.9, and as in the forward wrap the event
    // exactly on the far border is left out.
    EXPECT_EQ(Fire(0.1f, 0.9f, true), (Strings{"0.00", "0.95"}));
    EXPECT_TRUE(Fire(0.3f, 0.3f, false).empty());
}

TEST_F(ClipFiringTest, AReceiverThatClearsTheListEndsTheWalk)
{
    // The key has to be the recorded text without the object's name and with all six decimals. The
    // hook replaces the list while the walk is still in the middle of it.
    Script<EventProbe>(*m_Target).hooks["TakesFloat 0.200000"] = [this](LifeProbe&) { m_Clip->SetRuntimeEvents({}); };
    // Without the change the walk would go on to 0.35, 0.50 and 0.90, so ending at "0.20" shows
    // that the length is looked at again after each call.
    EXPECT_EQ(Fire(0.0f, 0.9f, false), (Strings{"0.10", "0.20"}));
    EXPECT_TRUE(m_Clip->GetEvents().empty());
}

TEST_F(ClipFiringTest, AReceiverThatAddsEventsMovesTheStorageSafely)
{
    Script<EventProbe>(*m_Target).hooks["TakesFloat 0.100000"] = [this](LifeProbe&)
    {
        // Adding 64 events to a list of seven makes it grow, which can move its storage while one
        // of its events is being fired. Anything the walk still needs must not point into the old
        // storage.
        for (int i = 0; i < 64; ++i)
        {
            AnimationEvent e = Event("NoArguments");
            e.time = 0.05f;
            m_Clip->AddRuntimeEvent(e);
        }
    };
    // Positions stay the walk's: the walk goes on over the first seven slots.
    Strings fired = Fire(0.0f, 0.2f, false);
    EXPECT_EQ(fired.front(), "0.10");
    // The seven events from the set-up and the 64 added ones make 71, so the hook ran exactly
    // once.
    EXPECT_EQ(m_Clip->GetEvents().size(), 71u);
}
TEST_F(ClipFiringTest, ANameNoScriptAnsweredReachesAScriptAddedByAReceiverInTheSameWalk)
{
    // A second class that has the method the first lacks.
    MonoClass* late = ManagedClassBuilder(m_TestImage, "Tests", "LateProbe")
                          .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                          .CppType<EventProbe>();
    // Only LateProbe has "Later". The script already on the object lacks it, so the first events
    // of that name find no receiver.
    ManagedClassBuilder::MethodSpec method{"Later"};
    method.invoker = &RecordCall;
    method.userData = reinterpret_cast<const void*>(intptr_t(0));
    ManagedClassBuilder(late).AddMethod(method);

    Orvane::GameObject& go = m_Target->GetGameObject();
    AnimationClip::Events events;
    // The two events at 0.1 and 0.2 go unanswered, the one at 0.3 makes the receiver attach the
    // new script, and those at 0.4 and 0.5 have to reach it. A name remembered as unanswered must
    // be forgotten once a receiver has run, or the last two would be lost.
    for (auto [time, name] : {std::pair{0.1f, "Later"}, {0.2f, "Later"}, {0.3f, "NoArguments"}, {0.4f, "Later"},
                              {0.5f, "Later"}})
    {
        AnimationEvent e = Event(name);
        e.time = time;
        events.push_back(e);
    }
    // Replaces the seven events from the set-up, so the whole window holds only these five.
    m_Clip->SetRuntimeEvents(events);
    // The lambda refers to locals of this test, which is fine because it runs only during the walk
    // started below.
    Script<EventProbe>(*m_Target).hooks["NoArguments deferred"] = [&](LifeProbe&) { Attach(go, late); };
    Events().clear();
    m_Clip->FireAnimationEvents(0.0f, 1.0f, *m_Target, nullptr, nullptr, false);
    // Before the call nobody has "Later"; after it the added script gets both later events.
    EXPECT_EQ(EventsWithout("Awake"), (Strings{"hero:NoArguments deferred", "hero:Later deferred",
                                                "hero:Later deferred"}));
}
TEST_F(ClipFiringTest, ANameDifferingFromTheUnansweredOneInAnyByteOrInLengthIsLookedUp)
{
    // Names of 1 to 20 bytes: "a…a" is no method; the same with one 'b' at any place is one.
    MonoClass* names = ManagedClassBuilder(m_TestImage, "Tests", "NameProbe")
                           .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                           .CppType<EventProbe>();
    ManagedClassBuilder builder(names);
    std::vector<std::string> answered;
    // For size 3 this gives "baa", "aba" and "aab". All sizes together make 1 + 2 + ... + 20 = 210
    // names, so a comparison that skips a byte at any position in these lengths picks out at least
    // one of them.
    for (size_t size = 1; size <= 20; ++size)
        for (size_t place = 0; place < size; ++place)
        {
            std::string name(size, 'a');
            name[place] = 'b';
            answered.push_back(name);
        }
    answered.push_back(std::string(21, 'a')); // longer than an unanswered name of 20
    for (const std::string& name : answered)
    {
        // The list is complete before the first c_str() is taken. Adding more names later could
        // move the strings and leave these pointers dangling.
        ManagedClassBuilder::MethodSpec method{name.c_str()};
        method.invoker = &RecordCall;
        method.userData = reinterpret_cast<const void*>(intptr_t(0));
        builder.AddMethod(method);
    }
    Orvane::GameObject& go = MakeObject("names");
    MonoBehaviour& target = Attach(go, names);
    for (const std::string& name : answered)
    {
        // The unanswered name has the same length as the tested one and differs in a single byte.
        // Only for the name of 21 letters is it cut to 20, so there the two agree in every shared
        // byte and differ in length alone.
        const std::string unanswered(std::min<size_t>(name.size(), 20), 'a');
        SCOPED_TRACE(name);
        // The tested name stands between two uses of the unanswered one. The first makes that name
        // the last one without a receiver, the second event must still be looked up, and the third
        // must again find nobody.
        AnimationClip::Events events(3);
        events[0].functionName = unanswered;
        events[0].time = 0.1f;
        events[1].functionName = name;
        events[1].time = 0.2f;
        events[2].functionName = unanswered;
        events[2].time = 0.3f;
        m_Clip->SetRuntimeEvents(events);
        Events().clear();
        m_Clip->FireAnimationEvents(0.0f, 1.0f, target, nullptr, nullptr, false);
        // Exactly one line is expected: an empty record would mean the tested name was taken for
        // the unanswered one, and a second line that an unanswered name had found a receiver.
        EXPECT_EQ(EventsWithout("Awake"), Strings{"names:" + name + " deferred"});
    }
}
} // namespace AnimationEventTests
