// The animator's evaluation records: the avatar data set, the generic bindings of the animation
// set, and their creation, rebuilds and tear-down.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorMath.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <algorithm>
#include <new>

// ---- Avatar data set ----

void Animator::AvatarDataSet::Reset()
{
    // SetupAvatarDataSet raises the ownership flag only for a constant it creates itself. A
    // constant handed in by the caller, such as the avatar asset's, is merely forgotten here. The
    // const_cast is needed because the one pointer serves both cases.
    if (m_OwnsAvatarConstant && m_AvatarConstant != nullptr)
        torvik::animation::DestroyAvatarConstant(const_cast<torvik::animation::AvatarConstant*>(m_AvatarConstant),
                                                 m_Allocator);
    torvik::animation::DestroyAvatarInput(m_AvatarInput, m_Allocator);
    torvik::animation::DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    // A size other than zero marks memory held as a single block, which one deallocation returns.
    // SetupAvatarDataSet stores zero, so memory from CreateAvatarMemory goes back through
    // DestroyAvatarMemory.
    if (m_AvatarMemorySize != 0)
        m_Allocator.Deallocate(m_AvatarMemory);
    else
        torvik::animation::DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
    torvik::animation::DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    OrvaneEngine::Animation::DestroyAvatarBindingConstant(m_AvatarBindingConstant, m_Allocator);
    m_AvatarConstant = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarOutput = nullptr;
    m_AvatarMemory = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarBindingConstant = nullptr;
    m_AvatarMemorySize = 0;
    // Cleared after the test at the top has used it. A stale true would make the next Reset free a
    // constant that belongs to an avatar asset.
    m_OwnsAvatarConstant = false;
    // GetAvatarConstant and Prepare take a false value as the request to build the data again
    // through CreateObject.
    m_IsInitialized = false;
}

namespace
{
// The bindings' own records go; the set bindings are someone else's to free.
void ClearBindingsDataSet(Animator::BindingsDataSet& bindings)
{
    torvik::animation::DestroyAnimationSetMemory(bindings.m_AnimationSetMemory, bindings.m_Allocator);
    OrvaneEngine::Animation::DestroyAnimatorGenericBindings(bindings.m_GenericBindingConstant, bindings.m_Allocator);
    bindings.m_AnimationSetMemory = nullptr;
    bindings.m_GenericBindingConstant = nullptr;
    // Only the pointer is dropped. The set bindings belong to the controller or sit in
    // m_OwnedSetBindings, which ClearBindings frees after this call.
    bindings.m_AnimationSetBindings = nullptr;
}
} // namespace

// Unlike the animator's own records, which borrow the controller's constant, this set destroys its
// controller constant and set bindings itself. The constant goes last, after the memory and the
// bindings.
void Animator::AutoTorvikDataSet::Reset()
{
    m_AvatarDataSet.Reset();
    // The bindings name the set bindings and the controller, so they go first.
    ClearBindingsDataSet(m_BindingsDataSet);
    torvik::animation::DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    OrvaneEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    RuntimeAnimatorController::DestroyCustomController(m_ControllerConstant, m_Allocator);
    m_ControllerMemory = nullptr;
    m_AnimationSetBindings = nullptr;
    m_ControllerConstant = nullptr;
}

// Finds the transform that both the avatar bindings and the generic bindings are resolved against.
// It falls back to the animator's own transform when there is no avatar, no skeleton or no match,
// so null means the animator has no transform at all.
Transform* Animator::GetAvatarRoot() const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return nullptr;
    const Avatar* avatar = GetAvatar();
    const torvik::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return transform;
    if (Transform* root = FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.Get(), *transform,
                                         m_HasTransformHierarchy))
        return root;
    return transform;
}

