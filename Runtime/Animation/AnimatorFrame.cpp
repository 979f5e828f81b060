// The animator's frame: the director's two stage callbacks evaluate every animator that shares
// them as one batch. The evaluation steps run on job workers, one job per animator; everything
// that can run script code or writes objects outside an animator's own hierarchy runs on the
// main thread between the batches.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorMath.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Turns immediate destruction off for a main-thread loop that runs scripts, so an object a
// script destroys outlives the loop that may still reach it; the previous setting returns after.
class DeferredDestructionScope
{
public:
    DeferredDestructionScope() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~DeferredDestructionScope() { SetDisableImmediateDestruction(m_Previous); }
    DeferredDestructionScope(const DeferredDestructionScope&) = delete;
    DeferredDestructionScope& operator=(const DeferredDestructionScope&) = delete;

private:
    bool m_Previous;
};

// One of the two message sets a state machine's step leaves, and the state it belongs to.
struct StateMessageSet
{
    uint32_t messages;
    StateInfoIndex state;
};

void ProcessAnimationsJob(void* userData)
{
    static_cast<Animator*>(userData)->ProcessAnimationsJobStep();
}
void RetargeterJob(void* userData)
{
    static_cast<Animator*>(userData)->RetargetStep();
}
void IKJob(void* userData)
{
    static_cast<Animator*>(userData)->IKStep();
}
void WriteJob(void* userData)
{
    static_cast<Animator*>(userData)->WriteStep();
}

// A pass's list of animators (or of their entries): in place for up to the number of animators
// a frame evaluates without allocating, moved to the temporary label by the first entry past it.
constexpr size_t kInlineSelection = 248;
template<class T>
class InlineSelection : public dynamic_array<T>
{
public:
    InlineSelection() : dynamic_array<T>(kMemTempAlloc)
    {
        this->assign_external(m_Storage, kInlineSelection);
        this->clear();
    }
    InlineSelection(const InlineSelection&) = delete;
    InlineSelection& operator=(const InlineSelection&) = delete;

private:
    T m_Storage[kInlineSelection];
};

// An animator whose write waits for the main thread, and its depth in the hierarchy.
struct NestedWrite
{
    int depth;
    Animator* animator;
};

// The job records of one batch: on the stack up to the byte budget, else in the temporary label.
class JobScratch
{
public:
    explicit JobScratch(size_t count) : m_Heap(kMemTempAlloc)
    {
        if (count <= Animator::kStackJobRecords)
            m_Jobs = reinterpret_cast<Job*>(m_Stack);
        else
        {
            m_Heap.resize_uninitialized(count);
            m_Jobs = m_Heap.data();
        }
    }
    bool OnStack() const { return m_Jobs == reinterpret_cast<const Job*>(m_Stack); }

    // One job of func per animator that has data; scheduled together and waited for.
    void RunBatch(JobFunc* func, const dynamic_array<Animator*>& animators)
    {
        int count = 0;
        for (Animator* animator : animators)
            if (animator->HasEvaluationData())
                m_Jobs[count++] = Job{func, animator};
        Run(count);
    }
    // The write step: in parallel for animators alone in their hierarchy, then on this thread,
    // parents first, for those whose transforms meet another animator's.
    void RunWriteBatch(const dynamic_array<Animator*>& animators)
    {
        int count = 0;
        InlineSelection<NestedWrite> nested;
        for (Animator* animator : animators)
        {
            if (!animator->HasEvaluationData())
                continue;
            if (animator->OverlapsAnotherAnimator())
                nested.push_back(NestedWrite{HierarchyDepth(*animator), animator});
            else
                m_Jobs[count++] = Job{&WriteJob, animator};
        }
        Run(count);
        std::stable_sort(nested.begin(), nested.end(),
                         [](const NestedWrite& a, const NestedWrite& b) { return a.depth < b.depth; });
        for (const NestedWrite& entry : nested)
            entry.animator->WriteStep();
    }

private:
    void Run(int count)
    {
        if (count == 0)
            return;
        JobFence fence;
        ScheduleDifferentJobsConcurrent(fence, m_Jobs, count, kHighJobPriority);
        CompleteFenceInternal(fence);
    }
    static int HierarchyDepth(const Animator& animator)
    {
        int depth = 0;
        for (const Transform* at = animator.GetGameObject().QueryComponentTransform(); at != nullptr;
             at = at->GetParent())
            ++depth;
        return depth;
    }

