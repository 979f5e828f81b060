#pragma once
// The humanoid body over a generic skeleton: which node plays each human bone, how heavy each
// bone is, the hands, colliders and handles, and the body frame and scale of the reference pose.
// Built once per avatar (CreateHuman, CreateHand, the bone maps, HumanAdjustMass, ...) and
// read-only afterwards.
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/human/hand.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/humantables.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

namespace torvik
{
namespace human
{
// An offset from a human bone; nothing here reads handles.
struct Handle
{
    Handle();
    math::trsX m_X;
    int32_t m_ParentHumanIndex;
    uint32_t m_ID;
};

// Centre (t) and size (s) relative to the bone; the shape and motion codes are stored and
// handed out, never read here.
struct Collider
{
    Collider();
    math::trsX m_X;
    int32_t m_Type;
    int32_t m_XMotionType;
    int32_t m_YMotionType;
    int32_t m_ZMotionType;
    float m_MinLimitX; // degrees
    float m_MaxLimitX;
    float m_MaxLimitY;
    float m_MaxLimitZ;
};

struct alignas(16) Human
{
    Human();
    math::trsX m_RootX; // the reference pose's centre of mass and body orientation
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose; // the reference pose, local
    OffsetPtr<hand::Hand> m_LeftHand;
    OffsetPtr<hand::Hand> m_RightHand;
    uint32_t m_HandlesCount;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount;
    OffsetPtr<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kLastBone]; // skeleton node, -1 when not mapped
    float m_HumanBoneMass[kLastBone];    // share of the body mass
    int32_t m_ColliderIndex[kLastBone];  // -1 when none
    float m_Scale;                       // height of the reference pose's centre of mass
    // The share of its own twist each limb bone keeps; the rest passes down the limb.
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;
    bool m_HasTDoF;
};

// The pose is the reference pose in local space (filled by HumanSetupAxes); either may be null.
Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose, uint32_t handlesCount,
                   uint32_t colliderCount, memory::Allocator& allocator);
void DestroyHuman(Human* human, memory::Allocator& allocator);

// Moves the mass of unmapped optional bones onto their neighbours; the sum is unchanged.
void HumanAdjustMass(Human* human);

// Sets the body frame, the scale and the local reference pose, and the axes of every mapped bone,
// from the reference pose in global space.
void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* globalPose);
// Gives every mapped bone the next collider, sized from its axes' length and the body's width.
void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* globalPose);

// The bone's axes, or default axes (type 3) when it is unmapped or its node has none.
math::Axes GetAxes(const Human* human, int32_t bone);
math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose, int32_t bone);
// The body rotation relative to the reference body rotation in m_RootX.
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* globalPose);
// Centre of mass, body orientation and unit scale.
math::trsX HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* globalPose);
// The foot node's height in the reference pose (its axes' length); 0 when the node has no axes.
float HumanGetFootHeight(const Human* human, bool left);
math::float4 HumanGetGoalOrientationOffset(Goal goal);
// Where the limb's middle joint should point: the elbow itself, or in front of the knee.
math::float4 HumanGetHintPosition(const Human* human, const skeleton::SkeletonPose* globalPose, Goal goal);

// Between a local skeleton pose and muscle values, through each node's axes. The one-bone forms
// skip an unmapped bone; the whole-body forms run bones 1 to 23 (never the hips, whose motion is
// the root) and then the present hands.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, int32_t bone);
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose);
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose, int32_t bone);
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose);

// A loaded human is usable when every required bone is mapped, every mapped node and hand bone
// lies inside the skeleton, and the mapped bones have axes.
bool ValidateHuman(const Human& human);
const char* FindHumanFault(const Human& human);
} // namespace human
} // namespace torvik
