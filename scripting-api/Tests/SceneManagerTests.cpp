// Scene management as scripts use it, over scenes the content builder wrote: loads by index
// and name, single and additive, the refusals with their texts, merging and moving roots, and
// the objects DontDestroyOnLoad keeps across a single-mode load.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ContentScriptTesting
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::LoadSceneMode;
using OrvaneEngine::Scene;
using OrvaneEngine::SceneManager;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A missing name becomes the text "null", so an expectation on a scene that names nothing fails
// with a readable message instead of reading through a null reference.
std::string NameOf(const Scene& scene)
{
    ScriptRef<MonoString> name = scene.get_name();
    return name ? name->text : "null";
}

// The names keep the order in which the scene lists its roots. The tests compare whole vectors, so
// they fix that order as well as the set of roots.
std::vector<std::string> RootNames(const Scene& scene)
{
    std::vector<GameObjectRef> roots;
    scene.GetRootGameObjects(roots);
    std::vector<std::string> names;
    for (const GameObjectRef& root : roots)
        names.push_back(root.get_name());
    return names;
}

// Starts each test with build index 0, the scene Main, as the only loaded scene, so a test can
// count scenes and roots from a known state.
class SceneManagerTest : public ContentScriptTest
{
protected:
    void SetUp() override
    {
        ContentScriptTest::SetUp();
        WriteScenes();
        // The load needs the files from WriteScenes, so it comes after it. A fatal failure here
        // makes gtest skip the test body, which would otherwise run without its first scene.
        ASSERT_TRUE(Load(0, LoadSceneMode::Single));
        // Drops whatever the setup load logged. UnknownScenesLoadNothing can then require LogLines
        // to be empty and mean only its own calls.
        LogLines().clear();
    }

    // Runs frames until the load reports done. The result is false both when no operation was
    // handed out and when the frames ran out first; the && keeps the lambda from reading a null
    // operation.
    bool Load(int buildIndex, LoadSceneMode mode)
    {
        ScriptRef<OrvaneEngine::AsyncOperation> operation = SceneManager::LoadSceneAsync(buildIndex, mode);
        return operation && FramesUntil([&] { return operation->get_isDone(); });
    }
    // Accepts a path as well as a plain name: "Kept/Child" finds the child below the root Kept.
    // The result tests as false when nothing is found, which the frame loops use as their
    // condition.
    static GameObjectRef Named(const char* name) { return GameObjectRef::Find(name); }
};

TEST_F(SceneManagerTest, TheFirstSceneIsLoadedActiveAndDescribesItself)
{
    ASSERT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_EQ(SceneManager::get_sceneCountInBuildSettings(), 3);
    const Scene first = SceneManager::GetActiveScene();
    EXPECT_EQ(first, SceneManager::GetSceneAt(0));
    EXPECT_TRUE(first.IsValid());
    EXPECT_TRUE(first.get_isLoaded());
    EXPECT_EQ(NameOf(first), "Main");
    EXPECT_EQ(first.get_path()->text, "Assets/Main.ext");
    EXPECT_EQ(first.get_buildIndex(), 0);
    // Handles of real scenes are negative and even, which keeps them apart from 0, the handle of a
    // Scene that names nothing.
    EXPECT_LT(first.get_handle(), 0);
    EXPECT_EQ(first.get_handle() % 2, 0);
    EXPECT_EQ(RootNames(first), (std::vector<std::string>{"First", "Kept"}));
    EXPECT_EQ(mono_array_length_safe(first.GetRootGameObjects().Get()), 2);
    // Lookup by name ignores case: "main" finds the scene whose own name reads "Main".
    EXPECT_EQ(SceneManager::GetSceneByName("main"), first);
    EXPECT_EQ(SceneManager::GetSceneByPath("Assets/Main.ext"), first);
    // Second is in the build settings but not loaded, and the lookup covers loaded scenes only, so
    // the answer is the scene with handle 0 and not an exception.
    EXPECT_EQ(SceneManager::GetSceneByName("Second").get_handle(), 0);
    EXPECT_EQ(Named("First").get_scene(), first);

    // What a script reaches through the registered natives is the same.
    auto* sceneCount = LookupInternalCall<int()>("OrvaneEngine.SceneManagement.SceneManager::get_sceneCount");
    auto* buildCount =
        LookupInternalCall<int()>("OrvaneEngine.SceneManagement.SceneManager::get_sceneCountInBuildSettings");
    // At this level the scene travels as its bare handle, and the roots come back through the
    // caller's vector.
    auto* roots = LookupInternalCall<void(int, std::vector<GameObjectRef>&)>(
        "OrvaneEngine.SceneManagement.Scene::GetRootGameObjectsInternal");
    ASSERT_TRUE(sceneCount != nullptr && buildCount != nullptr && roots != nullptr);
    EXPECT_EQ(sceneCount(), 1);
    EXPECT_EQ(buildCount(), 3);
    std::vector<GameObjectRef> found;
    roots(first.get_handle(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], Named("First"));
}

