/*
 * Pose arithmetic for the humanoid: copying, adding, subtracting, weighting, mirroring, mixing and
 * layering of transforms, muscle floats and translation values. Add, subtract, weight and mix pass
 * one small function per kind of value to ForEachX, ForEachMuscle and ForEachTDoF, which walk the
 * pose; the two layer functions go through ForEachMaskedPart instead. A mix must run as begin,
 * nodes, end, because the accumulator's rotations are bare sums until the end step makes them unit
 * length. Transforms compose by multiplication, so the order of the inputs matters there, while
 * muscles simply add.
 */
#include "Runtime/torvik/human/humanpose.h"

#include "Runtime/torvik/human/humanbuild.h"

#include <cmath>
#include <utility>

namespace torvik
{
namespace human
{
// With both weights and the hint weight at 0, a new goal carries a valid transform but asks for no
// pull towards it.
HumanGoal::HumanGoal()
    : m_X(math::trsIdentity()), m_WeightT(0.0f), m_WeightR(0.0f), m_HintT(math::float4::zero()), m_HintWeightT(0.0f)
{
}

HumanPose::HumanPose()
    : m_RootX(math::trsIdentity()), m_LookAtPosition(math::float4::zero()), m_LookAtWeight(math::float4::zero()),
      m_DoFArray()
{
    // The muscle floats are zeroed by the empty initialiser above; the float4 values are set one
    // by one here, and the goals by their own constructor.
    for (math::float4& t : m_TDoFArray)
        t = math::float4::zero();
}
} // namespace human
} // namespace torvik

namespace torvik
{
namespace human
{
namespace
{
using math::float1;
using math::float4;
using math::trsX;

// Calls f(a, b, ...) on each matching muscle float of the poses.
template<class F>
void ForEachMuscle(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    // An element is read before the same element is written and no other is involved, so out may
    // be a or b.
    for (int32_t i = 0; i < kLastDoF; ++i)
        out.m_DoFArray[i] = f(a.m_DoFArray[i], b.m_DoFArray[i]);
    for (int32_t i = 0; i < hand::kLastDoF; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = f(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]);
        out.m_RightHandPose.m_DoFArray[i] = f(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]);
    }
}

template<class F>
void ForEachTDoF(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    for (int32_t i = 0; i < kLastTDoF; ++i)
        out.m_TDoFArray[i] = f(a.m_TDoFArray[i], b.m_TDoFArray[i]);
}

template<class F>
void ForEachX(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    out.m_RootX = f(a.m_RootX, b.m_RootX);
    for (int32_t g = 0; g < kLastGoal; ++g)
        out.m_GoalArray[g].m_X = f(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
}

// One mask bit stands for a whole hand, so its muscles are kept or zeroed together. The two
// arguments may be the same hand.
void CopyHandDoF(hand::HandPose& destination, const hand::HandPose& source, bool keep)
{
    for (int32_t i = 0; i < hand::kLastDoF; ++i)
        destination.m_DoFArray[i] = keep ? source.m_DoFArray[i] : 0.0f;
}

// The rotation's vector part scaled by w, made unit again by dividing by its length: the length
// of a vector part of zeros (weight 0) is exactly |q.w|, so the result is exactly the identity.
// math::normalize's refined reciprocal estimate leaves w one unit in the last place short of 1 for
// about a third of such rotations.
trsX WeightX(const trsX& x, float w)
{
    // Scaling the vector part scales the tangent of the half angle, not the angle. A quarter turn
    // about x, (0.707, 0, 0, 0.707), at w 0.5 becomes (0.354, 0, 0, 0.707), then (0.447, 0, 0,
    // 0.894) once unit: about 53 degrees, not 45.
    const float4 q = x.q * float4(w, w, w, 1.0f);
    // The input's scale is dropped: the result's scale is 1 whatever the weight.
    return {x.t * float1(w), q / math::sqrt(math::dot(q, q)), float4(1.0f, 1.0f, 1.0f, 1.0f)};
}
} // namespace

HumanPoseMask FullBodyMask()
{
    HumanPoseMask mask;
    mask.set_all();
    return mask;
}

bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.test(kMaskGoalStartIndex + kLeftFootGoal);
}

bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.test(kMaskGoalStartIndex + kRightFootGoal);
}

void HumanPoseClear(HumanPose& pose)
{
    // An empty mask selects nothing, so each part takes its cleared value: 0 for muscles and
    // translations, the identity for transforms. Copying a pose onto itself works because a part
    // depends only on its own old value.
    HumanPoseCopy(pose, pose, HumanPoseMask());
}

void HumanPoseClear(HumanPose& pose, const HumanPoseMask& mask)
{
    HumanPoseCopy(pose, pose, mask);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    // With musclesOnly the destination keeps its root and goal transforms, but hand muscles and
    // translation values are still copied.
    if (!musclesOnly)
        ForEachX(destination, source, source, [](const trsX& x, const trsX&) { return x; });
    ForEachMuscle(destination, source, source, [](float v, float) { return v; });
    ForEachTDoF(destination, source, source, [](float4 v, float4) { return v; });
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // A full mask gives the same result as the plain copy, which needs no test per bit.
    if (mask == FullBodyMask())
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    for (int32_t i = 0; i < kLastDoF; ++i)
        destination.m_DoFArray[i] = mask.test(kMaskDoFStartIndex + uint32_t(i)) ? source.m_DoFArray[i] : 0.0f;
    CopyHandDoF(destination.m_LeftHandPose, source.m_LeftHandPose, mask.test(kMaskLeftHand));
    CopyHandDoF(destination.m_RightHandPose, source.m_RightHandPose, mask.test(kMaskRightHand));
    // A cleared transform is the identity rather than zeros, since a zero quaternion is not a
    // rotation.
    for (int32_t g = 0; g < kLastGoal; ++g)
        destination.m_GoalArray[g].m_X =
            mask.test(kMaskGoalStartIndex + uint32_t(g)) ? source.m_GoalArray[g].m_X : math::trsIdentity();
    destination.m_RootX = mask.test(kMaskRootIndex) ? source.m_RootX : math::trsIdentity();
    for (int32_t i = 0; i < kLastTDoF; ++i)
        destination.m_TDoFArray[i] =
            mask.test(kMaskTDoFStartIndex + uint32_t(i)) ? source.m_TDoFArray[i] : float4::zero();
}

void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    ForEachX(out, a, b, [](const trsX& x, const trsX& y) { return math::mul(x, y); });
    ForEachMuscle(out, a, b, [](float x, float y) { return x + y; });
    ForEachTDoF(out, a, b, [](float4 x, float4 y) { return x + y; });
}

void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    // Scales are not divided: the result's scale is 1.
    ForEachX(out, a, b,
             [](const trsX& x, const trsX& y)
             {
                 // The conjugate is the inverse only for a unit quaternion, so b's rotations must
                 // be unit. The offset is turned into y's frame: with y at (1, 0, 0) turned 90
                 // degrees about z and x at (1, 2, 0), the difference (0, 2, 0) becomes (2, 0, 0).
                 const float4 inverse = math::quatConj(y.q);
                 return trsX{math::quatMulVec(inverse, x.t - y.t), math::normalize(math::quatMul(inverse, x.q)),
                             float4(1.0f, 1.0f, 1.0f, 1.0f)};
             });
    ForEachMuscle(out, a, b, [](float x, float y) { return x - y; });
    ForEachTDoF(out, a, b, [](float4 x, float4 y) { return x - y; });
}

void HumanPoseWeight(HumanPose& out, const HumanPose& in, float weight)
{
    ForEachX(out, in, in,
             [weight](const trsX& x, const trsX&)
             {
                 // For a half turn at weight 0 WeightX divides zero by zero. The negated
                 // comparison below also catches the resulting NaN, which a plain test for <= 0
                 // would let through.
                 trsX r = WeightX(x, weight);
                 // A half turn (w 0) weighted by 0 sums to zero; it means no rotation.
                 if (!(float(math::dot(r.q, r.q)) > 0.0f))
                     r.q = math::quatIdentity();
                 return r;
             });
    ForEachMuscle(out, in, in, [weight](float x, float) { return weight * x; });
    ForEachTDoF(out, in, in, [weight](float4 x, float4) { return x * float1(weight); });
}

