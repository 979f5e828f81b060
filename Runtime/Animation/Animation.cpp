/*
 * Plays legacy animation clips on a game object by keeping one AnimationState per attached clip
 * and blending the enabled ones into a pose. States are built lazily from the clip list on first
 * lookup; play, fade and blend calls then only set weights, fades and enabled flags on them.
 * UpdateAnimation does the work later: it syncs layers, advances states, frees those marked for
 * deletion, starts queued clones and samples the pose. A component sits in at most one of the
 * AnimationManager's lists, and renderer visibility events can take it out or put it back. Queue
 * entries and active-state slots point into the state list, which owns the states.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipUtility.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

ORVANE_IMPLEMENT_OBJECT(Animation, true)

namespace
{
// Weights at or below this contribute nothing: it decides whether a state samples and also keeps
// SyncLayerTime from dividing by a near-zero weight sum.
constexpr float kSampledWeight = 0.0001f;
// Fades this short or shorter switch weights at once instead of ramping them.
constexpr float kFadeThreshold = 0.001f;

double CurrentAnimationTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool SamplesPose(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kSampledWeight;
}

// Stored culling types 2 and 3 are older names of type 1; anything else outside 0-3 is refused
// in favour of always animating.
int ReadCullingType(int type)
{
    if (type == 2 || type == 3)
        return 1;
    if (type == 0 || type == 1)
        return type;
    ErrorString(Format("Animation culling type %d is unknown; the component animates always.", type).c_str());
    return 0;
}
void AnimationVisibilityCallback(void* userData, void* sender, int eventType)
{
    // The component registers itself as userData, so every registration has to be taken back
    // before the component dies.
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventType)
    {
    // One visible renderer settles the matter, so no scan is needed here. Losing one does not,
    // since another may still be in view, so the case below asks them all.
    case kBecameVisibleEvent:
        animation.SetVisibleInternal(true);
        return;
    case kBecameInvisibleEvent:
        animation.CheckRendererVisibleState();
        return;
    // The renderer leaves the list before the visibility scan, so the scan never queries an object
    // that is being destroyed. The sender has to be an Object pointer for the comparison in
    // RemoveContainedRenderer to match.
    case kWillDestroyEvent:
        animation.RemoveContainedRenderer(static_cast<Object*>(sender));
        animation.CheckRendererVisibleState();
        return;
    default:
        return;
    }
}
} // namespace

void RegisterClass_Animation()
{
    RegisterInitializeClassCallback(Animation::kClassID, &Animation::RegisterClass, &Animation::InitializeClass,
                                    nullptr, &Animation::CleanupClass);
}

void Animation::InitializeClass()
{
    // Data stored under the first name is accepted for the second. The visibility flag has since
    // given way to the culling type; Transfer still reads it under its second name to convert old
    // data.
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    AnimationManager::InitializeClass();
}

void Animation::CleanupClass()
{
    AnimationManager::CleanupClass();
}

Animation::Animation(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animation::~Animation()
{
    // Repeats the release done by MainThreadCleanup for a component destroyed without it. After a
    // cleanup the renderer and state lists are already empty, so neither is released twice.
    m_AnimationManagerNode.RemoveFromList();
    ClearContainedRenderers();
    ReleaseAnimationStates();
}

// ---- Life cycle ----

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Normalising again after Transfer does no harm, because 0 and 1 map to themselves.
    m_CullingType = ReadCullingType(m_CullingType);
    ClearContainedRenderers();
    // Without states this can wait: BuildAnimationStates gathers the renderers itself once it has
    // made them.
    if (m_CullingType == 1 && !m_States.empty())
        RecomputeContainedRenderers();
    // Automatic playback needs one of these mode bits, an active game object and a playing world.
    // Play looks up the default clip's state, which builds the states if there are none yet.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0 && m_PlayAutomatically && GetGameObjectPtr() != nullptr &&
        GetGameObject().IsActive() && IsWorldPlaying())
        Play(kPlayAllLayers);
}

void Animation::Deactivate(Orvane::DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    // Stopping does not free any state, so this may run from a receiver inside the UpdateAnimation
    // walk, which returns as soon as it sees the object inactive.
    Stop();
    // Emptying the bindings and raising kDirtyRebuild belong together: the flag records that they
    // have to be made anew.
    m_BoundCurves.clear();
    m_DirtyFlags |= kDirtyRebuild;
}

void Animation::MainThreadCleanup()
{
    RemoveFromManager();
    ClearContainedRenderers();
    ReleaseAnimationStates();
    m_BoundCurves.clear();
    Behaviour::MainThreadCleanup();
}

void Animation::AddToManager()
{
    // Unlinking first makes the call repeatable and lets it act as a re-evaluation: a component
    // that no longer qualifies ends up in no list.
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // Outside play the component is listed whatever its enabled flag, states or visibility.
    if (!IsWorldPlaying())
    {
        manager->GetFrameList().push_back(m_AnimationManagerNode);
        return;
    }
    // In play, a component without states is left out, so BuildAnimationStates calls this again
    // after filling the list. Visibility counts only when the culling type is not 0.
    if (!GetEnabled() || m_States.empty() || !(m_Visible || m_CullingType == 0))
        return;
    (m_AnimatePhysics ? manager->GetFixedList() : manager->GetFrameList()).push_back(m_AnimationManagerNode);
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value;
    AnimationManager* manager = GetAnimationManagerPtr();
    // A component that is not listed needs no move; AddToManager reads the new flag when it next
    // lists it.
    if (manager == nullptr || !m_AnimationManagerNode.IsInList())
        return;
    m_AnimationManagerNode.RemoveFromList();
    (value ? manager->GetFixedList() : manager->GetFrameList()).push_back(m_AnimationManagerNode);
}

void Animation::ReleaseAnimationStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    // Queue entries and active slots hold plain pointers to the states just deleted, so they have
    // to be emptied with them.
    m_Queue.clear();
    std::fill(std::begin(m_ActiveStates), std::end(m_ActiveStates), nullptr);
    m_ActiveStateCount = 0;
}

// ---- Culling ----

void Animation::SetCullingType(int type)
{
    // The older names are folded into type 1, as they are when reading stored data.
    if (type == 2 || type == 3)
        type = 1;
    // Leaving type 0 unlists the component; going from 0 to 1 with states, the recompute below
    // lists it again only if one of its renderers is visible.
    if (m_CullingType == 0 && type != 0)
        RemoveFromManager();
    if (m_CullingType == 1 && type != 1)
        ClearContainedRenderers();
    // Has to be stored before the calls below, because AddToManager decides by m_CullingType.
    m_CullingType = type;
    if (type == 0 && !m_AnimationManagerNode.IsInList())
        AddToManager();
    else if (type == 1 && !m_States.empty())
        RecomputeContainedRenderers();
}

void Animation::ClearContainedRenderers()
{
    // Each renderer holds this component's address as callback data; a registration left behind
    // would call into a freed component.
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&AnimationVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

void Animation::RemoveContainedRenderer(Object* renderer)
{
    for (size_t i = 0; i < m_ContainedRenderers.size(); ++i)
    {
        if (static_cast<Object*>(m_ContainedRenderers[i]) != renderer)
            continue;
        // The order of the list carries no meaning, so the last entry fills the hole. The callback
        // is not unregistered here, because the caller is that callback, reacting to the
        // renderer's own destruction.
        m_ContainedRenderers[i] = m_ContainedRenderers.back();
        m_ContainedRenderers.pop_back();
        return;
    }
}

void Animation::RecomputeContainedRenderers()
{
    // Dropping the old registrations first keeps a renderer that is found again from being
    // registered twice.
    ClearContainedRenderers();
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
    if (root == nullptr)
        return;
    dynamic_array<Renderer*> found(kMemTempAlloc);
    CollectRenderersInHierarchy(*root, found);
    for (Renderer* renderer : found)
    {
        renderer->AddEvent(&AnimationVisibilityCallback, this);
        m_ContainedRenderers.push_back(renderer);
    }
    // With no renderers in the hierarchy the scan finds none visible, so a component of culling
    // type 1 counts as invisible and is not listed in play.
    CheckRendererVisibleState();
}

void Animation::CheckRendererVisibleState()
{
    const bool visible = std::any_of(m_ContainedRenderers.begin(), m_ContainedRenderers.end(),
                                     [](const Renderer* r) { return r->IsVisibleInScene(); });
    SetVisibleInternal(visible);
}

void Animation::SetVisibleInternal(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Compared with the state after AddToManager, so that only a newly listed component is updated
    // at once; one that was already listed gets its regular update.
    const bool wasInList = m_AnimationManagerNode.IsInList();
    AddToManager();
    // Brought up to date at once: its time stood still while it was culled.
    if (!wasInList && m_AnimationManagerNode.IsInList())
        UpdateAnimation(CurrentAnimationTime());
}

// ---- States ----

AnimationClip* Animation::GetClipLegacyWarning(AnimationClip* clip)
{
    if (clip == nullptr)
        return nullptr;
    if (!clip->IsLegacy())
    {
        const std::string message =
            Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                   clip->GetName(), GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "");
        DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, clip->GetInstanceID());
        return nullptr;
    }
    return clip;
}

int Animation::ResolveWrapMode(AnimationClip& clip) const
{
    // A non-zero mode on the clip wins; 0 defers to the component's mode.
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
}

void Animation::BuildAnimationStates()
{
    ReleaseAnimationStates();
    const double now = CurrentAnimationTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        // Null and non-legacy entries are skipped. If every entry is skipped, m_States stays empty
        // and the next lookup tries again, repeating the warnings.
        AnimationClip* clip = GetClipLegacyWarning(reference);
        if (clip == nullptr)
            continue;
        auto* state = new AnimationState();
        state->Init(clip->GetName(), clip, now, ResolveWrapMode(*clip), false);
        m_States.push_back(state);
    }
    // The states have to exist by now: gathering renderers can list the component, which requires
    // a non-empty state list, and update it immediately.
    if (m_CullingType == 1)
        RecomputeContainedRenderers();
    m_DirtyFlags |= kDirtyRebuild | kDirtySort;
    AddToManager();
}

void Animation::BuildAnimationStatesIfNeeded()
{
    if (m_States.empty() && !m_Animations.empty())
        BuildAnimationStates();
}

void Animation::DeleteState(States::iterator it)
{
    // Erasing invalidates the iterator, so the pointer is saved first. The state itself is deleted
    // last, once the list, the queue and the active slots no longer refer to it.
    AnimationState* state = *it;
    m_States.erase(it);
    m_Queue.erase(
        std::remove_if(m_Queue.begin(), m_Queue.end(), [&](const QueuedAnimation& q) { return q.state == state; }),
        m_Queue.end());
    std::fill(std::begin(m_ActiveStates), std::end(m_ActiveStates), nullptr);
    m_ActiveStateCount = 0;
    m_DirtyFlags |= kDirtySort;
    delete state;
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStatesIfNeeded();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStatesIfNeeded();
    // Clones share their source's clip but are appended behind it, so the source is found first
    // while it is listed.
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

AnimationState* Animation::CloneAnimation(AnimationState& source)
{
    BuildAnimationStatesIfNeeded();
    // Only a state of this component can be cloned; the test is by address, not by name. Callers
    // take null to mean the state is not attached.
    if (std::find(m_States.begin(), m_States.end(), &source) == m_States.end())
        return nullptr;
    auto* clone = new AnimationState();
    // The clone's name differs from its source's, so a lookup by the source's name does not return
    // it. The parent name set below is what lets Stop and IsPlaying find the clone by the original
    // name: for "walk" they also match "walk - Queued Clone".
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), CurrentAnimationTime(), source.GetWrapMode(),
                true);
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    clone->SetClonedCurves(source);
    // Discards any change bits raised by the set-up above, so the next update does not collect
    // them; the list change itself is reported through kDirtySort.
    clone->ClearDirtyMask();
    m_States.push_back(clone);
    m_DirtyFlags |= kDirtySort;
    return clone;
}

// ---- Errors ----

void Animation::LogNotAttached(const AnimationState& state)
{
    const std::string message =
        Format("The animation state %s could not be played because it is not attached to the animation component!\nYou "
               "have to provide an animation state that is attached to the same animation component.",
               state.GetName().c_str());
    ErrorStringObject(message.c_str(), GetInstanceID());
}

void Animation::LogNotFound(const std::string& name)
{
    const std::string message =
        Format("The animation state %s could not be played because it couldn't be found!\nPlease attach an "
               "animation clip with the name '%s' or call this function only for existing animations.",
               name.c_str(), name.c_str());
    ErrorStringObject(message.c_str(), GetInstanceID());
}

// ---- Playing ----

void Animation::CrossFade(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    // Restricts the fade to the target's layer unless all layers are asked for. With the target on
    // layer 1, a state on layer 0 keeps its weight and time.
    const bool allLayers = (playMode & kPlayAllLayers) != 0;
    const int layer = target.GetLayer();
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != layer)
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > kFadeThreshold)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fadeLength > kFadeThreshold)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    if (clearQueue)
    {
        // Queued clones are also members of m_States, so they are marked here and freed by the
        // update walk. The index stays put after an erase, because the next entry moves into its
        // place.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (allLayers || queued->GetLayer() == layer)
            {
                queued->Stop();
                queued->SetDeleteWhenStopped(true);
                queued->MarkForDeletion();
                m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        LogNotAttached(target);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        return LogNotFound(name);
    CrossFade(*state, fadeLength, playMode, true);
}

void Animation::Play(AnimationState& state, int playMode)
{
    // Queued play goes through a clone with no fade, so it starts once the enabled states on its
    // layer have run out.
    if (playMode == kPlayQueued)
        QueueCrossFade(state, 0.0f, 0, 0);
    else
        CrossFade(state, 0.0f, playMode, true);
}

bool Animation::Play(const std::string& name, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return false;
    }
    Play(*state, playMode);
    return true;
}

bool Animation::Play(int playMode)
{
    AnimationClip* clip = m_Animation;
    // Having no default clip is not an error and is not logged; a default clip missing from the
    // attached list is.
    if (clip == nullptr)
        return false;
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        DebugStringToFile("Default clip could not be found in attached animations list.", 0, "", __LINE__, kLogModeLog,
                          GetInstanceID());
        return false;
    }
    Play(*state, playMode);
    return true;
}

void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    // Attachment is checked before anything is changed. Unlike CrossFade, blending leaves the
    // other states and the queue alone.
    if (std::find(m_States.begin(), m_States.end(), &state) == m_States.end())
        return LogNotAttached(state);
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetupFadeout(fadeLength);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        return LogNotFound(name);
    Blend(*state, targetWeight, fadeLength);
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    // Playing a copy lets a state be queued behind itself: with "walk" already running, the clone
    // has its own time and weight and starts after it.
    AnimationState* clone = CloneAnimation(state);
    if (clone == nullptr)
    {
        LogNotAttached(state);
        return nullptr;
    }
    // The clone is temporary: once it has played and stopped, the update walk can free it.
    clone->SetDeleteWhenStopped(true);
    // A non-zero queueMode starts the clone right away and clears the queue for the affected
    // layers; 0 leaves it waiting for UpdateQueuedAnimations.
    if (queueMode != 0)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back({playMode, 0, fadeLength, clone});
    return clone;
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    // Clearing the queue frees nothing: the clones it points to are owned by m_States.
    m_Queue.clear();
}

void Animation::Stop(const std::string& name)
{
    // Walks the list directly rather than through GetState, so clones are stopped along with their
    // source and no states are built just to be stopped.
    for (AnimationState* state : m_States)
        if (state->GetName() == name ||
            ((state->GetFlags() & AnimationState::kIsClone) != 0 && state->GetParentName() == name))
            state->Stop();
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const QueuedAnimation& q) { return q.state->GetParentName() == name; }),
                  m_Queue.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0f);
}

void Animation::Rewind(const std::string& name)
{
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0f);
}

bool Animation::IsPlaying()
{
    return std::any_of(m_States.begin(), m_States.end(), [](const AnimationState* s) { return s->GetEnabled(); });
}

bool Animation::IsPlaying(const std::string& name)
{
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled())
            continue;
        if (state->GetName() == name)
            return true;
        if ((state->GetFlags() & AnimationState::kIsClone) != 0 && state->GetParentName() == name)
            return true;
    }
    return false;
}

// ---- Clips ----

void Animation::SetWrapMode(int mode)
{
    // Overrides every existing state, even one whose clip has its own mode. States made later go
    // through ResolveWrapMode, where the clip's non-zero mode wins again.
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

void Animation::AddClip(AnimationClip& source, const std::string& name, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    AnimationClip* clip = GetClipLegacyWarning(&source);
    if (clip == nullptr)
        return;
    // A cut range or a different name needs a private copy, so the caller's clip is not altered.
    // Otherwise the source clip itself is attached and shared.
    const bool ranged = addLoopFrame || firstFrame != kNoFirstFrame || lastFrame != kNoLastFrame;
    if (ranged || name != source.GetName())
    {
        clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        // The copy comes first, so the new name and the cut curves are applied on top of the
        // source's stored data.
        CopySerialized(source, *clip);
        clip->SetName(name.c_str());
        if (ranged)
        {
            // Frames become seconds by the source's sample rate: frames 30 to 60 at 30 samples per
            // second select 1.0 to 2.0 seconds. The copied curves are cleared first, so only the
            // cut range remains.
            const float rate = source.GetSampleRate();
            clip->ClearCurves();
            ClipAnimation(source, *clip, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
            clip->ClipWasModified();
        }
    }
    // Names identify attached clips: one of the same name is replaced in its slot, and null
    // references are skipped.
    auto same = std::find_if(m_Animations.begin(), m_Animations.end(),
                             [&](const PPtr<AnimationClip>& reference)
                             {
                                 AnimationClip* c = reference;
                                 return c != nullptr && name == c->GetName();
                             });
    if (same != m_Animations.end())
        *same = PPtr<AnimationClip>(clip);
    else
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // Without states there is nothing to patch; the first lookup builds them all from
    // m_Animations, including this clip.
    if (m_States.empty())
        return;
    m_DirtyFlags |= kDirtyRebuild;
    // A state removed while its own update runs would be freed under it: it is marked and the
    // update loop frees it.
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            state->MarkForDeletion();
    auto* state = new AnimationState();
    state->Init(name, clip, CurrentAnimationTime(), ResolveWrapMode(*clip), false);
    m_States.push_back(state);
    m_DirtyFlags |= kDirtySort;
}

template<class ClipMatches, class StateMatches>
void Animation::RemoveClipsWhere(ClipMatches matches, StateMatches stateMatches)
{
    // The two predicates select list entries and states separately. If no entry goes, the states
    // are left untouched; null references stay in the list.
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [&](const PPtr<AnimationClip>& reference)
                                      {
                                          AnimationClip* clip = reference;
                                          return clip != nullptr && matches(*clip);
                                      }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    // Marked, not freed: the call may come from a receiver inside the update walk.
    for (AnimationState* state : m_States)
        if (stateMatches(*state))
            state->MarkForDeletion();
    m_DirtyFlags |= kDirtyRebuild;
}

void Animation::RemoveClip(AnimationClip& clip)
{
    // Matching by clip also marks the clones that share it, whereas the overload below compares
    // each state's own name.
    RemoveClipsWhere([&clip](AnimationClip& c) { return &c == &clip; },
                     [&clip](AnimationState& state) { return state.GetClip() == &clip; });
}

void Animation::RemoveClip(const std::string& name)
{
    RemoveClipsWhere([&name](AnimationClip& c) { return name == c.GetName(); },
                     [&name](AnimationState& state) { return state.GetName() == name; });
}

// ---- Updating ----

bool Animation::AnyStateSamples() const
{
    return std::any_of(m_States.begin(), m_States.end(), [](const AnimationState* s) { return SamplesPose(*s); });
}

void Animation::Sample()
{
    BuildAnimationStatesIfNeeded();
    for (AnimationState* state : m_States)
    {
        // Change bits are collected before they are cleared, so a change made since the last
        // update still reaches the sample. No state's time is advanced here.
        m_DirtyFlags |= state->GetDirtyMask();
        state->ClearDirtyMask();
    }
    if (AnyStateSamples())
        SampleInternal();
}

void Animation::SyncLayer(int layer)
{
    if (std::find(m_SyncLayers.begin(), m_SyncLayers.end(), layer) == m_SyncLayers.end())
        m_SyncLayers.push_back(layer);
}

void Animation::SyncLayerTime(int layer)
{
    // Averages position and speed as fractions of each state's length, weighted. With weights 0.75
    // and 0.25, lengths 2 and 1, times 1 and 0, and speed 1, the averages are 0.375 and 0.625. The
    // states then get times 0.75 and 0.375 and speeds 1.25 and 0.625, so both take 1.6 seconds per
    // cycle.
    float weightSum = 0.0f, normalizedTime = 0.0f, normalizedSpeed = 0.0f;
    for (AnimationState* state : m_States)
    {
        // A zero-length state has no normalised time and takes no part.
        if (!state->GetEnabled() || state->GetLayer() != layer || state->GetLength() == 0.0f)
            continue;
        // Negative weights count as zero, so they cannot cancel others in the sum.
        const float w = std::max(0.0f, state->GetWeight());
        weightSum += w;
        normalizedTime += w * float(state->GetTime()) / state->GetLength();
        normalizedSpeed += w * state->GetSpeed() / state->GetLength();
    }
    if (weightSum <= kSampledWeight)
        return;
    normalizedTime /= weightSum;
    normalizedSpeed /= weightSum;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer || state->GetLength() == 0.0f)
            continue;
        state->SetEffectiveSpeed(normalizedSpeed * state->GetLength());
        state->SetTime(normalizedTime * state->GetLength());
    }
}

void Animation::UpdateQueuedAnimations(bool& needsSample)
{
    const float kInfinite = std::numeric_limits<float>::infinity();
    auto remainingOf = [&](bool allLayers, int layer)
    {
        // With nothing enabled the result stays 0, so even an entry without a fade starts at once.
        float remaining = 0.0f;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled() || (!allLayers && state->GetLayer() != layer))
                continue;
            // Relies on looping modes having values from kWrapModeLoop upwards. They have no end,
            // so the entry waits until the looping state is disabled.
            if (state->GetWrapMode() >= kWrapModeLoop)
                return kInfinite;
            remaining = std::max(remaining, float(state->GetLength() - state->GetTime()));
        }
        return remaining;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased before the cross-fade uses it.
        const QueuedAnimation entry = m_Queue[i];
        const bool allLayers = entry.playMode == kPlayAllLayers;
        const float remaining = remainingOf(allLayers, entry.state->GetLayer());
        // Starts the fade when what is left fits within it: with a 0.3 second fade the entry waits
        // at 0.5 seconds remaining and starts at 0.3 or less. Remaining time is worked out anew
        // for each entry, so a clone just started holds back the next one on its layer.
        if (entry.fadeLength < remaining)
        {
            ++i;
            continue;
        }
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
        // The queue is not cleared here, since later entries still have to wait their turn.
        CrossFade(*entry.state, entry.fadeLength, entry.playMode, false);
        needsSample = true;
    }
}

void Animation::UpdateAnimation(double time)
{
    // Kept in a local because a receiver may destroy the component; after that the check by ID
    // must come before any member is touched.
    const int instanceID = GetInstanceID();
    // Runs before the walk, so states advance from the synchronised times and speeds.
    for (size_t i = 0; i < m_SyncLayers.size(); ++i)
        SyncLayerTime(m_SyncLayers[i]);
    bool needsSample = false;
    if (m_States.empty())
    {
        UpdateQueuedAnimations(needsSample);
        if (needsSample)
            SampleInternal();
        return;
    }
    std::vector<AnimationState*> stopped;
    // Receivers may add, remove, stop or play clips, or deactivate the object: the walk checks
    // every index against the current list and ends when the component went away.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // States marked before this update (by a stop, a receiver or a removed clip) are freed
        // here; one that stops in this update lives until the next.
        if (state->IsMarkedForDeletion())
        {
            DeleteState(m_States.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (state->GetEnabled())
        {
            const bool didStop = state->UpdateAnimationState(time, *this);
            if (Object::IDToPointer(instanceID) != this || !GetGameObject().IsActive())
                return;
            // A receiver changed the list, so the same index is examined again instead of using a
            // state that is no longer there.
            if (i >= m_States.size() || m_States[i] != state)
                continue;
            if (didStop && !state->IsMarkedForDeletion())
                stopped.push_back(state);
        }
        if (SamplesPose(*state))
            needsSample = true;
        m_DirtyFlags |= state->GetDirtyMask();
        state->ClearDirtyMask();
        ++i;
    }
    // Runs after the walk, so remaining times are those of this update, and an entry started here
    // is sampled in the same pass.
    UpdateQueuedAnimations(needsSample);
    // A state that stopped in this walk forces a sample even if no other state needs one. Set-up
    // and clean-up have to enclose that sample for each stopped state.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->SetupUnstoppedState();
        SampleInternal();
        for (AnimationState* state : stopped)
            state->CleanupUnstoppedState();
    }
    else if (needsSample)
        SampleInternal();
}

// ---- Stored form ----

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kSimpleEditorMask);
    transfer.Transfer(m_Animations, "m_Animations", kSimpleEditorMask);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kSimpleEditorMask);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // Pads the stored form after the two flags, so the order of the fields up to here is part of
    // the format.
    transfer.Align();
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Old data kept a visibility flag where the culling type now is.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool onlyIfVisible = false;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            if (!transfer.DidReadLastProperty())
                onlyIfVisible = false;
            m_CullingType = onlyIfVisible ? 1 : 0;
        }
    }
    // Comes after the conversion, so a stored culling type takes precedence over the one derived
    // from the old flag.
    transfer.Transfer(m_CullingType, "m_CullingType");
    // Only reads are normalised: a stored 3 becomes 1, and a stored 7 becomes 0 with an error.
    if constexpr (TransferFunction::IsReading())
        m_CullingType = ReadCullingType(m_CullingType);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Animation)
