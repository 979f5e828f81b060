// The per-animator evaluation steps the frame runs on job workers, and the main-thread
// operations that reuse the same records. Each step touches only this animator's records and
// the transforms its bindings own.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorMath.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cmath>

// Turns one animator's evaluated playables into root motion, a retargeted and IK-solved pose, and
// finally transform writes. ProcessAnimationsStep fills the avatar records; RetargetStep, IKStep
// and WriteStep then work on those same records in that order, the last two only while the
// workspace flags m_RunIK and m_WritePending are set. EvaluateAlone drives the chain directly for
// one animator, while Sample poses a single clip in its own data set, m_SampleDataSet.
// GetGlobalSpaceSkeletonPose hands skinning the pose that WriteStep finished, or builds a default
// one when asked sooner.
bool Animator::IsAvatarHuman() const
{
    const torvik::animation::AvatarConstant* constant = m_AvatarDataSet.m_AvatarConstant;
    return constant != nullptr && torvik::animation::AvatarIsHuman(*constant);
}

// Root motion can come from a human avatar, from a root motion bone (index other than -1), or from
// motion curves in the bound animation set. Missing constants or bindings count as no root motion,
// and ProcessAnimationsStep then leaves its deltas at zero.
bool Animator::AvatarHasRootMotion() const
{
    if (IsAvatarHuman())
        return true;
    const torvik::animation::AvatarConstant* constant = m_AvatarDataSet.m_AvatarConstant;
    if (constant != nullptr && constant->m_RootMotionBoneIndex != -1)
        return true;
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
        m_BindingsDataSet.m_GenericBindingConstant;
    const torvik::animation::ControllerBindingConstant* binding =
        bindings != nullptr ? bindings->controllerBindingConstant : nullptr;
    return binding != nullptr && binding->animationSet != nullptr && binding->animationSet->m_HasMotionCurves;
}

