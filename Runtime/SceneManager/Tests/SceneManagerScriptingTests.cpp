// The scene-management script entries: each refusal raises its script exception text; the
// accepted calls reach the scene manager.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/SceneManager/SceneManagerScripting.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Each test starts with no scenes, so the counts and indices used below refer only to scenes the
// test itself creates.
class SceneManagerScriptingTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        GetSceneManager().ResetForTests();
    }
    void TearDown() override
    {
        // The scenes are reset here as well, so those a test leaves behind do not stay in the
        // global scene manager for other fixtures.
        ScriptingManagerTest::TearDown();
        GetSceneManager().ResetForTests();
    }
};

// Runs the call and turns its outcome into one string, so refused and accepted calls can be
// checked with the same EXPECT_EQ. Only MonoException is caught; another exception type passes
// through and fails the test.
std::string ScriptExceptionText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (MonoException& exception)
    {
        return exception.GetMessage();
    }
    return "(no exception)";
}
} // namespace

// Each case has a single bad argument, so the expected text does not depend on the order in which
// an entry checks its arguments. Two scenes exist, which makes index 2 the first one out of range,
// and "Loaded" against the existing "loaded" shows that the duplicate check ignores case.
TEST_F(SceneManagerScriptingTest, RefusalsRaiseTheirTexts)
{
    using namespace SceneManagerScripting;
    const int loaded = CreateScene("loaded");
    // Created directly on the manager so that its state can be set. The scene stays listed with a
    // valid handle, so it meets the "not loaded" refusals and not the "invalid" ones.
    OrvaneScene* unloadedScene = GetSceneManager().CreateScene();
    unloadedScene->SetName("idle");
    unloadedScene->SetLoadingState(OrvaneScene::kNotLoaded);
    const int unloaded = unloadedScene->GetHandle();
    Transform& root = ObjectModelTesting::MakeTransform("root");
    Transform& child = ObjectModelTesting::MakeTransform("child", &root);

    const struct
    {
        // The lambdas capture locals by reference, which works because the loop below runs them
        // inside this test.
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] { SetActiveScene(12345); }, "SceneManager.SetActiveScene failed; invalid scene"},
        {[&] { SetActiveScene(unloaded); },
         "SceneManager.SetActiveScene failed; scene 'idle' is not loaded and therefore cannot be set active"},
        {[] { GetSceneHandleAt(2); }, "Scene index \"2\" is out of range."},
        {[] { GetSceneHandleAt(-1); }, "Scene index \"-1\" is out of range."},
        {[] { CreateScene(nullptr); }, "Value cannot be null.\nParameter name: The input scene name cannot be null"},
        {[] { CreateScene(""); }, "The input scene name cannot be empty"},
        {[] { CreateScene("Loaded"); }, "Scene with name \"Loaded\" already exists"},
        {[&] { MergeScenes(loaded, 999); }, "DestinationScene is invalid"},
        {[&] { MergeScenes(loaded, unloaded); }, "Destination scene is not loaded"},
        {[&] { MergeScenes(999, loaded); }, "Source scene is invalid"},
        {[&] { MergeScenes(unloaded, loaded); }, "Source scene is not loaded"},
        {[&] { MoveGameObjectToScene(root.GetGameObject(), 999); }, "Destination scene is not valid"},
        {[&] { MoveGameObjectToScene(root.GetGameObject(), unloaded); }, "Destination scene is not loaded"},
        {[&] { MoveGameObjectToScene(child.GetGameObject(), loaded); }, "Gameobject is not a root in a scene"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionText(c.call), c.text);
}

// Only a scene that is not loaded at all is refused: one still loading takes roots and merges.
TEST_F(SceneManagerScriptingTest, ASceneStillLoadingIsNotRefused)
{
    using namespace SceneManagerScripting;
    const int loaded = CreateScene("loaded");
    const int other = CreateScene("other");
    OrvaneScene* loadingScene = GetSceneManager().CreateScene();
    loadingScene->SetName("loading");
    loadingScene->SetLoadingState(OrvaneScene::kLoading);
    const int loading = loadingScene->GetHandle();
    Transform& root = ObjectModelTesting::MakeTransform("root");

    EXPECT_EQ(ScriptExceptionText([&] { MoveGameObjectToScene(root.GetGameObject(), loading); }), "(no exception)");
    EXPECT_EQ(root.GetScene(), loadingScene);
    EXPECT_EQ(ScriptExceptionText([&] { MergeScenes(other, loading); }), "(no exception)");
    // A merge removes the source scene, so its handle no longer finds anything, while the
    // uninvolved scene stays.
    EXPECT_EQ(GetSceneManager().GetScene(other), nullptr);
    EXPECT_NE(GetSceneManager().GetScene(loaded), nullptr);
    EXPECT_EQ(root.GetScene(), loadingScene);
}

TEST_F(SceneManagerScriptingTest, AcceptedCallsReachTheSceneManager)
{
    using namespace SceneManagerScripting;
    const int first = CreateScene("first");
    const int second = CreateScene("second");
    EXPECT_EQ(GetSceneCount(), 2);
    EXPECT_EQ(GetSceneHandleAt(1), second);
    // Lookup by name ignores case, and 0 is the handle reported when no scene matches.
    EXPECT_EQ(GetSceneHandleByName("FIRST"), first);
    EXPECT_EQ(GetSceneHandleByName("none"), 0);
    EXPECT_TRUE(SetActiveScene(first));
    EXPECT_EQ(GetActiveSceneHandle(), first);
    Transform& root = ObjectModelTesting::MakeTransform("root");
    MoveGameObjectToScene(root.GetGameObject(), second);
    EXPECT_EQ(root.GetScene(), GetSceneManager().GetScene(second));
    MergeScenes(second, second); // the same scene: nothing
    EXPECT_EQ(GetSceneCount(), 2);
    MergeScenes(second, first);
    EXPECT_EQ(GetSceneCount(), 1);
    EXPECT_EQ(root.GetScene(), GetSceneManager().GetScene(first));
    // The merge above removed "second", so there is nothing of that name left to unload.
    EXPECT_FALSE(UnloadScene("second", -1));
    EXPECT_EQ(LoadSceneAsyncNameIndex("", 3, true, false), nullptr); // no build settings: no scene 3
}
