#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// An engine object's wrapper as scripts hold it.
struct LiveAsset : OrvaneEngine::Object
{
};
// A script object with one reference field and a static one.
struct LiveHolder : MonoObject
{
    ScriptRef<MonoObject> m_Ref;
    int m_Count = 0;
    static inline ScriptRef<MonoObject> s_Held;
};
// A core-library class with a static reference.
struct LiveCoreHolder : MonoObject
{
    static inline ScriptRef<MonoObject> s_Held;
};
struct LiveSlot
{
    int32_t m_Tag;
    MonoObject* m_Asset; // borrowed: the test keeps the objects alive
};
// A container whose references are no registered fields.
struct LiveBag : MonoObject
{
    std::vector<ScriptRef<MonoObject>> items;
};

void VisitLiveBag(MonoObject* object, void (*add)(MonoObject*, void*), void* walk)
{
    for (const ScriptRef<MonoObject>& item : static_cast<LiveBag*>(object)->items)
        add(item.Get(), walk);
}

struct LivenessRecord
{
    std::vector<MonoObject*> reported;
    std::vector<int> batchSizes;
    int stops = 0;
    int starts = 0;
    uint64_t allocationsAtStop = 0;
    uint64_t allocationsWhileStopped = 0;
};
LivenessRecord* s_LivenessRecord = nullptr;

void RecordLivenessBatch(MonoObject** objects, int count, void* userData)
{
    auto& record = *static_cast<LivenessRecord*>(userData);
    record.batchSizes.push_back(count);
    record.reported.insert(record.reported.end(), objects, objects + count);
}
void OnLivenessWorldStopped()
{
    ++s_LivenessRecord->stops;
    s_LivenessRecord->allocationsAtStop = MemoryManager::GetThreadAllocationRequestCount();
}
void OnLivenessWorldStarted()
{
    ++s_LivenessRecord->starts;
    s_LivenessRecord->allocationsWhileStopped +=
        MemoryManager::GetThreadAllocationRequestCount() - s_LivenessRecord->allocationsAtStop;
}

class ScriptingLivenessTest : public ScriptingTesting::ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        MonoClass* object = mono_orvane_defaults().objectClass;
        MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
        m_EngineObject = ClassNamed("OrvaneEngine", "Object");
        MonoImage* game = mono_orvane_register_image("Assembly-CSharp.dll");
        m_Asset = ManagedClassBuilder(game, "Tests", "LiveAsset").Parent(m_EngineObject).CppType<LiveAsset>();
        ManagedClassBuilder holder(game, "Tests", "LiveHolder");
        holder.Parent(object).CppType<LiveHolder>();
        holder.AddField({"m_Ref", MONO_TYPE_CLASS, object, ORVANE_SCRIPT_FIELD_OFFSET(LiveHolder, m_Ref)});
        holder.AddField({"m_Count", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(LiveHolder, m_Count)});
        holder.AddField({"s_Held",
                         MONO_TYPE_CLASS,
                         object,
                         0,
                         FIELD_ATTRIBUTE_PUBLIC | FIELD_ATTRIBUTE_STATIC,
                         {},
                         &LiveHolder::s_Held});
        ManagedClassBuilder core(mono_get_corlib(), "System", "LiveCoreHolder");
        core.Parent(object).CppType<LiveCoreHolder>();
        core.AddField({"s_Held",
                       MONO_TYPE_CLASS,
                       object,
                       0,
                       FIELD_ATTRIBUTE_PUBLIC | FIELD_ATTRIBUTE_STATIC,
                       {},
                       &LiveCoreHolder::s_Held});
        ManagedClassBuilder slot(game, "Tests", "LiveSlot");
        slot.ValueType(sizeof(LiveSlot)).CppType<LiveSlot>();
        slot.AddField({"m_Tag", MONO_TYPE_I4, int32, static_cast<int>(offsetof(LiveSlot, m_Tag))});
        slot.AddField({"m_Asset", MONO_TYPE_CLASS, m_EngineObject, static_cast<int>(offsetof(LiveSlot, m_Asset))});
        m_Slot = slot;
        m_Bag = ManagedClassBuilder(game, "Tests", "LiveBag")
                    .Parent(object)
                    .CppType<LiveBag>()
                    .LivenessVisit(&VisitLiveBag);
        m_Record.reported.reserve(20000);
        m_Record.batchSizes.reserve(1000);
        s_LivenessRecord = &m_Record;
    }
    void TearDown() override
    {
        LiveHolder::s_Held = nullptr;
        LiveCoreHolder::s_Held = nullptr;
        m_Keep.clear();
        s_LivenessRecord = nullptr;
        ScriptingTest::TearDown();
    }

    MonoObject* NewAsset()
    {
        m_Keep.push_back(Scripting::New<LiveAsset>());
        return m_Keep.back().Get();
    }
    LivenessState* Begin(int expected = 0)
    {
        return scripting_liveness_calculation_begin(m_EngineObject, expected, &RecordLivenessBatch, &m_Record,
                                                    &OnLivenessWorldStopped, &OnLivenessWorldStarted);
    }
    void ExpectAllMarksClear() const
    {
        for (const ScriptRef<MonoObject>& object : m_Keep)
            EXPECT_EQ(object->m_LivenessMark, 0u);
    }

    MonoClass* m_EngineObject = nullptr;
    MonoClass* m_Asset = nullptr;
    MonoClass* m_Slot = nullptr;
    MonoClass* m_Bag = nullptr;
    LivenessRecord m_Record;
    std::vector<ScriptRef<MonoObject>> m_Keep;
};

