// Visibility culling of the animator: which renderers it listens to, how their events set its
// flag, and the catch-up evaluation that waits until the renderer scene's culling has ended.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

namespace AnimatorVisibilityTests
{
// Checks how an animator follows the visibility of the renderers below it and when it catches up
// on evaluation. Tests send visible and invisible events straight from a renderer or through a
// simulated culling pass, then read the animator's renderer list, visible flag and queued state. A
// renderer has to be in the renderer scene before such a pass, which addresses it by scene handle.
// The event itself only queues a catch-up, which runs later from the culling callback, so flag and
// evaluation change at different moments.
class AnimatorVisibilityTest : public AnimatorTesting::AnimatorTest
{
protected:
    MeshRenderer& AddRendererChild(Animator& animator, const char* name)
    {
        Orvane::GameObject& go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", "MeshRenderer", nullptr);
        go.GetComponentTransform().SetParent(&animator.GetGameObject().GetComponentTransform(),
                                             Transform::kLocalPositionStays);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.UpdateRenderer(); // into the renderer scene now, as the frame's update pass would
        return renderer;
    }
    // One culling pass of the renderer scene that finds these renderers visible.
    static void CullWithVisible(std::vector<Renderer*> visible)
    {
        Orvane::RendererScene& scene = Orvane::GetRendererScene();
        std::vector<int> dynamicIndices;
        // Handles count the static objects first and then the dynamic ones, while the dynamic list
        // counts from 0. With 3 static objects, handle 5 becomes index 2. The renderers passed in
        // must therefore be dynamic.
        for (Renderer* renderer : visible)
            dynamicIndices.push_back(renderer->GetSceneHandle() - scene.GetStaticObjectCount());
        IndexList lists[kVisibleListCount];
        lists[kDynamicRenderers].indices = dynamicIndices.data();
        lists[kDynamicRenderers].size = int(dynamicIndices.size());
        RendererCullData data[kVisibleListCount];
        data[kStaticRenderers] =
            RendererCullData{scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
        data[kDynamicRenderers] = RendererCullData{scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                                   scene.GetDynamicObjectCount()};
        // The callbacks run inside Invoke, so the pointers to these local arrays and to
        // dynamicIndices need to stay valid only until it returns.
        GlobalCallbacks::Get().afterCullingOutputReady.Invoke(static_cast<const IndexList*>(lists),
                                                              static_cast<const RendererCullData*>(data));
    }
    // A playing animator with data in culling mode 2 and one renderer below it.
    Animator& PlayingCulledAnimator(MeshRenderer*& renderer)
    {
        Animator& animator = MakeBoundAnimator(false, m_Fake);
        // The child exists before the mode changes, because switching to a culled mode collects
        // the renderers below the animator.
        renderer = &AddRendererChild(animator, "body");
        animator.SetCullingMode(Animator::kCullingModeCullCompletely);
        WarmUp(); // the controller playable plays from the assignment on
        // Mode 0 had made it visible, and a listed renderer's events alone change that.
        renderer->RendererBecameInvisible();
        return animator;
    }

    AnimatorTesting::FakeControllerPlayable m_Fake;
};

TEST_F(AnimatorVisibilityTest, AlwaysAnimateListensToNothingAndStaysVisible)
{
    Animator& animator = MakeAnimator();
    MeshRenderer& renderer = AddRendererChild(animator, "body");
    animator.InitializeVisibilityCulling();
    EXPECT_TRUE(animator.GetRenderersVisible());
    EXPECT_TRUE(animator.GetContainedRenderers().empty());
    // The animator did not register with this renderer, so the event cannot reach it and the flag
    // stays true.
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(animator.GetRenderersVisible());
}

TEST_F(AnimatorVisibilityTest, CulledModesListTheRenderersDepthFirstAndFollowTheirEvents)
{
    Animator& animator = MakeAnimator();
    MeshRenderer& first = AddRendererChild(animator, "first");
    MeshRenderer& second = AddRendererChild(animator, "second");
    // Created last but parented under first, so the expected order first, nested, second comes
    // from walking the hierarchy and not from the order of creation.
    Orvane::GameObject& nested = CreateGameObjectWithHideFlags("nested", true, 0, "Transform", "MeshRenderer", nullptr);
    nested.GetComponentTransform().SetParent(&first.GetGameObject().GetComponentTransform(),
                                             Transform::kLocalPositionStays);
    nested.QueryComponent<MeshRenderer>()->UpdateRenderer();
    animator.SetCullingMode(Animator::kCullingModeCullUpdateTransforms);
    const dynamic_array<PPtr<Renderer>>& listed = animator.GetContainedRenderers();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(static_cast<Renderer*>(listed[0]), &first);
    EXPECT_EQ(static_cast<Renderer*>(listed[1]), nested.QueryComponent<MeshRenderer>());
    EXPECT_EQ(static_cast<Renderer*>(listed[2]), &second);
    ASSERT_TRUE(first.IsInScene());

    // The flag holds as long as one listed renderer is visible, so an invisible event has to
    // consider the others before it clears the flag.
    first.RendererBecameVisible();
    EXPECT_TRUE(animator.GetRenderersVisible());
    second.RendererBecameVisible();
    first.RendererBecameInvisible();
    EXPECT_TRUE(animator.GetRenderersVisible()); // the second still shows
    second.RendererBecameInvisible();
    EXPECT_FALSE(animator.GetRenderersVisible());

    // Returning to this mode empties the list and raises the flag, although no listed renderer is
    // visible at this point.
    animator.SetCullingMode(Animator::kCullingModeAlwaysAnimate);
    EXPECT_TRUE(animator.GetContainedRenderers().empty());
    first.RendererBecameInvisible(); // no longer heard
    EXPECT_TRUE(animator.GetRenderersVisible());
}

TEST_F(AnimatorVisibilityTest, CullingCompletelyWithoutRenderersLeavesTheAnimatorInvisible)
{
    Animator& animator = MakeAnimator();
    animator.SetCullingMode(Animator::kCullingModeCullCompletely);
    EXPECT_FALSE(animator.GetRenderersVisible());
    EXPECT_TRUE(animator.GetContainedRenderers().empty());
}

TEST_F(AnimatorVisibilityTest, DestroyingTheLastVisibleRendererMakesTheAnimatorInvisible)
{
    Animator& animator = MakeAnimator();
    MeshRenderer& renderer = AddRendererChild(animator, "body");
    animator.SetCullingMode(Animator::kCullingModeCullUpdateTransforms);
    renderer.RendererBecameVisible();
    ASSERT_TRUE(animator.GetRenderersVisible());
    // The test sends no invisible event: the destruction itself takes the renderer off the list
    // and makes the animator work out its flag again.
    DestroyObjectHighLevel(&renderer.GetGameObject());
    EXPECT_FALSE(animator.GetRenderersVisible());
    EXPECT_TRUE(animator.GetContainedRenderers().empty());
}

TEST_F(AnimatorVisibilityTest, ARendererAddedToTheAnimatorsObjectIsListedAtOnce)
{
    Animator& animator = MakeAnimator();
    animator.SetCullingMode(Animator::kCullingModeCullUpdateTransforms);
    EXPECT_TRUE(animator.GetContainedRenderers().empty());
    // The mode is already set and InitializeVisibilityCulling is not called again, so adding the
    // component is what refreshes the list.
    ASSERT_NE(AddComponent(animator.GetGameObject(), "MeshRenderer"), nullptr);
    EXPECT_EQ(animator.GetContainedRenderers().size(), 1u);
}

TEST_F(AnimatorVisibilityTest, BecomingVisibleInAPausedFrameOnlySetsTheFlag)
{
    MeshRenderer* renderer = nullptr;
    Animator& animator = PlayingCulledAnimator(renderer);
    GetTimeManager().SetTimeScale(0.0f); // paused: the frame's delta time is 0
    Frame(0.02);
    ASSERT_EQ(GetTimeManager().GetDeltaTime(), 0.0f);
    // With a delta time of 0 the event raises the flag but queues no evaluation. The same event in
    // a running frame does queue one, as the test with the destroyed animator shows.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.GetRenderersVisible());
    EXPECT_FALSE(animator.IsVisibilityCatchUpQueued());
    GetTimeManager().SetTimeScale(1.0f);
    animator.Stop();
}

// Seen from inside the scene's loop, right after the animator heard the renderer.
struct InsideCulling
{
    Animator* animator = nullptr;
    // The three defaults are the opposite of what the test expects, so a listener that is never
    // called fails every check instead of passing by accident.
    bool queued = false;
    bool firstEvalSet = true;
    bool blocked = false;
};
// Copies the values at the moment of the event, because by the time CullWithVisible returns the
// queue has been drained and FirstEval is set again. The user data is the InsideCulling record
// handed to AddEvent.
void LookInsideCulling(void* userData, void*, int eventCode)
{
    auto& seen = *static_cast<InsideCulling*>(userData);
    if (eventCode != kBecameVisibleEvent)
        return;
    seen.queued = seen.animator->IsVisibilityCatchUpQueued();
    seen.firstEvalSet = seen.animator->GetAvatarDataSet().m_AvatarMemory->m_FirstEval;
    seen.blocked = Orvane::GetRendererScene().IsAddRemoveBlocked();
}

TEST_F(AnimatorVisibilityTest, TheCatchUpOfARendererBecomingVisibleRunsAfterTheCullingLoopInTheSameFrame)
{
    MeshRenderer* renderer = nullptr;
    Animator& animator = PlayingCulledAnimator(renderer);
    Frame(0.02);
    ASSERT_FALSE(animator.GetRenderersVisible());
    // The catch-up sets FirstEval, so clearing it first makes the evaluation detectable: still
    // false inside the loop, true after the pass.
    animator.GetAvatarDataSet().m_AvatarMemory->m_FirstEval = false;
    InsideCulling seen{&animator};
    // Listeners run newest first: the animator listens again after this one, so it hears first.
    renderer->AddEvent(&LookInsideCulling, &seen);
    animator.InitializeVisibilityCulling();
    // Counted before the pass, since queuing adds the drain to this very callback list while the
    // list is being invoked.
    const uint32_t callbacks = GlobalCallbacks::Get().afterCullingOutputReady.GetNumRegistered();

    CullWithVisible({renderer});
    // Adding to and removing from the scene are blocked while it loops over its renderers. At that
    // moment the catch-up is queued but FirstEval is still false, so nothing has been evaluated
    // yet.
    EXPECT_TRUE(seen.blocked);
    EXPECT_TRUE(seen.queued);
    EXPECT_FALSE(seen.firstEvalSet);
    // Drained by the same pass once the scene's loop was done.
    EXPECT_TRUE(animator.GetRenderersVisible());
    EXPECT_FALSE(animator.IsVisibilityCatchUpQueued());
    EXPECT_TRUE(animator.GetAvatarDataSet().m_AvatarMemory->m_FirstEval);
    EXPECT_FALSE(animator.GetAvatarDataSet().m_AvatarMemory->m_SkeletonPoseOutputReady);

    // The next frame's animation stage takes the drain off the list again.
    EXPECT_EQ(GlobalCallbacks::Get().afterCullingOutputReady.GetNumRegistered(), callbacks + 1);
    Frame(0.02);
    EXPECT_EQ(GlobalCallbacks::Get().afterCullingOutputReady.GetNumRegistered(), callbacks);
    // The record lives on the stack, so the listener has to go before the test returns; a later
    // event would write to a dead object.
    renderer->RemoveEvent(&LookInsideCulling, &seen);
    animator.Stop();
}

TEST_F(AnimatorVisibilityTest, AnAnimatorDestroyedWhileQueuedIsSkipped)
{
    MeshRenderer* renderer = nullptr;
    Animator& animator = PlayingCulledAnimator(renderer);
    Frame(0.02);
    renderer->RendererBecameVisible(); // outside culling: queued all the same
    ASSERT_TRUE(animator.IsVisibilityCatchUpQueued());
    animator.Stop();
    // Destroys the component while its object and renderer live on and its queue entry is pending.
    // The reference is dead from here, so the drain below is called as a static method.
    DestroyObjectHighLevel(&animator);
    Animator::RunQueuedVisibilityCatchUps(); // nothing left to run, nothing read
}

TEST_F(AnimatorVisibilityTest, AnimatedRenderersAreListedOncePerRunOfTheirCurves)
{
    Animator& animator = MakeAnimator();
    MeshRenderer& a = AddRendererChild(animator, "a");
    MeshRenderer& b = AddRendererChild(animator, "b");
    OrvaneEngine::Animation::BoundCurve curves[5];
    // Runs are told apart by comparing neighbours, not by remembering every renderer seen: a, a,
    // b, a gives a, b, a, so a is listed twice. The fifth curve targets b but has another bind
    // type; if it counted, there would be a fourth entry.
    Object* targets[5] = {&a, &a, &b, &a, &b};
    const int types[5] = {kRendererMaterialPropertyBinding, kRendererMaterialPropertyBinding,
                          kRendererMaterialPropertyBinding, kRendererMaterialPropertyBinding, 5};
    for (int i = 0; i < 5; ++i)
    {
        curves[i].bindType = types[i];
        curves[i].targetObject = targets[i];
    }
    OrvaneEngine::Animation::AnimatorGenericBindingConstant generic{};
    generic.genericBindingsSize = 5;
    // Only a pointer is stored here and in bindings below, so curves and generic have to live
    // until CollectAnimatedRenderers returns.
    generic.genericBindings = curves;
    Animator::BindingsDataSet bindings;
    bindings.m_GenericBindingConstant = &generic;
    animator.CollectAnimatedRenderers(bindings);
    const dynamic_array<PPtr<Renderer>>& listed = animator.GetAnimatedRenderers();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(static_cast<Renderer*>(listed[0]), &a);
    EXPECT_EQ(static_cast<Renderer*>(listed[1]), &b);
    EXPECT_EQ(static_cast<Renderer*>(listed[2]), &a);
    animator.ClearRelatedPropertyBlocks();
    EXPECT_TRUE(animator.GetAnimatedRenderers().empty());
}
} // namespace AnimatorVisibilityTests