// Expects an empty set: the pointers are overwritten without freeing what they held, which is why
// CreateObject runs ClearObject first. The caller keeps ownership of a constant it passes in.
void Animator::SetupAvatarDataSet(const torvik::animation::AvatarConstant* constant, AvatarDataSet& set,
                                  bool forceTransforms)
{
    set.m_AvatarConstant = constant;
    if (constant == nullptr)
    {
        // Generic animation without a skeleton still needs the records around the values.
        set.m_AvatarConstant = torvik::animation::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                                       math::trsIdentity(), set.m_Allocator);
        set.m_OwnsAvatarConstant = true;
    }
    set.m_AvatarMemorySize = 0;
    // From here on the records are built from set.m_AvatarConstant and not from the parameter,
    // which is null when the constant was created above.
    set.m_AvatarMemory = torvik::animation::CreateAvatarMemory(set.m_AvatarConstant, set.m_Allocator);
    set.m_AvatarInput = torvik::animation::CreateAvatarInput(set.m_AvatarConstant, set.m_Allocator);
    set.m_AvatarWorkspace = torvik::animation::CreateAvatarWorkspace(set.m_AvatarConstant, set.m_Allocator);
    // CreateObject passes false for forceTransforms, so for the animator's own set
    // m_HasTransformHierarchy alone decides whether transforms are output.
    set.m_AvatarOutput = torvik::animation::CreateAvatarOutput(
        set.m_AvatarConstant, forceTransforms || m_HasTransformHierarchy, m_ApplyRootMotion, set.m_Allocator);
    Transform* transform = GetTransformPtr();
    // SetupBindingsDataSet makes the same choice by m_HasTransformHierarchy, and its Opt variant
    // takes the avatar binding made here. The avatar set must therefore be ready before the
    // generic bindings.
    if (Transform* root = GetAvatarRoot())
        set.m_AvatarBindingConstant =
            m_HasTransformHierarchy
                ? OrvaneEngine::Animation::CreateAvatarBindingConstant(*root, set.m_AvatarConstant, set.m_Allocator)
                : OrvaneEngine::Animation::CreateAvatarBindingConstantOpt(*root, set.m_AvatarConstant, set.m_Allocator);
    if (transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        // Seeds the root placement from the world transform, so evaluation starts where the object
        // stands. TransformChanged later refreshes the same three fields in the same form: a
        // position (1, 2, 3) is stored with 0 as its extra component, a scale with 1.
        set.m_AvatarMemory->m_AvatarX.t = AnimatorMath::ToFloat4(position, 0.0f);
        set.m_AvatarMemory->m_AvatarX.q = AnimatorMath::ToFloat4(rotation);
        set.m_AvatarMemory->m_AvatarX.s = AnimatorMath::ToFloat4(transform->GetWorldScaleLossy(), 1.0f);
    }
    // Raised once the records exist: TransformChanged and the root setters dereference
    // m_AvatarMemory on the strength of this flag, and SetupBindingsDataSet turns away a set
    // without it.
    set.m_IsInitialized = true;
}

// ---- Creation and tear-down ----

void Animator::CreateObject()
{
    // This return comes before ClearObject, so calling on an inactive object leaves existing data
    // as it was and builds nothing new.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // Must precede the registration with the avatar below, because it also clears m_AvatarUser and
    // would drop a registration made earlier.
    ClearObject();
    const torvik::animation::AvatarConstant* constant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        constant = avatar->GetAsset();
        avatar->GetObjectUsers().AddUser(m_AvatarUser);
    }
    // The order matters: the generic bindings need the initialized avatar set, and the playable
    // memory needs the evaluation constant and layer masks that come from those bindings.
    SetupAvatarDataSet(constant, m_AvatarDataSet, false);
    CreateBindings();
    CreatePlayableMemory();
    CollectAnimatedRenderers(m_BindingsDataSet);
}

const torvik::animation::AvatarConstant* Animator::GetAvatarConstant()
{
    // Builds the data on demand. The result can still be null, since CreateObject does nothing for
    // an inactive game object.
    if (!m_AvatarDataSet.m_IsInitialized)
        CreateObject();
    return m_AvatarDataSet.m_AvatarConstant;
}

void Animator::ClearObject()
{
    // Skinned meshes drop their cached binding to this animator.
    InvokeEvent(kAnimatorClearEvent);
    // A job still in flight may be using the records freed below, so it has to finish first.
    if (m_JobFence.IsSet())
        CompleteFenceInternal(m_JobFence);
    m_AvatarDataSet.Reset();
    ClearBindings();
    ClearPlayableMemory();
    if (m_Playable != nullptr)
        m_Playable->CleanupStateMachineBehaviours();
    if (!IsAddedToManager())
        Stop();
    // Drops the registrations with the controller, the playable and the clips. CreateBindings
    // registers again with whatever is in use after a rebuild.
    m_Dependencies.Clear();
    m_AvatarUser.Clear();
}