    alignas(16) unsigned char m_Stack[Animator::kStackJobRecords * sizeof(Job)];
    dynamic_array<Job> m_Heap;
    Job* m_Jobs = nullptr;
};

float DirectorDelta(const dynamic_array<DirectorJob>& jobs)
{
    // The first job still held: a job is emptied where it stands when its player goes during
    // the stage.
    for (const DirectorJob& job : jobs)
        if (job.m_Controller != nullptr)
        {
            const FrameData& frame = job.m_Controller->GetFrameData();
            return static_cast<float>(frame.m_Time - frame.m_LastTime);
        }
    return 0.0f;
}

float UnscaledDelta()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
}
} // namespace

static_assert(Animator::kStackJobRecords == (Animator::kStackJobScratchBytes - 15) / sizeof(Job),
              "the stack batch holds what fits in the byte budget less the alignment slack");

bool Animator::IsPlayingBack() const
{
    return m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f);
}

size_t Animator::UpdateAvatars(const dynamic_array<DirectorJob>& jobs, bool fkPass, bool ikPass, bool force)
{
    if (jobs.empty())
        return 0;
    const float directorDelta = DirectorDelta(jobs);
    const float unscaledDelta = UnscaledDelta();
    JobScratch scratch(jobs.size());
    InlineSelection<Animator*> selected;
    selected.reserve(jobs.size());

    if (fkPass)
    {
        for (const DirectorJob& job : jobs)
        {
            Animator* animator = static_cast<Animator*>(job.m_Player);
            if (animator == nullptr)
                continue;
            if (job.m_Root != nullptr)
                animator->SetPlayable(static_cast<AnimationPlayable*>(job.m_Root));
            if (!(animator->GetEnabled() || force) || !animator->Prepare())
                continue;
            animator->m_ForcedEvaluation = force;
            const bool firstEval = animator->m_AvatarDataSet.m_AvatarMemory->m_FirstEval;
            if (animator->m_CullingMode != kCullingModeCullCompletely || firstEval || animator->m_RenderersVisible)
                selected.push_back(animator);
        }
        for (Animator* animator : selected)
        {
            const bool unscaled = animator->m_UpdateMode == kUpdateModeUnscaledTime && IsWorldPlaying();
            animator->InitStep(unscaled ? unscaledDelta : directorDelta);
            CompleteFenceInternal(animator->m_JobFence);
            if (animator->HasData())
                animator->m_AvatarDataSet.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
            if ((force || animator->m_RecorderMode == 1 ||
                 (animator->m_RecorderMode == 2 && animator->m_Speed < 0.0f)) &&
                animator->HasData())
                animator->EvaluateController(animator->m_AvatarDataSet.m_AvatarInput->m_DeltaTime);
        }
        scratch.RunBatch(&ProcessAnimationsJob, selected);
        // Scripts run from here on: what they destroy waits until both loops are done, so no
        // animator of the batch goes while the loops still hold it.
        DeferredDestructionScope deferred;
        for (Animator* animator : selected)
        {
            if (!animator->RunsCallbacks())
                continue;
            animator->FireAnimationEvents();
            if (animator->RunsCallbacks())
                animator->FireBehaviours(kStateUpdateMessages);
        }
        for (Animator* animator : selected)
        {
            if (!animator->RunsCallbacks())
                continue;
            animator->ApplyOnAnimatorMove();
            if (!animator->HasData() || !animator->CollectControllerPlayables())
                continue;
            for (IAnimatorControllerAccess* controller : animator->m_ControllerPlayables)
                controller->ClearFirstEvaluationFlag();
        }
    }

    if (ikPass)
    {
        selected.clear();
        InlineSelection<Animator*> humans;
        int maxLayers = 0;
        for (const DirectorJob& job : jobs)
        {
            Animator* animator = static_cast<Animator*>(job.m_Player);
            if (animator == nullptr || !(animator->GetEnabled() || force) || !animator->Prepare() ||
                !animator->m_RenderersVisible)
                continue;
            animator->m_ForcedEvaluation = force;
            selected.push_back(animator);
            animator->CollectControllerPlayables();
            for (IAnimatorControllerAccess* controller : animator->m_ControllerPlayables)
                maxLayers = std::max(maxLayers, controller->GetLayerCount());
            torvik::animation::AvatarWorkspace& workspace = *animator->m_AvatarDataSet.m_AvatarWorkspace;
            workspace.m_WritePending = true;
            if (animator->IsHuman())
            {
                humans.push_back(animator);
                workspace.m_ComputeHints = true;
                workspace.m_RunIK = true;
            }
        }
        scratch.RunBatch(&RetargeterJob, humans);
        scratch.RunBatch(&IKJob, humans);
        scratch.RunWriteBatch(humans);
        for (int layer = 0; layer < maxLayers && !humans.empty(); ++layer)
        {
            for (Animator* animator : humans)
            {
                bool calledBack = false;
                if (animator->RunsCallbacks() && animator->CollectControllerPlayables())
                    for (IAnimatorControllerAccess* controller : animator->m_ControllerPlayables)
                        calledBack = calledBack || controller->HasIKPass(layer);
                if (calledBack)
                {
                    // The lists of this pass hold every animator: none may go inside the callback.
                    DeferredDestructionScope deferred;
                    animator->ApplyOnAnimatorIK(layer);
                }
                if (!animator->HasData())
                    continue;
                torvik::animation::AvatarWorkspace& workspace = *animator->m_AvatarDataSet.m_AvatarWorkspace;
                workspace.m_ComputeHints = false;
                workspace.m_RunIK = calledBack;
                workspace.m_WritePending = calledBack;
            }
            scratch.RunBatch(&IKJob, humans);
            scratch.RunWriteBatch(humans);
        }
        scratch.RunWriteBatch(selected);

        DeferredDestructionScope deferred;
        for (Animator* animator : selected)
        {
            if (!animator->HasData() || !animator->IsActive())
                continue;
            animator->WriteMainThread(directorDelta);
            animator->Record(directorDelta);
        }
    }
    return scratch.OnStack() ? 0 : jobs.size();
}

