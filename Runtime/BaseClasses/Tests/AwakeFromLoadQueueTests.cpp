// The awake queue's kind order, the persistent manager's order (by instance ID, mode 3), the
// behaviours' order by their scripts' execution order (later objects first on a tie), and
// consistency checks of a queue after the awakes of the queues before it.
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AwakeQueueTesting
{
std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

// What an object does when it is awoken, by its tag (runs after its journal line).
std::map<std::string, std::function<void()>>& AwakeActions()
{
    static std::map<std::string, std::function<void()>> s_Actions;
    return s_Actions;
}

void RunAwakeAction(const std::string& tag)
{
    auto found = AwakeActions().find(tag);
    if (found != AwakeActions().end())
        found->second();
}

// Each kind records "awake <tag> <mode>" and "check <tag>".
#define AWAKE_QUEUE_RECORDING_CLASS(TYPE, PARENT, CLASSID)                                                             \
    class TYPE : public PARENT                                                                                         \
    {                                                                                                                  \
        ORVANE_DECLARE_OBJECT(TYPE, PARENT, CLASSID, #TYPE)                                                            \
    public:                                                                                                            \
        TYPE(MemLabelIdentifier label, ObjectCreationMode mode) : PARENT(label, mode) {}                               \
        void AwakeFromLoad(AwakeFromLoadMode mode) override                                                            \
        {                                                                                                              \
            Journal().push_back("awake " + tag + " " + std::to_string(int(mode)));                                     \
            RunAwakeAction(tag);                                                                                       \
        }                                                                                                              \
        void CheckConsistency() override { Journal().push_back("check " + tag); }                                      \
        std::string tag;                                                                                               \
    };

AWAKE_QUEUE_RECORDING_CLASS(QueuedAsset, Object, 318)
AWAKE_QUEUE_RECORDING_CLASS(QueuedManager, GameManager, 319)
AWAKE_QUEUE_RECORDING_CLASS(QueuedComponent, Orvane::Component, 308)
AWAKE_QUEUE_RECORDING_CLASS(QueuedBehaviour, Object, 114)
#undef AWAKE_QUEUE_RECORDING_CLASS

ORVANE_IMPLEMENT_OBJECT(QueuedAsset, false)
ORVANE_IMPLEMENT_OBJECT(QueuedManager, false)
ORVANE_IMPLEMENT_OBJECT(QueuedComponent, false)
ORVANE_IMPLEMENT_OBJECT(QueuedBehaviour, false)

// Behaviour instance ID -> its script's instance ID.
std::map<int, int>& BehaviourScripts()
{
    static std::map<int, int> s_Scripts;
    return s_Scripts;
}

int QueuedBehaviourScript(Object& behaviour)
{
    auto found = BehaviourScripts().find(behaviour.GetInstanceID());
    return found == BehaviourScripts().end() ? 0 : found->second;
}

void RegisterQueuedClasses()
{
    RegisterInitializeClassCallback(318, &QueuedAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(319, &QueuedManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(308, &QueuedComponent::RegisterClass, nullptr, nullptr, nullptr);
    // A stand-in for the script component class while none is registered.
    if (Object::ClassIDToRTTI(kClassMonoBehaviour) == nullptr)
        RegisterInitializeClassCallback(114, &QueuedBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}

class AwakeFromLoadQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        AwakeActions().clear();
        BehaviourScripts().clear();
        ObjectModelTesting::StartObjectModel(&RegisterQueuedClasses);
        m_PreviousScriptHook = SetBehaviourScriptInstanceIDHook(&QueuedBehaviourScript);
    }
    void TearDown() override
    {
        AwakeActions().clear();
        SetBehaviourScriptInstanceIDHook(m_PreviousScriptHook);
        ObjectModelTesting::StopObjectModel();
    }

    BehaviourScriptInstanceIDFunction m_PreviousScriptHook = nullptr;

    // With an ID: made as on a loading thread, not yet in the registry.
    template<class T>
    T& Make(const char* tag, int instanceID = 0)
    {
        T* object =
            static_cast<T*>(Object::Produce(T::kClassID, instanceID, kMemBaseObject,
                                            instanceID ? kCreateObjectFromNonMainThread : kCreateObjectDefault));
        object->tag = tag;
        return *object;
    }
    MonoScript& MakeScript(int order)
    {
        MonoScript* script =
            static_cast<MonoScript*>(Object::Produce(kClassMonoScript, 0, kMemBaseObject, kCreateObjectDefault));
        script->SetExecutionOrder(order);
        return *script;
    }
};

TEST_F(AwakeFromLoadQueueTest, KindQueuesOfTheClasses)
{
    const struct
    {
        int classID;
        int queue;
    } cases[] = {
        {95, 8},
        {114, 9},
        {156, 1},
        {50, 5},
        {54, 5},
        {kClassGameObject, 7},
        {223, 3},
        {kClassRectTransform, 4},
        // Transform is a component like any other; only RectTransform has its own queue.
        {kClassTransform, 7},
        {308, 7},
        {319, 0},
        {kClassTagManager, 0},
        {kClassTextAsset, 2},
        {318, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(c.classID), c.queue) << c.classID;
}

TEST_F(AwakeFromLoadQueueTest, PersistentOrderAwakensManagersThenAssetsThenComponentsEachByInstanceID)
{
    // Made in an order unlike the awake order, so neither creation nor queue order passes.
    QueuedComponent& component = Make<QueuedComponent>("component", 10);
    QueuedAsset& laterAsset = Make<QueuedAsset>("asset-b", 40);
    QueuedAsset& asset = Make<QueuedAsset>("asset-a", 20);
    QueuedManager& manager = Make<QueuedManager>("manager", 30);
    EXPECT_EQ(Object::IDToPointer(40), nullptr);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* object : {static_cast<Object*>(&component), static_cast<Object*>(&laterAsset),
                           static_cast<Object*>(&asset), static_cast<Object*>(&manager)})
        queue.Add(*object);
    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(Object::IDToPointer(40), &laterAsset);
    queue.PersistentManagerAwakeFromLoad();
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"awake manager 3", "awake asset-a 3", "awake asset-b 3", "awake component 3"}));
}

