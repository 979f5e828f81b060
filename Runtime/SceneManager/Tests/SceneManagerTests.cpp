// The scene manager without loading: build information, lookups, unloading, the active scene
// and the objects kept across loads.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// File-level because the callbacks are plain functions without a context argument; SetUp empties
// both this list and gSceneTestEvents before each test.
std::vector<std::string> gSceneTestLog;

// Puts the numeric log type in front of the message, so one comparison checks both: the last-scene
// refusal is stored as "2 Unloading the last scene b...".
void RecordSceneTestLog(const std::string& message, const std::string&, LogType type, bool)
{
    gSceneTestLog.push_back(std::to_string(static_cast<int>(type)) + " " + message);
}

std::vector<std::string> gSceneTestEvents;
// Nothing is active before the first activation and previous is then null, so the entry reads
// "active none -> a".
void RecordActiveSceneChanged(OrvaneScene* previous, OrvaneScene* active)
{
    gSceneTestEvents.push_back("active " + (previous != nullptr ? previous->GetName() : std::string("none")) + " -> " +
                               active->GetName());
}
// Ignores the argument; the tests look only at where the entry stands among the activation
// entries.
void RecordSceneUnloaded(int)
{
    gSceneTestEvents.push_back("unloaded");
}

class SceneManagerTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The reset comes before the callbacks are registered, so an event it might raise is not
        // recorded.
        GetSceneManager().ResetForTests();
        gSceneTestLog.clear();
        gSceneTestEvents.clear();
        GlobalCallbacks::Get().logMessage.Register(&RecordSceneTestLog);
        GlobalCallbacks::Get().activeSceneChanged.Register(&RecordActiveSceneChanged);
        GlobalCallbacks::Get().didUnloadScene.Register(&RecordSceneUnloaded);
    }
    void TearDown() override
    {
        // Unregistered before the base teardown and the reset, so nothing these do is recorded and
        // no recorder stays attached for later tests.
        GlobalCallbacks::Get().logMessage.Unregister(&RecordSceneTestLog);
        GlobalCallbacks::Get().activeSceneChanged.Unregister(&RecordActiveSceneChanged);
        GlobalCallbacks::Get().didUnloadScene.Unregister(&RecordSceneUnloaded);
        ObjectModelTest::TearDown();
        GetSceneManager().ResetForTests();
    }

    // The position in the list becomes the build index: with four scenes the valid indices are 0
    // to 3.
    void InstallBuildScenes(const std::vector<std::string>& scenes)
    {
        auto* settings = static_cast<BuildSettings*>(
            Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->SetScenes(scenes);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }

    // The scene belongs to the manager; the reference is usable until the scene is removed, for
    // instance by RemoveScene or as the source of a merge.
    OrvaneScene& NamedScene(const std::string& name)
    {
        OrvaneScene* scene = GetSceneManager().CreateScene();
        scene->SetName(name);
        return *scene;
    }
};
} // namespace

