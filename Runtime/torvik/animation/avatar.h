#pragma once
// Avatars: one animated character's constant (skeleton, reference poses, maybe a humanoid body,
// the chain that carries generic root motion) and the per-instance records one evaluation passes
// between its stages; plus the conversions from sampled clips to value arrays and between value
// arrays and skeleton poses.
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

namespace torvik
{
namespace human
{
struct Human;
}

namespace animation
{
struct ControllerBindingConstant;
struct ClipBindings;
struct ClipMuscleConstant;
struct ClipOutput;

struct alignas(16) AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose; // local reference pose
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<human::Human> m_Human; // null for a generic avatar
    uint32_t m_HumanSkeletonIndexCount;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray; // human node -> avatar node, -1 if none
    uint32_t m_HumanSkeletonReverseIndexCount;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray; // avatar node -> human node, -1 if none
    int32_t m_RootMotionBoneIndex;                       // -1 for none
    math::trsX m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton; // avatar root down to the root-motion node
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray; // chain node -> avatar node

    // The stored form (avatartransfer.h); InitializeClass registers the old field names.
    static const char* GetTypeString() { return "AvatarConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static void InitializeClass();
};

// A body whose skeleton has nodes.
bool AvatarIsHuman(const AvatarConstant& constant);

struct AvatarInput
{
    float m_DeltaTime;
    int32_t m_TargetIndex; // -1 for none
    float m_TargetTime;
    float m_FeetPivotActive;
    bool m_StabilizeFeet;
    bool m_LayersAffectMassCenter;
    bool m_LinearVelocityBlending;
    bool m_IKOnFeet;
};

struct alignas(16) AvatarMemory
{
    math::trsX m_AvatarX;
    math::trsX m_LeftFootX;
    math::trsX m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight; // 0 left foot, 1 right foot
    bool m_FirstEval;
    bool m_SkeletonPoseOutputReady;

    // Blob form only: the blob writer and sizer (avatartransfer.h).
    static const char* GetTypeString() { return "AvatarMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct alignas(16) AvatarWorkspace
{
    skeleton::SkeletonPose* m_HumanLocalPose; // the three over the human skeleton, or null
    skeleton::SkeletonPose* m_HumanGlobalPose;
    skeleton::SkeletonPose* m_HumanScratchPose;
    math::trsX m_NextAvatarX;
    bool m_ComputeHints;
    bool m_RunIK;
    bool m_WritePending;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValues;
    ValueArrayMask* m_DynamicValuesMask;
    skeleton::SkeletonPose* m_SkeletonPoseOutput;
    skeleton::SkeletonPoseAffine* m_AffinePoseOutput;
    MotionOutput* m_MotionOutput;
    human::HumanPose* m_BaseHumanPose;
    human::HumanPose* m_HumanPose;
};

struct AnimationNodeState
{
    ValueArray* m_Values;
    ValueArrayMask* m_ValuesMask;
    MotionOutput* m_MotionOutput;      // root motion or humanoid
    human::HumanPose* m_HumanPose;     // humanoid
    human::HumanPose* m_BaseHumanPose; // humanoid whose layers do not affect the mass centre
};

// The referenced records must outlive the constant, which owns only its index arrays.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* avatarSkeleton, skeleton::SkeletonPose* avatarSkeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human,
                                     skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::trsX& rootMotionBoneX, memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
AvatarInput* CreateAvatarInput(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool keepHierarchy, bool hasRootMotion,
                                 memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant& layout, bool hasRootMotion, bool isHuman,
                                             bool layersAffectMassCenter, memory::Allocator& allocator);
void DestroyAnimationNodeState(AnimationNodeState* state, memory::Allocator& allocator);
// Both made with the same flags.
void CopyAnimationNodeState(const AnimationNodeState* source, AnimationNodeState* destination, bool hasRootMotion,
                            bool isHuman, const human::HumanPoseMask& mask);

// ---- clip values, value arrays and skeleton poses ----
// The values that carry one skeleton node's translation, rotation and scale; -1 where unbound.
struct SkeletonTQSMap
{
    int32_t m_TIndex;
    int32_t m_QIndex;
    int32_t m_SIndex;
};

// Every bound curve (all its components) inside the clip's curves and every Euler rotation
// order 0 to 5; values gives the counts the bindings were made for.
bool ValidateClipBindings(const ClipBindings& bindings, const ValueArray& values, uint32_t curveCount);
const char* FindClipBindingsFault(const ClipBindings& bindings, const ValueArray& values, uint32_t curveCount);

// out and its mask from the clip's sampled curves; what the clip does not animate takes the
// default, flagged as written only when defaultsCount. out's counts drive every loop.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant& constant, const ClipOutput& output,
                    const ClipBindings& bindings, int32_t integerRemapStride, ValueArray& out, ValueArrayMask& outMask,
                    bool defaultsCount);
// The start, stop and reference values of the masked, bound entries; the rest keep their contents.
void DeltasFromClip(const ClipMuscleConstant& constant, const ClipBindings& bindings, const ValueArrayMask& mask,
                    ValueArray& starts, ValueArray& stops, ValueArray& references);
// Chain node index and its ancestors up to (not including) stop from the values, or the default
// pose where a channel is unbound. The map and the default pose are indexed by avatar node.
void SkeletonPoseFromValue(const skeleton::Skeleton& chain, const skeleton::SkeletonPose& defaultPose,
                           const ValueArray& values, const SkeletonTQSMap* map, const int32_t* indexArray,
                           skeleton::SkeletonPose& pose, int32_t index, int32_t stop);
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                           const SkeletonTQSMap* map, ValueArray& values);
void ValueFromSkeletonPose(const skeleton::Skeleton& chain, const skeleton::SkeletonPose& pose,
                           const SkeletonTQSMap* map, const int32_t* indexArray, ValueArray& values, int32_t index,
                           int32_t stop);

// ---- evaluation stages ----
// One frame of an avatar, in this order: DX (feet pivot and the look-ahead transform), the
// animator's root-motion handling, X (root motion integrated), Retarget (the human pose on the
// character, feet goals placed), the scripts' IK callbacks, IK, End (twist and the output pose).
// Each stage touches only the records of one avatar, so avatars run on any thread; every stage
// but X returns at once for a generic avatar. Nothing is allocated and nothing reported.
void EvaluateAvatarDX(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarMemory* memory,
                      AvatarWorkspace* workspace, AvatarOutput* output);
void EvaluateAvatarX(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output,
                     AvatarMemory* memory, AvatarWorkspace* workspace);
void EvaluateAvatarRetarget(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output,
                            AvatarMemory* memory, AvatarWorkspace* workspace, bool fromFullPose);
// Goals and look-at come from scripts: a goal whose position or rotation (or hint) is not finite
// or beyond 1e15, or whose rotation is zero, and such a look-at target, take no part in this pass.
void EvaluateAvatarIK(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output,
                      AvatarMemory* memory, AvatarWorkspace* workspace, bool computeHints);
void EvaluateAvatarEnd(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output,
                       AvatarMemory* memory, AvatarWorkspace* workspace);
// One foot goal enabled, held near last frame's goal as the body's and the clip's speeds allow,
// and spaced sideways.
void SetIKOnFeet(bool left, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                 AvatarWorkspace& workspace, AvatarOutput& output);

// An affine transform's translation, rotation and column scales (orthonormalised x then y).
math::trsX AffineToTrs(const math::affineX& x);
} // namespace animation
} // namespace torvik