void Animator::SetupAnimationClipsCache()
{
    m_AnimationClips.clear();
    if (m_Playable != nullptr)
    {
        // The graph being played wins over the assigned controller. The controller's own list
        // serves while there is no playable, as right after SetRuntimeAnimatorController has set
        // m_Playable to null.
        m_Playable->GetAnimationClips(m_AnimationClips);
        return;
    }
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
        for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
            m_AnimationClips.push_back(clip);
}

// Takes the set bindings from the controller if there is one, otherwise builds them from the clips
// of the script's graph. The old bindings are replaced only once new ones are at hand; with
// neither source they stay in place.
void Animator::CreateBindings()
{
    SetupAnimationClipsCache();
    const torvik::animation::ControllerConstant* controllerConstant = nullptr;
    const OrvaneEngine::Animation::AnimationSetBindings* setBindings = nullptr;
    OrvaneEngine::Animation::AnimationSetBindings* ownBindings = nullptr;
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        controllerConstant = controller->GetAsset();
        controller->GetObjectUsers().AddUser(m_Dependencies);
        setBindings = controller->GetAnimationSetBindings();
    }
    else if (m_Playable != nullptr)
    {
        // A script's graph: the animator binds the clips the graph plays, and hears of their changes.
        if (m_AnimationClips.empty())
            m_Playable->GetAnimationClips(m_AnimationClips);
        // Allocated from m_PlayableAllocator, so ClearBindings has to return them to that same
        // allocator.
        ownBindings = OrvaneEngine::Animation::CreateAnimationSetBindings(
            m_AnimationClips.data(), uint32_t(m_AnimationClips.size()), m_PlayableAllocator);
        setBindings = ownBindings;
        m_Playable->AddObjectUser(m_Dependencies);
        for (AnimationClip* clip : m_AnimationClips)
            if (clip != nullptr)
                clip->GetUserList().AddUser(m_Dependencies);
    }
    if (setBindings == nullptr)
        return;
    // Destroys the previous m_OwnedSetBindings and empties the clip list. The new bindings are
    // therefore stored after this call, as they would otherwise be freed at once, and the clip
    // cache is filled a second time.
    ClearBindings();
    m_OwnedSetBindings = ownBindings;
    SetupAnimationClipsCache();
    SetupBindingsDataSet(controllerConstant, setBindings, m_BindingsDataSet, m_AvatarDataSet);
    // The evaluation constant holds pointers into the bindings just replaced, so it is refreshed
    // after each rebuild. The overlap test comes last because it walks the transforms the new
    // bindings write.
    SetupPlayableConstant();
    RecordHierarchyOverlap();
}

