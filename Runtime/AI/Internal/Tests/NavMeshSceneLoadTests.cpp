// Scenes built by the content builder and opened by the scene manager: the scene's settings name
// a navigation data asset in its shared assets, so opening the scene loads the data into the one
// mesh, and opening another scene in its place drops it.
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/content-builder/Tests/BuiltContentFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace NavMeshSceneLoadTests
{
namespace
{
// Registers the object model's test classes, then the classes of whatever modules the module
// manager holds at the time of the call. SetUp therefore has to call RegisterModule_AI before it
// hands this function to InitializeObjectModel, or the navigation classes named in the content
// below would be missing.
void RegisterClassesForSceneLoads()
{
    ObjectModelTesting::RegisterTestClasses();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// Two tiles of 16 units: one flat, one rising along x.
const char* const kSharedAssets = R"({"file": "sharedassets0.assets", "objects": [
    {"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"id": 2}]}},
    {"id": 2, "class": "NavMeshData", "name": "Ground", "navMesh": {
      "tileSize": 16, "cell": 0.25, "walkable": [2, 0.5, 0.4], "heightMeshTiles": [1],
      "tiles": [{"tile": [0, 0], "grid": [4, 4]}, {"tile": [1, 0], "grid": [4, 4], "slope": 0.05}]}}]})";

// The settings object refers to the data by file name and id. Both must match kSharedAssets, and
// the file name must also match the shared assets name the test passes to LoadScene.
const char* const kLevelWithNavigation = R"({"file": "level0", "objects": [
    {"id": 1, "class": "NavMeshSettings", "fields": {"m_NavMeshData": {"file": "sharedassets0.assets", "id": 2}}},
    {"id": 2, "class": "GameObject", "name": "Walker", "fields": {"m_IsActive": true}},
    {"id": 3, "class": "Transform", "gameObject": 2}]})";

// Has no NavMeshSettings object, so nothing in this level asks for navigation data and a mesh seen
// after opening it could only be left over from the previous scene.
const char* const kLevelWithout = R"({"file": "level1", "objects": [
    {"id": 1, "class": "GameObject", "name": "Elsewhere", "fields": {"m_IsActive": true}},
    {"id": 2, "class": "Transform", "gameObject": 1}]})";

// Starts the object model with the AI module and the file managers a scene load goes through, and
// takes them down again so that no state passes between tests.
class NavMeshSceneLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::Journal().clear();
        // The reset comes before the registration; the other way round it would wipe out the
        // module just registered.
        ModuleManager::ResetForTests();
        RegisterModule_AI();
        InitializeObjectModel(&RegisterClassesForSceneLoads, [] { ModuleManager::Get().m_InitializeModule.Invoke(); });
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        GetSceneManager().ResetForTests();
        // The test produces this manager itself and puts it in the context, where code that looks
        // up the navigation areas finds it.
        m_Areas = static_cast<NavMeshAreas*>(
            Object::Produce(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Areas->Reset();
        SetManagerPtrInContext(ManagerContext::kNavMeshAreas, m_Areas);
        auto* settings = static_cast<BuildSettings*>(
            Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The order gives the scenes the indices 0 and 1, the same numbers the test passes to
        // LoadScene along with these paths.
        settings->SetScenes({"Assets/Walk.ext", "Assets/Elsewhere.ext"});
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupPersistentManager();
        // The context entries are cleared before the object model stops, so they don't outlive the
        // objects they point to.
        SetManagerPtrInContext(ManagerContext::kNavMeshAreas, nullptr);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        ObjectModelTesting::StopObjectModel();
        // Cleanup callbacks have to run before the reset, while the module manager still holds
        // them.
        ModuleManager::Get().m_CleanupModule.Invoke();
        ModuleManager::ResetForTests();
        GetSceneManager().ResetForTests();
        ResetPlayerLoopCoreStepsForTests();
        ObjectModelTesting::Journal().clear();
    }

    void WriteContent(const std::string& json) { BuiltContentFiles::WriteBuiltContent(json, m_Folder); }

    // Declared before the folder, so it is constructed first and destroyed last: the folder goes
    // away while the scoped file system is still in place.
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
    NavMeshAreas* m_Areas = nullptr;
};
} // namespace

TEST_F(NavMeshSceneLoadTest, OpeningASceneLoadsItsDataAndOpeningAnotherInItsPlaceDropsIt)
{
    WriteContent(kSharedAssets);
    WriteContent(kLevelWithNavigation);
    WriteContent(kLevelWithout);
    NavMeshManager& manager = GetNavMeshManager();
    // Shows that the mesh found later comes from the scene load and not from the setup.
    ASSERT_EQ(manager.GetInternalNavMesh(), nullptr);

    ASSERT_NE(GetSceneManager().LoadScene("Assets/Walk.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                          RuntimeSceneManager::kFirstScene),
              nullptr);
    ASSERT_EQ(manager.GetLayerCount(), 1);
    const NavMeshData* data = manager.GetLayers().begin()->second.data;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetName(), std::string("Ground"));
    EXPECT_EQ(manager.GetLayers().begin()->second.tiles.size(), 2u);
    // A point over the sloped tile lands on its detailed ground, not on the flat tile's height.
    dtQueryFilter filter;
    NavMeshHit hit;
    ASSERT_TRUE(manager.SamplePosition(&hit, Vector3f(28, 1.0f, 8), filter, 2.0f));
    // Tiles are 16 units wide, so x = 28 falls in the second one, which spans 16 to 32. Its slope
    // gives 0.05 * 28 = 1.4, which is 0.4 above the query point and within the reach of 2. The
    // tolerance accepts about 1.29 to 1.51, so a height of 0 would fail.
    EXPECT_NEAR(hit.position.y, 0.05f * 28.0f, 0.11f);

    ASSERT_NE(GetSceneManager().LoadScene("Assets/Elsewhere.ext", "level1", "", OrvaneGUID(), 1,
                                          RuntimeSceneManager::kSingle),
              nullptr);
    // Dropping the data must empty the layers, release the mesh itself and leave no entry in the
    // scene registry; a leftover in one of them would not show in the others.
    EXPECT_EQ(manager.GetLayerCount(), 0);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(manager.GetSceneRegistry().GetEntryCount(), 0u);
}
} // namespace NavMeshSceneLoadTests
