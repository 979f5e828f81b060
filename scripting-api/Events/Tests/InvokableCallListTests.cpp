#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "scripting-api/Events/Tests/EventsFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace EventsTesting
{
namespace
{
using Strings = std::vector<std::string>;

MonoMethod* MethodOf(MonoClass* klass, const char* name)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (method->name == name)
            return method;
    return nullptr;
}

// A listener of plain C++ code that runs a hook, for listeners that change the list.
struct Hook
{
    void Run() { action(); }
    std::function<void()> action;
};

ScriptRef<BaseInvokableCall> CallOf(Listener& listener, MonoMethod* method)
{
    return ScriptRef<BaseInvokableCall>(new InvokableCall<>(&listener, method));
}

ScriptRef<BaseInvokableCall> HookCall(Hook& hook)
{
    return ScriptRef<BaseInvokableCall>(new InvokableCall<>(OrvaneAction<>::Bind<&Hook::Run>(&hook)));
}

template<class E>
std::string ExceptionOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const E& e)
    {
        return e.GetMessage();
    }
    return "(none)";
}

class InvokableCallListTest : public EventTest
{
};

// What a listener sees of the frames stack traces read: the innermost kept frame's method and
// the depth above where the test started, "Note+1" for Note on one frame more.
std::vector<std::string>& FramesSeen()
{
    static std::vector<std::string> s_Seen;
    return s_Seen;
}
int g_BaseDepth = 0;
void NoteFrame()
{
    const int kept = ScriptFrames::RecordedDepth();
    const std::string top = kept > 0 && ScriptFrames::RecordedFrame(0).method != nullptr
                                ? ScriptFrames::RecordedFrame(0).method->name
                                : "-";
    FramesSeen().push_back(top + "+" + std::to_string(ScriptFrames::Current().depth - g_BaseDepth));
}

// A script class whose methods note their frames; Nest invokes another list from inside.
struct FrameNoter : MonoObject
{
    void Note() { NoteFrame(); }
    void Nest()
    {
        NoteFrame();
        nested->Invoke({});
    }
    void Fail() { throw System::ArgumentException("listener failed"); }
    void NoteInt(int32_t) { NoteFrame(); }
    void Act()
    {
        NoteFrame();
        if (action)
            action();
    }
    InvokableCallList* nested = nullptr;
    std::function<void()> action;
};

MonoClass* FrameNoterClass()
{
    return ManagedClassBuilder(mono_orvane_register_image("EventFrameTests.dll"), "Tests", "FrameNoter")
        .CppType<FrameNoter>()
        .Method<&FrameNoter::Note>("Note")
        .Method<&FrameNoter::Nest>("Nest")
        .Method<&FrameNoter::Fail>("Fail")
        .Method<&FrameNoter::NoteInt>("NoteInt")
        .Method<&FrameNoter::Act>("Act");
}

MonoObject* OtherCode(MonoMethod*, MonoObject*, void**)
{
    FramesSeen().push_back("other code:");
    NoteFrame();
    return nullptr;
}

// A plain C++ target that can die while its listener stays in the list.
struct Mortal final : IDelegateTargetProbe
{
    void Run() { FramesSeen().push_back("mortal"); }
    std::weak_ptr<const void> LivenessToken() const override { return token; }
    std::shared_ptr<const void> token = std::make_shared<int>(0);
};

