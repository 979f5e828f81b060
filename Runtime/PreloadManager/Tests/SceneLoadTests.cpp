// Scene loads from stored files written by the content builder: at once and on the loading
// thread over frames, the modes, the kept objects, a missing level file, and the unload and
// clean-up steps around a load.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/Tests/SceneLoadFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace SceneLoadTesting
{
namespace
{
// Loads stored scenes and checks what the scene manager, the object table and the journal of
// recorded messages hold afterwards. Tests write their level and shared assets files first, then
// load in one call or through an operation that advances by UpdatePreloading and whose reference
// the caller gives up with Release. Others call the unload and clean-up steps directly, feed
// malformed sources to the content builder, or load hierarchies with broken parent links and check
// that proper trees come out.
int CountJournal(const std::string& line)
{
    const std::vector<std::string>& journal = ObjectModelTesting::Journal();
    return static_cast<int>(std::count(journal.begin(), journal.end(), line));
}

// Callers write the level0 and shared assets sources before this. Whether the loaded scene becomes
// the active one depends on the caller: after PrepareNewBootstrapScene another scene is already
// active, without it this one takes the place.
OrvaneScene* LoadFirstScene()
{
    return GetSceneManager().LoadScene("Assets/Main.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                       RuntimeSceneManager::kFirstScene);
}

// Frames until the operation is done or a generous deadline passes.
bool FramesUntilDone(PreloadManagerOperation& operation, int* frames = nullptr)
{
    // The limit turns a load that never finishes into a failed test instead of a hanging run.
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    int count = 0;
    while (!operation.IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        ++count;
        // The pause gives the loading thread time to read between two updates.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (frames != nullptr)
        *frames = count;
    // The state is read afresh, so an operation that finishes in the very last turn still counts
    // as done.
    return operation.IsDone();
}
} // namespace

TEST_F(SceneLoadTest, TheFirstSceneLoadsAtOnceWithItsObjectsInOneRangeAndNoGlobalManagers)
{
    WriteContent(kSharedAssets0Source);
    WriteContent(kLevel0Source);
    GetSceneManager().PrepareNewBootstrapScene();
    OrvaneScene* scene = LoadFirstScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    // The name is the file name of the path, without folder and extension.
    EXPECT_EQ(scene->GetName(), "Main");
    EXPECT_EQ(scene->GetBuildIndex(), 0);
    // The bootstrap scene was active: the first scene is loaded but another stays active.
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    // Only Root and Other count; Child hangs below Root.
    EXPECT_EQ(scene->GetRootCount(), 2u);

    Orvane::GameObject* root = FindGameObject("Root");
    Orvane::GameObject* child = FindGameObject("Child");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(FindGameObject("Other"), nullptr);
    EXPECT_TRUE(root->IsActive());
    Transform& childTransform = child->GetComponentTransform();
    EXPECT_EQ(childTransform.GetParent(), &root->GetComponentTransform());
    EXPECT_EQ(childTransform.GetLocalPosition().z, 3.0f);
    // Local IDs 1 and 4 lie two apart per local ID in the scene's reserved range.
    EXPECT_EQ(child->GetInstanceID() - root->GetInstanceID(), 2 * (4 - 1));
    // With two steps per local ID, Child (4) lies 6 above Root (1), and local ID 9, looked up
    // next, would lie 16 above it.
    EXPECT_GT(root->GetInstanceID(), 0);
    // The global manager of the level file is never loaded.
    EXPECT_EQ(Object::IDToPointer(root->GetInstanceID() + 2 * (9 - 1)), nullptr);
    // The preloaded shared asset is in memory.
    const int assetID = GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2);
    // The lookup by instance ID finds only what is already in memory, so a result shows that the
    // preload list brought the asset in; the test never asks for it by itself.
    auto* asset = dynamic_object_cast<PersistentManagerTesting::StoredThing>(Object::IDToPointer(assetID));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->fields.value, 7);
    // The first scene sends no "OnLevelWasLoaded".
    EXPECT_EQ(CountJournal("catchall Root OnLevelWasLoaded"), 0);
    // The text after the check is evaluated only when the check fails, so the first entry is never
    // read from an empty list.
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines()[0];
}

TEST_F(SceneLoadTest, AMissingLevelFileLogsItsPathAndLoadsAnEmptyScene)
{
    // No source is written for level7, so the name leads to no file.
    OrvaneScene* scene =
        GetSceneManager().LoadScene("Assets/Gone.ext", "level7", "", OrvaneGUID(), 7, RuntimeSceneManager::kAdditive);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetRootCount(), 0u);
    // The mode is additive, yet the scene becomes active because no other scene was there to stay
    // active.
    EXPECT_EQ(GetSceneManager().GetActiveScene(), scene);
    const std::vector<std::string> errors = ErrorLines();
    // This has to stop the test on a mismatch, since the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'level7'"), std::string::npos) << errors[0];
}