void Animator::WriteMainThread(float directorDelta)
{
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant& bindings =
        *m_BindingsDataSet.m_GenericBindingConstant;
    const torvik::ValueArray* values = m_AvatarDataSet.m_AvatarOutput->m_DynamicValues;
    if (values != nullptr)
        OrvaneEngine::Animation::SetGenericFloatPropertyValues(bindings, *values);
    if (!HasData()) // a property setter may have run script code that tore the data down
        return;
    if (values != nullptr)
        OrvaneEngine::Animation::SetGenericPPtrPropertyValues(*m_BindingsDataSet.m_GenericBindingConstant, *values);
    Transform* transform = GetTransformPtr();
    if (transform != nullptr)
    {
        if (m_HasTransformHierarchy)
            OrvaneEngine::Animation::SetTransformPropertyApplyMainThread(
                *transform, *m_BindingsDataSet.m_GenericBindingConstant, m_AvatarDataSet.m_AvatarBindingConstant);
        else if (m_AvatarDataSet.m_AvatarConstant != nullptr)
            OrvaneEngine::Animation::SetFlattenedSkeletonTransformsMainThread(*transform,
                                                                              m_AvatarDataSet.m_AvatarBindingConstant);
    }
    torvik::animation::AvatarMemory& memory = *m_AvatarDataSet.m_AvatarMemory;
    memory.m_FirstEval = memory.m_FirstEval && directorDelta == 0.0f;
}

void Animator::CollectWrittenTransforms(dynamic_array<Transform*>& written) const
{
    // The root is not among them: the write step leaves it to the main thread's root motion.
    const Transform* root = GetTransformPtr();
    if (const OrvaneEngine::Animation::AvatarBindingConstant* avatar = m_AvatarDataSet.m_AvatarBindingConstant)
        for (uint32_t i = 1; i < avatar->skeletonBindingsCount; ++i)
            if (avatar->skeletonBindings[i] != nullptr && avatar->skeletonBindings[i] != root)
                written.push_back(avatar->skeletonBindings[i]);
    if (const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
            m_BindingsDataSet.m_GenericBindingConstant)
        for (uint32_t i = 0; i < bindings->transformBindingsSize; ++i)
        {
            const OrvaneEngine::Animation::BoundCurve& curve = bindings->transformBindings[i];
            if (curve.bindType != 0 && curve.targetObject != nullptr && curve.targetObject != root)
                written.push_back(static_cast<Transform*>(curve.targetObject));
        }
}