// The walk makes the calls of listeners without arguments itself; it must leave what the
// calls' own Invoke does: each script method on its own frame above the frames the walk was
// started on (kept while the record has room, counted beyond it), C++ code on none, a nested
// walk one frame further up, the depth restored after every listener, also after one that
// throws or has no code, and the code a method has now rather than when the list was built.
TEST_F(InvokableCallListTest, WalkedListenersRunOnTheFramesTheirOwnCallsGiveThem)
{
    MonoClass* klass = FrameNoterClass();
    MonoMethod* note = MethodOf(klass, "Note");
    MonoMethod* nest = MethodOf(klass, "Nest");
    MonoMethod* fail = MethodOf(klass, "Fail");
    ASSERT_TRUE(note != nullptr && nest != nullptr && fail != nullptr);
    ScriptRef<FrameNoter> noter = Scripting::New<FrameNoter>();
    Mortal mortal;
    Hook hook{[] { NoteFrame(); }};
    InvokableCallList inner;
    inner.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note)));
    noter->nested = &inner;
    InvokableCallList list;
    std::vector<ScriptRef<BaseInvokableCall>> calls = {
        ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note)), HookCall(hook),
        ScriptRef<BaseInvokableCall>(new InvokableCall<>(OrvaneAction<>::Bind<&Mortal::Run>(&mortal))),
        ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), nest)),
        ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note))};
    for (const auto& call : calls)
        list.AddListener(call);
    auto oneByOne = [&]
    {
        for (const auto& call : calls)
            call->Invoke({});
    };

    // By the depth the walk starts at: the last frame the record keeps is at kept - 1.
    struct Case
    {
        int startDepth;
        std::vector<std::string> seen;
    };
    const int kept = ScriptFrames::kMaxRecordedFrames;
    const std::vector<Case> cases = {
        {1, {"Note+1", "Outer+0", "mortal", "Nest+1", "Note+2", "Note+1"}},
        {kept - 1, {"Note+1", "Outer+0", "mortal", "Nest+1", "Nest+2", "Note+1"}},
        {kept + 2, {"Outer+1", "Outer+0", "mortal", "Outer+1", "Outer+2", "Outer+1"}},
    };
    MonoMethod outer;
    outer.name = "Outer";
    ASSERT_EQ(ScriptFrames::Current().depth, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.startDepth);
        std::deque<ScriptFrames::InvokeScope> below;
        for (int i = 0; i < c.startDepth; ++i)
            below.emplace_back(&outer);
        g_BaseDepth = ScriptFrames::Current().depth;
        FramesSeen().clear();
        list.Invoke({});
        EXPECT_EQ(FramesSeen(), c.seen);
        EXPECT_EQ(ScriptFrames::Current().depth, g_BaseDepth);
        FramesSeen().clear();
        oneByOne();
        EXPECT_EQ(FramesSeen(), c.seen);
    }

    const ScriptFrames::InvokeScope below(&outer);
    g_BaseDepth = ScriptFrames::Current().depth;
    const MonoMethodInvoker registered = note->invoker;
    note->invoker = &OtherCode;
    FramesSeen().clear();
    list.Invoke({});
    EXPECT_EQ(FramesSeen(), (Strings{"other code:", "Note+1", "Outer+0", "mortal", "Nest+1", "other code:",
                                     "Note+2", "other code:", "Note+1"}));

    // A method without code raises where it is reached, with its frame taken off again.
    note->invoker = nullptr;
    FramesSeen().clear();
    EXPECT_THROW(list.Invoke({}), MonoException);
    EXPECT_TRUE(FramesSeen().empty());
    EXPECT_EQ(ScriptFrames::Current().depth, g_BaseDepth);
    note->invoker = registered;

    // A dead probed target is skipped; a listener that throws ends the walk, frames restored.
    mortal.token.reset();
    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), fail)));
    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note)));
    FramesSeen().clear();
    EXPECT_THROW(list.Invoke({}), System::ArgumentException);
    EXPECT_EQ(FramesSeen(), (Strings{"Note+1", "Outer+0", "Nest+1", "Note+2", "Note+1"}));
    EXPECT_EQ(ScriptFrames::Current().depth, g_BaseDepth);
}