void Animator::SetupBindingsDataSet(const torvik::animation::ControllerConstant* controllerConstant,
                                    const OrvaneEngine::Animation::AnimationSetBindings* setBindings,
                                    BindingsDataSet& bindings, AvatarDataSet& avatarSet)
{
    bindings.m_AnimationSetBindings = setBindings;
    Transform* root = GetAvatarRoot();
    // Returning here leaves m_GenericBindingConstant null after a ClearBindings, which Prepare
    // reads as data that still has to be built.
    if (root == nullptr || setBindings == nullptr || !avatarSet.m_IsInitialized)
        return;
    bindings.m_GenericBindingConstant = m_HasTransformHierarchy
                                            ? OrvaneEngine::Animation::CreateAnimatorGenericBindings(
                                                  *setBindings, *root, avatarSet.m_AvatarConstant, controllerConstant,
                                                  m_AllowConstantClipSamplingOptimization, bindings.m_Allocator, *this)
                                            : OrvaneEngine::Animation::CreateAnimatorGenericBindingsOpt(
                                                  *setBindings, *root, avatarSet.m_AvatarConstant, controllerConstant,
                                                  avatarSet.m_AvatarBindingConstant,
                                                  m_AllowConstantClipSamplingOptimization, bindings.m_Allocator, *this);
    if (bindings.m_GenericBindingConstant == nullptr)
        return;
    const torvik::animation::AnimationSet* set = setBindings->animationSet;
    if (set != nullptr)
        bindings.m_AnimationSetMemory = torvik::animation::CreateAnimationSetMemory(set, true, bindings.m_Allocator);

    torvik::animation::AvatarOutput& output = *avatarSet.m_AvatarOutput;
    const torvik::animation::AvatarConstant& avatar = *avatarSet.m_AvatarConstant;
    // Root motion can come from a human avatar, a root motion bone or motion curves in the clips.
    // The bone test is against -1, so index 0 counts as a bone; a generic avatar with -1 and no
    // motion curves gets no MotionOutput.
    const bool motion = torvik::animation::AvatarIsHuman(avatar) || avatar.m_RootMotionBoneIndex != -1 ||
                        (set != nullptr && set->m_HasMotionCurves);
    // The bindings may be rebuilt over an avatar set that stays, as when an override controller
    // changes, and other clips can change the need for motion. The pointer is nulled before the
    // allocation so that a failed one leaves null and not a freed address.
    avatarSet.m_Allocator.Deallocate(output.m_MotionOutput);
    output.m_MotionOutput = nullptr;
    if (motion)
        if (void* memory = avatarSet.m_Allocator.Allocate(sizeof(torvik::animation::MotionOutput),
                                                          alignof(torvik::animation::MotionOutput)))
            output.m_MotionOutput = new (memory) torvik::animation::MotionOutput();

    const torvik::animation::ControllerBindingConstant& binding =
        *bindings.m_GenericBindingConstant->controllerBindingConstant;
    // The arrays are laid out by the binding's values constant, which follows the clips, so arrays
    // from an earlier binding cannot be reused. The defaults are then copied in, giving values
    // that no clip has written yet a defined start.
    torvik::DestroyValueArray(output.m_DynamicValues, avatarSet.m_Allocator);
    torvik::DestroyValueArrayMask(output.m_DynamicValuesMask, avatarSet.m_Allocator);
    output.m_DynamicValues = torvik::CreateValueArray(binding.dynamicValuesConstant, avatarSet.m_Allocator);
    output.m_DynamicValuesMask = torvik::CreateValueArrayMask(binding.dynamicValuesConstant, avatarSet.m_Allocator);
    if (binding.dynamicValuesDefault != nullptr && output.m_DynamicValues != nullptr)
        torvik::ValueArrayCopy(binding.dynamicValuesDefault, output.m_DynamicValues);
}

void Animator::SetupPlayableConstant()
{
    // Reset before the early return, so that without bindings the constant does not keep pointers
    // into records already freed.
    m_EvaluationConstant = AnimationPlayableEvaluationConstant{};
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
        m_BindingsDataSet.m_GenericBindingConstant;
    if (bindings == nullptr || bindings->controllerBindingConstant == nullptr)
        return;
    const torvik::animation::ControllerBindingConstant& binding = *bindings->controllerBindingConstant;
    const torvik::animation::AnimationSet* set = m_BindingsDataSet.m_AnimationSetBindings != nullptr
                                                     ? m_BindingsDataSet.m_AnimationSetBindings->animationSet
                                                     : nullptr;
    const torvik::animation::AvatarConstant* avatar = m_AvatarDataSet.m_AvatarConstant;
    m_EvaluationConstant.m_ValuesConstant = binding.dynamicValuesConstant;
    m_EvaluationConstant.m_DefaultValues = binding.dynamicValuesDefault;
    m_EvaluationConstant.m_AvatarConstant = avatar;
    m_EvaluationConstant.m_SkeletonTQSMap = binding.skeletonTQSMap;
    if (set != nullptr)
    {
        m_EvaluationConstant.m_ClipEntries = set->m_Clips;
        m_EvaluationConstant.m_ClipEntryCount = set->m_ClipCount;
        m_EvaluationConstant.m_GravityWeightIndex = set->m_GravityWeightIndex;
        m_EvaluationConstant.m_IntegerCurveCount = set->m_IntegerRemapStride;
    }
    m_EvaluationConstant.m_GenericBindingsPresent = true;
    const bool human = IsHuman();
    // Narrower than the test that creates the MotionOutput: a human avatar has one and still gets
    // false here. A generic avatar gets true from a root bone index such as 3, or from motion
    // curves even when the index is -1.
    m_EvaluationConstant.m_HasRootMotion = !human && ((avatar != nullptr && avatar->m_RootMotionBoneIndex != -1) ||
                                                      (set != nullptr && set->m_HasMotionCurves));
    m_EvaluationConstant.m_IsHuman = human;
    m_EvaluationConstant.m_LayersAffectMassCenter =
        m_AvatarDataSet.m_AvatarInput != nullptr && m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter;
}

