/*
 * Exercises the persistent calls of an event: how the records in its call group are turned into
 * invokable calls and in what order those run. Most tests put records on an event, invoke it and
 * compare what the listeners wrote to the shared Calls() list. Invoke builds the persistent calls
 * when the event is dirty, so a method that is not found shows as a call missing from the list,
 * while a direct edit of a record waits for the next rebuild. The last tests cover the type names
 * by which classes are stored and resolved back.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "scripting-api/Events/Tests/EventsFixture.h"
#include "scripting-api/Events/TypeNames.h"

#include <gtest/gtest.h>

namespace EventsTesting
{
namespace
{
using Strings = std::vector<std::string>;
using Mode = PersistentListenerMode;

class PersistentCallTest : public EventTest
{
public:
    // A record on the event, registered in the mode with the argument the case stores.
    PersistentCall& Add(OrvaneEventBase& event, Listener& target, const char* method, Mode mode)
    {
        // The record is written straight into the group, past the event. The tests therefore add
        // their records before the first Invoke, which builds the calls from them.
        PersistentCallGroup& group = event.GetPersistentCallGroup();
        group.AddListener();
        // The new record is the last one, so its index is the count less one: 0 for the first Add
        // on an event, 1 for the second.
        const int index = group.get_Count() - 1;
        group.RegisterVoidPersistentListener(index, &target, method);
        PersistentCall& call = *group.GetListener(index);
        // Set after the registration, which is the void one for every case, so that the mode of
        // the case is the one that stands.
        call.set_mode(mode);
        return call;
    }
};

// Each mode with a method that fits and with methods that do not: what the listener receives on
// an int event invoked with 9, whose stored arguments are 7, 2.5, "seven", true and an object.
TEST_F(PersistentCallTest, EachModeFindsTheMethodOfItsParameterTypesAndPassesItsArgument)
{
    struct Case
    {
        Mode mode;
        const char* method;
        const char* expected; // null: no call is built
    };
    // The numbers tell where an argument came from: OnInt in Event mode receives the 9 given to
    // Invoke, in Int mode the stored 7. The last two rows cast 7 and -1 to the mode and expect
    // that no call is built, although OnVoid exists.
    const Case cases[] = {
        {Mode::Event, "OnInt", "t.OnInt 9"},
        {Mode::Event, "OnGeneral", nullptr}, // a general object parameter fails the primitive test
        {Mode::Event, "OnVoid", nullptr},
        {Mode::Void, "OnVoid", "t.OnVoid"},
        {Mode::Void, "OnInt", nullptr},
        {Mode::Void, "Hidden", "t.Hidden"}, // private, declared on the base class
        {Mode::Void, "OnStatic", nullptr},  // static methods are never found
        {Mode::Void, "Missing", nullptr},
        {Mode::Object, "OnObject", "t.OnObject Listener"},
        {Mode::Object, "OnComponent", "t.OnComponent Listener"}, // the stored class is a component
        {Mode::Object, "OnInt", nullptr},
        {Mode::Int, "OnInt", "t.OnInt 7"},
        {Mode::Int, "OnGeneral", nullptr},
        {Mode::Int, "OnFloat", nullptr},
        {Mode::Float, "OnFloat", "t.OnFloat 2.5"},
        {Mode::Float, "OnInt", nullptr},
        {Mode::String, "OnString", "t.OnString \"seven\""},
        {Mode::String, "OnGeneral", "t.OnGeneral \"seven\""}, // both not primitive
        {Mode::String, "OnInt", nullptr},
        {Mode::Bool, "OnBool", "t.OnBool true"},
        {Mode::Bool, "OnInt", nullptr},
        {static_cast<Mode>(7), "OnVoid", nullptr},
        {static_cast<Mode>(-1), "OnVoid", nullptr},
    };
    Listener& target = MakeListener("t");
    Listener& argument = MakeListener("arg");
    for (const Case& c : cases)
    {
        // A new event for each row, so the list count below can only be 0 or 1 and no call of an
        // earlier row is left in it.
        const ScriptRef<IntEvent> event = NewEvent<IntEvent>();
        PersistentCall& call = Add(*event, target, c.method, c.mode);
        // Every slot is filled whatever the mode, so a mode that read the wrong one would record a
        // wrong value instead of a default that might pass unnoticed.
        ArgumentCache& cache = *call.get_arguments();
        cache.set_intArgument(7);
        cache.set_floatArgument(2.5f);
        cache.set_stringArgument(Text("seven").Get());
        cache.set_boolArgument(true);
        cache.set_orvaneObjectArgument(&argument);
        Calls().clear();
        event->Invoke(9);
        EXPECT_EQ(Calls(), c.expected != nullptr ? Strings{c.expected} : Strings{})
            << c.method << " in mode " << int(c.mode);
        // An empty record of calls alone could also mean a call that was built and then skipped;
        // the count shows that none was built. It is read after Invoke because the list is built
        // there.
        EXPECT_EQ(event->GetInvokableCallList().Count(), c.expected != nullptr ? 1 : 0) << c.method;
    }
}

TEST_F(PersistentCallTest, AnObjectArgumentOfAnotherClassIsPassedAsNullAndAnUnknownTypeNameSearchesForObject)
{
    Listener& target = MakeListener("t");
    Listener& argument = MakeListener("arg");
    const ScriptRef<ClickEvent> event = NewEvent<ClickEvent>();
    PersistentCall& call = Add(*event, target, "OnObject", Mode::Object);
    // The stored name says a class the argument is not: the method of Object is still found.
    call.get_arguments()->set_orvaneObjectArgument(&argument);
    // Written after the argument is set, so that this name stands and not one that goes with the
    // argument. A Listener is no GameObject, so OnObject runs but receives null.
    call.get_arguments()->m_ObjectArgumentAssemblyTypeName = Text("OrvaneEngine.GameObject, OrvaneEngine");
    event->Invoke();
    // A name that resolves to nothing: the search looks for one Object parameter.
    call.get_arguments()->m_ObjectArgumentAssemblyTypeName = Text("Tests.Nowhere, Tests");
    // The first Invoke left the event clean, and the name is used only while calls are built;
    // without this the second Invoke would run the old call and pass null again.
    event->DirtyPersistentCalls();
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"t.OnObject null", "t.OnObject Listener"}));
}

TEST_F(PersistentCallTest, PersistentListenersRunBeforeRunTimeOnesAndSurviveRemoveAllListeners)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    Listener& c = MakeListener("c");
    Listener& d = MakeListener("d");
    const ScriptRef<ClickEvent> event = NewEvent<ClickEvent>();
    // Added before the persistent records on purpose: c still runs after a and b, so the kind of
    // listener decides first and the order of adding only within a kind.
    event->AddListener(OrvaneAction<>::Bind<&Listener::OnVoid>(&c));
    Add(*event, a, "OnVoid", Mode::Void);
    Add(*event, b, "OnVoid", Mode::Void);
    event->AddListener(OrvaneAction<>::Bind<&Listener::OnVoid>(&d));
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "b.OnVoid", "c.OnVoid", "d.OnVoid"}));

    Calls().clear();
    // This is a new delegate object, not the one that was added; the same target and method are
    // enough to find the entry.
    event->RemoveListener(OrvaneAction<>::Bind<&Listener::OnVoid>(&c));
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "b.OnVoid", "d.OnVoid"}));

    Calls().clear();
    event->RemoveAllListeners();
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "b.OnVoid"}));
}

TEST_F(PersistentCallTest, CallStateZeroSwitchesAListenerOffOnlyOnceTheEventIsDirty)
{
    Listener& a = MakeListener("a");
    const ScriptRef<ClickEvent> event = NewEvent<ClickEvent>();
    PersistentCall& call = Add(*event, a, "OnVoid", Mode::Void);
    // The running total of calls: 1 here, 2 after the edit of the clean event, still 2 after the
    // rebuild with the state off, 3 with RuntimeOnly, still 3 with Off and 4 with
    // EditorAndRuntime.
    event->Invoke();
    // Straight on the record of a clean event: nothing changes yet.
    call.set_callState(OrvaneEventCallState::Off);
    event->Invoke();
    EXPECT_EQ(Calls().size(), 2u);
    event->DirtyPersistentCalls();
    event->Invoke();
    EXPECT_EQ(Calls().size(), 2u);
    // Unlike the setter on the record, this one takes effect at the next Invoke without a call of
    // DirtyPersistentCalls.
    event->SetPersistentListenerState(0, OrvaneEventCallState::RuntimeOnly);
    event->Invoke();
    event->SetPersistentListenerState(0, OrvaneEventCallState::Off);
    event->Invoke();
    event->SetPersistentListenerState(0, OrvaneEventCallState::EditorAndRuntime);
    event->Invoke();
    EXPECT_EQ(Calls().size(), 4u);
}

TEST_F(PersistentCallTest, ADeadTargetIsLeftOutSilentlyAndItsRecordStillCounts)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    const ScriptRef<ClickEvent> event = NewEvent<ClickEvent>();
    Add(*event, a, "OnVoid", Mode::Void);
    Add(*event, b, "OnVoid", Mode::Void);
    // Destroyed before the first invocation: not built. After the rebuild: skipped, still built.
    DestroyObjectHighLevel(BehaviourScriptTesting::Native(a).GetGameObjectPtr());
    event->Invoke();
    EXPECT_EQ(event->GetInvokableCallList().Count(), 1);
    // The event is clean now, so the call of b stays in the list and is passed over when the walk
    // reaches it. That is why the count below remains 1.
    DestroyObjectHighLevel(BehaviourScriptTesting::Native(b).GetGameObjectPtr());
    EXPECT_NO_THROW(event->Invoke());
    EXPECT_EQ(Calls(), Strings{"b.OnVoid"});
    EXPECT_EQ(event->GetPersistentEventCount(), 2);
    EXPECT_EQ(event->GetInvokableCallList().Count(), 1);
    // The record still holds the script object of a, which outlives the engine object; only its
    // native pointer has become null.
    EXPECT_EQ(event->GetPersistentTarget(0)->m_CachedPtr.load(), nullptr);
}

TEST_F(PersistentCallTest, RecordsAreRegisteredUnregisteredAndRemovedByIndexOrByTargetAndName)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    const ScriptRef<ClickEvent> event = NewEvent<ClickEvent>();
    PersistentCallGroup& group = event->GetPersistentCallGroup();
    group.AddListener();
    // A blank record has a null target and a null method name of its own, while the event reports
    // that name as an empty string.
    EXPECT_EQ(event->GetPersistentTarget(0), nullptr);
    EXPECT_EQ(event->GetPersistentMethodName(0), "");
    EXPECT_EQ(group.GetListener(0)->get_methodName(), nullptr);
    EXPECT_EQ(group.GetListener(0)->get_callState(), OrvaneEventCallState::RuntimeOnly);
    group.RegisterIntPersistentListener(0, &a, 3, "OnInt");
    // Gives records 1 to 3 the targets a, b and a. Removing a with OnVoid then takes 1 and 3;
    // record 0 has the same target but another method and stays, and b moves from index 2 to 1.
    for (int i = 0; i < 3; ++i)
    {
        group.AddListener();
        group.RegisterVoidPersistentListener(i + 1, i == 1 ? &b : &a, "OnVoid");
    }
    EXPECT_EQ(group.GetListener(0)->get_mode(), Mode::Int);
    EXPECT_EQ(event->GetPersistentMethodName(0), "OnInt");
    group.RemoveListeners(&a, "OnVoid");
    EXPECT_EQ(event->GetPersistentEventCount(), 2);
    EXPECT_EQ(event->GetPersistentTarget(1), &b);
    // Unregistering empties the record but keeps its place, so b is still at index 1. The method
    // name is now an empty string, not null as in a record never registered.
    group.UnregisterPersistentListener(0);
    EXPECT_EQ(event->GetPersistentTarget(0), nullptr);
    EXPECT_EQ(event->GetPersistentMethodName(0), "");
    ASSERT_NE(group.GetListener(0)->get_methodName(), nullptr);
    EXPECT_FALSE(group.GetListener(0)->IsValid());
    // Removing does take the record out, so b moves down to index 0 and index 1 is out of range.
    group.RemoveListener(0);
    EXPECT_EQ(event->GetPersistentTarget(0), &b);
    EXPECT_THROW(group.GetListener(1), System::ArgumentOutOfRangeException);
    EXPECT_THROW(event->SetPersistentListenerState(-1, OrvaneEventCallState::Off), System::ArgumentOutOfRangeException);
    group.Clear();
    EXPECT_EQ(event->GetPersistentEventCount(), 0);
}

TEST_F(PersistentCallTest, ANestedInvocationOverwritesTheSharedArgumentsForTheListenersAfterIt)
{
    Listener& a = MakeListener("a");
    const ScriptRef<IntEvent> event = NewEvent<IntEvent>();
    struct Reentry
    {
        void OnInt(int32_t value)
        {
            Calls().push_back("reentry " + std::to_string(value));
            // Only the value 1 invokes again, which ends the nesting after one level.
            if (value == 1)
                event->Invoke(2);
        }
        IntEvent* event;
    } reentry{event.Get()};
    event->AddListener(OrvaneAction<int32_t>::Bind<&Reentry::OnInt>(&reentry));
    event->AddListener(OrvaneAction<int32_t>::Bind<&Listener::OnInt>(&a));
    event->Invoke(1);
    // The nested Invoke(2) runs both listeners with 2. Back in the outer walk, a is still to come
    // and reads the shared arguments, which now hold 2 and not the 1 that walk began with.
    EXPECT_EQ(Calls(), (Strings{"reentry 1", "reentry 2", "a.OnInt 2", "a.OnInt 2"}));
}

// An event whose call building fails once, after the first record's call was built.
struct FailingOnceEvent : OrvaneEvent<>
{
    ScriptRef<BaseInvokableCall> GetDelegate(MonoObject* target, MonoMethod* method) override
    {
        // The first call finds 1, throws and leaves 0; later calls find 0 or less and go on to the
        // base class.
        if (failures-- > 0)
            throw System::ArgumentException("cannot bind");
        return OrvaneEvent<>::GetDelegate(target, method);
    }
    int failures = 1;
};

TEST_F(PersistentCallTest, ARebuildThatRaisesLeavesTheEventDirtyAndBuildsEachCallOnceWhenItSucceeds)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    const ScriptRef<FailingOnceEvent> event(new FailingOnceEvent());
    Add(*event, a, "OnVoid", Mode::Void);
    Add(*event, b, "OnVoid", Mode::Event);
    // Nothing is recorded, not even for a, because building ends before the first listener runs.
    EXPECT_THROW(event->Invoke(), System::ArgumentException);
    EXPECT_TRUE(Calls().empty());
    event->Invoke();
    // Had the failed rebuild left the call of a in the list, a.OnVoid would appear twice; had it
    // marked the event clean, b would be missing.
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "b.OnVoid"}));
    EXPECT_EQ(event->GetPersistentCallGroup().GetListeners().size(), 2u);
}

TEST_F(PersistentCallTest, AStringEventPassesItsArgumentToEventModeAndRunTimeListeners)
{
    Listener& t = MakeListener("t");
    const ScriptRef<StringEvent> event = NewEvent<StringEvent>();
    Add(*event, t, "OnString", Mode::Event);
    Add(*event, t, "OnGeneral", Mode::Event); // a string is no primitive: a general parameter fits
    event->AddListener(OrvaneAction<MonoString*>::Bind<&Listener::OnString>(&t));
    event->Invoke(Text("hi").Get());
    // Null is a valid string argument and reaches all three listeners; it does not keep them from
    // being called.
    event->Invoke(nullptr);
    EXPECT_EQ(Calls(), (Strings{"t.OnString \"hi\"", "t.OnGeneral \"hi\"", "t.OnString \"hi\"", "t.OnString null",
                                "t.OnGeneral null", "t.OnString null"}));
}

TEST_F(PersistentCallTest, ToStringNamesTheEventClass)
{
    // The text holds the full class name twice, with the namespace the class is registered under,
    // Tests, and not the C++ one.
    EXPECT_EQ(NewEvent<PairEvent>()->ToString(), "Tests.PairEvent Tests.PairEvent");
}

TEST(EventTypeNames, TidyingCutsTheBuildPartsAndResolvingNeverRaises)
{
    struct Case
    {
        const char* name;
        const char* tidied;
    };
    // The cut is at whichever build part comes first: in the second row Culture stands before
    // Version, and cutting at Version would leave it in.
    const Case cases[] = {
        {"OrvaneEngine.GameObject, OrvaneEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
         "OrvaneEngine.GameObject, OrvaneEngine"},
        {"A.B, Lib, Culture=neutral, Version=1.0", "A.B, Lib"},
        {"A.B, Lib, PublicKeyToken=abc", "A.B, Lib"},
        {"A.B, Lib", "A.B, Lib"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TidyAssemblyTypeName(c.name), c.tidied) << c.name;
}

TEST_F(PersistentCallTest, AssemblyQualifiedNamesResolveBackToTheirClass)
{
    const std::string name = AssemblyQualifiedTypeName(m_Listener);
    EXPECT_EQ(name, "Tests.Listener, " + std::string(m_TestImage->name) +
                        ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(ResolveAssemblyQualifiedType(name), m_Listener);
    // The short form must lead to the same class as the full one, since tidying drops only the
    // build parts and keeps class and library.
    EXPECT_EQ(ResolveAssemblyQualifiedType(TidyAssemblyTypeName(name)), m_Listener);
    // A name without a library is found here in the core library.
    EXPECT_EQ(ResolveAssemblyQualifiedType("System.Int32"), mono_class_from_name(mono_get_corlib(), "System", "Int32"));
    // Names with an empty part, an unknown class or an unknown library give null instead of an
    // exception.
    for (const char* bad : {"", ",", "Tests.Listener, ", "Tests.Nowhere, Tests", "Tests.Listener, NoSuchLibrary",
                            " , x", "Tests.Listener+Inner, Tests"})
        EXPECT_EQ(ResolveAssemblyQualifiedType(bad), nullptr) << bad;
}
} // namespace
} // namespace EventsTesting