// A list of script methods only is walked without telling the kinds of call apart; a nested
// rebuild in that walk may bring native code, calls that take the argument array or dead
// targets, and the rest of the outer walk must treat each as the mixed walk does: from its next
// index, natives on the frames the walk started on, script methods one frame up, dead skipped.
TEST_F(InvokableCallListTest, AWalkOfScriptMethodsGoesOnOverWhateverANestedRebuildBrings)
{
    MonoClass* klass = FrameNoterClass();
    MonoMethod* note = MethodOf(klass, "Note");
    MonoMethod* act = MethodOf(klass, "Act");
    MonoMethod* noteInt = MethodOf(klass, "NoteInt");
    ASSERT_TRUE(note != nullptr && act != nullptr && noteInt != nullptr);
    ScriptRef<FrameNoter> noter = Scripting::New<FrameNoter>();
    Listener& dead = MakeListener("dead");
    DestroyObjectHighLevel(BehaviourScriptTesting::Native(dead).GetGameObjectPtr());
    Hook hook{[] { NoteFrame(); }};
    MonoMethod outer;
    outer.name = "Outer";
    const ScriptFrames::InvokeScope below(&outer);
    g_BaseDepth = ScriptFrames::Current().depth;

    // The rebuilt list by kind: n a script method, h native code, c a cached call (its own
    // Invoke), d a script method of a destroyed engine object. Seen: the nested walk (two
    // frames up, its natives on Act's frame), then the outer walk from index 1.
    struct Case
    {
        std::string rebuilt;
        Strings seen;
    };
    const Case cases[] = {
        {"n", {"Act+1", "Note+2"}},
        {"nn", {"Act+1", "Note+2", "Note+2", "Note+1"}},
        {"nnnn", {"Act+1", "Note+2", "Note+2", "Note+2", "Note+2", "Note+1", "Note+1", "Note+1"}},
        {"nhn", {"Act+1", "Note+2", "Act+1", "Note+2", "Outer+0", "Note+1"}},
        {"hn", {"Act+1", "Act+1", "Note+2", "Note+1"}},
        {"nchn", {"Act+1", "Note+2", "NoteInt+2", "Act+1", "Note+2", "NoteInt+1", "Outer+0", "Note+1"}},
        {"ndn", {"Act+1", "Note+2", "Note+2", "Note+1"}},
        {"nnh", {"Act+1", "Note+2", "Note+2", "Act+1", "Note+1", "Outer+0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rebuilt);
        InvokableCallList list;
        list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), act)));
        list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note)));
        list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note)));
        bool rebuilt = false;
        noter->action = [&]
        {
            if (rebuilt)
                return;
            rebuilt = true;
            list.Clear();
            for (const char kind : c.rebuilt)
                if (kind == 'n')
                    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(noter.Get(), note)));
                else if (kind == 'h')
                    list.AddListener(HookCall(hook));
                else if (kind == 'c')
                    list.AddListener(
                        ScriptRef<BaseInvokableCall>(new CachedInvokableCall<int32_t>(noter.Get(), noteInt, 5)));
                else
                    list.AddListener(CallOf(dead, MethodOf(m_Listener, "OnVoid")));
            list.Invoke({});
        };
        FramesSeen().clear();
        Calls().clear();
        list.Invoke({});
        EXPECT_EQ(FramesSeen(), c.seen);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(ScriptFrames::Current().depth, g_BaseDepth);
    }
    noter->action = nullptr;
}

TEST_F(InvokableCallListTest, PersistentCallsRunBeforeRunTimeCallsEachInItsOwnOrder)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    InvokableCallList list;
    list.AddListener(CallOf(b, onVoid));
    list.AddPersistentInvokableCall(CallOf(a, onVoid));
    list.AddListener(CallOf(a, onVoid));
    list.AddPersistentInvokableCall(CallOf(b, onVoid));
    list.Invoke({});
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "b.OnVoid", "b.OnVoid", "a.OnVoid"}));
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(InvokableCallListTest, ClearAndClearPersistentEachLeaveTheOtherKind)
{
    Listener& a = MakeListener("a");
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    InvokableCallList list;
    for (int i = 0; i < 3; ++i)
        list.AddPersistentInvokableCall(CallOf(a, onVoid));
    list.AddListener(CallOf(a, onVoid));
    list.AddListener(CallOf(a, onVoid));
    EXPECT_EQ(list.Count(), 5);
    list.Clear();
    EXPECT_EQ(list.Count(), 3);
    list.Invoke({});
    EXPECT_EQ(Calls().size(), 3u);
    list.AddListener(CallOf(a, onVoid));
    list.ClearPersistent();
    Calls().clear();
    list.Invoke({});
    EXPECT_EQ(Calls(), Strings{"a.OnVoid"});
}

