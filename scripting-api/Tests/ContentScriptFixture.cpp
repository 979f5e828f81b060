/*
 * Sets up an engine for script tests that load content, and writes the content they load. SetUp
 * registers the script classes, opens the persistent manager and points the library folder into a
 * temporary folder; TearDown lets loading finish before it takes things apart. WriteContent builds
 * a JSON source into a file and maps its name in the persistent manager, so that later loads can
 * use the bare name. Log messages pass through one callback into the list behind LogLines, from
 * which ErrorLines and WarningLines select by the number in front of each entry.
 */
#include "scripting-api/Tests/ContentScriptFixture.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/ContentBuilder.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace ContentScriptTesting
{
namespace
{
// The number in front is what LinesOfType selects by: an error "load failed" is kept as "0 load
// failed". The second string and the flag are dropped.
void RecordLog(const std::string& message, const std::string&, LogType type, bool)
{
    LogLines().push_back(std::to_string(static_cast<int>(type)) + " " + message);
}

// The prefix must be one digit and a space, because substr(2) cuts exactly two characters: "2
// slow" comes back as "slow". rfind with position 0 matches only at the start of the line, so a "0
// " within a message does not count.
std::vector<std::string> LinesOfType(const char* prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : LogLines())
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(2));
    return lines;
}

// The ids are the local IDs that WriteResources registers, and the file name must stay the one it
// looks up. WriteContent finds that name by plain text search, so the spacing of the "file" key
// matters too.
const char* const kResourcesSource = R"({"file": "resources.assets", "objects": [
    {"id": 1, "class": "TextAsset", "name": "Item", "fields": {"m_Script": "item text"}},
    {"id": 2, "class": "TextAsset", "name": "Other", "fields": {"m_Script": "other text"}},
    {"id": 3, "class": "TextAsset", "name": "Stray", "fields": {"m_Script": "stray text"}},
    {"id": 4, "class": "GameObject", "name": "Prefab", "fields": {"m_IsActive": true}},
    {"id": 5, "class": "Transform", "gameObject": 4}]})";

// A "parent" names a Transform, not a GameObject: Transform 6 of "Child" points to Transform 4,
// which belongs to "Kept". Objects whose Transform has no parent are the roots.
const char* const kLevelSources[] = {
    R"({"file": "level0", "objects": [
        {"id": 1, "class": "GameObject", "name": "First", "fields": {"m_IsActive": true}},
        {"id": 2, "class": "Transform", "gameObject": 1},
        {"id": 3, "class": "GameObject", "name": "Kept", "fields": {"m_IsActive": true}},
        {"id": 4, "class": "Transform", "gameObject": 3},
        {"id": 5, "class": "GameObject", "name": "Child", "fields": {"m_IsActive": true}},
        {"id": 6, "class": "Transform", "gameObject": 5, "parent": 4}]})",
    R"({"file": "level1", "objects": [
        {"id": 1, "class": "GameObject", "name": "Second", "fields": {"m_IsActive": true}},
        {"id": 2, "class": "Transform", "gameObject": 1}]})",
    R"({"file": "level2", "objects": [
        {"id": 1, "class": "GameObject", "name": "Third", "fields": {"m_IsActive": true}},
        {"id": 2, "class": "Transform", "gameObject": 1}]})",
};
} // namespace