TEST_F(SceneLoadTest, SingleModeKeepsKeptObjectsWithTheirReferencesAndSendsTheMessage)
{
    WriteContent(kSharedAssets0Source);
    WriteContent(kLevel0Source);
    WriteContent(kLevel1Source);
    OrvaneScene* first = LoadFirstScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), first);
    Orvane::GameObject* root = FindGameObject("Root");
    ASSERT_NE(root, nullptr);
    // IDs are kept across the load instead of pointers, because an ID can still be looked up after
    // its object is destroyed.
    const int rootID = root->GetInstanceID();
    const int childID = FindGameObject("Child")->GetInstanceID();
    // Only the root is marked, and the child is expected to survive with it.
    ASSERT_TRUE(GetSceneManager().DontDestroyOnLoad(*root));

    OrvaneScene* activeDuringAwake = nullptr;
    // The callback captures nothing, so it reaches the local variable through this static pointer.
    // The pointer refers to the stack of this test, which is why the callback must be unregistered
    // before the test ends.
    static OrvaneScene** s_Seen;
    s_Seen = &activeDuringAwake;
    auto seeActive = [](int, AwakeFromLoadQueue&, int) { *s_Seen = GetSceneManager().GetActiveScene(); };
    // Registered after the first load, so only the second one is observed.
    GlobalCallbacks::Get().beforeSceneAwakeFromLoad.Register(seeActive);
    OrvaneScene* second =
        GetSceneManager().LoadScene("Assets/Second.ext", "level1", "", OrvaneGUID(), 1, RuntimeSceneManager::kSingle);
    GlobalCallbacks::Get().beforeSceneAwakeFromLoad.Unregister(seeActive);

    ASSERT_NE(second, nullptr);
    // The old scene is gone; during the load the scene being completed was the active one.
    EXPECT_EQ(GetSceneManager().GetSceneCount(), 1u);
    EXPECT_EQ(activeDuringAwake, second);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), second);
    EXPECT_NE(Object::IDToPointer(rootID), nullptr);
    EXPECT_NE(Object::IDToPointer(childID), nullptr);
    // Other belonged to the first scene and was not marked, so it goes with that scene.
    EXPECT_EQ(FindGameObject("Other"), nullptr);
    ASSERT_NE(FindGameObject("Second"), nullptr);
    // The keep mark is gone again.
    EXPECT_EQ(Object::IDToPointer(rootID)->GetHideFlags() & 4, 0);
    // The first load sent Root nothing, so this one message comes from the second load: kept
    // objects are told about the new scene as well as its own objects.
    EXPECT_EQ(CountJournal("catchall Root OnLevelWasLoaded"), 1);
    EXPECT_EQ(CountJournal("catchall Second OnLevelWasLoaded"), 1);
}

TEST_F(SceneLoadTest, AdditiveLoadsSendNoMessageAndKeepTheOtherScenes)
{
    WriteContent(kSharedAssets0Source);
    WriteContent(kLevel0Source);
    WriteContent(kLevel1Source);
    OrvaneScene* first = LoadFirstScene();
    OrvaneScene* second =
        GetSceneManager().LoadScene("Assets/Second.ext", "level1", "", OrvaneGUID(), 1, RuntimeSceneManager::kAdditive);
    ASSERT_NE(second, nullptr);
    // No bootstrap scene was made, so the two loads account for both scenes.
    EXPECT_EQ(GetSceneManager().GetSceneCount(), 2u);
    // An additive load leaves the active scene alone when there is one.
    EXPECT_EQ(GetSceneManager().GetActiveScene(), first);
    EXPECT_NE(FindGameObject("Other"), nullptr);
    EXPECT_NE(FindGameObject("Second"), nullptr);
    EXPECT_EQ(CountJournal("catchall Second OnLevelWasLoaded"), 0);
    EXPECT_EQ(second->GetRootCount(), 1u);
}