void Animator::ClearBindings()
{
    m_AnimationClips.clear();
    // The generic bindings were made from the set bindings, so they are torn down before the owned
    // set bindings are freed.
    ClearBindingsDataSet(m_BindingsDataSet);
    OrvaneEngine::Animation::DestroyAnimationSetBindings(m_OwnedSetBindings, m_PlayableAllocator);
    m_OwnedSetBindings = nullptr;
}

// ---- Graph topology ----

void Animator::PostProcessTopologyChangeMultithreaded(const FrameData&, Playable*, int)
{
    // ClearPlayableMemory takes the controller away from the owned playable. Until
    // CreatePlayableMemory gives it one again there is nothing to bind.
    if ((m_ControllerPlayable != nullptr && m_ControllerPlayable->GetAnimatorController() == nullptr) ||
        m_Playable == nullptr)
        return;
    if (m_Playable->ComputeNeedsBindingRebuilded())
    {
        // The defaults are written while the old bindings still name their targets; after
        // ClearBindings that is no longer possible. The avatar set is kept on this path, whereas
        // the branch below rebuilds everything.
        WriteDefaultValuesNoDirty();
        ClearBindings();
        ClearPlayableMemory();
        CreateBindings();
        CreatePlayableMemory();
    }
    else if (!IsInitialized())
    {
        WriteDefaultValuesNoDirty();
        CreateObject();
    }
    // Runs even when nothing was rebuilt, so that nodes added by the topology change receive their
    // memory too.
    if (m_Playable != nullptr)
        m_Playable->AnimationPlayableAllocateRecursive(&m_EvaluationConstant);
}

bool Animator::Prepare()
{
    // Stricter than GetAvatarConstant: an avatar set without generic bindings also leads to a full
    // rebuild. UpdateAvatars skips an animator for which this returns false.
    if (!m_AvatarDataSet.m_IsInitialized || m_BindingsDataSet.m_GenericBindingConstant == nullptr)
        CreateObject();
    return IsInitialized();
}

void Animator::CreatePlayableMemory()
{
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        // The playable is created once and then reused: ClearPlayableMemory only frees its
        // resources and detaches the controller, while DestroyControllerPlayable removes the node
        // itself.
        if (m_ControllerPlayable == nullptr)
            m_ControllerPlayable = AnimationPlayable::Create<AnimatorControllerPlayable>(m_PlayableAllocator);
        if (m_ControllerPlayable != nullptr)
        {
            m_ControllerPlayable->SetAnimatorController(controller);
            m_Playable = m_ControllerPlayable;
            m_ControllerPlayable->SetupStateMachineBehaviours(this);
            if (IsAddedToManager())
                Play(m_ControllerPlayable, nullptr);
            SetLayerParametersMask();
        }
    }
    else if (m_Playable != nullptr)
        m_Playable->SetupStateMachineBehaviours(this);
    // Repeated here because CreateBindings may have returned early. The constant would then still
    // point into bindings that ClearBindings freed.
    SetupPlayableConstant();
    if (m_Playable != nullptr)
    {
        m_Playable->AnimationPlayableAllocateRecursive(&m_EvaluationConstant);
        CollectControllerPlayables();
    }
}