TEST_F(SceneManagerTest, RefusalsRaiseTheirExceptions)
{
    const Scene first = SceneManager::GetActiveScene();
    // Negative and even like a real handle, so it has the right shape and is refused only because
    // no scene bears it.
    const Scene unknown{-999998};
    GameObjectRef child = Named("Kept/Child");
    ASSERT_TRUE(child);
    GameObjectRef dead = GameObjectRef::New("Doomed");
    // Destroyed at once and not at the end of a frame, so the reference already points at a dead
    // object when the table below runs.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(dead);
    // Each call is wrapped so that it runs inside ScriptExceptionRaisedBy and not while the table
    // is built. The rows also fix the order of checks: moving the child to the unknown scene is
    // wrong twice, since the child is no root either, and the destination is what gets reported.
    // The dead object's row expects an exception type with an empty message after the colon.
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } cases[] = {
        {[] { SceneManager::GetSceneAt(1); }, "IndexOutOfRangeException: Scene index \"1\" is out of range."},
        {[] { SceneManager::GetSceneAt(-1); }, "IndexOutOfRangeException: Scene index \"-1\" is out of range."},
        {[] { SceneManager::CreateScene(nullptr); },
         "ArgumentNullException: Value cannot be null.\nParameter name: The input scene name cannot be null"},
        {[] { SceneManager::CreateScene(""); }, "ArgumentException: The input scene name cannot be empty"},
        {[] { SceneManager::CreateScene("Main"); }, "ArgumentException: Scene with name \"Main\" already exists"},
        {[&] { SceneManager::SetActiveScene(unknown); },
         "ArgumentException: SceneManager.SetActiveScene failed; invalid scene"},
        {[&] { SceneManager::MergeScenes(first, unknown); }, "ArgumentException: DestinationScene is invalid"},
        {[&] { SceneManager::MergeScenes(unknown, first); }, "ArgumentException: Source scene is invalid"},
        {[&] { SceneManager::MoveGameObjectToScene(child, unknown); },
         "ArgumentException: Destination scene is not valid"},
        {[&] { SceneManager::MoveGameObjectToScene(child, first); },
         "ArgumentException: Gameobject is not a root in a scene"},
        {[&] { SceneManager::MoveGameObjectToScene(dead, first); }, "NullReferenceException: "},
        {[] { Scene().GetRootGameObjects(); }, "ArgumentException: The scene is invalid."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);
    // A refused call must leave nothing behind: CreateScene("Main") has added no second scene, and
    // the exceptions were raised without also being logged as errors.
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(SceneManagerTest, UnknownScenesLoadNothing)
{
    // The two kinds of lookup fail differently. An unknown index is passed over in silence, while
    // an unknown name logs one error that shows -1 as the index it resolved to.
    SceneManager::LoadScene(999);
    EXPECT_EQ(SceneManager::LoadSceneAsync(999), nullptr);
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{
                                "Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                                "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                                "settings use the menu File->Build Settings..."});
    // Loads advance with frames, so one is run before counting; a load queued by mistake would
    // show up here.
    FrameWithLoading();
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
}

TEST_F(SceneManagerTest, TheOnlySceneIsNotUnloadedAndMergingItWithItselfDoesNothing)
{
    const Scene first = SceneManager::GetActiveScene();
    EXPECT_FALSE(SceneManager::UnloadScene(0));
    EXPECT_FALSE(SceneManager::UnloadScene("Main"));
    // The vector holds the same text twice, once for the attempt by index and once for the attempt
    // by name.
    EXPECT_EQ(WarningLines(),
              std::vector<std::string>(2, "Unloading the last scene Main(build index: 0), is not supported. Please use "
                                          "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to "
                                          "another scene."));
    EXPECT_FALSE(SceneManager::UnloadScene("Second")); // none of that name
    // A merge normally ends the source scene, as the additive test shows. With source and
    // destination the same, that would destroy the only scene, so the scene and its roots must
    // come through unchanged.
    SceneManager::MergeScenes(first, first);
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_EQ(RootNames(first), (std::vector<std::string>{"First", "Kept"}));
}