TEST_F(InvokableCallListTest, RemovalMatchesTargetAndMethodIdentityAndRemovesEveryEntry)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    InvokableCallList list;
    const auto onInt = OrvaneAction<int32_t>::Bind<&Listener::OnInt>(&a);
    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<int32_t>(onInt)));
    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<int32_t>(onInt)));
    list.AddListener(
        ScriptRef<BaseInvokableCall>(new InvokableCall<int32_t>(OrvaneAction<int32_t>::Bind<&Listener::OnInt>(&b))));
    ObjectArray args{BoxArgument<int32_t>(4)};
    list.Invoke(args);
    EXPECT_EQ(Calls(), (Strings{"a.OnInt 4", "a.OnInt 4", "b.OnInt 4"}));

    // Another delegate object for the same target and method finds both entries.
    const auto again = OrvaneAction<int32_t>::Bind<&Listener::OnInt>(&a);
    list.RemoveListener(again.Target(), again.Method());
    Calls().clear();
    list.Invoke(args);
    EXPECT_EQ(Calls(), Strings{"b.OnInt 4"});

    // A call built from a runtime method is found by that method, not by the C++ binding.
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    list.AddListener(CallOf(b, onVoid));
    const auto bound = OrvaneAction<>::Bind<&Listener::OnVoid>(&b);
    list.RemoveListener(bound.Target(), bound.Method());
    EXPECT_EQ(list.Count(), 2);
    list.RemoveListener(static_cast<MonoObject*>(&b), onVoid);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(InvokableCallListTest, ChangesDuringAWalkFollowTheExecutionListOfThatWalk)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    InvokableCallList list;
    const ScriptRef<BaseInvokableCall> callA = CallOf(a, onVoid);
    Hook adder{[&] { list.AddListener(CallOf(b, onVoid)); }};
    Hook remover{[&] { list.RemoveListener(static_cast<MonoObject*>(&a), onVoid); }};
    list.AddListener(HookCall(adder));
    list.AddListener(HookCall(remover));
    list.AddListener(callA);

    // The added call waits for the next invocation; the removed one, after its remover, still runs.
    list.Invoke({});
    EXPECT_EQ(Calls(), Strings{"a.OnVoid"});
    Calls().clear();
    list.Invoke({});
    EXPECT_EQ(Calls(), Strings{"b.OnVoid"});
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(InvokableCallListTest, ANestedInvocationRebuildsTheListAndTheOuterWalkGoesOnFromItsNextIndex)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    InvokableCallList list;
    bool nested = false;
    Hook hook;
    hook.action = [&]
    {
        if (nested)
            return;
        nested = true;
        // Dropped from the run-time list: only the execution list being walked holds the hook now.
        list.Clear();
        list.AddListener(CallOf(a, onVoid));
        list.AddListener(CallOf(b, onVoid));
        Calls().push_back("nested");
        list.Invoke({});
    };
    list.AddListener(HookCall(hook));
    list.AddListener(CallOf(a, onVoid));
    list.Invoke({});
    // Nested: a, b. Outer, at index 1 of the rebuilt list: b.
    EXPECT_EQ(Calls(), (Strings{"nested", "a.OnVoid", "b.OnVoid", "b.OnVoid"}));
}