void Animator::SetLayerParametersMask()
{
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
        m_BindingsDataSet.m_GenericBindingConstant;
    AnimationLayerMixerPlayable* mixer =
        m_ControllerPlayable != nullptr ? m_ControllerPlayable->GetLayerMixer() : nullptr;
    if (mixer == nullptr || bindings == nullptr || bindings->controllerBindingConstant == nullptr)
        return;
    // Which layers move the root and which values each layer may write, as this animator bound them.
    const torvik::animation::ControllerBindingConstant& binding = *bindings->controllerBindingConstant;
    const torvik::animation::AnimationSet* set = binding.animationSet;
    const uint32_t layers = set != nullptr ? set->m_LayerCount : 0;
    const int inputs = mixer->GetInputCount();
    // Stops at the smaller of the two counts. With three mixer inputs and two bound layers, inputs
    // 0 and 1 are set and input 2 keeps its parameters.
    for (int i = 0; i < inputs && uint32_t(i) < layers; ++i)
    {
        AnimationLayerMixerPlayable::LayerParameters& parameters = mixer->GetParameters(unsigned(i));
        parameters.m_RootMotion = binding.layerRootMotionMask != nullptr && binding.layerRootMotionMask[i] != 0;
        // The mask is borrowed from the animation set, so this method must run again once the
        // bindings are replaced, as the override path in SetRuntimeAnimatorController does.
        parameters.m_ValueMask = set->m_LayerMasks != nullptr ? set->m_LayerMasks[i] : nullptr;
    }
}

void Animator::ClearPlayableMemory()
{
    if (m_ControllerPlayable != nullptr)
    {
        m_ControllerPlayable->DeallocateResources();
        m_ControllerPlayable->SetAnimatorController(nullptr);
    }
    if (m_Playable != nullptr)
        m_Playable->ClearBindings();
    m_ControllerPlayables.clear();
    m_ControllerAdapters.clear();
}

void Animator::DestroyControllerPlayable()
{
    if (m_ControllerPlayable == nullptr)
        return;
    // The director must no longer hold it as the root it plays.
    Stop();
    // A script's graph in m_Playable is left alone; only a pointer to the node about to be
    // destroyed is cleared.
    if (m_Playable == m_ControllerPlayable)
        m_Playable = nullptr;
    m_ControllerPlayables.clear();
    m_ControllerAdapters.clear();
    m_ControllerPlayable->DeallocateResourcesRecursive();
    m_ControllerPlayable->DestroyRecursive(m_PlayableAllocator);
    m_ControllerPlayable = nullptr;
}

void Animator::SetPlayable(AnimationPlayable* root)
{
    // UpdateAvatars passes the job's root on every animation pass, so an unchanged root must not
    // disturb the data.
    if (root == m_Playable)
        return;
    // A script's graph replaces the controller: the owned playable goes with it.
    if (m_Playable != nullptr && m_Playable == m_ControllerPlayable)
    {
        // CreateBindings prefers a controller to a graph, so one left assigned would be bound
        // again in place of the script's clips. ClearObject then runs before the playable is
        // destroyed because it still calls into it.
        m_AnimatorController = PPtr<RuntimeAnimatorController>();
        ClearObject();
        DestroyControllerPlayable();
    }
    m_Playable = root;
    m_ControllerPlayables.clear();
    m_ControllerAdapters.clear();
}

// A script's graph loses nodes when the script releases them. The owned controller playable and
// what hangs below it are not script-made, so only a script's graph can be affected: its root
// going takes the graph with it (the animator lets go of its data while the nodes still exist);
// any other node going may be a controller playable the lists hold, so they are collected again.
void Animator::PlayablesDestroyed(const dynamic_array<Playable*>& doomed)
{
    if (m_Playable == nullptr || m_Playable == m_ControllerPlayable)
        return;
    // The search relies on doomed being sorted by address. The cast makes the comparison use the
    // Playable base pointer, the type the list holds.
    if (std::binary_search(doomed.begin(), doomed.end(), static_cast<Playable*>(m_Playable)))
    {
        ClearObject();
        m_Playable = nullptr;
    }
    m_ControllerPlayables.clear();
    m_ControllerAdapters.clear();
}

// ---- The avatar's root ----

void Animator::TransformChanged(int changeMask)
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    torvik::animation::AvatarMemory& memory = *m_AvatarDataSet.m_AvatarMemory;
    // The bits combine: 3 reads position and rotation in one call, 9 updates position and scale,
    // 10 rotation and scale. A mask with none of these bits changes nothing.
    constexpr int kPosition = 1, kRotation = 2, kScale = 8;
    if ((changeMask & (kPosition | kRotation)) == (kPosition | kRotation))
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        memory.m_AvatarX.t = AnimatorMath::ToFloat4(position, 0.0f);
        memory.m_AvatarX.q = AnimatorMath::ToFloat4(rotation);
    }
    else if ((changeMask & kPosition) != 0)
        memory.m_AvatarX.t = AnimatorMath::ToFloat4(transform->GetPosition(), 0.0f);
    else if ((changeMask & kRotation) != 0)
        memory.m_AvatarX.q = AnimatorMath::ToFloat4(transform->GetRotation());
    if ((changeMask & kScale) != 0)
        memory.m_AvatarX.s = AnimatorMath::ToFloat4(transform->GetWorldScaleLossy(), 1.0f);
}