TEST_F(SceneManagerTest, TheDefaultSceneNamesNothing)
{
    // A default Scene has handle 0. The simple getters answer with -1, null, 0 or false and do not
    // raise, unlike GetRootGameObjects, which raises for the same value in the refusals test.
    const Scene none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.get_buildIndex(), -1);
    EXPECT_EQ(none.get_name(), nullptr);
    EXPECT_EQ(none.get_path(), nullptr);
    EXPECT_EQ(none.get_rootCount(), 0);
    EXPECT_FALSE(none.get_isLoaded());
    const Scene first = SceneManager::GetActiveScene();
    // Built from nothing but the handle, yet equal to the original and with the same hash: a Scene
    // is a light value whose identity is its handle.
    const Scene same{first.get_handle()};
    EXPECT_TRUE(same == first);
    EXPECT_FALSE(same != first);
    EXPECT_TRUE(same.Equals(first));
    EXPECT_EQ(same.GetHashCode(), first.GetHashCode());
    EXPECT_FALSE(none == first);
}

TEST_F(SceneManagerTest, AnAdditiveLoadKeepsTheFirstScenesObjects)
{
    ASSERT_TRUE(Load(1, LoadSceneMode::Additive));
    ASSERT_EQ(SceneManager::get_sceneCount(), 2);
    const Scene first = SceneManager::GetSceneAt(0);
    const Scene second = SceneManager::GetSceneAt(1);
    // An additive load adds the scene at the end of the list but does not make it active; a script
    // has to ask for that.
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    EXPECT_EQ(NameOf(second), "Second");
    EXPECT_EQ(RootNames(first), (std::vector<std::string>{"First", "Kept"}));
    EXPECT_EQ(RootNames(second), std::vector<std::string>{"Second"});
    EXPECT_EQ(mono_array_length_safe(SceneManager::GetAllScenes().Get()), 2);

    EXPECT_TRUE(SceneManager::SetActiveScene(second));
    // The result says whether the active scene changed, so repeating the call with the scene that
    // is already active gives false.
    EXPECT_FALSE(SceneManager::SetActiveScene(second));
    // A moved root goes to the end of the destination's list, which is why First follows Second in
    // the next check.
    SceneManager::MoveGameObjectToScene(Named("First"), second);
    EXPECT_EQ(RootNames(second), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(Named("First").get_scene(), second);

    // The first argument is the source: it stops being valid and its roots are appended to the
    // destination. It was also the active scene, so that role passes to the destination.
    SceneManager::MergeScenes(second, first);
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    // First had been moved away, which left Kept alone here; the merge then appends Second and
    // First in the order they had in the source.
    EXPECT_EQ(RootNames(first), (std::vector<std::string>{"Kept", "Second", "First"}));

    // A created scene counts as loaded at once, with no frame in between, but has no build index.
    // It can be unloaded because another scene remains, which the only scene cannot.
    const Scene made = SceneManager::CreateScene("Made");
    EXPECT_TRUE(made.get_isLoaded());
    EXPECT_EQ(made.get_buildIndex(), -1);
    EXPECT_EQ(made.get_rootCount(), 0);
    EXPECT_TRUE(RootNames(made).empty());
    EXPECT_TRUE(SceneManager::UnloadScene("Made"));
    EXPECT_FALSE(made.IsValid());
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(SceneManagerTest, ASceneLoadingInTheBackgroundWaitsForActivationAndIsNotLoadedMeanwhile)
{
    ScriptRef<OrvaneEngine::AsyncOperation> operation = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
    ASSERT_TRUE(operation);
    // Set before any frame runs, so the load has no chance to activate first.
    operation->set_allowSceneActivation(false);
    EXPECT_FALSE(operation->get_allowSceneActivation());
    // The scene takes its place in the list and has its name as soon as the load is requested.
    // Counting scenes therefore does not tell whether they are ready; get_isLoaded does.
    const Scene second = SceneManager::GetSceneAt(1);
    EXPECT_EQ(NameOf(second), "Second");
    EXPECT_FALSE(second.get_isLoaded());
    // A scene that is valid but still loading gives false here, while an invalid one raises an
    // exception.
    EXPECT_FALSE(SceneManager::SetActiveScene(second));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { second.GetRootGameObjects(); }),
              "ArgumentException: The scene is not loaded.");
    EXPECT_FALSE(SceneManager::UnloadScene("Second")); // still loading

    // It stops at 90 percent and stays there until activation is allowed.
    ASSERT_TRUE(FramesUntil([&] { return operation->get_progress() >= 0.9f; }));
    // The limit of 20 frames makes the wait end with false, which is the expected outcome:
    // finishing within them would mean the activation flag was ignored.
    EXPECT_FALSE(FramesUntil([&] { return operation->get_isDone(); }, 20));
    EXPECT_FLOAT_EQ(operation->get_progress(), 0.9f);
    operation->set_allowSceneActivation(true);
    ASSERT_TRUE(FramesUntil([&] { return operation->get_isDone(); }));
    // The Scene taken during the load still names the same scene after activation, so its handle
    // does not change on the way.
    EXPECT_TRUE(second.get_isLoaded());
    EXPECT_EQ(RootNames(second), std::vector<std::string>{"Second"});
    EXPECT_TRUE(SceneManager::UnloadScene("Second"));
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
}

