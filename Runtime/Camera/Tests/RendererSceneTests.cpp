/*
 * Drives the global renderer scene through adding, removing, visibility notification and
 * refreshing of dirty bounds, using renderers that record their handle and the calls they receive.
 * No culling runs here: a camera pass is imitated by invoking the after-culling callback with
 * hand-written index lists, and the scene answers it with became-visible calls. NotifyInvisible
 * then ends a frame and EndCameraRender carries out removals that were put off. Scene and
 * callbacks are global state, so the fixture resets both before and after each test.
 */
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Orvane::RendererScene;

// The scene moves its last node into a freed slot, so a handle can change after AddRenderer
// returned it; the override keeps the stored value current.
struct HandleRenderer : TestRenderer
{
    void NotifySceneHandleChange(int newHandle) override { handle = newHandle; }
    int handle = -1;
};

class RendererSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalCallbacks::ResetForTests();
        Orvane::DestroyRendererSceneForTests();
    }
    void TearDown() override
    {
        // The test body's local renderers are already destroyed when this runs, so the scene that
        // may still point at them is dropped without another pass.
        Orvane::DestroyRendererSceneForTests();
        GlobalCallbacks::ResetForTests();
    }
    RendererScene& Scene() { return Orvane::GetRendererScene(); }
    void AddAll(std::vector<HandleRenderer>& renderers)
    {
        // The scene keeps the raw pointers, so the vector must not grow afterwards. On an empty
        // scene the handles come out as 0, 1, 2 in vector order.
        for (HandleRenderer& r : renderers)
            r.handle = Scene().AddRenderer(&r);
    }
    // One camera's culling output with these dynamic nodes visible.
    static void ReportVisible(std::vector<int> dynamicVisible)
    {
        IndexList lists[kVisibleListCount];
        lists[kDynamicRenderers].indices = dynamicVisible.data();
        lists[kDynamicRenderers].size = static_cast<int>(dynamicVisible.size());
        // The pass culled this scene's own lists.
        RendererScene& scene = Orvane::GetRendererScene();
        RendererCullData data[kVisibleListCount];
        // Read afresh on each call because adding and removing change the counts. The scene takes
        // in visibility only for lists it recognises as its own.
        data[kStaticRenderers] =
            RendererCullData{scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
        data[kDynamicRenderers] = RendererCullData{scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                                   scene.GetDynamicObjectCount()};
        GlobalCallbacks::Get().afterCullingOutputReady.Invoke(static_cast<const IndexList*>(lists),
                                                              static_cast<const RendererCullData*>(data));
    }
};

TEST_F(RendererSceneTest, APassOverListsThatAreNotTheScenesLeavesItsVisibilityAlone)
{
    // Indices 0 and 1 also exist in the scene, so applying the foreign list blindly would mark
    // both nodes, and index 2 would run past the end.
    std::vector<HandleRenderer> renderers(2);
    AddAll(renderers);
    // Another pass's dynamic list of three nodes, all visible: indices the scene may not have.
    std::vector<SceneNode> nodes(3);
    std::vector<int> visible = {0, 1, 2};
    IndexList lists[kVisibleListCount];
    lists[kDynamicRenderers].indices = visible.data();
    lists[kDynamicRenderers].size = 3;
    RendererCullData data[kVisibleListCount];
    data[kDynamicRenderers] = RendererCullData{nullptr, nodes.data(), 3};
    GlobalCallbacks::Get().afterCullingOutputReady.Invoke(static_cast<const IndexList*>(lists),
                                                          static_cast<const RendererCullData*>(data));
    EXPECT_EQ(renderers[0].becameVisible, 0);
    EXPECT_EQ(Scene().GetVisibilityFlags(1), 0);
    // The same callback with the scene's own lists does get through, which shows that the silence
    // above was not due to a missing listener.
    ReportVisible({1});
    EXPECT_EQ(renderers[1].becameVisible, 1);
}