namespace
{
float4 MirrorT(float4 t)
{
    return t * float4(-1.0f, 1.0f, 1.0f, 1.0f);
}

float4 MirrorQ(float4 q)
{
    // A reflection across x = 0 keeps turns about x and reverses those about y and z: 30 degrees
    // about y becomes -30.
    return q * float4(1.0f, -1.0f, -1.0f, 1.0f);
}
} // namespace

void HumanPoseMirror(HumanPose& pose, const HumanPose&)
{
    // Bones on the midline have no partner to swap with, so their muscles change sign instead:
    // front-back stays, left-right and twist flip.
    for (int32_t i = 0; i < 6; ++i)
        pose.m_DoFArray[kBodyDoFStart + i] *= BodyDoFMirror[i];
    for (int32_t i = 0; i < 12; ++i)
        pose.m_DoFArray[kHeadDoFStart + i] *= HeadDoFMirror[i];
    // Limb muscles swap without a sign change. The nine from 34 trade with the nine from 43, and
    // below the eight leg muscles from 18 trade with those from 26.
    for (int32_t i = 0; i < kRightArmDoFStart - kLeftArmDoFStart; ++i)
        std::swap(pose.m_DoFArray[kLeftArmDoFStart + i], pose.m_DoFArray[kRightArmDoFStart + i]);
    for (int32_t i = 0; i < kRightLegDoFStart - kLeftLegDoFStart; ++i)
        std::swap(pose.m_DoFArray[kLeftLegDoFStart + i], pose.m_DoFArray[kRightLegDoFStart + i]);

    // Only the transforms change sides; goal weights and hints stay in their slots.
    std::swap(pose.m_GoalArray[kLeftFootGoal].m_X, pose.m_GoalArray[kRightFootGoal].m_X);
    std::swap(pose.m_GoalArray[kLeftHandGoal].m_X, pose.m_GoalArray[kRightHandGoal].m_X);
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        trsX& x = pose.m_GoalArray[g].m_X;
        x.t = MirrorT(x.t);
        // The goal frames of the two sides differ by a half turn about y (feet) or z (hands).
        const float4 turn = g < kLeftHandGoal ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
        // The half turn multiplies on the right, so it acts in the goal's own frame. Mirroring
        // twice restores the rotation, because the reflected turn times the turn is the identity.
        x.q = math::normalize(math::quatMul(MirrorQ(x.q), turn));
    }
    pose.m_RootX.t = MirrorT(pose.m_RootX.t);
    pose.m_RootX.q = MirrorQ(pose.m_RootX.q);
    for (int32_t i = 0; i < hand::kLastDoF; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
    for (float4& t : pose.m_TDoFArray)
        t = MirrorT(t);
    // Entries 3 and 4 are the upper legs, 5 and 6 the shoulders. Entries 0 to 2 lie on the midline
    // and are only reflected.
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}

void HumanPoseBlendBegin(HumanPose& accumulator)
{
    // Rotations start at zero, not the identity, so that the sum holds nothing but the weighted
    // nodes. The scale starts at 1 and no later step of the mix changes it.
    const trsX zero{float4::zero(), float4::zero(), float4(1.0f, 1.0f, 1.0f, 1.0f)};
    ForEachX(accumulator, accumulator, accumulator, [&zero](const trsX&, const trsX&) { return zero; });
    ForEachMuscle(accumulator, accumulator, accumulator, [](float, float) { return 0.0f; });
    ForEachTDoF(accumulator, accumulator, accumulator, [](float4, float4) { return float4::zero(); });
}