namespace
{
// Some written transform is the inner animator's root, above it or below it: a write there
// touches that animator's transforms (a parent's change reaches its children).
bool WritesOnChainOf(const dynamic_array<Transform*>& written, const Transform& root)
{
    dynamic_array<const Transform*> above(kMemTempAlloc);
    for (const Transform* at = &root; at != nullptr; at = at->GetParent())
        above.push_back(at);
    std::sort(above.begin(), above.end());
    for (const Transform* transform : written)
    {
        if (std::binary_search(above.begin(), above.end(), transform))
            return true;
        for (const Transform* at = transform->GetParent(); at != nullptr; at = at->GetParent())
            if (at == &root)
                return true;
    }
    return false;
}
} // namespace

void Animator::RecordHierarchyOverlap()
{
    m_OverlapsAnotherAnimator = false;
    Transform* root = GetTransformPtr();
    if (root == nullptr || !HasData())
        return;
    // Bindings never leave their animator's hierarchy, so two animators' writes can meet only
    // when one sits inside the other's hierarchy, and then only when the outer one writes on
    // the inner one's ancestor chain or inside its hierarchy.
    dynamic_array<Animator*> outer(kMemTempAlloc);
    for (Transform* at = root->GetParent(); at != nullptr; at = at->GetParent())
        if (Animator* other = at->GetGameObject().QueryComponent<Animator>())
            outer.push_back(other);
    dynamic_array<Animator*> inner(kMemTempAlloc);
    dynamic_array<Transform*> pending(kMemTempAlloc);
    for (int i = 0; i < root->GetChildrenCount(); ++i)
        pending.push_back(&root->GetChild(i));
    while (!pending.empty())
    {
        Transform* at = pending.back();
        pending.pop_back();
        if (Animator* other = at->GetGameObject().QueryComponent<Animator>())
            inner.push_back(other);
        for (int i = 0; i < at->GetChildrenCount(); ++i)
            pending.push_back(&at->GetChild(i));
    }
    const auto mark = [this](Animator& other)
    {
        m_OverlapsAnotherAnimator = true;
        other.m_OverlapsAnotherAnimator = true;
    };
    for (Animator* other : outer)
    {
        if (!other->HasData())
            continue;
        dynamic_array<Transform*> theirs(kMemTempAlloc);
        other->CollectWrittenTransforms(theirs);
        if (WritesOnChainOf(theirs, *root))
            mark(*other);
    }
    if (inner.empty())
        return;
    dynamic_array<Transform*> mine(kMemTempAlloc);
    CollectWrittenTransforms(mine);
    for (Animator* other : inner)
    {
        Transform* otherRoot = other->GetTransformPtr();
        if (otherRoot != nullptr && other->HasData() && WritesOnChainOf(mine, *otherRoot))
            mark(*other);
    }
}

bool Animator::RunsCallbacks() const
{
    // A script's Destroy disables the component at once and destroys it later in the frame; a
    // disabled animator is one the stages would not have picked, so it gets no more callbacks.
    return HasData() && (m_ForcedEvaluation || GetEnabled());
}