// A name matches the last path components without the extension and regardless of case, and the
// first match in build order wins: "main" fits entries 0 and 1 and gives 0, while "Other/Main"
// picks 1. Neither a path starting at "Assets/" nor a name with its extension matches. The cases
// with an empty name select by index instead.
TEST_F(SceneManagerTest, BuildInformationByNameAndByIndex)
{
    InstallBuildScenes({"Assets/Scenes/Main.ext", "Assets/Other/Main.ext", "Assets/A.ext", "Assets/Scenes/Level2.ext"});
    const struct
    {
        const char* name;
        int buildIndex;
        bool found;
        int index;
        const char* scenePath;
    } cases[] = {
        {"Scenes/Level2", -1, true, 3, "Assets/Scenes/Level2.ext"},
        {"level2", -1, true, 3, "Assets/Scenes/Level2.ext"},
        {"main", -1, true, 0, "Assets/Scenes/Main.ext"},
        {"Other/Main", -1, true, 1, "Assets/Other/Main.ext"},
        {"", 2, true, 2, "Assets/A.ext"},
        {"", 4, false, -1, ""},
        {"", -5, false, -1, ""},
        {"Assets/Scenes/Main", -1, false, -1, ""},
        {"Main.ext", -1, false, -1, ""},
    };
    for (const auto& c : cases)
    {
        SceneBuildInfo info;
        EXPECT_EQ(GetSceneBuildInfo(c.name, c.buildIndex, info), c.found) << c.name << " " << c.buildIndex;
        if (!c.found)
            continue;
        EXPECT_EQ(info.buildIndex, c.index) << c.name;
        EXPECT_EQ(info.scenePath, c.scenePath) << c.name;
        EXPECT_EQ(info.levelPath, "level" + std::to_string(c.index)) << c.name;
        EXPECT_EQ(info.sharedAssetsPath, "sharedassets" + std::to_string(c.index) + ".assets") << c.name;
    }
    // Out-of-range indices are refused silently; unknown names with the error.
    ASSERT_EQ(gSceneTestLog.size(), 2u);
    EXPECT_EQ(gSceneTestLog[0],
              "0 Scene 'Assets/Scenes/Main' (-1) couldn't be loaded because it has not been added to "
              "the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
              "settings use the menu File->Build Settings...");
    BuildSettings& settings = GetBuildSettings();
    EXPECT_EQ(settings.GetScenePathName(3), "level3");
    EXPECT_EQ(settings.GetScenePathName(4), "");
    EXPECT_EQ(settings.GetScenePathName(-1), "");
}