// Queues of a whole file's objects: kinds interleaved in runs, IDs on both sides of zero in
// an order unlike their own, every object registered and each kind awoken by ascending ID.
TEST_F(AwakeFromLoadQueueTest, LargeQueuesAwakenByInstanceIDAcrossTheSignAndAllAreRegistered)
{
    constexpr int kCount = 6007; // prime: the stride below visits every position once
    std::vector<std::pair<int, Object*>> assets, components;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (int i = 0; i < kCount; ++i)
    {
        const int position = int(int64_t(i) * 4099 % kCount);
        // Far below the run-time IDs the object model hands out itself, and never 0.
        const int id = position < kCount / 3 ? -200000 - 2 * position : 2 * position;
        const bool isAsset = (i / 7) % 3 != 0; // runs of 7
        Object& object = isAsset ? static_cast<Object&>(Make<QueuedAsset>("", id))
                                 : static_cast<Object&>(Make<QueuedComponent>("", id));
        (isAsset ? static_cast<QueuedAsset&>(object).tag : static_cast<QueuedComponent&>(object).tag) =
            std::to_string(id);
        (isAsset ? assets : components).push_back({id, &object});
        queue.Add(object);
    }
    queue.RegisterObjectInstanceIDs();
    std::vector<std::string> expected;
    for (auto* kind : {&assets, &components})
    {
        std::sort(kind->begin(), kind->end());
        for (const auto& [id, object] : *kind)
        {
            EXPECT_EQ(Object::IDToPointer(id), object) << id;
            expected.push_back("awake " + std::to_string(id) + " 3");
        }
    }
    ASSERT_LT(assets.front().first, 0);
    ASSERT_GT(assets.back().first, 0);
    queue.PersistentManagerAwakeFromLoad();
    EXPECT_EQ(Journal(), expected);
}

