#pragma once
// The humanoid body in muscle space, independent of any skeleton: the body root, a look-at
// target, four limb goals, the 52 body muscles, both hands and seven translation values.
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/torvik/human/hand.h"
#include "Runtime/torvik/human/humantables.h"

namespace torvik
{
// A fixed set of N bits in 32-bit words; bits past N stay 0.
template<uint32_t N>
struct bitset
{
    static constexpr uint32_t kWords = (N + 31) / 32;
    uint32_t m_Words[kWords] = {};

    bool test(uint32_t bit) const { return bit < N && ((m_Words[bit / 32] >> (bit % 32)) & 1u) != 0; }
    void set(uint32_t bit, bool value = true)
    {
        if (bit >= N)
            return;
        const uint32_t flag = 1u << (bit % 32);
        m_Words[bit / 32] = value ? (m_Words[bit / 32] | flag) : (m_Words[bit / 32] & ~flag);
    }
    // Whether bits first to first + count - 1 are all set, tested a word at a time.
    bool all(uint32_t first, uint32_t count) const
    {
        if (first > N || count > N - first)
            return false;
        for (uint32_t bit = first, end = first + count; bit < end;)
        {
            const uint32_t low = bit % 32;
            const uint32_t n = (end - bit < 32 - low) ? end - bit : 32 - low;
            const uint32_t want = (n == 32 ? ~0u : ((1u << n) - 1u)) << low;
            if ((m_Words[bit / 32] & want) != want)
                return false;
            bit += n;
        }
        return true;
    }
    // Whole words at once (a mask is filled every evaluation): the last word keeps its bits past N clear.
    void set_all()
    {
        for (uint32_t w = 0; w + 1 < kWords; ++w)
            m_Words[w] = ~0u;
        m_Words[kWords - 1] = (N % 32 == 0) ? ~0u : ((1u << (N % 32)) - 1u);
    }
    bool operator==(const bitset& other) const
    {
        for (uint32_t w = 0; w < kWords; ++w)
            if (m_Words[w] != other.m_Words[w])
                return false;
        return true;
    }
};

namespace human
{
// Bit 0 the root, 1 to 52 the body muscles, 53 to 56 the goals, 57 and 58 the hands, 59 to 65
// the translation values.
using HumanPoseMask = bitset<66>;
inline constexpr uint32_t kMaskRootIndex = 0;
inline constexpr uint32_t kMaskDoFStartIndex = 1;
inline constexpr uint32_t kMaskGoalStartIndex = kMaskDoFStartIndex + kLastDoF;
inline constexpr uint32_t kMaskLeftHand = kMaskGoalStartIndex + kLastGoal;
inline constexpr uint32_t kMaskRightHand = kMaskLeftHand + 1;
inline constexpr uint32_t kMaskTDoFStartIndex = kMaskRightHand + 1;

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

HumanPoseMask FullBodyMask();
bool MaskHasLeftFootGoal(const HumanPoseMask& mask);
bool MaskHasRightFootGoal(const HumanPoseMask& mask);

// The arithmetic works on the root, the goals' transforms and the muscle parts; the look-at,
// goal weights and hints and a hand's grab transform and single floats keep their values.
void HumanPoseClear(HumanPose& pose);
// Clears each part whose bit is not set.
void HumanPoseClear(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// Each part copied when its bit is set, else cleared.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// out may be either input.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& out, const HumanPose& in, float weight);
// Mirrors the pose left for right in place (across the plane x = 0). Every caller passes one pose
// twice; the second argument is not read.
void HumanPoseMirror(HumanPose& pose, const HumanPose& same);

// A weighted mix: Begin, one Node per pose, End with the sum of the weights. Positions and
// muscles are not divided by the sum; a sum below 1 pulls rotations towards the identity.
void HumanPoseBlendBegin(HumanPose& accumulator);
void HumanPoseBlendNode(HumanPose& accumulator, const HumanPose* in, float weight);
void HumanPoseBlendEnd(HumanPose& accumulator, const float& weightSum);

// Layers onto out, for the parts in the mask, in layer order; nothing happens unless w > 0.
// Override blends towards the layer (replaces it from w = 1); additive adds the weighted layer.
void HumanPoseAddOverrideLayer(HumanPose& out, const HumanPose& layer, float weight, const HumanPoseMask& mask);
void HumanPoseAddAdditiveLayer(HumanPose& out, const HumanPose& layer, float weight, const HumanPoseMask& mask);

struct Human;
// Moves the muscles of an unmapped neck, chest or shoulder onto the bone that carries their motion
// (head, spine, upper arm), so a skeleton without those bones still shows the movement.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose);

inline constexpr float BodyDoFMirror[6] = {1, -1, -1, 1, -1, -1};
inline constexpr float HeadDoFMirror[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
} // namespace human
} // namespace torvik