void Animator::ProcessAnimationsStep()
{
    // Reset before any early return, so an animator without data or root motion reports no
    // movement instead of repeating the deltas of its previous evaluation.
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_DeltaRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_AngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (!HasData())
        return;
    const torvik::animation::AvatarConstant* constant = m_AvatarDataSet.m_AvatarConstant;
    torvik::animation::AvatarInput& input = *m_AvatarDataSet.m_AvatarInput;
    torvik::animation::AvatarOutput& output = *m_AvatarDataSet.m_AvatarOutput;
    torvik::animation::AvatarMemory& memory = *m_AvatarDataSet.m_AvatarMemory;
    torvik::animation::AvatarWorkspace& workspace = *m_AvatarDataSet.m_AvatarWorkspace;

    // The controller's playable takes precedence over m_Playable. With neither, the graph is
    // skipped and EvaluateAvatarDX still runs on the records as they stand.
    if (AnimationPlayable* node = m_ControllerPlayable != nullptr ? m_ControllerPlayable : m_Playable)
    {
        // The state points at the avatar output's own buffers, so what the playables write is
        // already in place for the later steps. The base human pose is passed only when layers do
        // not affect the mass centre.
        torvik::animation::AnimationNodeState state{output.m_DynamicValues, output.m_DynamicValuesMask,
                                                    output.m_MotionOutput, output.m_HumanPose,
                                                    input.m_LayersAffectMassCenter ? nullptr : output.m_BaseHumanPose};
        AnimationPlayableEvaluationInput evaluationInput;
        evaluationInput.m_AvatarInput = &input;
        AnimationPlayableEvaluationOutput evaluationOutput;
        evaluationOutput.m_NodeState = &state;
        node->PreProcessAnimation(&m_EvaluationConstant, nullptr);
        AnimationPlayableEvaluateBegin(m_EvaluationConstant, evaluationInput, evaluationOutput);
        node->ProcessAnimation(m_EvaluationConstant, evaluationInput, evaluationOutput);
        AnimationPlayableEvaluateEnd(m_EvaluationConstant, evaluationInput, evaluationOutput);
    }
    torvik::animation::EvaluateAvatarDX(m_BindingsDataSet.m_GenericBindingConstant->controllerBindingConstant, &input,
                                        &memory, &workspace, &output);

    const bool human = IsAvatarHuman();
    const float humanScale = GetHumanScale();
    torvik::animation::MotionOutput* motion = output.m_MotionOutput;
    if (human && motion != nullptr)
    {
        // Scaled in place before TargetMatch and before m_TargetPosition is derived below, which
        // therefore applies no human scale of its own. With a human scale of 0.9, a target 2 units
        // away becomes 1.8. The pivot is not scaled here and carries the factor in its own
        // expression.
        motion->m_TargetX.t = motion->m_TargetX.t * math::float1(humanScale);
        TargetMatch();
        m_CompleteMatchTarget = false;
    }
    if (!AvatarHasRootMotion() || motion == nullptr)
        return;

    // This is a reference to the record in memory, not a copy, so the reads of root.t further down
    // see whatever EvaluateAvatarX has left there.
    const math::trsX& root = memory.m_AvatarX;
    const math::float4 q = math::normalize(root.q);
    const math::float1 scale(human ? humanScale : 1.0f);
    // The delta is in the root's local axes, so it is scaled first and rotated afterwards. A delta
    // of (0, 0, 1) with root scale 2 and human scale 0.5 keeps length 1, and a root turned 90
    // degrees about y makes it (1, 0, 0).
    m_DeltaPosition = AnimatorMath::ToVector3(
        math::quatMulVec(q, torvik::animation::MotionOutputGetDeltaPosition(motion) * root.s * scale));
    m_DeltaRotation =
        AnimatorMath::ToQuaternion(math::normalize(torvik::animation::MotionOutputGetDeltaRotation(motion)));
    m_Velocity = AnimatorMath::ToVector3(math::quatMulVec(q, motion->m_Velocity * root.s * scale));
    // An angular velocity has no length to scale, so it is only turned by the root's rotation; the
    // linear velocity above takes both scales.
    m_AngularVelocity = AnimatorMath::ToVector3(math::quatMulVec(q, motion->m_AngularVelocity));
    torvik::animation::EvaluateAvatarX(constant, &input, &output, &memory, &workspace);
    if (!human)
        return;
    m_TargetPosition = AnimatorMath::ToVector3(root.t + math::quatMulVec(q, motion->m_TargetX.t * root.s));
    m_TargetRotation = AnimatorMath::ToQuaternion(math::normalize(math::quatMul(root.q, motion->m_TargetX.q)));
    m_PivotPosition =
        AnimatorMath::ToVector3(root.t + math::quatMulVec(q, root.s * memory.m_Pivot * math::float1(humanScale)));
}

void Animator::RetargetStep()
{
    if (!HasData())
        return;
    // Layers move the body's mass centre unless several layers blend over a base.
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    const torvik::animation::ControllerConstant* controllerConstant =
        m_ControllerPlayable != nullptr ? m_ControllerPlayable->GetMemory().m_ControllerConstant : nullptr;
    // The result is false only when the input flag is off, a controller and its playable both
    // exist, and the controller constant is null or has a layer count other than one. With the
    // flag off, one layer gives true and two layers give false.
    const bool massCenter = m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter || controller == nullptr ||
                            m_ControllerPlayable == nullptr ||
                            (controllerConstant != nullptr && controllerConstant->m_LayerCount == 1);
    torvik::animation::EvaluateAvatarRetarget(m_AvatarDataSet.m_AvatarConstant, m_AvatarDataSet.m_AvatarInput,
                                              m_AvatarDataSet.m_AvatarOutput, m_AvatarDataSet.m_AvatarMemory,
                                              m_AvatarDataSet.m_AvatarWorkspace, massCenter);
}