void HumanPoseBlendNode(HumanPose& accumulator, const HumanPose* in, float weight)
{
    const float1 w(weight);
    ForEachX(accumulator, accumulator, *in,
             [&w](const trsX& acc, const trsX& x)
             {
                 // A negative zero counts as negative: the test is on the sign bit.
                 const float4 q = std::signbit(float(math::dot(acc.q, x.q))) ? -x.q : x.q;
                 // q and -q are the same rotation, but adding them would cancel, so each node is
                 // first brought to the accumulator's side.
                 return trsX{acc.t + x.t * w, acc.q + q * w, acc.s};
             });
    ForEachMuscle(accumulator, accumulator, *in, [weight](float acc, float x) { return acc + weight * x; });
    ForEachTDoF(accumulator, accumulator, *in, [&w](float4 acc, float4 x) { return acc + x * w; });
}

void HumanPoseBlendEnd(HumanPose& accumulator, const float& weightSum)
{
    // The weight left over up to 1, or 0 when the sum reaches or passes 1. With no nodes and a sum
    // of 0 it is 1, which yields the identity.
    const float r = std::fmin(std::fmax(1.0f - weightSum, 0.0f), 1.0f);
    ForEachX(accumulator, accumulator, accumulator,
             [r](const trsX& acc, const trsX&)
             {
                 trsX x = acc;
                 // The leftover weight is added as that much identity rotation. One quarter turn
                 // about x at weight 0.5 sums to (0.354, 0, 0, 0.354); adding 0.5 to w gives
                 // (0.354, 0, 0, 0.854), which is 45 degrees once unit.
                 x.q = math::normalize(acc.q + float4(0.0f, 0.0f, 0.0f, r));
                 // Rotations that cancelled out under weights summing to 1 or more mean no rotation.
                 if (!(float(math::dot(x.q, x.q)) > 0.0f))
                     x.q = math::quatIdentity();
                 return x;
             });
}

namespace
{
// Calls x(out part, layer part) for each masked transform and m(out, layer) for each masked
// muscle float (TDoF lanes included).
template<class X, class M>
void ForEachMaskedPart(HumanPose& out, const HumanPose& layer, const HumanPoseMask& mask, X x, M m)
{
    // Parts whose bit is clear keep out's value, unlike the masked HumanPoseCopy, which resets
    // them.
    if (mask.test(kMaskRootIndex))
        out.m_RootX = x(out.m_RootX, layer.m_RootX);
    for (int32_t g = 0; g < kLastGoal; ++g)
        if (mask.test(kMaskGoalStartIndex + uint32_t(g)))
            out.m_GoalArray[g].m_X = x(out.m_GoalArray[g].m_X, layer.m_GoalArray[g].m_X);
    // Layers mostly mask whole bodies: with every muscle selected the loop tests no bit per
    // muscle, so it runs as vector arithmetic (the same operations on each muscle).
    if (mask.all(kMaskDoFStartIndex, kLastDoF))
        for (int32_t i = 0; i < kLastDoF; ++i)
            out.m_DoFArray[i] = m(out.m_DoFArray[i], layer.m_DoFArray[i]);
    else
        for (int32_t i = 0; i < kLastDoF; ++i)
            if (mask.test(kMaskDoFStartIndex + uint32_t(i)))
                out.m_DoFArray[i] = m(out.m_DoFArray[i], layer.m_DoFArray[i]);
    if (mask.test(kMaskLeftHand))
        for (int32_t i = 0; i < hand::kLastDoF; ++i)
            out.m_LeftHandPose.m_DoFArray[i] = m(out.m_LeftHandPose.m_DoFArray[i], layer.m_LeftHandPose.m_DoFArray[i]);
    if (mask.test(kMaskRightHand))
        for (int32_t i = 0; i < hand::kLastDoF; ++i)
            out.m_RightHandPose.m_DoFArray[i] =
                m(out.m_RightHandPose.m_DoFArray[i], layer.m_RightHandPose.m_DoFArray[i]);
    for (int32_t i = 0; i < kLastTDoF; ++i)
        if (mask.test(kMaskTDoFStartIndex + uint32_t(i)))
        {
            // The vector is unpacked to floats so that the same scalar function m serves muscles
            // and translations alike.
            float lanes[4] = {out.m_TDoFArray[i].x(), out.m_TDoFArray[i].y(), out.m_TDoFArray[i].z(),
                              out.m_TDoFArray[i].w()};
            for (int lane = 0; lane < 4; ++lane)
                lanes[lane] = m(lanes[lane], layer.m_TDoFArray[i][lane]);
            out.m_TDoFArray[i] = float4::load(lanes);
        }
}
} // namespace

