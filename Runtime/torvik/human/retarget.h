#pragma once
// Retargeting between one character's skeleton pose and the character-independent human pose.
// RetargetFrom first reshapes the pose so that what muscles cannot express (side bends of elbows
// and knees, twist of hands and feet) moves into what they can, with hands, feet and head kept
// where they were, then reads the muscles, the body root and the four limb goals. RetargetTo puts
// a human pose back on the character under an avatar transform. All of it is stateless
// arithmetic over poses the caller owns, with fixed iteration bounds.
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

namespace torvik
{
namespace human
{
struct Human;
struct HumanPose;

// Every pose has one transform per node of the human's skeleton; their previous contents do not
// matter. bases: seven translation bases, read when the human has translation degrees of freedom;
// null counts as seven zero vectors.
void RetargetFrom(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* out,
                  skeleton::SkeletonPose* inputGlobalPose, skeleton::SkeletonPose* globalWorkPose,
                  skeleton::SkeletonPose* localWorkPose, skeleton::SkeletonPose* chainScratchPose,
                  const math::float4* bases);

// out's root and goals in the avatar's space, its muscles from musclePose when given (else from
// bodyPose); localPose a complete local pose with the root in node 0. globalPose is scratch.
void RetargetTo(const Human* human, const HumanPose* bodyPose, const HumanPose* musclePose, const math::trsX& avatarX,
                HumanPose* out, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose);

// Projects one bone's local rotation onto muscle space and turns it so its axis points as in the
// reference. Bone numbers are human bones; both must be mapped.
void HumanAlignSkeletonPose(const Human* human, const skeleton::SkeletonPose* referenceGlobalPose,
                            HumanPose* scratchPose, skeleton::SkeletonPose* globalPose,
                            skeleton::SkeletonPose* localPose, int32_t bone, int32_t topBone);
// Swings the limb about its top joint so its end lies on the line to the reference end.
void Human2LimbAlign(const Human* human, const skeleton::SkeletonPose* referenceGlobalPose,
                     skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* localPose, int32_t endBone,
                     int32_t topBone);
// Moves the middle joint's side bend, which no muscle carries, into a twist of the top bone.
void HumanFixMidDoF(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* chainScratchPose,
                    int32_t topBone, int32_t middleBone, float toleranceDegrees, int32_t iterationLimit);
// Moves the end joint's twist, which no muscle carries, into the twist of the middle bone.
void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* chainScratchPose,
                    int32_t middleBone, int32_t endBone, float toleranceDegrees, int32_t iterationLimit);

void RetargetFromTDoF(const Human* human, const skeleton::SkeletonPose* inputGlobalPose, const math::float4* bases,
                      HumanPose* out, skeleton::SkeletonPose* localWorkPose, skeleton::SkeletonPose* globalWorkPose);
void RetargetToTDoF(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose,
                    skeleton::SkeletonPose* globalPose);
} // namespace human
} // namespace torvik
