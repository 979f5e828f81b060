// Visibility culling of the animator: the renderers under it tell it through their object
// events whether any of them is visible, and an animator in culling mode 1 or 2 skips work while
// none is. A renderer that becomes visible during culling only sets the flag and queues the
// animator: its catch-up evaluation runs scripts, which must not run (nor destroy renderers)
// while the renderer scene walks its nodes, so the queue is drained once culling has ended.
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/torvik/animation/avatar.h"

#include <algorithm>
#include <vector>

namespace
{
void AnimatorVisibilityCallback(void* userData, void* sender, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventCode)
    {
    case kBecameVisibleEvent:
        animator.SetVisibleRenderers(true);
        return;
    case kBecameInvisibleEvent:
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
        return;
    case kWillDestroyEvent:
        animator.RemoveContainedRenderer(static_cast<Object*>(sender));
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
        return;
    default:
        return;
    }
}

// Animators whose renderers became visible this frame, by instance ID: an animator destroyed
// while queued resolves to nothing and is skipped.
std::vector<int>& QueuedCatchUps()
{
    static std::vector<int> s_Queue;
    return s_Queue;
}

void RunQueuedCatchUpsAfterCulling(const IndexList*, const RendererCullData*)
{
    Animator::RunQueuedVisibilityCatchUps();
}

float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

void Animator::InitializeVisibilityCulling()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    ClearContainedRenderers();
    if (m_CullingMode == kCullingModeAlwaysAnimate)
    {
        m_RenderersVisible = true;
        return;
    }
    Transform* root = GetTransformPtr();
    if (root == nullptr)
        return;
    dynamic_array<Renderer*> found(kMemTempAlloc);
    CollectRenderersInHierarchy(*root, found);
    for (Renderer* renderer : found)
    {
        m_ContainedRenderers.push_back(PPtr<Renderer>(renderer));
        renderer->AddEvent(&AnimatorVisibilityCallback, this);
    }
    // Listed renderers report through their events; with none the animator stays invisible.
    if (m_ContainedRenderers.empty())
        m_RenderersVisible = IsAnyRendererVisible();
}

void Animator::ClearContainedRenderers()
{
    for (const PPtr<Renderer>& entry : m_ContainedRenderers)
        if (Renderer* renderer = entry)
            renderer->RemoveEvent(&AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

void Animator::RemoveContainedRenderer(Object* renderer)
{
    const int id = renderer != nullptr ? renderer->GetInstanceID() : 0;
    for (size_t i = 0; i < m_ContainedRenderers.size(); ++i)
    {
        if (m_ContainedRenderers[i].GetInstanceID() != id)
            continue;
        m_ContainedRenderers[i] = m_ContainedRenderers.back();
        m_ContainedRenderers.pop_back();
        return;
    }
}

bool Animator::IsAnyRendererVisible() const
{
    for (const PPtr<Renderer>& entry : m_ContainedRenderers)
    {
        const Renderer* renderer = entry;
        if (renderer != nullptr && renderer->IsInScene() && renderer->IsVisibleInScene())
            return true;
    }
    return false;
}

void Animator::SetVisibleRenderers(bool visible)
{
    const bool becameVisible = visible && !m_RenderersVisible;
    m_RenderersVisible = visible;
    if (!becameVisible || !IsWorldPlaying() || FrameDeltaTime() == 0.0f || m_Controller == nullptr)
        return;
    const int id = GetInstanceID();
    std::vector<int>& queue = QueuedCatchUps();
    if (std::find(queue.begin(), queue.end(), id) != queue.end())
        return;
    queue.push_back(id);
    // Registered while the scene's own culling callback runs, so it runs right after it in the
    // same pass; the frame's animation stage takes it off again.
    CallbackArrayBase<void (*)(const IndexList*, const RendererCullData*)>& after =
        GlobalCallbacks::Get().afterCullingOutputReady;
    if (!after.IsRegistered(&RunQueuedCatchUpsAfterCulling))
        after.Register(&RunQueuedCatchUpsAfterCulling);
}

bool Animator::IsVisibilityCatchUpQueued() const
{
    const std::vector<int>& queue = QueuedCatchUps();
    return std::find(queue.begin(), queue.end(), GetInstanceID()) != queue.end();
}

void Animator::RunQueuedVisibilityCatchUps()
{
    std::vector<int>& queue = QueuedCatchUps();
    // One at a time from the front: a catch-up runs scripts, which may queue or destroy others.
    while (!queue.empty())
    {
        const int id = queue.front();
        queue.erase(queue.begin());
        Animator* animator = dynamic_object_cast<Animator>(Object::IDToPointer(id));
        if (animator == nullptr || !animator->m_RenderersVisible || !animator->Prepare())
            continue;
        torvik::animation::AvatarMemory& memory = *animator->m_AvatarDataSet.m_AvatarMemory;
        const bool runFK = animator->m_CullingMode == kCullingModeCullCompletely || memory.m_FirstEval;
        memory.m_FirstEval = true;
        memory.m_SkeletonPoseOutputReady = false;
        animator->CatchUpAfterBecomingVisible(runFK);
    }
}

void Animator::UnregisterVisibilityCatchUpCallback()
{
    if (QueuedCatchUps().empty())
        GlobalCallbacks::Get().afterCullingOutputReady.Unregister(&RunQueuedCatchUpsAfterCulling);
}

void Animator::CancelVisibilityCatchUp()
{
    std::vector<int>& queue = QueuedCatchUps();
    queue.erase(std::remove(queue.begin(), queue.end(), GetInstanceID()), queue.end());
}

// ---- Animated renderers ----

void Animator::CollectAnimatedRenderers(const BindingsDataSet& bindings)
{
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* generic = bindings.m_GenericBindingConstant;
    if (generic == nullptr)
        return;
    const Object* previous = nullptr;
    for (uint32_t i = 0; i < generic->genericBindingsSize; ++i)
    {
        const OrvaneEngine::Animation::BoundCurve& curve = generic->genericBindings[i];
        if (curve.bindType != kRendererMaterialPropertyBinding || curve.targetObject == previous)
            continue;
        previous = curve.targetObject;
        m_AnimatedRenderers.push_back(PPtr<Renderer>(static_cast<Renderer*>(curve.targetObject)));
    }
}

void Animator::ClearRelatedPropertyBlocks()
{
    for (const PPtr<Renderer>& entry : m_AnimatedRenderers)
        if (Renderer* renderer = entry)
            renderer->ClearCustomProperties();
    m_AnimatedRenderers.clear();
}

void Animator::OnAddComponent(Object* component)
{
    if (component != nullptr && component->IsDerivedFrom(Renderer::kClassID))
        InitializeVisibilityCulling();
}

void Animator::CatchUpAfterBecomingVisible(bool runFK)
{
    if (m_Controller == nullptr)
        return;
    m_Controller->Tick(FrameDeltaTime());
    EvaluateAlone(runFK, true);
}