TEST_F(RendererSceneTest, AddingReadsBoundsAndLayerAndRemovingTheLastNodeOnlyShrinks)
{
    std::vector<HandleRenderer> renderers(3);
    renderers[2].layer = 9;
    // Placed before AddAll because adding is what reads the bounds; a later move would need
    // SetDirtyBounds.
    renderers[2].Place(Matrix4x4f().SetTranslate(Vector3f(3, 0, 0)));
    AddAll(renderers);
    EXPECT_EQ(renderers[2].handle, 2);
    EXPECT_EQ(Scene().GetDynamicObjectCount(), 3);
    EXPECT_EQ(Scene().GetDynamicSceneNodes()[2].layer, 9u);
    EXPECT_EQ(Scene().GetDynamicBoundingBoxes()[2].GetCenter().x, 3.0f);
    EXPECT_EQ(Scene().RemoveRenderer(2), &renderers[2]);
    EXPECT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(renderers[0].handle, 0);
    EXPECT_EQ(renderers[1].handle, 1);
}

TEST_F(RendererSceneTest, AnInvalidHandleIsRefusedWithAnError)
{
    std::vector<HandleRenderer> renderers(1);
    AddAll(renderers);
    CapturedLog log;
    // With one node the sole valid handle is 0. Here 1 is one past the end, and -1 is what
    // AddRenderer returns when it refuses.
    EXPECT_EQ(Scene().RemoveRenderer(1), nullptr);
    EXPECT_EQ(Scene().RemoveRenderer(-1), nullptr);
    EXPECT_EQ(log.Count("Invalid SceneHandle"), 2u);
    EXPECT_EQ(Scene().GetNodeCount(), 1);
}

TEST_F(RendererSceneTest, ASlotRefilledByTheLastNodeKeepsOnlyItsVisibleBit)
{
    std::vector<HandleRenderer> renderers(3);
    AddAll(renderers);
    ReportVisible({2});
    EXPECT_EQ(renderers[2].becameVisible, 1);
    Scene().NotifyInvisible(); // node 2: visible last frame
    EXPECT_EQ(Scene().GetVisibilityFlags(2), RendererScene::kVisibleLastFrame);
    // Node 2 is the last, so it moves into slot 0. Its flag arrives as visible this frame instead
    // of the visible last frame it held in slot 2.
    Scene().RemoveRenderer(0);
    EXPECT_EQ(renderers[2].handle, 0);
    EXPECT_EQ(Scene().GetNode(0).renderer, &renderers[2]);
    EXPECT_EQ(Scene().GetVisibilityFlags(0), RendererScene::kVisibleThisFrame);
    // Seen again: the moved node gets a fresh became-visible call.
    ReportVisible({0});
    EXPECT_EQ(renderers[2].becameVisible, 2);
}

TEST_F(RendererSceneTest, RemovalWhileBlockedDisablesAndEndCameraRenderRemovesHighestFirst)
{
    std::vector<HandleRenderer> renderers(5);
    AddAll(renderers);
    Scene().SetPreventAddRemoveRenderer(true);
    HandleRenderer late;
    EXPECT_EQ(Scene().AddRenderer(&late), -1);
    // While blocked, a removal still returns the renderer, but the node stays in place with its
    // disable flag set, so indices held by a running pass keep their meaning.
    EXPECT_EQ(Scene().RemoveRenderer(1), &renderers[1]);
    EXPECT_EQ(Scene().RemoveRenderer(4), &renderers[4]); // the last node
    EXPECT_EQ(Scene().GetNodeCount(), 5);
    EXPECT_TRUE(Scene().GetNode(1).disable);
    EXPECT_TRUE(Scene().GetNode(4).disable);
    Scene().SetPreventAddRemoveRenderer(false);
    // Removing 4 just shrinks the list to four nodes; removing 1 then moves node 3 into its slot.
    // Lowest first would put the pending node 4 into slot 1 and leave its recorded handle 4
    // pointing past the end.
    Scene().EndCameraRender();
    ASSERT_EQ(Scene().GetNodeCount(), 3);
    // 4 went first, so node 3 (not the pending 4) filled slot 1.
    EXPECT_EQ(Scene().GetNode(0).renderer, &renderers[0]);
    EXPECT_EQ(Scene().GetNode(1).renderer, &renderers[3]);
    EXPECT_EQ(Scene().GetNode(2).renderer, &renderers[2]);
    EXPECT_EQ(renderers[3].handle, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Scene().GetNode(i).disable);
}

