#pragma once
// The humanoid body in muscle space, independent of any skeleton: the body root, a look-at
// target, four limb goals, the 52 body muscles, both hands and seven translation values.
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/torvik/human/hand.h"
#include "Runtime/torvik/human/humantables.h"

namespace torvik
{
namespace human
{
struct HumanGoal
{
    HumanGoal();
    math::trsX m_X;
    float m_WeightT;
    float m_WeightR;
    math::float4 m_HintT;
    float m_HintWeightT;
};

struct HumanPose
{
    HumanPose();
    math::trsX m_RootX; // centre of mass and body rotation, relative to the avatar
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kLastGoal];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    float m_DoFArray[kLastDoF];
    math::float4 m_TDoFArray[kLastTDoF];
};
} // namespace human
} // namespace torvik
