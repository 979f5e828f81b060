/*
 * Connects the animator component to the engine around it: class-wide handlers and tables,
 * life-cycle calls, director stages, settings, statistics and stored fields. Most paths lead to
 * the evaluation data, which CreateObject builds and ClearObject drops; asset changes,
 * deactivation and a changed transform-hierarchy flag drop it, while loading and Rebind create it.
 * Being added to the manager starts playback of the owned controller playable, and being removed
 * stops it. The update mode decides which director stages and which clock drive the animator, so
 * changing it during playback restarts playback.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/generic/crc32.h"

ORVANE_IMPLEMENT_OBJECT(Animator, false)

namespace
{
void AnimatorTransformChanged(void* receiver, int, MessageData& data)
{
    // The cast goes through Object because a void pointer must first return to the type it was
    // made from; only then can the downcast adjust the address properly.
    static_cast<Animator*>(static_cast<Object*>(receiver))->TransformChanged(data.GetInt());
}

// Asset changes drop the evaluation data; the next frame's Prepare rebuilds it.
void AnimatorClearOnAssetChange(void* receiver, int, MessageData&)
{
    static_cast<Animator*>(static_cast<Object*>(receiver))->ClearObject();
}

void AnimatorDidAddComponent(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(static_cast<Object*>(receiver))->OnAddComponent(data.GetObject());
}

// One hook for the whole process, null until set; setting it again replaces the previous
// collector.
AnimatorControllerCollector s_ControllerCollector = nullptr;
} // namespace

void SetAnimatorControllerCollector(AnimatorControllerCollector collector)
{
    s_ControllerCollector = collector;
}

AnimatorControllerCollector GetAnimatorControllerCollector()
{
    return s_ControllerCollector;
}

void RegisterClass_Animator()
{
    RegisterInitializeClassCallback(Animator::kClassID, &Animator::RegisterClass, &Animator::InitializeClass, nullptr,
                                    &Animator::CleanupClass);
}

void Animator::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &AnimatorTransformChanged,
                                               MessageIdentifier::kInt);
    // The four asset messages carry no parameter and share one handler, so any of them drops the
    // complete data of the receiving animator, not just the part that changed.
    for (const MessageIdentifier* message :
         {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidDeleteMotion, &kDidModifyAvatar})
        Orvane::GameObject::RegisterMessageHandler(kClassID, *message, &AnimatorClearOnAssetChange,
                                                   MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &AnimatorDidAddComponent,
                                               Orvane::Component::kClassID);
    torvik::animation::ControllerConstant::InitializeClass();
    torvik::animation::AvatarConstant::InitializeClass();
    torvik::crc32_table_t<79764919>::init_table();
    HumanTrait::InitializeClass();
    RegisterStateMachineBehaviourMethods();
    // The check keeps a repeated class initialisation from registering the callback twice, which
    // would leave one behind after the single Unregister in CleanupClass.
    if (!GlobalCallbacks::Get().didReloadMonoDomain.IsRegistered(&Animator::ClearBindingsOnDomainReload))
        GlobalCallbacks::Get().didReloadMonoDomain.Register(&Animator::ClearBindingsOnDomainReload);
}

void Animator::CleanupClass()
{
    HumanTrait::CleanupClass();
    GlobalCallbacks::Get().didReloadMonoDomain.Unregister(&Animator::ClearBindingsOnDomainReload);
}

void Animator::ClearBindingsOnDomainReload()
{
    // Bindings hold script fields of the unloaded domain.
    dynamic_array<Object*> animators(kMemTempAlloc);
    Object::FindObjectsOfType(kClassID, animators, false);
    for (Object* object : animators)
        static_cast<Animator*>(object)->ClearBindings();
}

Animator::Animator(MemLabelIdentifier label, ObjectCreationMode mode)
    : DirectorPlayer(label, mode), m_AvatarUser(this), m_Dependencies(this)
{
}

// Defaulted here rather than in the header because destroying the m_Recorder unique_ptr needs the
// complete AvatarPlayback type, which the header only declares.
Animator::~Animator() = default;

// ---- Life cycle ----

void Animator::Reset()
{
    Super::Reset();
    // The fields are assigned directly, not through their setters, so this neither sets up culling
    // again nor drops evaluation data.
    m_CullingMode = kCullingModeAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateModeNormal;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The pointer does not own the playable, so clearing it frees nothing; it only makes
    // CreateObject start without the previous root.
    m_Playable = nullptr;
    CreateObject();
    InitializeVisibilityCulling();
}

// Repeats the set-up of AwakeFromLoad without the base class's load step, for use on an animator
// that is already awake.
void Animator::Rebind()
{
    m_Playable = nullptr;
    CreateObject();
    InitializeVisibilityCulling();
}

void Animator::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ClearRelatedPropertyBlocks();
    ClearObject();
    ClearContainedRenderers();
}

// The animator's own state is taken down before the base class's cleanup, while the object is
// still intact.
void Animator::MainThreadCleanup()
{
    m_AvatarUser.Clear();
    m_Dependencies.Clear();
    ClearObject();
    // The sampling records have their own allocators and bindings, separate from the ones used for
    // playback, so they are reset in a step of their own.
    m_SampleDataSet.Reset();
    DestroyControllerPlayable();
    ClearContainedRenderers();
    // A catch-up still queued for this animator must not run once the object is gone.
    CancelVisibilityCatchUp();
    Super::MainThreadCleanup();
}

void Animator::OnShutdown()
{
    ClearObject();
    m_Playable = nullptr;
}

void Animator::AddToManager()
{
    Super::AddToManager();
    // The base class may decline to add the component, so the state is asked again before playback
    // starts.
    if (IsAddedToManager() && m_ControllerPlayable != nullptr)
        Play(m_ControllerPlayable, nullptr);
    // Tested apart from the controller playable, because the evaluated root can also be a graph
    // handed in by a script, and its nodes need memory sized by the evaluation constant too.
    if (m_Playable != nullptr)
        m_Playable->AnimationPlayableAllocateRecursive(&m_EvaluationConstant);
}

void Animator::RemoveFromManager()
{
    Super::RemoveFromManager();
    // Playback ends only if the base class really took the component out.
    if (!IsAddedToManager())
        Stop();
}

// ---- Director stages ----

void Animator::GetStages(dynamic_array<StageDesc>& stages)
{
    const bool physics = m_UpdateMode == kUpdateModeAnimatePhysics;
    // In physics mode the FK pass runs in the fixed update and the IK pass after the physics step,
    // so IK sees the simulated result. The other two modes share the regular animation stages and
    // differ only in their clock.
    stages.push_back(
        StageDesc{&Animator::BatchedFKPass, physics ? DirectorStage::FixedUpdate : DirectorStage::UpdateAnimationBegin});
    stages.push_back(StageDesc{&Animator::BatchedIKPass,
                               physics ? DirectorStage::FixedUpdatePostPhysics : DirectorStage::UpdateAnimationEnd});
}

DirectorUpdateMode Animator::GetTimeUpdateMode() const
{
    // Physics mode also takes the plain delta time; its difference lies in the stages alone.
    return m_UpdateMode == kUpdateModeUnscaledTime ? DirectorUpdateMode::UnscaledDeltaTime
                                                   : DirectorUpdateMode::DeltaTime;
}

void Animator::SetPrepareStage()
{
    // The controller is prepared in the same stage as the FK pass, so this choice has to stay in
    // step with GetStages.
    if (m_Controller != nullptr)
        m_Controller->SetPrepareStage(m_UpdateMode == kUpdateModeAnimatePhysics ? DirectorStage::FixedUpdate
                                                                                : DirectorStage::UpdateAnimationBegin);
}

// ---- Settings ----

void Animator::SetCullingMode(CullingMode mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    // What culling has to track depends on the mode, so it is set up anew; the early return above
    // spares that work when nothing changes.
    InitializeVisibilityCulling();
}

void Animator::SetUpdateMode(UpdateMode mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // The director asks for stages only when playback starts.
    if (IsWorldPlaying() && IsAddedToManager() && m_Playable != nullptr)
    {
        Stop();
        Play(m_Playable, nullptr);
    }
}

void Animator::SetHasTransformHierarchy(bool flag)
{
    if (flag == m_HasTransformHierarchy)
        return;
    m_HasTransformHierarchy = flag;
    // The data is only dropped here; Prepare builds it again for the new layout when it is next
    // needed.
    ClearObject();
}

bool Animator::GetLayersAffectMassCenter() const
{
    // The initialised flag is tested first because m_AvatarInput is null until the records exist;
    // without them the answer is false.
    return m_AvatarDataSet.m_IsInitialized && m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool flag)
{
    // The value lives in the evaluation input and not in a field of the component, so the call has
    // no effect while there is no data.
    if (m_AvatarDataSet.m_IsInitialized)
        m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter = flag;
}

// ---- Simple queries ----

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_AnimatorController;
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

bool Animator::HasRootMotion() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->HasRootMotion();
}

float Animator::GetHumanScale() const
{
    const Avatar* avatar = GetAvatar();
    // Without an avatar the neutral scale 1 is returned, so callers can multiply by it
    // unconditionally.
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0f;
}

bool Animator::IsOptimizable() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsValid();
}

bool Animator::IsRootTranslationOrRotationControllerByCurves() const
{
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
        m_BindingsDataSet.m_GenericBindingConstant;
    // An index of -1 means that the root has no such curve; a position or a rotation curve alone
    // is enough for true.
    return bindings != nullptr && (bindings->rootPositionIndex != -1 || bindings->rootRotationIndex != -1);
}

bool Animator::IsInitialized() const
{
    return m_AvatarDataSet.m_IsInitialized && m_BindingsDataSet.m_GenericBindingConstant != nullptr;
}

Transform* Animator::GetTransformPtr() const
{
    // A component that is not attached to a game object has no transform, and the result is null.
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
}

void Animator::LogWarning(const std::string& message) const
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
}

// ---- Statistics ----

void Animator::GetClipStats(AnimationClipStats& stats)
{
    // Cleared before the check, so an animator without data reports zeros instead of whatever the
    // caller passed in.
    stats = AnimationClipStats{};
    if (!IsInitialized())
        return;
    // The clip list is filled on first need and then reused; an empty list is gathered again at
    // the next call.
    if (m_AnimationClips.empty())
        SetupAnimationClipsCache();
    for (AnimationClip* clip : m_AnimationClips)
    {
        if (clip == nullptr)
            continue;
        AnimationClipStats one;
        clip->GetStats(one);
        stats.size += one.size;
        stats.positionCurves += one.positionCurves;
        stats.quaternionCurves += one.quaternionCurves;
        stats.eulerCurves += one.eulerCurves;
        stats.scaleCurves += one.scaleCurves;
        stats.muscleCurves += one.muscleCurves;
        stats.genericCurves += one.genericCurves;
        stats.pptrCurves += one.pptrCurves;
        stats.totalCurves += one.totalCurves;
        stats.constantCurves += one.constantCurves;
        stats.denseCurves += one.denseCurves;
        stats.streamCurves += one.streamCurves;
    }
}

std::string Animator::GetStats()
{
    // Asking for the text can build missing evaluation data, so this is more than a passive read.
    if (!Prepare())
        return "Not initialized";
    AnimationClipStats stats;
    GetClipStats(stats);
    // The share of the total curve count, 0 below one curve; float, as the counts are shown.
    auto share = [&](int count)
    { return stats.totalCurves < 1 ? 0.0 : double(float(count) / float(stats.totalCurves) * 100.0f); };
    // The count has to be read after GetClipStats, since that call fills the clip list.
    std::string text = Format("Clip Count: %d\n", int(m_AnimationClips.size()));
    text += Format("Curves Pos: %d Quat: %d Euler: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n",
                   stats.positionCurves, stats.quaternionCurves, stats.eulerCurves, stats.scaleCurves,
                   stats.muscleCurves, stats.genericCurves, stats.pptrCurves);
    // With 200 curves in total, 25 constant ones print as "25 (12.5%)".
    text += Format("Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n", stats.totalCurves,
                   stats.constantCurves, share(stats.constantCurves), stats.denseCurves, share(stats.denseCurves),
                   stats.streamCurves, share(stats.streamCurves));
    return text;
}

// ---- Stored form ----

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the layout of the stored data, and reading and writing both
    // run through this one function.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_AnimatorController, "m_Controller");
    // The enums travel as plain integers: the locals hold the current values when writing and are
    // copied back into the members only when reading.
    int culling = int(m_CullingMode);
    transfer.Transfer(culling, "m_CullingMode");
    int update = int(m_UpdateMode);
    transfer.Transfer(update, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kDontAnimateMask);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kDontAnimateMask);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Older data said whether the animator ran with the physics step instead of a mode.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // The old flag overrides the mode read above: true gives physics mode, false or an
            // absent property gives normal mode. Data of version 2 or lower therefore never yields
            // the unscaled mode.
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            if (!transfer.DidReadLastProperty())
                animatePhysics = false;
            update = animatePhysics ? int(kUpdateModeAnimatePhysics) : int(kUpdateModeNormal);
        }
    }
    // The flags before this point take single bytes, so the padding is part of the layout and must
    // stay in the same place for readers and writers.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kDontAnimateMask);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kDontAnimateMask);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // The members are set without SetCullingMode and SetUpdateMode, so loading triggers
        // neither culling set-up nor a playback restart; AwakeFromLoad does the set-up afterwards.
        m_CullingMode = CullingMode(culling);
        m_UpdateMode = UpdateMode(update);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Animator)