// Both scenes end in "level2", so the bare name finds the one created first, and only the whole
// name reaches the second. "level" finds nothing because part of a component is not a match.
TEST_F(SceneManagerTest, FindSceneByNameComparesTheLastComponentOrTheWholeNameIgnoringCase)
{
    OrvaneScene& first = NamedScene("scenes/level2");
    OrvaneScene& second = NamedScene("a/level2");
    const struct
    {
        const char* name;
        OrvaneScene* expected;
    } cases[] = {{"Level2", &first},
                 {"A/Level2", &second},
                 {"SCENES/LEVEL2", &first},
                 {"B/Level2", nullptr},
                 {"level", nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSceneManager().FindSceneByName(c.name), c.expected) << c.name;
    // Neither scene is in the build settings, so both have index -1 and the first one created is
    // returned.
    EXPECT_EQ(GetSceneManager().FindSceneByBuildIndex(-1), &first);
    EXPECT_EQ(GetSceneManager().GetScene(second.GetHandle()), &second);
    EXPECT_LT(second.GetHandle(), first.GetHandle()); // handles count down
}

TEST_F(SceneManagerTest, UnloadingTheLastSceneIsRefusedAndUnloadingTheActiveOneActivatesAnother)
{
    OrvaneScene& a = NamedScene("a");
    OrvaneScene& b = NamedScene("b");
    ASSERT_TRUE(GetSceneManager().SetActiveScene(a));
    EXPECT_FALSE(GetSceneManager().SetActiveScene(a)); // already active
    Transform& root = ObjectModelTesting::MakeTransform("root");
    EXPECT_EQ(root.GetScene(), &a);
    // The ID is read now, since the unload destroys the object and leaves root dangling.
    const int rootID = root.GetGameObject().GetInstanceID();

    ASSERT_TRUE(GetSceneManager().UnloadScene(a));
    EXPECT_EQ(GetSceneManager().GetActiveScene(), &b);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    // UnloadScene leaves the scene record in the manager, so a can still be read here; it goes
    // only with RemoveScene below.
    EXPECT_EQ(a.GetLoadingState(), OrvaneScene::kNotLoaded);
    EXPECT_TRUE(GetSceneManager().UnloadScene(a)); // not loaded: nothing to do
    // The activation of b is reported before the unload of a, and the repeated UnloadScene(a) adds
    // no event.
    EXPECT_EQ(gSceneTestEvents, (std::vector<std::string>{"active none -> a", "active a -> b", "unloaded"}));

    // Scene a is still listed but not loaded, so b counts as the last one: the refusal depends on
    // loaded scenes and not on GetSceneCount.
    EXPECT_FALSE(GetSceneManager().UnloadScene(b));
    ASSERT_EQ(gSceneTestLog.size(), 1u);
    EXPECT_EQ(gSceneTestLog[0], "2 Unloading the last scene b(build index: -1), is not supported. Please use "
                                "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.");
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_TRUE(GetSceneManager().RemoveScene(a));
    EXPECT_EQ(GetSceneManager().GetSceneCount(), 1u);
}

TEST_F(SceneManagerTest, DontDestroyOnLoadKeepsOnlyRootObjects)
{
    OrvaneScene& scene = NamedScene("s");
    GetSceneManager().SetActiveScene(scene);
    Transform& root = ObjectModelTesting::MakeTransform("root");
    Transform& child = ObjectModelTesting::MakeTransform("child", &root);

    EXPECT_FALSE(GetSceneManager().DontDestroyOnLoad(child.GetGameObject()));
    ASSERT_EQ(gSceneTestLog.size(), 1u);
    EXPECT_EQ(gSceneTestLog[0],
              "2 DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
    EXPECT_TRUE(GetSceneManager().GetDontDestroyOnLoadList().empty());

    // A component of a root keeps its game object, which leaves the scene's roots.
    EXPECT_EQ(scene.GetRootCount(), 1u);
    EXPECT_TRUE(GetSceneManager().DontDestroyOnLoad(root));
    EXPECT_EQ(scene.GetRootCount(), 0u);
    std::set<int> kept;
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    EXPECT_TRUE(kept.count(root.GetGameObject().GetInstanceID()));
    EXPECT_TRUE(kept.count(root.GetInstanceID()));
    // Children are collected through the hierarchy of the kept root, even though DontDestroyOnLoad
    // refused the child itself.
    EXPECT_TRUE(kept.count(child.GetInstanceID()));

    // An entry whose object is gone leaves the list.
    DestroyObjectHighLevel(&root.GetGameObject());
    // The set still holds the earlier IDs, so the empty result also shows that the call replaces
    // its contents instead of adding to them.
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(GetSceneManager().GetDontDestroyOnLoadList().empty());
}

TEST_F(SceneManagerTest, MergingMovesTheRootsAndRemovesTheSource)
{
    OrvaneScene& source = NamedScene("source");
    OrvaneScene& destination = NamedScene("destination");
    // New roots go to the active scene, so the root starts in the scene that is merged away.
    GetSceneManager().SetActiveScene(source);
    Transform& root = ObjectModelTesting::MakeTransform("root");
    GetSceneManager().MergeScenes(source, destination);
    EXPECT_EQ(root.GetScene(), &destination);
    EXPECT_EQ(destination.GetRootCount(), 1u);
    EXPECT_FALSE(GetSceneManager().ContainsScene(&source));
}

TEST_F(SceneManagerTest, UnloadAllScenesKeepsScenesStillLoadingAndTheirObjects)
{
    OrvaneScene& loaded = NamedScene("loaded");
    GetSceneManager().SetActiveScene(loaded);
    Transform& root = ObjectModelTesting::MakeTransform("root");
    OrvaneScene* loading = nullptr;
    {
        OrvaneScene* scene = GetSceneManager().CreateScene();
        scene->SetLoadingState(OrvaneScene::kLoading);
        loading = scene;
    }
    // The loaded scene is dropped even though it is active, which leaves one scene and no active
    // one.
    GetSceneManager().UnloadAllScenesWithoutDestroyingGameObjects();
    EXPECT_EQ(GetSceneManager().GetSceneCount(), 1u);
    EXPECT_EQ(GetSceneManager().GetSceneAt(0), loading);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), nullptr);
    EXPECT_NE(Object::IDToPointer(root.GetInstanceID()), nullptr);
    // The object survives but is no longer linked into a scene's root list.
    EXPECT_FALSE(root.GetSceneRootNode().IsInList());
    EXPECT_EQ(gSceneTestEvents.back(), "unloaded");
}