TEST_F(ScriptingLivenessTest, StaticsOfScriptClassesCountAndThoseOfTheCoreLibraryDoNot)
{
    MonoObject* unreferenced = NewAsset();
    MonoObject* viaHolder = NewAsset();
    MonoObject* coreHeld = NewAsset();
    // The static holds a holder, which is no engine object: followed, not reported.
    auto holder = Scripting::New<LiveHolder>();
    holder->m_Ref = viaHolder;
    LiveHolder::s_Held = holder.Get();
    LiveCoreHolder::s_Held = coreHeld;
    (void)unreferenced;

    LivenessState* state = Begin();
    scripting_liveness_calculation_from_statics(state);
    scripting_liveness_calculation_end(state);
    EXPECT_EQ(m_Record.reported, std::vector<MonoObject*>{viaHolder});
    EXPECT_EQ(m_Record.stops, m_Record.starts);
    EXPECT_EQ(m_Record.allocationsWhileStopped, 0u);
    ExpectAllMarksClear();
    EXPECT_EQ(holder->m_LivenessMark, 0u);
}

TEST_F(ScriptingLivenessTest, AnObjectReachableFromTwoRootsIsReportedOnceByTheFirstWalk)
{
    MonoObject* shared = NewAsset();
    MonoObject* onlySecond = NewAsset();
    auto first = Scripting::New<LiveHolder>();
    first->m_Ref = shared;
    auto bag = Scripting::New<LiveBag>();
    bag->items = {shared, onlySecond, nullptr, bag.Get()}; // a cycle back to itself

    LivenessState* state = Begin();
    scripting_liveness_calculation_from_root(first.Get(), state);
    EXPECT_EQ(m_Record.reported, std::vector<MonoObject*>{shared});
    scripting_liveness_calculation_from_root(bag.Get(), state);
    scripting_liveness_calculation_end(state);
    EXPECT_EQ(m_Record.reported, (std::vector<MonoObject*>{shared, onlySecond}));
    EXPECT_EQ(bag->m_LivenessMark, 0u);
    ExpectAllMarksClear();
    bag->items.clear(); // counted references: the cycle has to be cut
}

TEST_F(ScriptingLivenessTest, ArrayOfStructsReportsEveryReferenceInBatchesOf64)
{
    constexpr int kCount = 1000;
    MonoArray* array = mono_array_new(mono_domain_get(), m_Slot, kCount);
    ASSERT_NE(array, nullptr);
    ScriptRef<MonoObject> keepArray(array);
    auto* slots = reinterpret_cast<LiveSlot*>(array->data.get());
    std::vector<MonoObject*> expected;
    for (int i = 0; i < kCount; ++i)
    {
        slots[i].m_Tag = i;
        slots[i].m_Asset = NewAsset();
        expected.push_back(slots[i].m_Asset);
    }
    LivenessState* state = Begin();
    scripting_liveness_calculation_from_root(array, state);
    scripting_liveness_calculation_end(state);
    std::vector<MonoObject*> reported = m_Record.reported;
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);
    ASSERT_EQ(m_Record.batchSizes.size(), 16u); // 15 full batches and 40
    EXPECT_EQ(m_Record.batchSizes.front(), 64);
    EXPECT_EQ(m_Record.batchSizes.back(), kCount - 15 * 64);
    EXPECT_EQ(m_Record.allocationsWhileStopped, 0u);
    ExpectAllMarksClear();
}

TEST_F(ScriptingLivenessTest, MoreObjectsThanTheInitialCapacityGrowTheListsWithTheWorldStarted)
{
    // 1000 stack entries and 4000 found entries at first; chains of holders fill the stack.
    constexpr int kCount = 5000;
    MonoArray* array = mono_array_new(mono_domain_get(), mono_orvane_defaults().objectClass, kCount);
    ASSERT_NE(array, nullptr);
    ScriptRef<MonoObject> keepArray(array);
    std::vector<ScriptRef<LiveHolder>> holders;
    for (int i = 0; i < kCount; ++i)
    {
        holders.push_back(Scripting::New<LiveHolder>());
        holders.back()->m_Ref = NewAsset();
        mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(MonoObject*), i),
                                      holders.back().Get());
    }
    LivenessState* state = Begin();
    scripting_liveness_calculation_from_root(array, state);
    scripting_liveness_calculation_end(state);
    EXPECT_EQ(m_Record.reported.size(), static_cast<size_t>(kCount));
    EXPECT_GT(m_Record.stops, 1); // grown at least once
    EXPECT_EQ(m_Record.stops, m_Record.starts);
    EXPECT_EQ(m_Record.allocationsWhileStopped, 0u);
    ExpectAllMarksClear();
    for (const ScriptRef<LiveHolder>& holder : holders)
        EXPECT_EQ(holder->m_LivenessMark, 0u);
}
} // namespace