// The outer walk goes on over the rebuilt list whatever its new length: shorter (the old
// entries past its end must not run), as long, or longer (its new entries must run, also when
// the rebuild moved the list's storage).
TEST_F(InvokableCallListTest, AfterANestedRebuildTheOuterWalkTakesTheRebuiltListsLength)
{
    Listener* listeners[] = {&MakeListener("a"), &MakeListener("b"), &MakeListener("c")};
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    struct Case
    {
        int rebuiltLength;
        Strings calls; // besides "nested": the rebuilt entries, then the outer walk's from index 1
    };
    const Case cases[] = {
        {1, {"a"}},
        {2, {"a", "b", "b"}},
        {3, {"a", "b", "c", "b", "c"}},
        {9, {"a", "b", "c", "a", "b", "c", "a", "b", "c", "b", "c", "a", "b", "c", "a", "b", "c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rebuiltLength);
        Calls().clear();
        InvokableCallList list;
        bool nested = false;
        Hook hook;
        hook.action = [&]
        {
            if (nested)
                return;
            nested = true;
            list.Clear();
            for (int k = 0; k < c.rebuiltLength; ++k)
                list.AddListener(CallOf(*listeners[k % 3], onVoid));
            Calls().push_back("nested");
            list.Invoke({});
        };
        list.AddListener(HookCall(hook));
        list.AddListener(CallOf(*listeners[0], onVoid));
        list.Invoke({});
        Strings expected{"nested"};
        for (const std::string& name : c.calls)
            expected.push_back(name + ".OnVoid");
        EXPECT_EQ(Calls(), expected);
    }
}

TEST_F(InvokableCallListTest, ADestroyedTargetIsSkippedAndStaysCounted)
{
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    MonoMethod* onVoid = MethodOf(m_Listener, "OnVoid");
    InvokableCallList list;
    Hook destroyer{[&] { DestroyObjectHighLevel(BehaviourScriptTesting::Native(b).GetGameObjectPtr()); }};
    list.AddListener(HookCall(destroyer));
    list.AddListener(CallOf(b, onVoid));
    list.AddListener(CallOf(a, onVoid));
    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(OrvaneAction<>::Bind<&Listener::OnStatic>())));
    list.Invoke({});
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "OnStatic"}));
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(InvokableCallListTest, AListenerExceptionEndsTheWalkAndTheNextInvocationStartsAtTheFirstEntry)
{
    Listener& a = MakeListener("a");
    InvokableCallList list;
    list.AddListener(CallOf(a, MethodOf(m_Listener, "OnVoid")));
    list.AddListener(CallOf(a, MethodOf(m_Listener, "Throws")));
    list.AddListener(CallOf(a, MethodOf(m_Listener, "OnVoid")));
    EXPECT_EQ(ExceptionOf<System::InvalidOperationException>([&] { list.Invoke({}); }), "listener failed");
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "a.Throws"}));
    Calls().clear();
    EXPECT_THROW(list.Invoke({}), System::InvalidOperationException);
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid", "a.Throws"}));
}