TEST_F(AwakeFromLoadQueueTest, BehavioursAwakenByExecutionOrderThenFromTheHigherInstanceID)
{
    MonoScript& early = MakeScript(-100);
    MonoScript& normal = MakeScript(0);
    QueuedBehaviour& first = Make<QueuedBehaviour>("first-made");
    QueuedBehaviour& second = Make<QueuedBehaviour>("second-made");
    QueuedBehaviour& scripted = Make<QueuedBehaviour>("early");
    QueuedBehaviour& unscripted = Make<QueuedBehaviour>("no-script");
    BehaviourScripts()[first.GetInstanceID()] = normal.GetInstanceID();
    BehaviourScripts()[second.GetInstanceID()] = normal.GetInstanceID();
    BehaviourScripts()[scripted.GetInstanceID()] = early.GetInstanceID();
    EXPECT_EQ(AwakeFromLoadQueue::GetScriptExecutionOrder(scripted.GetInstanceID()), -100);
    EXPECT_EQ(AwakeFromLoadQueue::GetScriptExecutionOrder(unscripted.GetInstanceID()), 0);
    EXPECT_EQ(AwakeFromLoadQueue::GetScriptExecutionOrder(early.GetInstanceID()), 0); // not a behaviour

    AwakeFromLoadQueue queue(kMemTempAlloc);
    QueuedAsset& asset = Make<QueuedAsset>("asset");
    for (Object* object : {static_cast<Object*>(&first), static_cast<Object*>(&scripted), static_cast<Object*>(&second),
                           static_cast<Object*>(&unscripted), static_cast<Object*>(&asset)})
        queue.Add(*object);
    queue.AwakeFromLoad(kDefaultAwakeFromLoad, true);
    // Run-time IDs count down, so the later-made object has the lower ID here.
    const bool laterIsLower = second.GetInstanceID() < first.GetInstanceID();
    const std::vector<std::string> sameOrder = laterIsLower
                                                   ? std::vector<std::string>{"first-made", "second-made", "no-script"}
                                                   : std::vector<std::string>{"no-script", "second-made", "first-made"};
    std::vector<std::string> expected = {"check asset",           "awake asset 0",         "check early",
                                         "check " + sameOrder[0], "check " + sameOrder[1], "check " + sameOrder[2],
                                         "awake early 0"};
    for (const std::string& tag : sameOrder)
        expected.push_back("awake " + tag + " 0");
    EXPECT_EQ(Journal(), expected);
}
// Each awake reaches the object its ID names at that moment, as a lookup in the registry
// would: not one an earlier awake destroyed, not a queued object the registry refused for an ID
// it already had, and the object that took over an ID meanwhile. Both awake orders, each case
// over a queue long enough that the items concerned are several places apart.
TEST_F(AwakeFromLoadQueueTest, EachAwakeReachesTheObjectItsIDNamesAtThatMoment)
{
    enum class Case
    {
        Plain,
        EarlierAwakeDestroysALaterObject,
        TwoQueuedObjectsShareAnID,
        TheIDIsTakenByALoadedObject,
        EarlierAwakeHandsALaterIDToAnotherObject,
    };
    struct Outcome
    {
        Case which;
        const char* name;
        // What the awakes of the items of q40 reach.
        std::vector<std::string> awakesOf40;
    };
    const Outcome outcomes[] = {
        {Case::Plain, "plain", {"awake q40"}},
        {Case::EarlierAwakeDestroysALaterObject, "destroyed", {}},
        {Case::TwoQueuedObjectsShareAnID, "shared ID", {"awake q40", "awake q40"}},
        {Case::TheIDIsTakenByALoadedObject, "loaded before", {"awake loaded40"}},
        {Case::EarlierAwakeHandsALaterIDToAnotherObject, "ID handed over", {"awake new40"}},
    };
    int base = 0; // each round's objects stay registered: every round takes IDs of its own
    for (const bool persistentOrder : {true, false})
        for (const Outcome& outcome : outcomes)
        {
            base += 1000;
            SCOPED_TRACE(std::string(outcome.name) + (persistentOrder ? ", persistent order" : ", scene order"));
            Journal().clear();
            AwakeActions().clear();
            std::vector<Object*> unregistered;
            AwakeFromLoadQueue queue(kMemTempAlloc);
            // Assets q2, q4, ... q80 under IDs base + 2 ... base + 80: the ones concerned sit
            // well apart in the awake order.
            std::map<int, QueuedAsset*> queued;
            for (int k = 80; k >= 2; k -= 2)
            {
                const std::string tag = "q" + std::to_string(k);
                queued[k] = &Make<QueuedAsset>(tag.c_str(), base + k);
            }
            if (outcome.which == Case::TheIDIsTakenByALoadedObject)
                Object::RegisterInstanceID(&Make<QueuedAsset>("loaded40", base + 40));
            for (auto& [k, object] : queued)
                queue.Add(*object);
            if (outcome.which == Case::TwoQueuedObjectsShareAnID)
            {
                QueuedAsset& twin = Make<QueuedAsset>("twin40", base + 40);
                queue.Add(twin);
                unregistered.push_back(&twin);
            }
            if (outcome.which == Case::EarlierAwakeDestroysALaterObject)
                AwakeActions()["q10"] = [&] { UnloadObject(queued[40]); };
            if (outcome.which == Case::EarlierAwakeHandsALaterIDToAnotherObject)
                AwakeActions()["q10"] = [&]
                {
                    UnloadObject(queued[40]);
                    QueuedAsset* taker = static_cast<QueuedAsset*>(
                        Object::Produce(QueuedAsset::kClassID, base + 40, kMemBaseObject, kCreateObjectDefault));
                    taker->tag = "new40";
                };
            queue.RegisterObjectInstanceIDs();
            if (persistentOrder)
                queue.PersistentManagerAwakeFromLoad();
            else
                queue.AwakeFromLoad(kDefaultAwakeFromLoad, false);

            std::vector<std::string> awakesOf40;
            std::vector<int> others;
            const std::string mode = persistentOrder ? " 3" : " 0";
            for (std::string line : Journal())
            {
                ASSERT_GE(line.size(), mode.size());
                ASSERT_EQ(line.substr(line.size() - mode.size()), mode) << line;
                line.resize(line.size() - mode.size());
                if (line.size() >= 2 && line.compare(line.size() - 2, 2, "40") == 0)
                    awakesOf40.push_back(line);
                else
                    others.push_back(std::stoi(line.substr(line.find(" q") + 2)));
            }
            EXPECT_EQ(awakesOf40, outcome.awakesOf40);
            // Every other object is awoken once, in ascending ID.
            std::vector<int> expectedOthers;
            for (const auto& [k, object] : queued)
                if (k != 40)
                    expectedOthers.push_back(k);
            EXPECT_EQ(others, expectedOthers);
            if (outcome.which == Case::TheIDIsTakenByALoadedObject)
                unregistered.push_back(queued[40]);
            for (Object* object : unregistered)
                delete_object_internal_step2(object);
        }
}
} // namespace AwakeQueueTesting