void Animator::IKStep()
{
    // HasData comes first because the workspace is dereferenced right after it. A cleared m_RunIK
    // skips the closing EvaluateAvatarEnd as well as the IK solve.
    if (!HasData() || !m_AvatarDataSet.m_AvatarWorkspace->m_RunIK)
        return;
    torvik::animation::AvatarWorkspace* workspace = m_AvatarDataSet.m_AvatarWorkspace;
    torvik::animation::EvaluateAvatarIK(m_AvatarDataSet.m_AvatarConstant, m_AvatarDataSet.m_AvatarInput,
                                        m_AvatarDataSet.m_AvatarOutput, m_AvatarDataSet.m_AvatarMemory, workspace,
                                        workspace->m_ComputeHints);
    // Must follow the solve, since it closes the evaluation on the same output. Sample makes this
    // call straight after its retarget, without IK, before it reads m_SkeletonPoseOutput.
    torvik::animation::EvaluateAvatarEnd(m_AvatarDataSet.m_AvatarConstant, m_AvatarDataSet.m_AvatarInput,
                                         m_AvatarDataSet.m_AvatarOutput, m_AvatarDataSet.m_AvatarMemory, workspace);
}

namespace
{
// The skeleton's local pose from the values where the controller binds a node's channel and from
// the avatar's default pose elsewhere; nodes of human bones keep what the humanoid evaluation
// wrote. The root takes the avatar's transform unless a human skeleton placed it.
void BuildFlattenedLocalPose(const Animator::AvatarDataSet& set, const Animator::BindingsDataSet& bindings,
                             torvik::skeleton::SkeletonPoseAffine& pose)
{
    const torvik::animation::AvatarConstant& constant = *set.m_AvatarConstant;
    // The default pose is preferred and the skeleton pose is the fallback. If both are missing, or
    // the chosen one has fewer nodes than the output, the nodes it lacks start from the identity.
    const torvik::skeleton::SkeletonPose* defaults =
        !constant.m_DefaultPose.IsNull() ? constant.m_DefaultPose.Get() : constant.m_AvatarSkeletonPose.Get();
    const torvik::animation::ControllerBindingConstant* binding =
        bindings.m_GenericBindingConstant->controllerBindingConstant;
    const torvik::animation::SkeletonTQSMap* map = binding != nullptr ? binding->skeletonTQSMap : nullptr;
    const torvik::ValueArray* values = set.m_AvatarOutput->m_DynamicValues;
    const bool human = torvik::animation::AvatarIsHuman(constant);
    const int32_t* humanNodes = human ? constant.m_HumanSkeletonReverseIndexArray.Get() : nullptr;
    const uint32_t humanNodeCount = human ? constant.m_HumanSkeletonReverseIndexCount : 0;
    // Node 0 is left out because the root is placed separately after the loop.
    for (uint32_t n = 1; n < pose.m_Count; ++n)
    {
        // A reverse index of -1 marks a node without a human bone, and nodes past the array count
        // as such too. With indices {-1, 0, -1}, node 1 is skipped and node 2 is built here. For a
        // non-human avatar the count is 0, so no node is skipped.
        if (n < humanNodeCount && humanNodes[n] != -1)
            continue;
        math::trsX x = defaults != nullptr && n < defaults->m_Count ? defaults->m_X[n] : math::trsIdentity();
        if (map != nullptr && values != nullptr)
        {
            const torvik::animation::SkeletonTQSMap& channels = map[n];
            // Each channel is replaced on its own: a node with only its rotation bound keeps the
            // default position and scale. The sign is tested before the cast to unsigned, so a
            // negative index means unbound and an index past the values is ignored.
            if (channels.m_TIndex >= 0 && uint32_t(channels.m_TIndex) < values->m_PositionCount)
                x.t = values->m_PositionValues.Get()[channels.m_TIndex];
            // Normalised because the affine form is built from this rotation, and a quaternion
            // that is not of unit length would distort the axes.
            if (channels.m_QIndex >= 0 && uint32_t(channels.m_QIndex) < values->m_QuaternionCount)
                x.q = AnimatorMath::ToFloat4(
                    NormalizeSafe(AnimatorMath::ToQuaternion(values->m_QuaternionValues.Get()[channels.m_QIndex])));
            if (channels.m_SIndex >= 0 && uint32_t(channels.m_SIndex) < values->m_ScaleCount)
                x.s = values->m_ScaleValues.Get()[channels.m_SIndex];
        }
        pose.m_X[n] = math::trsToAffine(x);
    }
    // The short circuit matters: m_Human is dereferenced only for a human avatar.
    if (pose.m_Count > 0 && (!human || constant.m_Human->m_Skeleton.IsNull()))
        pose.m_X[0] = math::trsToAffine(set.m_AvatarMemory->m_AvatarX);
}

// The optimised hierarchy: the global pose skinning reads, and the exposed transforms from it.
void WriteFlattenedSkeleton(const Animator::AvatarDataSet& set, const Animator::BindingsDataSet& bindings)
{
    // The node counts must agree, since the pose is filled and made global node by node against
    // this skeleton. On a mismatch the function leaves without touching the pose or the ready
    // flag.
    torvik::skeleton::SkeletonPoseAffine* pose = set.m_AvatarOutput->m_AffinePoseOutput;
    const torvik::skeleton::Skeleton* skeleton = set.m_AvatarConstant->m_AvatarSkeleton.Get();
    if (pose == nullptr || skeleton == nullptr || pose->m_Count != skeleton->m_Count)
        return;
    BuildFlattenedLocalPose(set, bindings, *pose);
    // Input and output are the same buffer, so the local pose must be complete before this call;
    // afterwards it holds global transforms and the local ones are gone. The exposed transforms
    // are therefore set after it.
    torvik::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    if (set.m_AvatarBindingConstant != nullptr)
        OrvaneEngine::Animation::SetExposedSkeletonTransforms(*pose, *set.m_AvatarBindingConstant);
    // Set last, once the buffer is global, because this flag is what lets
    // GetGlobalSpaceSkeletonPose hand the buffer out directly.
    set.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}
} // namespace