TEST_F(InvokableCallListTest, ArgumentsAreCheckedBeforeAnyCallAndBeforeTheAliveTest)
{
    Listener& a = MakeListener("a");
    const ScriptRef<BaseInvokableCall> onInt(new InvokableCall<int32_t>(&a, MethodOf(m_Listener, "OnInt")));

    struct Case
    {
        const char* what;
        ObjectArray args;
        const char* expected; // "" for no exception
    };
    const Case cases[] = {
        {"one int", {BoxArgument<int32_t>(3)}, ""},
        {"no element", {}, "Passed argument 'args' has the wrong number of elements."},
        {"two elements",
         {BoxArgument<int32_t>(3), BoxArgument<int32_t>(4)},
         "Passed argument 'args' has the wrong number of elements."},
        {"a float",
         {BoxArgument<float>(3.0f)},
         "Passed argument 'args' is of the wrong type. Type: System.Single, expected: System.Int32"},
        {"a string",
         {ScriptRef<MonoObject>(Text("3").Get())},
         "Passed argument 'args' is of the wrong type. Type: System.String, expected: System.Int32"},
    };
    for (const Case& c : cases)
    {
        Calls().clear();
        const std::string message = ExceptionOf<System::ArgumentException>([&] { onInt->Invoke(c.args); });
        EXPECT_EQ(message, *c.expected == '\0' ? "(none)" : c.expected) << c.what;
        EXPECT_EQ(Calls().size(), *c.expected == '\0' ? 1u : 0u) << c.what;
    }
    // A null element passes the type check and fails the conversion to a value.
    EXPECT_THROW(onInt->Invoke(ObjectArray{nullptr}), System::NullReferenceException);

    // A call without parameters never looks at the array.
    const ScriptRef<BaseInvokableCall> onVoid = CallOf(a, MethodOf(m_Listener, "OnVoid"));
    Calls().clear();
    onVoid->Invoke({BoxArgument<float>(1.0f), nullptr, nullptr});
    EXPECT_EQ(Calls(), Strings{"a.OnVoid"});

    // The type check comes before the alive test: a destroyed target still raises.
    DestroyObjectHighLevel(BehaviourScriptTesting::Native(a).GetGameObjectPtr());
    EXPECT_THROW(onInt->Invoke({BoxArgument<bool>(true)}), System::ArgumentException);
    Calls().clear();
    onInt->Invoke({BoxArgument<int32_t>(1)});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InvokableCallListTest, ACachedCallPassesItsOwnArgumentWhateverTheEventPasses)
{
    Listener& a = MakeListener("a");
    CachedInvokableCall<int32_t> cached(&a, MethodOf(m_Listener, "OnInt"), 5);
    cached.Invoke({BoxArgument<int32_t>(9)});
    cached.Invoke({BoxArgument<float>(1.0f), nullptr});
    EXPECT_EQ(Calls(), (Strings{"a.OnInt 5", "a.OnInt 5"}));
}

TEST_F(InvokableCallListTest, BuildingFromATargetAndAMethodChecksBothAndTheFit)
{
    Listener& a = MakeListener("a");
    MonoMethod* onInt = MethodOf(m_Listener, "OnInt");
    // The target is tested first.
    EXPECT_EQ(ExceptionOf<System::ArgumentNullException>([&] { InvokableCall<>(nullptr, nullptr); }),
              "Value cannot be null.\nParameter name: target");
    EXPECT_EQ(ExceptionOf<System::ArgumentNullException>([&] { InvokableCall<>(&a, nullptr); }),
              "Value cannot be null.\nParameter name: method");
    EXPECT_THROW(InvokableCall<>(&a, onInt), System::ArgumentException);
    EXPECT_THROW(InvokableCall<float>(&a, onInt), System::ArgumentException);
    EXPECT_THROW(InvokableCall<>(&a, MethodOf(m_Listener, "OnStatic")), System::ArgumentException);
    EXPECT_NO_THROW(InvokableCall<int32_t>(&a, onInt));
    // A listener may take a more general class than the event passes.
    EXPECT_NO_THROW(InvokableCall<MonoString*>(&a, MethodOf(m_Listener, "OnGeneral")));
}

TEST_F(InvokableCallListTest, ACallOfAnEmptyActionRaisesWhereItIsReachedAndClearRemovesIt)
{
    Listener& a = MakeListener("a");
    InvokableCallList list;
    list.AddListener(ScriptRef<BaseInvokableCall>(new InvokableCall<>(OrvaneAction<>())));
    EXPECT_THROW(list.Invoke({}), System::NullReferenceException);
    EXPECT_THROW(list.RemoveListener(&a, nullptr), System::NullReferenceException);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_NO_THROW(list.Invoke({}));
}
} // namespace
} // namespace EventsTesting