TEST_F(SceneLoadTest, TheSecondUnloadPassDestroysASceneChildUnderAKeptRoot)
{
    Transform& root = ObjectModelTesting::MakeTransform("kept");
    Transform& child = ObjectModelTesting::MakeTransform("child", &root);
    ObjectModelTesting::MakeTransform("plain");
    // The mark is set on the root object alone, by the version of the method in Object, so the
    // child stays unmarked.
    root.GetGameObject().Object::SetHideFlags(4);
    const int rootID = root.GetGameObject().GetInstanceID();
    const int childID = child.GetGameObject().GetInstanceID();
    dynamic_array<int> collected(kMemTempAlloc);
    CollectSceneGameObjects(collected);
    // Three objects exist and two are collected; after the unload the marked root is the one still
    // there.
    EXPECT_EQ(collected.size(), 2u);
    UnloadGameScene();
    EXPECT_NE(Object::IDToPointer(rootID), nullptr);
    // A mark on the root does not protect its children here, unlike DontDestroyOnLoad in the test
    // above, after which the child survives.
    EXPECT_EQ(Object::IDToPointer(childID), nullptr);
    EXPECT_EQ(FindGameObject("plain"), nullptr);
}

namespace
{
// Global because the step callbacks capture nothing and need a place to write to.
std::vector<std::string> gCleanupSteps;
} // namespace

TEST_F(SceneLoadTest, CleanupAfterLoadRunsItsStepsInOrder)
{
    gCleanupSteps.clear();
    GlobalCallbacks::Get().cleanupAfterLoad.Register([] { gCleanupSteps.push_back("callbacks"); });
    // The argument becomes part of the recorded text, so the final comparison checks the frame
    // count of 0 along with the order.
    gPlayerLoopCoreSteps.garbageCollectRenderBuffers = [](int frames)
    { gCleanupSteps.push_back("render buffers " + std::to_string(frames)); };
    gPlayerLoopCoreSteps.updateAllRenderers = [] { gCleanupSteps.push_back("renderers"); };
    gPlayerLoopCoreSteps.applyQualitySettings = [] { gCleanupSteps.push_back("quality"); };
    CleanupAfterLoad();
    // The lambda was passed without a name and cannot be unregistered by itself, so the whole list
    // is cleared; otherwise it would still run in later tests.
    GlobalCallbacks::Get().cleanupAfterLoad.Clear();
    EXPECT_EQ(gCleanupSteps, (std::vector<std::string>{"callbacks", "render buffers 0", "renderers", "quality"}));
}

class SceneLoadThreaded : public SceneLoadTest
{
};