void Animator::WriteStep()
{
    if (!HasData() || !m_AvatarDataSet.m_AvatarWorkspace->m_WritePending)
        return;
    // Cleared before writing, so one request produces one write: a second call does nothing until
    // the flag is set again.
    m_AvatarDataSet.m_AvatarWorkspace->m_WritePending = false;
    const torvik::animation::AvatarOutput& output = *m_AvatarDataSet.m_AvatarOutput;
    // Without a transform hierarchy there are no per-bone transforms to write, so the result goes
    // to the affine pose and the exposed transforms instead.
    if (!m_HasTransformHierarchy)
    {
        WriteFlattenedSkeleton(m_AvatarDataSet, m_BindingsDataSet);
        return;
    }
    if (IsAvatarHuman() && output.m_SkeletonPoseOutput != nullptr && m_AvatarDataSet.m_AvatarBindingConstant != nullptr)
        OrvaneEngine::Animation::SetHumanTransformPropertyValues(*m_AvatarDataSet.m_AvatarBindingConstant,
                                                                 *output.m_SkeletonPoseOutput, 1);
    if (output.m_DynamicValues != nullptr)
        OrvaneEngine::Animation::SetGenericTransformPropertyValues(*m_BindingsDataSet.m_GenericBindingConstant,
                                                                   *output.m_DynamicValues, GetTransformPtr());
}

// Draws on three sources: floats and object references are taken from what m_DynamicValues holds
// at the time of the call, human bones from the binding's default skeleton pose, and generic
// transforms from the controller's default values. Each group is skipped on its own when its
// source is missing.
void Animator::WriteDefaultValuesNoDirty()
{
    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
        m_BindingsDataSet.m_GenericBindingConstant;
    // The initialised check guards the output record, which is dereferenced below.
    if (bindings == nullptr || !m_AvatarDataSet.m_IsInitialized)
        return;
    const torvik::animation::AvatarOutput& output = *m_AvatarDataSet.m_AvatarOutput;
    if (output.m_DynamicValues != nullptr)
    {
        OrvaneEngine::Animation::SetGenericFloatPropertyValues(*bindings, *output.m_DynamicValues);
        OrvaneEngine::Animation::SetGenericPPtrPropertyValues(*bindings, *output.m_DynamicValues);
    }
    const OrvaneEngine::Animation::AvatarBindingConstant* avatarBinding = m_AvatarDataSet.m_AvatarBindingConstant;
    if (IsAvatarHuman() && avatarBinding != nullptr && avatarBinding->defaultSkeletonPose != nullptr)
        OrvaneEngine::Animation::SetHumanTransformPropertyValues(*avatarBinding, *avatarBinding->defaultSkeletonPose,
                                                                 0);
    if (bindings->controllerBindingConstant != nullptr && bindings->controllerBindingConstant->dynamicValuesDefault)
        OrvaneEngine::Animation::SetGenericTransformPropertyValues(
            *bindings, *bindings->controllerBindingConstant->dynamicValuesDefault, nullptr);
}