bool Animator::FireBehaviours(uint32_t mask)
{
    if (!RunsCallbacks() || m_Playable == nullptr || !CollectControllerPlayables())
        return false;
    // Callbacks may change the list (or the graph): walk a copy, and use a playable only while
    // the animator still plays it.
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    for (IAnimatorControllerAccess* controller : m_ControllerPlayables)
        if (const auto* access = dynamic_cast<const ControllerPlayableAccess*>(controller))
            playables.push_back(access->GetPlayable());
    bool fired = false;
    for (AnimatorControllerPlayable* playable : playables)
    {
        if (!PlaysControllerPlayable(playable))
            continue;
        const AnimatorControllerPlayable::Memory& memory = playable->GetMemory();
        const torvik::animation::ControllerConstant* constant = memory.m_ControllerConstant;
        // The constant is the controller asset's: once a script destroyed the asset it is gone.
        if (playable->GetAnimatorController() == nullptr || constant == nullptr ||
            !playable->HasStateMachineBehaviour() || memory.m_ControllerMemory == nullptr ||
            memory.m_ControllerMemory->m_FirstEval == 0 || memory.m_ControllerWorkspace == nullptr)
            continue;
        // Read once: a callback may destroy the controller asset and its constant with it.
        const uint32_t machines =
            std::min(constant->m_StateMachineCount, memory.m_ControllerWorkspace->m_StateMachineCount);
        const uint32_t layers = constant->m_LayerCount;
        for (uint32_t machine = 0; machine < machines; ++machine)
        {
            for (uint32_t layer = 0; layer < layers; ++layer)
            {
                // A callback may have torn the animator's data or this playable down.
                if (!RunsCallbacks() || !PlaysControllerPlayable(playable) ||
                    playable->GetAnimatorController() == nullptr ||
                    playable->GetMemory().m_ControllerConstant != constant)
                    return fired;
                if (constant->m_LayerArray[layer]->m_StateMachineIndex != machine)
                    continue;
                const torvik::statemachine::StateMachineOutput& output =
                    *playable->GetMemory().m_ControllerWorkspace->m_StateMachineOutput[machine];
                const uint32_t first = output.m_CurrentStateMessage;
                const uint32_t second = output.m_NextStateMessage;
                // After a finished transition the first set is the state just left's, the second
                // the new current state's; otherwise the current state's and the destination's.
                const bool left = (first & torvik::statemachine::kOnStateExit) != 0;
                const StateMessageSet sets[] = {{first, left ? kInterruptedState : kCurrentState},
                                                {second, left ? kCurrentState : kNextState}};
                for (const StateMessageSet& set : sets)
                {
                    if ((set.messages & mask) == 0)
                        continue;
                    if (!RunsCallbacks() || !PlaysControllerPlayable(playable) ||
                        playable->GetAnimatorController() == nullptr)
                        return fired;
                    AnimatorStateInfo info{};
                    if (!playable->GetAnimatorStateInfo(int(layer), set.state, info))
                        continue;
                    fired = FireStateMessages(*playable, info, int(layer), set.messages & mask) || fired;
                }
            }
        }
    }
    return fired;
}

bool Animator::FireStateMessages(AnimatorControllerPlayable& playable, AnimatorStateInfo& info, int layer,
                                 uint32_t messages)
{
    // The dispatcher takes one message at a time; a set holds at most one of enter, exit and
    // update, so this is one call for each mask the frame uses.
    bool fired = false;
    for (uint32_t message = torvik::statemachine::kOnStateEnter; message <= torvik::statemachine::kOnStateIK;
         message <<= 1)
    {
        if ((messages & message) == 0)
            continue;
        if (!RunsCallbacks() || !PlaysControllerPlayable(&playable) || playable.GetAnimatorController() == nullptr)
            break;
        fired = playable.GetBehaviourPlayer().FireStateBehaviour(info, layer, message) || fired;
    }
    return fired;
}

bool Animator::PlaysControllerPlayable(const AnimatorControllerPlayable* playable)
{
    if (m_Playable == nullptr || !CollectControllerPlayables())
        return false;
    for (IAnimatorControllerAccess* controller : m_ControllerPlayables)
        if (const auto* access = dynamic_cast<const ControllerPlayableAccess*>(controller))
            if (access->GetPlayable() == playable)
                return true;
    return false;
}

void Animator::ProcessAnimationsJobStep()
{
    ProcessAnimationsStep();
    if (m_Playable != nullptr && (m_PassFlags & kPassFiringEvents) == 0)
        m_Playable->PrepareAnimationEvents(1.0f, m_AnimationEvents);
}