TEST_F(RendererSceneTest, ANodeSeenByTwoCamerasBecomesVisibleOnceAndInvisibleOnce)
{
    std::vector<HandleRenderer> renderers(2);
    AddAll(renderers);
    ReportVisible({0});
    ReportVisible({0, 1});
    EXPECT_EQ(renderers[0].becameVisible, 1);
    EXPECT_EQ(renderers[1].becameVisible, 1);
    Scene().NotifyInvisible();
    // Only node 1 is seen in the second frame, so the next NotifyInvisible finds node 0 unseen for
    // a whole frame and tells it once.
    ReportVisible({1});
    EXPECT_EQ(renderers[1].becameVisible, 1); // still visible: no new call
    Scene().NotifyInvisible();
    EXPECT_EQ(renderers[0].becameInvisible, 1);
    EXPECT_EQ(renderers[1].becameInvisible, 0);
    EXPECT_FALSE(Scene().IsAddRemoveBlocked());
}

TEST_F(RendererSceneTest, DirtyBoundsAreReadAgainBeforeCulling)
{
    std::vector<HandleRenderer> renderers(2);
    AddAll(renderers);
    renderers[1].Place(Matrix4x4f().SetTranslate(Vector3f(0, 7, 0)));
    // This only marks the node: the stored box keeps its old centre, y = 0, until the
    // recalculation reads the renderer again.
    Scene().SetDirtyBounds(1);
    EXPECT_EQ(Scene().GetDynamicBoundingBoxes()[1].GetCenter().y, 0.0f);
    Scene().RecalculateDirtyBounds();
    EXPECT_EQ(Scene().GetDynamicBoundingBoxes()[1].GetCenter().y, 7.0f);
    EXPECT_FALSE(Scene().GetNode(1).dirtyBounds);
}
} // namespace

// A became-visible handler that removes and destroys another renderer while the pass holds
// the scene: the removed node is told nothing more, neither in this pass nor when it would
// become invisible (a call through its pointer would reach freed memory; ASan).
TEST_F(RendererSceneTest, ARendererRemovedAndDestroyedByAHandlerIsNeverCalledAgain)
{
    struct Remover : HandleRenderer
    {
        void RendererBecameVisible() override
        {
            HandleRenderer::RendererBecameVisible();
            if (victim != nullptr)
            {
                // The handle is read before the delete, and victim is cleared so that a second
                // became-visible call cannot delete twice.
                Orvane::GetRendererScene().RemoveRenderer(victim->handle);
                delete victim;
                victim = nullptr;
            }
        }
        HandleRenderer* victim = nullptr;
    };
    Remover first;
    // Allocated with new because the handler of the first renderer deletes it.
    auto* second = new HandleRenderer;
    first.handle = Scene().AddRenderer(&first);
    second->handle = Scene().AddRenderer(second);
    first.victim = second;
    Scene().NotifyInvisible();
    // The first renderer comes earlier in the list, so its handler destroys the second before that
    // one's turn in the same pass.
    ReportVisible({first.handle, second->handle});
    EXPECT_EQ(first.becameVisible, 1);
    Scene().NotifyInvisible();
    Scene().EndCameraRender();
    EXPECT_EQ(Scene().GetNodeCount(), 1);
    EXPECT_EQ(Scene().GetNode(0).renderer, &first);
    // The renderer is a local that dies before TearDown destroys the scene, so its node is taken
    // out here.
    Scene().RemoveRenderer(first.handle);
}