// The passes can be run apart. With fkPass alone, values and root motion are refreshed and the
// write step is not reached; with ikPass alone, retargeting and writing work on the records left
// by the previous evaluation. Nothing runs if Prepare fails, since the workspace is dereferenced
// afterwards.
void Animator::EvaluateAlone(bool fkPass, bool ikPass)
{
    if (!Prepare())
        return;
    if (fkPass)
        ProcessAnimationsStep();
    if (!ikPass)
        return;
    torvik::animation::AvatarWorkspace& workspace = *m_AvatarDataSet.m_AvatarWorkspace;
    // The flags are set here because IKStep and WriteStep return at once without them. A non-human
    // avatar skips IK but is still written.
    workspace.m_RunIK = IsAvatarHuman();
    workspace.m_WritePending = true;
    RetargetStep();
    IKStep();
    WriteStep();
}

// Returns true once the clip's values have been applied, even if the work stops after the float
// properties. A false result does not always mean that nothing changed: a humanoid with nothing to
// sample is still put in its default pose.
bool Animator::Sample(AnimationClip& clip, float time)
{
    // A legacy clip is the Animation component's; without a controller there is nothing to pose.
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    const torvik::animation::ControllerConstant* source = controller != nullptr ? controller->GetAsset() : nullptr;
    if (clip.IsLegacy() || source == nullptr)
        return false;
    // Rejects NaN and both infinities before the sample records are reset, so a refused call
    // leaves the previous ones as they were.
    if (!std::isfinite(time))
    {
        LogWarning(Format("Sample refused the clip '%s': the time must be finite.", clip.GetName()));
        return false;
    }
    AutoTorvikDataSet& sample = m_SampleDataSet;
    // The records of the previous sample are dropped here and the new ones are built from this
    // set's allocator, so pointers into them must not be kept from one call to the next.
    sample.Reset();
    const Avatar* avatar = GetAvatar();
    SetupAvatarDataSet(avatar != nullptr ? avatar->GetAsset() : nullptr, sample.m_AvatarDataSet, true);

    // The clip alone under the controller's parameters, so curves that drive parameters land there.
    sample.m_ControllerConstant = RuntimeAnimatorController::BuildCustomController(clip, *source, sample.m_Allocator);
    sample.m_ControllerMemory =
        torvik::animation::CreateControllerMemory(*sample.m_ControllerConstant, sample.m_Allocator);
    AnimationClip* const clips[1] = {&clip};
    // The build order is fixed by the arguments: the bindings need the custom controller constant,
    // and the bindings data set below needs the constant, these bindings and the avatar data set.
    sample.m_AnimationSetBindings =
        OrvaneEngine::Animation::CreateAnimationSetBindings(sample.m_ControllerConstant, clips, 1, sample.m_Allocator);
    SetupBindingsDataSet(sample.m_ControllerConstant, sample.m_AnimationSetBindings, sample.m_BindingsDataSet,
                         sample.m_AvatarDataSet);

    const OrvaneEngine::Animation::AnimatorGenericBindingConstant* bindings =
        sample.m_BindingsDataSet.m_GenericBindingConstant;
    const AvatarDataSet& avatarSet = sample.m_AvatarDataSet;
    torvik::animation::AvatarOutput& output = *avatarSet.m_AvatarOutput;
    const bool human =
        avatarSet.m_AvatarConstant != nullptr && torvik::animation::AvatarIsHuman(*avatarSet.m_AvatarConstant);
    const torvik::animation::ClipMuscleConstant* muscle = clip.GetRuntimeAsset();
    const torvik::animation::AnimationSet* set =
        sample.m_AnimationSetBindings != nullptr ? sample.m_AnimationSetBindings->animationSet : nullptr;
    torvik::animation::AnimationSetMemory* setMemory = sample.m_BindingsDataSet.m_AnimationSetMemory;
    // The terms run from left to right, so the clip memory is indexed at 0 only after the set is
    // known to hold exactly one clip and the memory pointer is known to be set.
    const bool sampled = muscle != nullptr && bindings != nullptr && set != nullptr && set->m_ClipCount == 1 &&
                         setMemory != nullptr && setMemory->m_ClipMemory[0] != nullptr &&
                         setMemory->m_ClipOutput != nullptr && output.m_DynamicValues != nullptr &&
                         output.m_DynamicValuesMask != nullptr &&
                         bindings->controllerBindingConstant->dynamicValuesDefault != nullptr;
    if (!sampled)
    {
        // Nothing to sample: a humanoid stands in its default pose.
        if (human && output.m_HumanPose != nullptr && output.m_BaseHumanPose != nullptr)
        {
            *output.m_HumanPose = torvik::human::HumanPose();
            // The human pose has just been reset, so this retargets a default-constructed pose
            // rather than the clip. The retarget and the closing call must both run before the
            // skeleton pose is written to the transforms.
            torvik::animation::EvaluateAvatarRetarget(avatarSet.m_AvatarConstant, avatarSet.m_AvatarInput, &output,
                                                      avatarSet.m_AvatarMemory, avatarSet.m_AvatarWorkspace, true);
            torvik::animation::EvaluateAvatarEnd(avatarSet.m_AvatarConstant, avatarSet.m_AvatarInput, &output,
                                                 avatarSet.m_AvatarMemory, avatarSet.m_AvatarWorkspace);
            if (output.m_SkeletonPoseOutput != nullptr && avatarSet.m_AvatarBindingConstant != nullptr)
                OrvaneEngine::Animation::SetHumanTransformPropertyValues(*avatarSet.m_AvatarBindingConstant,
                                                                         *output.m_SkeletonPoseOutput, 1);
        }
        return false;
    }

    // The time is passed on as given; it is neither clamped nor wrapped here.
    const torvik::animation::ClipInput input{time};
    torvik::animation::ClipOutput& clipOutput = *setMemory->m_ClipOutput;
    torvik::animation::EvaluateClip(muscle->m_Clip.Get(), &input, setMemory->m_ClipMemory[0], &clipOutput);
    // Cleared first, so no mark from before this point can pass for a value supplied by this clip.
    torvik::SetValueMask(output.m_DynamicValuesMask, false);
    torvik::ValueArray& values = *output.m_DynamicValues;
    torvik::animation::ValuesFromClip(*bindings->controllerBindingConstant->dynamicValuesDefault, *muscle, clipOutput,
                                      set->m_Clips[0].m_Bindings, set->m_IntegerRemapStride, values,
                                      *output.m_DynamicValuesMask, false);
    if (human && output.m_HumanPose != nullptr && output.m_BaseHumanPose != nullptr)
    {
        // The human pose is read from the raw clip output, not from the dynamic values, so it
        // depends on EvaluateClip but not on ValuesFromClip.
        torvik::animation::GetHumanPose(*muscle, clipOutput.m_Values, *output.m_HumanPose);
        torvik::animation::EvaluateAvatarRetarget(avatarSet.m_AvatarConstant, avatarSet.m_AvatarInput, &output,
                                                  avatarSet.m_AvatarMemory, avatarSet.m_AvatarWorkspace, true);
        torvik::animation::EvaluateAvatarEnd(avatarSet.m_AvatarConstant, avatarSet.m_AvatarInput, &output,
                                             avatarSet.m_AvatarMemory, avatarSet.m_AvatarWorkspace);
    }
    // The target is the sample's own controller memory, created above. The copy is made before the
    // first property setter runs.
    torvik::animation::CopyCurveDrivenParameters(*set, *sample.m_ControllerConstant->m_Values, values,
                                                 *sample.m_ControllerMemory->m_Values);

    OrvaneEngine::Animation::SetGenericFloatPropertyValues(*bindings, values);
    // A property setter may run script code; the records are this call's own, but the
    // bindings' targets may have gone with it.
    if (sample.m_BindingsDataSet.m_GenericBindingConstant != bindings)
        return true;
    // Reached only if the data set still holds the bindings fetched above; otherwise the call has
    // already returned true with just the floats set.
    OrvaneEngine::Animation::SetGenericPPtrPropertyValues(*bindings, values);
    if (human && output.m_SkeletonPoseOutput != nullptr && avatarSet.m_AvatarBindingConstant != nullptr)
        OrvaneEngine::Animation::SetHumanTransformPropertyValues(*avatarSet.m_AvatarBindingConstant,
                                                                 *output.m_SkeletonPoseOutput, 1);
    OrvaneEngine::Animation::SetGenericTransformPropertyValues(*bindings, values, nullptr);
    // The apply call comes last, after the human and generic transform values have been set, and
    // is skipped when there is no Transform.
    if (Transform* transform = GetTransformPtr())
        OrvaneEngine::Animation::SetTransformPropertyApplyMainThread(*transform, *bindings,
                                                                     avatarSet.m_AvatarBindingConstant);
    return true;
}

