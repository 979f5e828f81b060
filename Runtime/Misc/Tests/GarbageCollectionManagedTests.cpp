// The unused-asset collection with managed references: what running coroutines keep alive,
// and the allocation ban while the managed world is stopped.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace BehaviourScriptTesting;

namespace
{
// A coroutine's enumerator that waits a frame at every step and holds one object in a field.
struct HoldingEnumerator : MonoObject, System::Collections::IEnumerator
{
    // Never finishes by itself, so the coroutine is still waiting when the collection runs unless
    // a test stops it.
    bool MoveNext() override { return true; }
    MonoObject* get_Current() override { return nullptr; }
    ScriptRef<MonoObject> m_Held;
};

class GarbageCollectionManagedTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the class built below goes into the inherited test
        // image.
        BehaviourScriptTest::SetUp();
        MonoClass* object = ClassNamed("System", "Object");
        ManagedClassBuilder holding(m_TestImage, "Tests", "HoldingEnumerator");
        holding.Parent(object).Implements(ClassNamed("System.Collections", "IEnumerator")).CppType<HoldingEnumerator>();
        // The managed field gets the offset of the C++ member, so both sides name the same
        // reference.
        holding.AddField({"m_Held", MONO_TYPE_CLASS, object, ORVANE_SCRIPT_FIELD_OFFSET(HoldingEnumerator, m_Held)});
    }

    // A script object: a behaviour without game object, which the collection may unload.
    MonoBehaviour& MakeScriptObject()
    {
        auto* behaviour = ObjectTransferTesting::Produce<MonoBehaviour>();
        behaviour->SetScript(PPtr<MonoScript>(&ScriptFor(m_LifeProbe)));
        return *behaviour;
    }
};

// Runs one scene three ways. The held behaviour has no game object and no native reference to it,
// so its survival depends on the path from the coroutine through the enumerator's field.
TEST_F(GarbageCollectionManagedTest, AWaitingCoroutineKeepsWhatItsEnumeratorHolds)
{
    const struct
    {
        const char* name;
        bool includeManaged;
        bool stopFirst;
        bool survives;
    } cases[] = {
        {"waiting, managed references included", true, false, true},
        {"stopped before the collection", true, true, false},
        {"managed references left out", false, false, false},
    };
    for (const auto& c : cases)
    {
        MonoBehaviour& holder = Attach(MakeObject("holder"), m_LifeProbe);
        MonoBehaviour& held = MakeScriptObject();
        // Taken before the collection, because in two of the three cases the object is gone
        // afterwards and must not be touched; the ID can still be looked up.
        const int heldID = held.GetInstanceID();
        ASSERT_NE(InstanceOf(held), nullptr) << c.name;
        ScriptRef<HoldingEnumerator> enumerator = Scripting::New<HoldingEnumerator>();
        // The field holds the managed instance, not the native behaviour, so the collection has to
        // get from one to the other to keep the behaviour.
        enumerator->m_Held = ScriptRef<MonoObject>(InstanceOf(held));
        ASSERT_NE(holder.StartCoroutineManaged2(enumerator.Get()), nullptr) << c.name;
        ASSERT_EQ(holder.GetActiveCoroutineCountForTests(), 1u) << c.name;
        if (c.stopFirst)
            holder.StopAllCoroutines();

        CapturedLog log;
        GarbageCollectSharedAssets(c.includeManaged);
        // The third case leaves the coroutine running, yet the held object goes: without managed
        // references the enumerator is not followed.
        EXPECT_EQ(Object::IDToPointer(heldID) != nullptr, c.survives) << c.name;
        // The holder sits on a scene object and stays in all three cases, whatever becomes of its
        // coroutine.
        EXPECT_EQ(Object::IDToPointer(holder.GetInstanceID()), &holder) << c.name;
        // Ends the coroutine that the first and third cases leave running, so it does not carry
        // over into the next pass.
        holder.StopAllCoroutines();
    }
}

#ifndef NDEBUG
// What the hook saw during one collection. The ban tests exist only in builds without NDEBUG.
struct BanRecord
{
    int hookRuns = 0;
    bool forbiddenInHook = false;
};
// The callback receives nothing but the collection's state, so it finds its record through this
// pointer, which is set only while the hook is registered.
BanRecord* s_BanRecord = nullptr;

void RecordBanInHook(GarbageCollectorThreadState&)
{
    ++s_BanRecord->hookRuns;
    s_BanRecord->forbiddenInHook = MemoryManager::AreAllocationsForbiddenOnThisThread();
}

void AllocateInHook(GarbageCollectorThreadState&)
{
    GetMemoryManager().Allocate(64, 16, kMemDefault, 0, "hook.cpp", 1);
}

// Reads the ban at two moments: inside the hook, which runs during marking, and after the
// collection returns. With managed references the answers are true, then false; without them,
// false both times.
TEST_F(GarbageCollectionManagedTest, MarkingWithManagedReferencesForbidsAllocationUntilTheWalkEnds)
{
    Attach(MakeObject("holder"), m_LifeProbe);
    const struct
    {
        bool includeManaged;
        bool forbidden;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases)
    {
        BanRecord record;
        s_BanRecord = &record;
        GlobalCallbacks::Get().garbageCollectSharedAssets.Register(&RecordBanInHook);
        GarbageCollectSharedAssets(c.includeManaged);
        GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(&RecordBanInHook);
        s_BanRecord = nullptr;
        // Exactly one run is required, since a hook that never ran would leave forbiddenInHook
        // false and let the second case pass unnoticed.
        EXPECT_EQ(record.hookRuns, 1) << c.includeManaged;
        EXPECT_EQ(record.forbiddenInHook, c.forbidden) << c.includeManaged;
        EXPECT_FALSE(MemoryManager::AreAllocationsForbiddenOnThisThread()) << c.includeManaged;
    }
}

TEST_F(GarbageCollectionManagedTest, AnAllocationWhileMarkingIsCaught)
{
    // In this style GoogleTest starts the program anew for the death test instead of only forking,
    // which suits a process that has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Attach(MakeObject("holder"), m_LifeProbe);
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(&AllocateInHook);
    // The collection dies in the child process. The pattern ends with the file and line that
    // AllocateInHook passes, which ties the failure to that allocation. The parent goes on and
    // unregisters the hook.
    EXPECT_DEATH(GarbageCollectSharedAssets(true), "allocations are forbidden on this thread .*hook.cpp:1");
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(&AllocateInHook);
}
#endif
} // namespace
