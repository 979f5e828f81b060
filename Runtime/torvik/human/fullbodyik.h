#pragma once
// Full-body inverse kinematics over a retargeted skeleton pose: a look-at target shared by spine,
// chest, neck, head and eyes inside an allowed cone, and four limb goals (feet and hands), each
// with a position weight and stretch, a hint for the knee or elbow and a rotation weight. A fixed
// sequence of analytic steps: no convergence loop, no allocation, no state between calls.
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

namespace torvik
{
namespace human
{
struct Human;
struct HumanPose;

// Bends localPose (with globalPose computed from it on entry) toward the pose's look-at and
// goals, all in the avatar space RetargetTo produced. globalPose may be stale on return.
// Weights are clamped to [0, 1]; a weight of 0 or less, or NaN, skips its step.
void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose,
                   skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* scratchPose);

// The weighted correction to put before the pivot bone's global rotation so the look ray from
// eyesPosition (along lookAxis negated, turned by eyesRotation) passes through target. The
// identity when the target sits at the pivot or exactly opposite.
math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& eyesPosition,
                             const math::float4& eyesRotation, const math::float4& lookAxis, const math::float4& target,
                             const math::float1& weight);

// Turns the goal bone to the wanted global rotation and hands its twist to the middle bone.
void ReachGoalRotation(const Human* human, const math::float4& rotation, int32_t goal,
                       skeleton::SkeletonPose* localPose, const skeleton::SkeletonPose* globalPose,
                       skeleton::SkeletonPose* scratchPose);
} // namespace human
} // namespace torvik