void Animator::InitStep(float dt)
{
    if (!HasData())
        return;
    torvik::animation::AvatarInput& input = *m_AvatarDataSet.m_AvatarInput;
    // Recording backwards replays the buffer from its cursor.
    if (m_RecorderMode == 2 && m_Speed < 0.0f)
        SetPlaybackTimeInternal((m_Recorder ? m_Recorder->CursorTime() : 0.0f) + dt);
    else
        input.m_DeltaTime = dt;
    if (IsPlayingBack())
    {
        input.m_DeltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0.0f;
    }
    input.m_LinearVelocityBlending = m_LinearVelocityBlending;
}

void Animator::EvaluateController(float dt)
{
    if (m_ControllerPlayable == nullptr)
        return;
    torvik::animation::ControllerMemory* memory = m_ControllerPlayable->GetMemory().m_ControllerMemory;
    if (memory != nullptr && memory->m_FirstEval == 0 && (dt != 0.0f || !GetEnabled()))
        memory->m_FirstEval = 1;
    m_ControllerPlayable->UpdateGraph(dt);
    m_ControllerPlayable->AnimationPlayableAllocateRecursive(&m_EvaluationConstant);
}

void Animator::FireAnimationEvents()
{
    if (!m_FireEvents || m_Playable == nullptr || (m_PassFlags & kPassFiringEvents) != 0)
        return;
    m_PassFlags |= kPassFiringEvents;
    // Callbacks may append to or clear the list; walk a copy.
    dynamic_array<AnimationClipEventInfo> events(kMemTempAlloc);
    events.swap(m_AnimationEvents);
    for (const AnimationClipEventInfo& record : events)
    {
        if (!RunsCallbacks())
            break;
        if (record.m_Clip == nullptr)
            continue;
        // The clip record lacks the speed multiplier; the state's speed stands for both.
        const AnimationClipStateInfo& from = record.m_StateInfo;
        AnimatorStateInfo state;
        state.m_ShortNameHash = static_cast<int32_t>(from.m_NameID);
        state.m_NameHash = static_cast<int32_t>(from.m_PathID);
        state.m_FullPathHash = static_cast<int32_t>(from.m_FullPathID);
        state.m_NormalizedTime = from.m_NormalizedTime;
        state.m_Length = from.m_Length;
        state.m_Speed = from.m_Speed;
        state.m_SpeedMultiplier = 1.0f;
        state.m_TagHash = static_cast<int32_t>(from.m_TagID);
        state.m_Loop = from.m_Loop;
        AnimatorClipInfo clip{record.m_ClipInstanceID, record.m_Weight};
        record.m_Clip->FireAnimationEvents(record.m_PreviousTime, record.m_Time, *this, &state, &clip,
                                           std::signbit(record.m_Speed));
    }
    m_AnimationEvents.clear();
    m_PassFlags &= ~uint32_t(kPassFiringEvents);
}

void Animator::ApplyOnAnimatorMove()
{
    m_PassFlags |= kPassAnimatorMove;
    Transform* transform = GetTransformPtr();
    const bool hasData = HasData();
    const torvik::animation::AvatarMemory* memory = hasData ? m_AvatarDataSet.m_AvatarMemory : nullptr;
    const Vector3f rootPosition =
        memory != nullptr ? AnimatorMath::ToVector3(memory->m_AvatarX.t) : Vector3f(0.0f, 0.0f, 0.0f);
    const Quaternionf rootRotation = memory != nullptr
                                         ? AnimatorMath::ToQuaternion(math::normalize(memory->m_AvatarX.q))
                                         : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    if (IsPlayingBack())
    {
        if (m_ApplyRootMotion && transform != nullptr)
            transform->SetPositionAndRotationSafe(rootPosition, rootRotation);
        ApplyGenericRootTransform();
    }
    else
    {
        bool handled = false;
        if (IsActive() && GetGameObject().WillHandleMessage(kAnimatorMove))
        {
            MessageData none;
            GetGameObject().SendMessageAny(kAnimatorMove, none);
            handled = true;
        }
        {
            DeferredDestructionScope deferred;
            handled = FireBehaviours(kStateMoveMessage) || handled;
        }
        // A script or a behaviour that moves the animator itself takes the place of the built-in
        // motion for this frame.
        if (!handled && HasData())
        {
            if (m_ApplyRootMotion)
                ApplyBuiltinRootMotion();
            ApplyGenericRootTransform();
        }
        transform = GetTransformPtr();
        if (transform != nullptr && HasData())
        {
            torvik::animation::AvatarMemory& live = *m_AvatarDataSet.m_AvatarMemory;
            live.m_AvatarX.t = AnimatorMath::ToFloat4(transform->GetPosition(), 0.0f);
            live.m_AvatarX.q = AnimatorMath::ToFloat4(transform->GetRotation());
        }
    }
    m_PassFlags &= ~uint32_t(kPassAnimatorMove);
}

