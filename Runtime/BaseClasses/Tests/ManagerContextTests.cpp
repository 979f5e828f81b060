/*
 * Checks how global managers get from a file into the numbered slots of the manager context. The
 * fixture starts the object model with a few fake manager classes registered, then installs the
 * fake persistent manager, whose maps a test fills with managers placed by slot. The player
 * loaders look the objects up there and store them in their slots, answering with an error text
 * where they stop. Tests then query the slots, the class IDs behind them and the requests the fake
 * has recorded.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/FakePersistentManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace ObjectModelTesting;

namespace
{
// Stands in for the global manager classes the loaders ask for, one class per class ID.
template<ClassIDType kID>
class FakeManager : public GlobalGameManager
{
public:
    FakeManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ClassIDType GetClassIDVirtualInternal() const override { return kID; }
    // The factory handed to RegisterClass, through which Object::Produce creates a manager of this
    // class ID.
    static Object* PRODUCE(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        return ORVANE_NEW_ALIGNED(FakeManager, label, 16)(label, mode);
    }
};

// Each class ID instantiates its own C++ class, so that size and factory match the ID. The name
// matters too, as the slots find their class by it.
template<ClassIDType kID>
void RegisterNamedManager(const char* name)
{
    Object::RegisterClass(kID, kClassGlobalGameManager, name, sizeof(FakeManager<kID>), &FakeManager<kID>::PRODUCE,
                          false);
}

// The player settings, input manager, build settings, time manager and quality settings are
// the engine's own.
void RegisterEarlyManagers()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(
        30, [] { RegisterNamedManager<30>("GraphicsSettings"); }, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(
        300, [] { RegisterNamedManager<300>("RuntimeInitializeOnLoadManager"); }, nullptr, nullptr, nullptr);
}

class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModel(&RegisterEarlyManagers);
        // The fake is passed by address. As a member of the fixture it is destroyed only after
        // TearDown has stopped the object model.
        SetPersistentManager(&m_Files);
    }
    void TearDown() override { StopObjectModel(); }

    // A "globalgamemanagers" file holding a manager of each given class at (slot + 1).
    void AddManager(int slot, ClassIDType classID)
    {
        // Slot 10, for example, gets file ID 11 and instance ID 22.
        const int instanceID = 2 * (slot + 1);
        m_Files.fileIDs[{"globalgamemanagers", slot + 1}] = instanceID;
        m_Files.loadable[instanceID] =
            Object::Produce(classID, instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
    }
    void AddEarlyManagers()
    {
        // The order of these calls does not matter, since both maps are keyed: slots 0, 1, 10, 6,
        // 11 and 19 become file IDs 1, 2, 11, 7, 12 and 20.
        AddManager(0, 129);
        AddManager(1, 13);
        AddManager(10, 141);
        AddManager(6, 30);
        AddManager(11, 47);
        AddManager(19, 300);
    }

    FakePersistentManager m_Files;
};
} // namespace

TEST_F(ManagerContextTest, SlotClassesResolveByNameAndUnregisteredOnesStayMinusOne)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kPlayerSettings], 129);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kTagManager], kClassTagManager);
    // -1 stands for a slot whose class nobody has registered, as for the two checked here.
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kClusterInputManager], -1);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kNavMeshSettings], -1);
}

TEST_F(ManagerContextTest, LoadingTheEarlyManagersFillsTheirSlotsInOrder)
{
    AddEarlyManagers();
    EXPECT_EQ(PlayerLoadSettingsAndInput("globalgamemanagers"), "");
    for (int slot : {0, 1, 10, 6, 11, 19})
        EXPECT_TRUE(IsManagerContextAvailable(slot)) << slot;
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager)); // not among the six
}

TEST_F(ManagerContextTest, AWrongClassInASettingsSlotStopsWithTheSlotNamed)
{
    AddEarlyManagers();
    // 22 is the instance ID of slot 10. The map does not own its objects, so the manager is
    // deleted by hand while the entry still leads to it, and the entry is dropped afterwards.
    delete_object_internal(m_Files.loadable[22]);
    m_Files.loadable.erase(22);
    AddManager(10, 5); // a TimeManager where the build settings belong
    EXPECT_EQ(PlayerLoadSettingsAndInput("globalgamemanagers"),
              "Failed to load BuildSettings (internal index #10).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.");
}

TEST_F(ManagerContextTest, LoadingAllManagersNeedsPreloadDataAndMovesTheInstanceIDCounter)
{
    AddEarlyManagers();
    // Nothing is entered yet for the assets file, so the lookup of its preload data yields ID 0.
    EXPECT_EQ(PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", ~0u),
              "PreloadData is missing. It should always be there.");
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager)); // nothing stored at ID 3

    auto* preload = static_cast<PreloadData*>(
        Object::Produce(kClassPreloadData, 100, kMemBaseObject, kCreateObjectFromNonMainThread));
    preload->GetAssets().push_back(PPtr<Object>::FromInstanceID(60));
    m_Files.fileIDs[{"globalgamemanagers.assets", 1}] = 100;
    m_Files.loadable[100] = preload;
    // A result other than zero from the whole-file load makes the loader stop with the graphics
    // error below.
    m_Files.loadFileResult = 1;
    EXPECT_EQ(PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", ~0u),
              "PlayerInitEngineGraphics: Loading game manager assets failed");
    // The one asset in the preload list was requested even though the call as a whole failed.
    EXPECT_EQ(m_Files.threadedLoads, std::vector<int>{60});

    // The preload data need not be added again: its first read entered it into the instance ID
    // table under 100.
    m_Files.loadFileResult = 0;
    EXPECT_EQ(PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", ~0u), "");
    EXPECT_TRUE(m_Files.doneLoadingManagers);
    // The ID of a newly created object reveals where the counter stands after a completed load.
    EXPECT_EQ(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID(), -10002);
}

TEST_F(ManagerContextTest, DeletingAManagerEmptiesItsSlot)
{
    auto* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    // The same pointer now sits in two slots, so deleting the object has to empty both and not
    // just the slot of its own class.
    SetManagerPtrInContext(ManagerContext::kSceneSettings, tags); // no class check
    EXPECT_EQ(&GetTagManager(), tags);
    DestroySingleObject(tags);
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager));
    EXPECT_EQ(GetGameManagerIfExists(ManagerContext::kSceneSettings), nullptr);
    // The slot's name is known although no class of that name is registered in this fixture.
    EXPECT_STREQ(ManagerContext::GetSlotClassName(26), "NavMeshSettings");
}