// ---- The global pose for skinning ----

torvik::skeleton::SkeletonPoseAffine*
Animator::GetGlobalSpaceSkeletonPose(torvik::skeleton::SkeletonPoseAffine*& toFree)
{
    // Cleared up front, so callers can pass toFree to FreeGlobalSpaceSkeletonPose on any path;
    // null is accepted there.
    toFree = nullptr;
    if (!m_AvatarDataSet.m_IsInitialized || m_AvatarDataSet.m_AvatarOutput->m_AffinePoseOutput == nullptr)
        return nullptr;
    // A finished pose is returned from the animator's own output with toFree still null, so the
    // caller must not free it.
    if (m_AvatarDataSet.m_AvatarMemory->m_SkeletonPoseOutputReady)
        return m_AvatarDataSet.m_AvatarOutput->m_AffinePoseOutput;
    // Asked before this frame's write: the default pose under the current root, freed by the caller.
    const torvik::animation::AvatarConstant& constant = *m_AvatarDataSet.m_AvatarConstant;
    const torvik::skeleton::Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    // The pose outlives this local allocator object. FreeGlobalSpaceSkeletonPose creates another
    // with the same memory label, so the two labels must be changed together.
    torvik::memory::TorvikAllocator temporary(kMemTempAlloc);
    torvik::skeleton::SkeletonPoseAffine* pose =
        torvik::skeleton::CreateSkeletonPose<math::affineX>(skeleton, temporary);
    if (pose == nullptr)
        return nullptr;
    torvik::skeleton::SkeletonPoseCopy(constant.m_AvatarSkeletonPose.Get(), pose);
    // The root is replaced while the pose is still local, so the global pass below carries the
    // animator's current transform down to the other nodes.
    if (pose->m_Count > 0)
        pose->m_X[0] = math::trsToAffine(m_AvatarDataSet.m_AvatarMemory->m_AvatarX);
    torvik::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    toFree = pose;
    return pose;
}

// Takes the toFree result, not the returned pose, which may be the animator's own buffer.
void Animator::FreeGlobalSpaceSkeletonPose(torvik::skeleton::SkeletonPoseAffine* pose)
{
    if (pose == nullptr)
        return;
    torvik::memory::TorvikAllocator temporary(kMemTempAlloc);
    torvik::skeleton::DestroySkeletonPose(pose, temporary);
}