void Animator::ApplyGenericRootTransform()
{
    Transform* transform = GetTransformPtr();
    if (!HasData() || transform == nullptr || m_AvatarDataSet.m_AvatarOutput->m_DynamicValues == nullptr)
        return;
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant& bindings =
        *m_BindingsDataSet.m_GenericBindingConstant;
    if (OrvaneEngine::Animation::HasGenericRootTransformPropertyValues(bindings, m_ApplyRootMotion))
        OrvaneEngine::Animation::SetGenericRootTransformPropertyValues(
            bindings, *m_AvatarDataSet.m_AvatarOutput->m_DynamicValues, *transform, m_ApplyRootMotion);
}

void Animator::ApplyBuiltinRootMotion()
{
    if (IsPlayingBack() || (m_PassFlags & kPassAnimatorMove) == 0)
        return;
    const bool hasData = HasData();
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation =
        hasData ? AnimatorMath::ToQuaternion(math::normalize(m_AvatarDataSet.m_AvatarMemory->m_AvatarX.q))
                : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const torvik::animation::MotionOutput* output = hasData ? m_AvatarDataSet.m_AvatarOutput->m_MotionOutput : nullptr;
    motion.gravityWeight = output != nullptr ? output->m_GravityWeight : 0.0f;
    if (IsActive())
    {
        MessageData data;
        data.type = kAnimatorMoveBuiltin.parameterClassId;
        data.data = reinterpret_cast<intptr_t>(&motion);
        GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    }
    if (motion.didApply || !HasData())
        return;
    const bool still = m_Velocity == Vector3f(0.0f, 0.0f, 0.0f) && m_AngularVelocity == Vector3f(0.0f, 0.0f, 0.0f);
    if (m_BindingsDataSet.m_GenericBindingConstant->hasRectTransform && still)
        return; // a layout-driven root is left alone while there is no motion
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    const torvik::animation::AvatarMemory& memory = *m_AvatarDataSet.m_AvatarMemory;
    transform->SetPositionAndRotationSafe(AnimatorMath::ToVector3(memory.m_AvatarX.t),
                                          AnimatorMath::ToQuaternion(math::normalize(memory.m_AvatarX.q)));
}

void Animator::ApplyOnAnimatorIK(int layer)
{
    m_PassFlags |= kPassAnimatorIK;
    if (IsActive() && GetGameObject().WillHandleMessage(kAnimatorIK))
    {
        MessageData data;
        data.SetInt(layer);
        GetGameObject().SendMessageAny(kAnimatorIK, data);
    }
    {
        DeferredDestructionScope deferred;
        FireBehaviours(kStateIKMessage);
    }
    m_PassFlags &= ~uint32_t(kPassAnimatorIK);
}

void Animator::UpdateWithDelta(float dt)
{
    if (!Prepare())
        return;
    // A clock of its own, so the script's step leaves the director's frame data alone.
    PlayableController clock;
    clock.Tick(dt);
    dynamic_array<DirectorJob> jobs(kMemTempAlloc);
    DirectorJob job;
    job.m_Controller = &clock;
    job.m_Player = this;
    job.m_Root = m_Playable;
    jobs.push_back(job);
    UpdateAvatars(jobs, true, true, true);
}

void Animator::BatchedFKPass(const dynamic_array<DirectorJob>& jobs)
{
    UnregisterVisibilityCatchUpCallback();
    UpdateAvatars(jobs, true, false, false);
}

void Animator::BatchedIKPass(const dynamic_array<DirectorJob>& jobs)
{
    UpdateAvatars(jobs, false, true, false);
}