TEST_F(SceneManagerTest, DontDestroyOnLoadKeepsARootAcrossASingleLoadAndWarnsForAChild)
{
    GameObjectRef kept = Named("Kept");
    GameObjectRef child = Named("Kept/Child");
    GameObjectRef first = Named("First");
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(kept);
    // Null is accepted without a warning, as the next line checks before the child adds one.
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(nullptr);
    EXPECT_TRUE(WarningLines().empty());
    // The call for the child only warns. The child still survives the load below because it hangs
    // under Kept, which is itself preserved.
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(child);
    EXPECT_EQ(WarningLines(),
              std::vector<std::string>{
                  "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."});

    SceneManager::LoadScene(2);
    EXPECT_EQ(SceneManager::get_sceneCount(), 2); // the new scene is loading
    // No operation is held for this load, so the appearance of its object Third marks the arrival
    // of the new scene.
    ASSERT_TRUE(FramesUntil([] { return static_cast<bool>(Named("Third")); }));
    FrameWithLoading();
    // Main is gone and the preserved root is alive, yet the count is 1: keeping objects adds no
    // scene that scripts can see in it.
    EXPECT_EQ(SceneManager::get_sceneCount(), 1);
    EXPECT_EQ(NameOf(SceneManager::GetActiveScene()), "Third");
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    // First was not preserved, so it went with Main, and the reference taken before the load now
    // tests as false.
    EXPECT_FALSE(first);
    EXPECT_TRUE(ErrorLines().empty());
}
} // namespace
} // namespace ContentScriptTesting

namespace ContentScriptTesting
{
namespace
{
// A scene bundle: its scene file and shared assets, the bundle object in the shared assets.
const std::vector<std::string> kForestSources = {
    R"({"file": "BuildPlayer-forest.sharedAssets", "objects": [
        {"id": 1, "class": "AssetBundle", "fields": {"m_IsStreamedSceneAssetBundle": true,
         "m_Container": [{"first": "assets/scenes/forest.level", "second": {"asset": {"id": 0}}}]}},
        {"id": 2, "class": "TextAsset", "name": "Shared", "fields": {"m_Script": "shared"}}]})",
    R"({"file": "BuildPlayer-forest", "objects": [
        {"id": 1, "class": "GameObject", "name": "Tree", "fields": {"m_IsActive": true}},
        {"id": 2, "class": "Transform", "gameObject": 1}]})"};

using SceneBundleTest = ContentScriptTest;

// Uses the base fixture directly, without the setup load of SceneManagerTest, so it starts with no
// scene at all.
TEST_F(SceneBundleTest, BeforeAnySceneNoneIsActiveAndABundlesSceneLoadsByName)
{
    EXPECT_EQ(SceneManager::GetActiveScene().get_handle(), 0);
    EXPECT_EQ(SceneManager::get_sceneCount(), 0);

    OrvaneEngine::AssetBundleRef forest =
        OrvaneEngine::AssetBundleRef::LoadFromFile(WriteFile("forest.bundle", BuildBundle("scenes", kForestSources)));
    ASSERT_TRUE(forest) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    ScriptRef<MonoArray> scenes = forest.GetAllScenePaths();
    ASSERT_EQ(mono_array_length_safe(scenes.Get()), 1);
    EXPECT_EQ(Scripting::GetScriptingArrayStringElementNoRefImpl(scenes.Get(), 0)->text, "assets/scenes/forest.level");
    // The shared assets do hold a TextAsset, but a scene bundle lists only its scene paths and no
    // asset names.
    EXPECT_EQ(mono_array_length_safe(forest.GetAllAssetNames().Get()), 0);

    // The bare name is enough: "forest" matches the bundle's "assets/scenes/forest.level" without
    // folder or extension. The scene is not in the build settings, so its build index reads -1
    // below.
    ScriptRef<OrvaneEngine::AsyncOperation> load = SceneManager::LoadSceneAsync("forest");
    ASSERT_TRUE(load) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    ASSERT_TRUE(FramesUntil([&] { return load->get_isDone(); }));
    const Scene scene = SceneManager::GetActiveScene();
    EXPECT_EQ(NameOf(scene), "forest");
    EXPECT_EQ(scene.get_buildIndex(), -1);
    EXPECT_EQ(RootNames(scene), std::vector<std::string>{"Tree"});
    EXPECT_TRUE(ErrorLines().empty());
}
} // namespace
} // namespace ContentScriptTesting
