#pragma once
// Spreads the twist of each long limb bone between that bone and the next bone down the limb,
// so a turned forearm or leg does not show all its twist at one joint.
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

namespace torvik
{
namespace human
{
struct Human;

// The eight moves of a body, each limb from its end inwards, with the human's twist shares.
// localPose is solved in place; scratchPose (same skeleton) has its limb rotations overwritten.
void TwistSolve(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratchPose);

// Keeps the weight's share of upperBone's own twist there and moves the rest into the local
// rotation of lowerBone (a human bone below it in the same limb), whose orientation in space stays.
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratchPose,
                   int32_t upperBone, int32_t lowerBone, const math::float1& weight);
} // namespace human
} // namespace torvik