TEST_F(SceneLoadThreaded, ASceneLoadsOverFramesAndWaitsAtNinetyPercentUntilActivationIsAllowed)
{
    WriteContent(kSharedAssets0Source);
    WriteContent(kLevel0Source);
    OrvaneScene* scene = nullptr;
    PreloadManagerOperation* operation =
        GetSceneManager().LoadSceneAsync("Assets/Main.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                         RuntimeSceneManager::kAdditive, false, scene);
    ASSERT_NE(scene, nullptr);
    // The scene object exists as soon as the call returns, in the loading state and before any
    // update has run.
    EXPECT_EQ(scene->GetLoadingState(), OrvaneScene::kLoading);
    // Set before the first update, so that the activation cannot slip through before it is held
    // back.
    operation->SetAllowSceneActivation(false);

    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    // This waits for the performed status and not for IsDone, which would stay false as long as
    // activation is held back.
    while (operation->GetStatus() != PreloadManagerOperation::kPerformed && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(operation->GetStatus(), PreloadManagerOperation::kPerformed);
    // Further updates show that the operation really waits and was not merely one frame short of
    // activation.
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    // Progress stops at 0.9 while activation is held back and reaches 1.0 only once the operation
    // is done.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(FindGameObject("Root"), nullptr); // not yet integrated
    EXPECT_EQ(scene->GetLoadingState(), OrvaneScene::kLoading);

    // This only gives permission; the scene is completed by a later update, hence at least one
    // frame below.
    operation->SetAllowSceneActivation(true);
    int frames = 0;
    ASSERT_TRUE(FramesUntilDone(*operation, &frames));
    EXPECT_GE(frames, 1);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_NE(FindGameObject("Root"), nullptr);
    EXPECT_EQ(scene->GetRootCount(), 2u);
    // The operation is read up to here and must not be touched after its reference is given up.
    operation->Release();
}

TEST_F(SceneLoadThreaded, ASynchronousLoadActivatesEvenWhenActivationIsHeldBack)
{
    WriteContent(kSharedAssets0Source);
    WriteContent(kLevel0Source);
    OrvaneScene* scene = nullptr;
    // The true before the scene argument asks for a synchronous load; the other threaded tests
    // pass false there.
    PreloadManagerOperation* operation =
        GetSceneManager().LoadSceneAsync("Assets/Main.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                         RuntimeSceneManager::kAdditive, true, scene);
    // For a synchronous load this has no effect: one update finishes the operation, where the test
    // above would wait.
    operation->SetAllowSceneActivation(false);
    GetPreloadManager().UpdatePreloading(); // must complete next frame: waits for everything
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(scene->IsLoaded());
    operation->Release();
}

TEST_F(SceneLoadThreaded, AnOperationDroppedBeforeActivationRemovesItsScene)
{
    WriteContent(kLevel1Source);
    OrvaneScene* scene = nullptr;
    // No update runs between this call and Stop, so the operation is still queued when it is
    // dropped.
    PreloadManagerOperation* operation = GetSceneManager().LoadSceneAsync(
        "Assets/Second.ext", "level1", "", OrvaneGUID(), 1, RuntimeSceneManager::kAdditive, false, scene);
    // Never started: Stop drops it, and its last reference removes the scene.
    GetPreloadManager().Stop();
    EXPECT_FALSE(operation->IsDone());
    // The test still holds a reference, and as long as the operation lives, its scene stays in the
    // list.
    EXPECT_TRUE(GetSceneManager().ContainsScene(scene));
    operation->Release();
    // After the release the pointer serves only as a value to look up and must not be
    // dereferenced.
    EXPECT_FALSE(GetSceneManager().ContainsScene(scene));
}
} // namespace SceneLoadTesting

namespace SceneLoadTesting
{
TEST_F(SceneLoadTest, TheContentBuilderRefusesMalformedSourcesWithTheReason)
{
    // Each source breaks one rule, and the reason is a part of the message expected for it. The
    // repeated ID case, for example, gives ID 1 to two game objects.
    const struct
    {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"file": "x", "objects": [)", "JSON error at"},
        {R"({"objects": []})", "a source is"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "NoSuchClass"}]})", "unknown class"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "GameObject"}, {"id": 1, "class": "GameObject"}]})",
         "repeated ID"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "GameObject", "fields": {"m_Nope": 1}}]})", "has no field"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "GameObject", "fields": {"m_Layer": "four"}}]})",
         "a number is expected"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "Transform", "fields": {"m_LocalPosition": {"w": 1}}}]})",
         "no field w in m_LocalPosition"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "Transform", "gameObject": 5}]})", "names no object"},
        {R"({"file": "x", "objects": [{"id": 1, "class": "Transform", "fields": {"m_Father": {"file": 3}}}]})",
         "a reference is"},
    };
    for (const auto& c : cases)
    {
        // A fresh file and message per case, so that the text of an earlier refusal cannot satisfy
        // a later check.
        ContentFile file;
        std::string error;
        EXPECT_FALSE(BuildContentFile(c.json, file, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Nothing built is left behind.
    EXPECT_EQ(FindGameObject(""), nullptr);
}
// A stored hierarchy whose links loop or disagree is repaired as it loads, with one error each:
// otherwise the walks up (the root, the world matrix) or down (destruction, broadcasts) would
// never end, or would reach one transform twice.
TEST_F(SceneLoadTest, StoredParentLinksThatLoopOrDisagreeAreRepairedWithOneError)
{
    // The root counts follow from cutting the bad link. In the first case transforms 2 and 4 name
    // each other; with one link cut, one of them becomes a root beside the unlinked 6, which makes
    // 2. A loop of three becomes one chain with 1 root. In the last case the child is listed once
    // by the fields entry and once through its own parent entry.
    const struct
    {
        const char* what;
        const char* links; // the three transforms' (ids 2, 4, 6) link entries, spliced into the source
        size_t roots;
        const char* error;
    } cases[] = {
        {"two parent each other", R"("parent": 4 | "parent": 2 | )", 2, "Transform parent links loop"},
        {"one is its own parent", R"("parent": 2 | | )", 3, "Transform parent links loop"},
        {"three in a loop", R"("parent": 4 | "parent": 6 | "parent": 2)", 1, "Transform parent links loop"},
        {"a child lists its parent as its child", R"( | "parent": 2, "fields": {"m_Children": [{"id": 2}]} | )", 2,
         "CheckConsistency: Transform child has another parent"},
        {"a parent lists its child twice", R"("fields": {"m_Children": [{"id": 4}]} | "parent": 2 | )", 2,
         "CheckConsistency: Transform child is linked multiple times to parent"},
    };
    // Each case uses its own number for the file, the object names and the build index, such as
    // level10 with A10, B10 and C10, so names never match those of an earlier case.
    int level = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> links;
        std::string rest = c.links;
        // Cuts off the piece before each bar; the piece after the last bar is added below the
        // loop. Two bars give three pieces, and blank ones are kept so that the position still
        // tells which transform is meant.
        for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
            links.push_back(rest.substr(0, bar));
        links.push_back(rest);
        ASSERT_EQ(links.size(), 3u);
        const std::string file = "level" + std::to_string(level);
        std::string source = R"({"file": ")" + file + R"(", "objects": [)";
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = std::string(1, static_cast<char>('A' + i)) + std::to_string(level);
            // A blank piece adds nothing. Any other continues the JSON object of the transform and
            // so needs a comma in front.
            const std::string link = links[static_cast<size_t>(i)].find_first_not_of(' ') == std::string::npos
                                         ? ""
                                         : ", " + links[static_cast<size_t>(i)];
            // Round i writes game object 2i+1 and its transform 2i+2, so the transforms get the
            // IDs 2, 4 and 6 that the link entries refer to.
            source += (i > 0 ? ", " : "") + std::string(R"({"id": )") + std::to_string(2 * i + 1) +
                      R"(, "class": "GameObject", "name": ")" + name + R"(", "fields": {"m_IsActive": true}}, )" +
                      R"({"id": )" + std::to_string(2 * i + 2) + R"(, "class": "Transform", "gameObject": )" +
                      std::to_string(2 * i + 1) + link + "}";
        }
        source += "]}";
        WriteContent(source);
        // The log grows over the cases, so each one is measured against the count before its load.
        const size_t errorsBefore = ErrorLines().size();
        OrvaneScene* scene = GetSceneManager().LoadScene("Assets/Case.ext", file, "", OrvaneGUID(), level,
                                                         RuntimeSceneManager::kAdditive);
        ASSERT_NE(scene, nullptr);
        const std::vector<std::string> errors = ErrorLines();
        ASSERT_EQ(errors.size(), errorsBefore + 1) << source;
        EXPECT_NE(errors.back().find(c.error), std::string::npos) << errors.back();

        std::vector<Transform*> transforms;
        for (const char letter : {'A', 'B', 'C'})
        {
            Orvane::GameObject* go = FindGameObject(std::string(1, letter) + std::to_string(level));
            ASSERT_NE(go, nullptr) << letter;
            transforms.push_back(&go->GetComponentTransform());
        }
        size_t roots = 0;
        for (Transform* t : transforms)
        {
            int steps = 0;
            // Among three transforms a sound chain has at most 2 steps up. The bound ends the walk
            // at 4 steps if the links still loop, so the check below fails instead of the test
            // hanging.
            for (const Transform* up = t; up->GetParent() != nullptr && steps <= 3; up = up->GetParent())
                ++steps;
            ASSERT_LE(steps, 2) << "the parent chain loops";
            roots += t->GetParent() == nullptr ? 1 : 0;
            std::vector<const Transform*> seen;
            for (int i = 0; i < t->GetChildrenCount(); ++i)
            {
                const Transform& child = t->GetChild(i);
                // Both directions must agree: each listed child names this transform as its
                // parent, and none is listed twice.
                EXPECT_EQ(child.GetParent(), t);
                EXPECT_EQ(std::count(seen.begin(), seen.end(), &child), 0);
                seen.push_back(&child);
            }
        }
        EXPECT_EQ(roots, c.roots);
        // The scene keeps its own root count, which must match the repaired links.
        EXPECT_EQ(scene->GetRootCount(), c.roots);

        // All IDs are gathered before anything is destroyed, because destroying a root also
        // destroys its children and leaves the transform pointers dangling.
        std::vector<int> ids, rootIDs;
        for (Transform* t : transforms)
        {
            ids.push_back(t->GetGameObject().GetInstanceID());
            if (t->GetParent() == nullptr)
                rootIDs.push_back(ids.back());
        }
        for (const int id : rootIDs)
            DestroyObjectHighLevel(Object::IDToPointer(id));
        // Only roots were destroyed, so all three being gone shows that every transform could be
        // reached from a root through the child lists.
        for (const int id : ids)
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
        ++level;
    }
}
} // namespace SceneLoadTesting
