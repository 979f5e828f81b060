// End to end: a first scene written by the content builder, with a script component whose
// script asset lives in the shared assets, loads at once or on the loading thread, and its
// behaviour comes alive: Awake and OnEnable at activation, Start and Update in the first frame.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/Tests/SceneLoadFixture.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace BehaviourScriptTesting
{
namespace
{
// Builds two small stored files, a level with one scripted object and the shared assets that hold
// its script asset, and loads them as the first scene, once in a single call and once as an
// operation. The fixture starts the read thread, the path names and the build settings before it
// writes the files. Both tests make a bootstrap scene first and then compare the recorded script
// events with the expected life-cycle order; the second also has to call UpdatePreloading until
// the operation is done.
const char* const kProbeSharedAssets = R"({"file": "sharedassets0.assets", "objects": [
    {"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"id": 2}]}},
    {"id": 2, "class": "MonoScript", "name": "LifeProbe", "fields": {
        "m_ClassName": "LifeProbe", "m_Namespace": "Tests", "m_AssemblyName": "OrvaneEngine.dll"}}]})";

// The behaviour finds its script by file name and local ID, so the file name and the ID 2 must
// match the shared assets source above.
const char* const kProbeLevel = R"({"file": "level0", "objects": [
    {"id": 1, "class": "GameObject", "name": "Probe", "fields": {"m_IsActive": true}},
    {"id": 2, "class": "Transform", "gameObject": 1},
    {"id": 3, "class": "MonoBehaviour", "gameObject": 1, "fields": {
        "m_Enabled": true, "m_Script": {"file": "sharedassets0.assets", "id": 2}}}]})";

// The life-cycle calls without the fixed-step and late ones the probe also records.
std::vector<std::string> LifeEvents()
{
    // The match is on any part of the event text, object name included, so a probe whose name held
    // one of the two words would vanish from the list.
    std::vector<std::string> events;
    for (const std::string& event : Events())
    {
        if (event.find("Fixed") == std::string::npos && event.find("Late") == std::string::npos)
            events.push_back(event);
    }
    return events;
}

class FirstSceneScriptTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        GetSceneManager().ResetForTests();
        auto* settings = static_cast<BuildSettings*>(
            Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The path and its index 0 are the ones both tests pass to the load.
        settings->SetScenes({"Assets/Main.ext"});
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
        // Writing also maps the file names, so it comes after the manager setup.
        Write(kProbeSharedAssets);
        Write(kProbeLevel);
    }
    void TearDown() override
    {
        // Loads read through the persistent manager, so the preload manager goes first.
        ReleasePreloadManager();
        CleanupPersistentManager();
        BehaviourScriptTest::TearDown();
        GetSceneManager().ResetForTests();
    }

    void Write(const std::string& json) { SceneLoadTesting::WriteContentInto(m_Folder, json); }

    // Members are destroyed in reverse order, so the folder goes while the file system still
    // stands.
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(FirstSceneScriptTest, TheFirstSceneLoadsAtOnceAndItsBehaviourComesAlive)
{
    GetSceneManager().PrepareNewBootstrapScene();
    OrvaneScene* scene = GetSceneManager().LoadScene("Assets/Main.ext", "level0", "sharedassets0.assets", OrvaneGUID(),
                                                     0, RuntimeSceneManager::kFirstScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    // No frame has run yet, so Start and Update must be absent here.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Probe:Awake", "Probe:OnEnable"}));
    Frame();
    EXPECT_EQ(LifeEvents(), (std::vector<std::string>{"Probe:Awake", "Probe:OnEnable", "Probe:Start", "Probe:Update"}));
}

class FirstSceneScriptThreaded : public FirstSceneScriptTest
{
};

TEST_F(FirstSceneScriptThreaded, TheFirstSceneLoadsOnTheLoadingThreadOverFrames)
{
    GetSceneManager().PrepareNewBootstrapScene();
    OrvaneScene* scene = nullptr;
    PreloadManagerOperation* operation =
        GetSceneManager().LoadSceneAsync("Assets/Main.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                         RuntimeSceneManager::kFirstScene, false, scene);
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        // Loading and the player frame are driven separately; without this call the operation
        // would not be completed by the loop.
        GetPreloadManager().UpdatePreloading();
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    // One more frame, so that at least one surely runs after the activation.
    Frame();
    std::vector<std::string> events = LifeEvents();
    // The number of frames after activation varies, and each may add another Update, so only the
    // first four events are compared. The size check comes first because resize would pad a
    // shorter list with empty strings.
    ASSERT_GE(events.size(), 4u);
    events.resize(4);
    EXPECT_EQ(events, (std::vector<std::string>{"Probe:Awake", "Probe:OnEnable", "Probe:Start", "Probe:Update"}));
    EXPECT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
}
} // namespace BehaviourScriptTesting
