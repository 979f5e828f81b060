/*
 * Fixes the numbers that stand for goals, hints, targets, bones and animator modes. Reordering or
 * inserting an entry changes what a number already in use means.
 */
#pragma once
// The enumerations of the animator's and avatars' script faces; they cross to native code as
// 32-bit integers with these values.
#include <cstdint>

namespace OrvaneEngine
{
enum class AvatarIKGoal : int32_t
{
    LeftFoot = 0,
    RightFoot = 1,
    LeftHand = 2,
    RightHand = 3,
};

enum class AvatarIKHint : int32_t
{
    LeftKnee = 0,
    RightKnee = 1,
    LeftElbow = 2,
    RightElbow = 3,
};

// Feet and hands sit two higher here than in AvatarIKGoal, because Root and Body come first:
// LeftHand is 4 here and 2 there. A plain cast between the two enumerations therefore picks
// another limb.
enum class AvatarTarget : int32_t
{
    Root = 0,
    Body = 1,
    LeftFoot = 2,
    RightFoot = 3,
    LeftHand = 4,
    RightHand = 5,
};

// The human bone numbers of HumanTrait: the body bones, then the left and the right fingers.
enum class HumanBodyBones : int32_t
{
    Hips = 0,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    // Fingers run thumb, index, middle, ring, little with three segments each, from 24 on the left
    // and 39 on the right. RightIndexDistal is 39 + 3 * 1 + 2 = 44, and the right twin of a left
    // segment is 15 higher.
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
    // Not a bone but their count: the last finger segment is 53, so this is 54 and serves as an
    // exclusive loop bound.
    LastBone,
};
static_assert(int32_t(HumanBodyBones::LastBone) == 54, "one value per human bone");

enum class AnimatorUpdateMode : int32_t
{
    Normal = 0,
    AnimatePhysics = 1,
    UnscaledTime = 2,
};

enum class AnimatorCullingMode : int32_t
{
    AlwaysAnimate = 0,
    CullUpdateTransforms = 1,
    CullCompletely = 2,
};

enum class AnimatorRecorderMode : int32_t
{
    Offline = 0,
    Playback = 1,
    Record = 2,
};
} // namespace OrvaneEngine