// A script's root placement moves the character (root motion places the transform from it), so a
// value that is not finite, or a rotation of zero length, is refused as the body and goal
// setters refuse theirs.
void Animator::SetAvatarPosition(const Vector3f& position)
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return;
    if (!IsFinite(position))
        return LogWarning("rootPosition refused a position that is not finite.");
    m_AvatarDataSet.m_AvatarMemory->m_AvatarX.t = AnimatorMath::ToFloat4(position, 0.0f);
}

void Animator::SetAvatarRotation(const Quaternionf& rotation)
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return;
    // Only a rotation without a usable direction is refused; the length is not corrected. A value
    // of (0, 0, 0, 2) is stored as it is, and the root motion code normalizes it on reading, which
    // a zero length would not allow.
    if (!IsFiniteNonZero(rotation))
        return LogWarning("rootRotation refused a rotation that is zero or not finite.");
    m_AvatarDataSet.m_AvatarMemory->m_AvatarX.q = AnimatorMath::ToFloat4(rotation);
}

// ---- Assignment ----

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (PPtr<RuntimeAnimatorController>(controller) == m_AnimatorController)
        return;
    // The cast yields null for a plain controller. Going from an override back to its own base
    // controller therefore takes the full rebuild at the end, not the short path.
    if (auto* override = dynamic_object_cast<AnimatorOverrideController>(controller))
    {
        RuntimeAnimatorController* base = AnimatorOverrideController::GetEffectiveController(override);
        if (base == nullptr)
        {
            ErrorStringObject(Format("Could not set Runtime Animator Controller. The controller %s is an "
                                     "AnimatorOverrideController with no AnimatorController to override.",
                                     override->GetName())
                                  .c_str(),
                              GetInstanceID());
            // m_AnimatorController has not been touched yet, so the previous controller stays
            // assigned.
            return;
        }
        // The same state machines under other clips: the playable keeps its state, only the
        // bindings follow the new clips.
        if (m_AvatarDataSet.m_AvatarConstant != nullptr &&
            base == AnimatorOverrideController::GetEffectiveController(GetRuntimeAnimatorController()))
        {
            // Assigned only after the comparison above has used the old controller, and before
            // CreateBindings, which reads the new clips through it.
            m_AnimatorController = PPtr<RuntimeAnimatorController>(controller);
            if (m_ControllerPlayable != nullptr)
            {
                m_ControllerPlayable->SetOverrideController(controller);
                CreateBindings();
                // The rebuild replaced the animation set the layer masks point into and the
                // constant the nodes allocate from, so both are handed to the graph again.
                SetLayerParametersMask();
                if (m_Playable != nullptr)
                    m_Playable->AnimationPlayableAllocateRecursive(&m_EvaluationConstant);
                return;
            }
            m_Playable = nullptr;
            CreateObject();
            InitializeVisibilityCulling();
            return;
        }
    }
    m_AnimatorController = PPtr<RuntimeAnimatorController>(controller);
    // With no playable set, SetupAnimationClipsCache reads the new controller's clips and not
    // those of the old graph. CreatePlayableMemory puts the owned playable back. A null controller
    // also ends up here and leaves avatar data without bindings.
    m_Playable = nullptr;
    CreateObject();
    InitializeVisibilityCulling();
}

void Animator::SetAvatar(Avatar* avatar)
{
    if (PPtr<Avatar>(avatar) == m_Avatar)
        return;
    m_Avatar = PPtr<Avatar>(avatar);
    m_Playable = nullptr;
    // The bindings depend on the avatar's skeleton, so a new avatar needs the full rebuild and not
    // just new bindings.
    CreateObject();
    InitializeVisibilityCulling();
}