std::vector<std::string>& LogLines()
{
    // Lives as long as the process, so entries would carry over from one test to the next if SetUp
    // did not clear them.
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

void ContentScriptTest::SetUp()
{
    // The base fixture goes first because m_Manager, used below, is inherited from it. The class
    // table is rebuilt after the registration so that it can take in the classes just registered.
    BehaviourScriptTest::SetUp();
    LogLines().clear();
    RegisterScriptingApiClasses();
    m_Manager->RebuildClassIDToScriptingClass();
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    GetSceneManager().ResetForTests();
    // Only messages from here on are recorded; what the steps above log does not reach LogLines.
    GlobalCallbacks::Get().logMessage.Register(&RecordLog);

    auto* settings =
        static_cast<BuildSettings*>(Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The position in this list is the scene's build index, so "Assets/Second.ext" is scene 1 and
    // goes with the file "level1".
    settings->SetScenes({"Assets/Main.ext", "Assets/Second.ext", "Assets/Third.ext"});
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);

    // Kept for TearDown, which must put back what was configured before this test; the folders set
    // below lie in a temporary folder.
    m_FoldersBefore = AppFolders::Configured();
    AppFolders::Folders folders;
    m_Folder.MakeDirectory("Library");
    folders.library = m_Folder.Path("Library");
    AppFolders::Configure(folders);
    GetAssetBundleManager().ResetForTests();
    // Comes after the folders are configured, as the cache belongs in the new library folder. The
    // wait means no test starts while the index is still being read.
    GetCachingManager().GetCurrentCache().WaitForIndex();
}

void ContentScriptTest::TearDown()
{
    // Running loads may still need the job queue, the bundles and the persistent manager, so they
    // finish before any of these goes. Asking for the manager only if it exists avoids creating
    // one just to wait on it.
    if (PreloadManager* preload = GetPreloadManagerIfExists())
        preload->WaitForAllAsyncOperationsToComplete();
    DestroyBackgroundJobQueue();
    GetAssetBundleManager().ResetForTests();
    ReleasePreloadManager();
    GlobalCallbacks::Get().logMessage.Unregister(&RecordLog);
    CleanupPersistentManager();
    BehaviourScriptTest::TearDown();
    GetSceneManager().ResetForTests();
    ResetPlayerLoopCoreStepsForTests();
    DestroyAssetBundleFileSystem();
    ReleaseCachingManager();
    // Comes last, so that the caching manager is released while the test's own library folder is
    // still configured.
    AppFolders::Restore(m_FoldersBefore);
}

void ContentScriptTest::WriteContent(const std::string& json)
{
    ContentFile file;
    std::string error;
    // The name is mapped first: building resolves references through the manager.
    const size_t at = json.find("\"file\": \"") + 9;
    const std::string name = json.substr(at, json.find('"', at) - at);
    const std::string path = m_Folder.Path(name);
    GetPersistentManager().SetPathRemap(name, path);
    // A failed assertion leaves only this method: no file is written, but the caller carries on.
    ASSERT_TRUE(BuildContentFile(json, file, error)) << error;
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the method returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
}

void ContentScriptTest::WriteResources()
{
    WriteContent(kResourcesSource);
    auto* resources = static_cast<ResourceManager*>(
        Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    PersistentManager& manager = GetPersistentManager();
    const struct
    {
        const char* path;
        int localID;
    } entries[] = {{"folder/item", 1}, {"folder/sub/other", 2}, {"folderx/stray", 3}, {"prefab", 4}};
    // Each path is tied to an object by file name and local ID; "prefab" takes 4, the GameObject,
    // not its Transform 5. "folderx/stray" begins with the letters "folder" without lying in that
    // folder, so a lookup by bare prefix would wrongly include it.
    for (const auto& entry : entries)
        resources->AddResource(entry.path, PPtr<Object>::FromInstanceID(manager.GetInstanceIDFromPathAndFileID(
                                               "resources.assets", entry.localID)));
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
}

void ContentScriptTest::WriteScenes()
{
    for (const char* source : kLevelSources)
        WriteContent(source);
    // Writes one shared file per level, so the count must follow kLevelSources and the scenes set
    // in SetUp.
    for (int i = 0; i < 3; ++i)
        WriteContent("{\"file\": \"sharedassets" + std::to_string(i) +
                     ".assets\", \"objects\": [{\"id\": 1, \"class\": \"PreloadData\"}]}");
}

Bytes ContentScriptTest::BuildBundle(const std::string& name, const std::vector<std::string>& sources, bool compressed)
{
    // The "built-" prefix keeps this output apart from a file that a test stores under the
    // bundle's own name with WriteFile.
    const std::string path = m_Folder.Path("built-" + name);
    std::string error;
    BundleBuildOptions options;
    options.compression = compressed ? kCompressionLz4 : kCompressionNone;
    // The leading :: is needed to reach the builder's function, since the plain name would find
    // this method. ASSERT_TRUE cannot be used in a function that returns a value, so after a
    // failure the code goes on and returns whatever can be read, possibly nothing.
    EXPECT_TRUE(::BuildBundle(name, sources, path, options, error)) << error;
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unlike WriteContent this maps no name in the persistent manager; the file is reached by the
// returned path.
std::string ContentScriptTest::WriteFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = m_Folder.Path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

void ContentScriptTest::FrameWithLoading()
{
    // The frame runs first, so loads that scripts start in it can already be advanced by the two
    // steps below. The sleep makes 50 such frames last at least 50 ms.
    Frame();
    GetBackgroundJobQueue().ExecuteMainThreadJobs();
    GetPreloadManager().UpdatePreloading();
    // The loading thread and background workers get their turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Returns a copy of what has been logged so far; errors logged later need another call.
std::vector<std::string> ContentScriptTest::ErrorLines()
{
    return LinesOfType("0 ");
}

std::vector<std::string> ContentScriptTest::WarningLines()
{
    return LinesOfType("2 ");
}
} // namespace ContentScriptTesting
