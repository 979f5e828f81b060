// The stored state of an event as a field of a script component: written and read back with
// the component, under the stored names the content builder writes too.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/TypeTree.h"
#include "scripting-api/Events/Tests/EventsFixture.h"
#include "scripting-api/Events/TypeNames.h"

#include <gtest/gtest.h>

namespace EventsTesting
{
namespace
{
using Strings = std::vector<std::string>;
using namespace ObjectTransferTesting;

// Adds the component that owns the event under test to the common listener fixture.
class EventSerializationTest : public EventTest
{
public:
    // Returns the script object, whose field holds the event, and optionally the native component,
    // which is what the write and read helpers take.
    Clicker& MakeClicker(const char* name, MonoBehaviour** native = nullptr)
    {
        MonoBehaviour& behaviour = Attach(MakeObject(name), m_Clicker);
        if (native != nullptr)
            *native = &behaviour;
        return Script<Clicker>(behaviour);
    }
};

// Covers a full round trip: four records with different modes are written, read into a second
// component and invoked there. Both the stored fields and the resulting calls are compared.
TEST_F(EventSerializationTest, AStoredEventIsReadBackWithItsRecordsAndATidiedTypeName)
{
    Listener& target = MakeListener("t");
    Listener& argument = MakeListener("arg");
    MonoBehaviour* native = nullptr;
    Clicker& clicker = MakeClicker("button", &native);
    clicker.m_OnClick = NewEvent<ClickEvent>();
    PersistentCallGroup& group = clicker.m_OnClick->GetPersistentCallGroup();
    // The register methods fill existing records, so the four blank ones have to be added first.
    for (int i = 0; i < 4; ++i)
        group.AddListener();
    group.RegisterIntPersistentListener(0, &target, 7, "OnInt");
    group.RegisterObjectPersistentListener(1, &target, &argument, "OnObject");
    group.RegisterStringPersistentListener(2, &target, Text("seven").Get(), "OnString");
    group.RegisterVoidPersistentListener(3, &target, "OnVoid");
    group.GetListener(3)->set_callState(OrvaneEventCallState::Off);
    // Set untidied; the write's callback tidies it.
    const std::string untidied = AssemblyQualifiedTypeName(m_Listener);
    ASSERT_EQ(ScriptStringText(group.GetListener(1)->get_arguments()->get_orvaneObjectArgumentAssemblyTypeName()),
              untidied);

    const dynamic_array<uint8_t> bytes = WriteObject(*native);
    // Of the assembly-qualified name only the class and the assembly name remain. Writing changes
    // the record in memory as well as the bytes, which is why the source group is checked here.
    const std::string tidied = "Tests.Listener, " + std::string(m_TestImage->name);
    EXPECT_EQ(ScriptStringText(group.GetListener(1)->get_arguments()->get_orvaneObjectArgumentAssemblyTypeName()),
              tidied);

    MonoBehaviour* readNative = nullptr;
    Clicker& read = MakeClicker("copy", &readNative);
    // The returned count must equal the buffer size, which shows that reading used up exactly what
    // was written.
    EXPECT_EQ(ReadObject<false>(*readNative, bytes), bytes.size());
    ASSERT_TRUE(read.m_OnClick);
    ClickEvent& event = *read.m_OnClick;
    // The event's own type name comes back in full; only the argument's type name is tidied.
    EXPECT_EQ(ScriptStringText(event.m_TypeName.Get()), AssemblyQualifiedTypeName(m_ClickEvent));
    ASSERT_EQ(event.GetPersistentEventCount(), 4);
    const PersistentCallGroup& readGroup = event.GetPersistentCallGroup();
    // The listeners still exist, so the stored references lead back to the same objects rather
    // than to copies.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(event.GetPersistentTarget(i), &target) << i;
    EXPECT_EQ(event.GetPersistentMethodName(2), "OnString");
    EXPECT_EQ(readGroup.GetListener(0)->get_mode(), PersistentListenerMode::Int);
    EXPECT_EQ(readGroup.GetListener(0)->get_arguments()->get_intArgument(), 7);
    const ArgumentCache& objectCache = *readGroup.GetListener(1)->get_arguments();
    EXPECT_EQ(objectCache.get_orvaneObjectArgument(), &argument);
    EXPECT_EQ(ScriptStringText(objectCache.get_orvaneObjectArgumentAssemblyTypeName()), tidied);
    EXPECT_EQ(ScriptStringText(readGroup.GetListener(2)->get_arguments()->get_stringArgument()), "seven");
    EXPECT_EQ(readGroup.GetListener(3)->get_callState(), OrvaneEventCallState::Off);
    // Record 1 never had its call state set, so this is the default surviving the round trip.
    EXPECT_EQ(readGroup.GetListener(1)->get_callState(), OrvaneEventCallState::RuntimeOnly);

    event.Invoke();
    // Four records give three entries because record 3 is Off. The object entry shows the
    // argument's class name, Listener, and not its tag "arg".
    EXPECT_EQ(Calls(), (Strings{"t.OnInt 7", "t.OnObject Listener", "t.OnString \"seven\""}));
}

// Looks for each name anywhere in the tree. It checks that the names are present, not their
// nesting, order or types.
TEST_F(EventSerializationTest, TheStoredNamesAreTheOnesTheContentBuilderWrites)
{
    MonoBehaviour* native = nullptr;
    Clicker& clicker = MakeClicker("button", &native);
    clicker.m_OnClick = NewEvent<ClickEvent>();
    clicker.m_OnClick->GetPersistentCallGroup().AddListener();
    TypeTree tree;
    GenerateObjectTree(*native, tree);
    for (const char* name : {"m_OnClick", "m_PersistentCalls", "m_Calls", "m_Target", "m_MethodName", "m_Mode",
                             "m_Arguments", "m_ObjectArgument", "m_ObjectArgumentAssemblyTypeName", "m_IntArgument",
                             "m_FloatArgument", "m_StringArgument", "m_BoolArgument", "m_CallState", "m_TypeName"})
        EXPECT_FALSE(FindNode(tree.Root(), name).IsNull()) << name;
}

TEST_F(EventSerializationTest, ReadingMarksTheEventDirtySoTheReadRecordsAreBuilt)
{
    Listener& target = MakeListener("t");
    MonoBehaviour* native = nullptr;
    Clicker& clicker = MakeClicker("button", &native);
    clicker.m_OnClick = NewEvent<ClickEvent>();
    ClickEvent& event = *clicker.m_OnClick;
    event.GetPersistentCallGroup().AddListener();
    event.GetPersistentCallGroup().RegisterVoidPersistentListener(0, &target, "OnVoid");
    // The bytes are taken while the record is still there. The event is then emptied and invoked,
    // so that the later read has something to bring back.
    const dynamic_array<uint8_t> withListener = WriteObject(*native);
    event.GetPersistentCallGroup().Clear();
    event.Invoke();
    EXPECT_TRUE(Calls().empty());
    // Read into the same, clean event: the record is built at the next invocation.
    ReadObject<false>(*native, withListener);
    // The read must fill the existing event. A newly created one could build its calls on first
    // use and would not show that reading marks an old one dirty.
    EXPECT_EQ(clicker.m_OnClick.Get(), &event);
    event.Invoke();
    EXPECT_EQ(Calls(), Strings{"t.OnVoid"});
}
// A listener destroys the component that holds the event, freeing the event mid-walk: the
// listeners after it still run, with the invocation's arguments.
TEST_F(EventSerializationTest, AListenerThatFreesTheEventLeavesTheWalkRunning)
{
    Listener& after = MakeListener("after");
    MonoBehaviour* native = nullptr;
    Clicker& clicker = MakeClicker("button", &native);
    clicker.m_OnClick = NewEvent<ClickEvent>();
    // A plain native object bound as a listener. It lives on the test's stack, so it outlasts the
    // component and the event it destroys.
    struct Destroyer
    {
        void Run() { DestroyObjectHighLevel(native->GetGameObjectPtr()); }
        MonoBehaviour* native;
    } destroyer{native};
    // A raw pointer on purpose: a ScriptRef here would count as another owner and keep the event
    // alive through the walk.
    ClickEvent* event = clicker.m_OnClick.Get();
    // The destroyer is added first, so the second listener's turn comes after the event is gone.
    event->AddListener(OrvaneAction<>::Bind<&Destroyer::Run>(&destroyer));
    event->AddListener(OrvaneAction<>::Bind<&Listener::OnVoid>(&after));
    // Only the component counts the event, and only the engine counts the component.
    mono_gc_collect(0);
    // Establishes the premise of the test. With a second reference left somewhere, destroying the
    // component would not free the event and the test would pass without proving anything.
    ASSERT_EQ(event->GetRefCountForTests(), 1);
    // The event is freed during this call, so the pointer must not be used after it.
    event->Invoke();
    // The destroyer records nothing, so this single entry shows that the walk went on past it.
    EXPECT_EQ(Calls(), Strings{"after.OnVoid"});
}
} // namespace
} // namespace EventsTesting