void HumanPoseAddOverrideLayer(HumanPose& out, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    // Written as a negated test so that a NaN weight also leaves out untouched.
    if (!(weight > 0.0f))
        return;
    // From 1 up the layer's values are taken exactly, with no rounding and no overshoot past the
    // layer.
    if (weight >= 1.0f)
    {
        ForEachMaskedPart(
            out, layer, mask, [](const trsX&, const trsX& l) { return l; }, [](float, float l) { return l; });
        return;
    }
    const float1 w(weight);
    ForEachMaskedPart(
        out, layer, mask,
        [&w](const trsX& o, const trsX& l)
        {
            // Flipping the layer's sign makes the blend take the shorter way round.
            const float4 q = std::signbit(float(math::dot(o.q, l.q))) ? -l.q : l.q;
            // A straight blend made unit again. Muscles blend the same way without that step: 0.2
            // towards 1.0 at weight 0.25 gives 0.4.
            return trsX{o.t + (l.t - o.t) * w, math::normalize(o.q + (q - o.q) * w), o.s + (l.s - o.s) * w};
        },
        [weight](float o, float l) { return o + weight * (l - o); });
}

void HumanPoseAddAdditiveLayer(HumanPose& out, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    ForEachMaskedPart(
        out, layer, mask,
        [weight](const trsX& o, const trsX& l)
        {
            // There is no upper limit here: weight 1.5 adds one and a half times the layer's
            // muscles.
            trsX added = WeightX(l, weight);
            // A half turn whose weighted vector part vanishes adds no rotation.
            if (!(float(math::dot(added.q, added.q)) > 0.0f))
                added.q = math::quatIdentity();
            // The weighted transform multiplies on the right, so it is applied in the frame out
            // already has.
            return math::mul(o, added);
        },
        [weight](float o, float l) { return o + weight * l; });
}

void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose)
{
    float* dof = pose->m_DoFArray;
    // Adds muscles from[0..count) times a factor onto onto[0..count) and clears the source.
    auto fold = [dof](int32_t from, int32_t onto, int32_t count, const float* factors)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // The sum is not clamped: a neck nod of 0.5 on a head nod of 0.2 gives 0.7. Clearing
            // the source means a second call adds nothing more.
            dof[onto + i] += factors[i] * dof[from + i];
            dof[from + i] = 0.0f;
        }
    };
    // The shoulder's range is a fraction of the upper arm's, so its muscles count for less there.
    static constexpr float kWhole[3] = {1.0f, 1.0f, 1.0f};
    static constexpr float kShoulder[2] = {0.15f, 0.28125f};
    // An index of -1 marks an unmapped bone. Neck muscles 6 to 8 go to the head's 9 to 11. The
    // receiving head, spine and upper arms are all in kRequiredBoneMask, the four bones tested
    // here are not.
    if (human->m_HumanBoneIndex[kNeck] == -1)
        fold(6, 9, 3, kWhole);
    if (human->m_HumanBoneIndex[kChest] == -1)
        fold(3, 0, 3, kWhole);
    // Two muscles move, down-up and front-back, onto the same motions of the upper arm; its twist,
    // muscle 38, has no shoulder counterpart.
    if (human->m_HumanBoneIndex[kLeftShoulder] == -1)
        fold(34, 36, 2, kShoulder);
    if (human->m_HumanBoneIndex[kRightShoulder] == -1)
        fold(43, 45, 2, kShoulder);
}
} // namespace human
} // namespace torvik
