/*
 * Clears, copies, blends and layers root motion records, and converts between their velocities and
 * the travel and turn of one step. Copy, blend and layer calls first reduce their flags and mask
 * to one set of field groups, so equal arguments touch the same groups. A blend runs
 * MotionOutputBlendBegin once, MotionOutputBlendNode per input and MotionOutputBlendEnd last with
 * the sum of the weights; until then the rotations are raw sums, not unit quaternions. The delta
 * functions rely on m_DeltaTime, which copying, blending and layering leave alone.
 */
#include "Runtime/torvik/animation/motionoutput.h"

#include "Runtime/Math/Simd/approx.h"

#include <algorithm>

namespace torvik
{
namespace animation
{
using math::float1;
using math::float4;
using math::trsX;

namespace
{
// Which field groups a copy or blend touches.
struct Groups
{
    bool velocities; // velocities and gravity weight
    bool motion;     // the motion transform and the clip's start and stop
    bool root;       // previous root and target
    bool leftFoot;
    bool rightFoot;
    bool feet; // feet pivot weight and speeds
};

// The body root counts only for a humanoid whose mask keeps it, and it brings in the velocities
// even without root motion. A humanoid with neither root motion nor the root bit still gets the
// feet values, which no mask bit controls.
Groups GroupsOf(bool rootMotion, bool human, const human::HumanPoseMask& mask)
{
    const bool root = human && mask.test(human::kMaskRootIndex);
    return {rootMotion || root,
            rootMotion,
            root,
            human && human::MaskHasLeftFootGoal(mask),
            human && human::MaskHasRightFootGoal(mask),
            human};
}

// Copy, blend and layer all walk these member lists, so a transform added to one is handled by all
// three.
constexpr trsX MotionOutput::*kMotionGroup[] = {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX,
                                                &MotionOutput::m_MotionStopX};
constexpr trsX MotionOutput::*kRootGroup[] = {&MotionOutput::m_PrevRootX, &MotionOutput::m_TargetX};
constexpr float MotionOutput::*kFeetSpeeds[] = {&MotionOutput::m_LeftFootSpeedT, &MotionOutput::m_LeftFootSpeedQ,
                                                &MotionOutput::m_RightFootSpeedT, &MotionOutput::m_RightFootSpeedQ};

// The transforms of the groups that apply.
template<class F>
void ForEachTransform(const Groups& g, F&& f)
{
    if (g.motion)
        for (trsX MotionOutput::*m : kMotionGroup)
            f(m);
    if (g.root)
        for (trsX MotionOutput::*m : kRootGroup)
            f(m);
    if (g.leftFoot)
        f(&MotionOutput::m_PrevLeftFootX);
    if (g.rightFoot)
        f(&MotionOutput::m_PrevRightFootX);
}

// Every transform from m_MotionX to m_TargetX.
template<class F>
void ForEachClearedTransform(F&& f)
{
    for (trsX MotionOutput::*m : {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX,
                                  &MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX,
                                  &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX})
        f(m);
}

float Lerp(float a, float b, float w)
{
    return a + (b - a) * w;
}
} // namespace

// Transforms start as the identity, so composing with one that was never set changes nothing.
MotionOutput::MotionOutput()
    : m_DeltaTime(0.0f), m_Velocity(float4::zero()), m_AngularVelocity(float4::zero()),
      m_PrevMotionX(math::trsIdentity()), m_MotionX(math::trsIdentity()), m_MotionStartX(math::trsIdentity()),
      m_MotionStopX(math::trsIdentity()), m_PrevRootX(math::trsIdentity()), m_PrevLeftFootX(math::trsIdentity()),
      m_PrevRightFootX(math::trsIdentity()), m_TargetX(math::trsIdentity()), m_GravityWeight(0.0f),
      m_FeetPivotWeight(0.0f), m_LeftFootSpeedT(0.0f), m_LeftFootSpeedQ(0.0f), m_RightFootSpeedT(0.0f),
      m_RightFootSpeedQ(0.0f)
{
}

void MotionOutputClear(MotionOutput* output)
{
    output->m_DeltaTime = 0.0f;
    output->m_Velocity = float4::zero();
    output->m_AngularVelocity = float4::zero();
    output->m_GravityWeight = 0.0f;
    output->m_FeetPivotWeight = 0.0f;
    ForEachClearedTransform([output](trsX MotionOutput::*m) { output->*m = math::trsIdentity(); });
}

// Groups that do not apply keep what the destination already held.
void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool rootMotion, bool human,
                      const human::HumanPoseMask& mask)
{
    const Groups g = GroupsOf(rootMotion, human, mask);
    if (g.velocities)
    {
        destination->m_Velocity = source->m_Velocity;
        destination->m_AngularVelocity = source->m_AngularVelocity;
        destination->m_GravityWeight = source->m_GravityWeight;
    }
    ForEachTransform(g, [&](trsX MotionOutput::*m) { destination->*m = source->*m; });
    if (g.feet)
    {
        destination->m_FeetPivotWeight = source->m_FeetPivotWeight;
        for (float MotionOutput::*m : kFeetSpeeds)
            destination->*m = source->*m;
    }
}

// The flags are ignored: every group is reset, whichever ones the nodes add to later.
void MotionOutputBlendBegin(MotionOutput* output, bool, bool)
{
    output->m_Velocity = float4::zero();
    output->m_AngularVelocity = float4::zero();
    // The rotation is all zero rather than the identity because the nodes add to it; an identity
    // here would count as an extra input. The scale is one because the nodes sum no scale.
    const trsX zero{float4::zero(), float4::zero(), float4(1.0f, 1.0f, 1.0f, 1.0f)};
    ForEachClearedTransform([&](trsX MotionOutput::*m) { output->*m = zero; });
    output->m_GravityWeight = 0.0f;
    output->m_FeetPivotWeight = 0.0f;
    for (float MotionOutput::*m : kFeetSpeeds)
        output->*m = 0.0f;
}

void MotionOutputBlendNode(MotionOutput* output, const MotionOutput* input, float weight, bool rootMotion, bool human,
                           const human::HumanPoseMask& mask)
{
    const Groups g = GroupsOf(rootMotion, human, mask);
    const float1 w(weight);
    if (g.velocities)
    {
        output->m_Velocity += w * input->m_Velocity;
        output->m_AngularVelocity += w * input->m_AngularVelocity;
        // A plain weighted sum for now; MotionOutputBlendEnd divides it by the weight sum.
        output->m_GravityWeight += weight * input->m_GravityWeight;
    }
    ForEachTransform(g,
                     [&](trsX MotionOutput::*m)
                     {
                         trsX& o = output->*m;
                         const trsX& n = input->*m;
                         o.t += w * n.t;
                         // The first input meets a zero sum: a dot of 0 keeps its sign.
                         const float4 q = float(math::dot(o.q, n.q)) < 0.0f ? -n.q : n.q;
                         // q and -q are the same rotation, so taking the sign nearer the running
                         // sum keeps equal turns from cancelling out. The result gets unit length
                         // only in MotionOutputBlendEnd.
                         o.q += w * q;
                     });
    if (g.feet)
    {
        output->m_FeetPivotWeight += weight * input->m_FeetPivotWeight;
        // Speeds take the largest input whatever its weight, starting from the 0 set by
        // MotionOutputBlendBegin.
        for (float MotionOutput::*m : kFeetSpeeds)
            output->*m = std::max(output->*m, input->*m);
    }
}

void MotionOutputBlendEnd(MotionOutput* output, bool rootMotion, bool human, const human::HumanPoseMask& mask,
                          float weightSum)
{
    const Groups g = GroupsOf(rootMotion, human, mask);
    // Turns the sum into an average: weights 0.25 and 0.25 on values 1 and 0 sum to 0.25, and
    // dividing by 0.5 gives 0.5. Velocities and translations are not divided, so they shrink with
    // a weight sum below 1.
    if (g.velocities && weightSum > 0.0f)
        output->m_GravityWeight /= weightSum;
    // The missing weight goes to the identity rotation: a sum of 0.6 adds 0.4 to w before
    // normalising. With no inputs the zero quaternion becomes exactly the identity, so normalize
    // is not handed a zero vector. A sum above 1 adds nothing.
    const float rest = std::clamp(1.0f - weightSum, 0.0f, 1.0f);
    const float4 fill(0.0f, 0.0f, 0.0f, rest);
    ForEachTransform(g, [&](trsX MotionOutput::*m) { (output->*m).q = math::normalize((output->*m).q + fill); });
    if (human && weightSum > 0.0f)
        output->m_FeetPivotWeight /= weightSum;
}

void MotionAddOverrideLayer(MotionOutput* output, const MotionOutput* layer, float weight, bool rootMotion, bool human,
                            const human::HumanPoseMask& mask)
{
    // Written as a negated test so that NaN also returns; weight <= 0 would let it through.
    if (!(weight > 0.0f))
        return;
    if (weight >= 1.0f)
    {
        // At full weight the layer's feet speeds replace the output's, while below it the larger
        // of the two is kept.
        MotionOutputCopy(output, layer, rootMotion, human, mask);
        return;
    }
    const Groups g = GroupsOf(rootMotion, human, mask);
    const float1 w(weight);
    if (g.velocities)
    {
        output->m_Velocity += (layer->m_Velocity - output->m_Velocity) * w;
        output->m_AngularVelocity += (layer->m_AngularVelocity - output->m_AngularVelocity) * w;
        output->m_GravityWeight = Lerp(output->m_GravityWeight, layer->m_GravityWeight, weight);
    }
    ForEachTransform(g,
                     [&](trsX MotionOutput::*m)
                     {
                         trsX& o = output->*m;
                         const trsX& l = layer->*m;
                         o.t += (l.t - o.t) * w;
                         // Unlike in MotionOutputBlendNode, the output already holds a finished
                         // transform, so scale is interpolated along with the rest.
                         o.s += (l.s - o.s) * w;
                         o.q = math::quatLerp(o.q, l.q, w);
                     });
    if (g.feet)
    {
        output->m_FeetPivotWeight = Lerp(output->m_FeetPivotWeight, layer->m_FeetPivotWeight, weight);
        for (float MotionOutput::*m : kFeetSpeeds)
            output->*m = std::max(output->*m, layer->*m);
    }
}

float4 MotionOutputGetDeltaPosition(const MotionOutput* output)
{
    return output->m_Velocity * float1(output->m_DeltaTime);
}

// The angular velocity times the delta time is a rotation vector: its direction is the axis and
// its length the angle in radians. Half a second at pi radians per second about y gives the angle
// pi/2 and the quaternion (0, 0.707, 0, 0.707).
float4 MotionOutputGetDeltaRotation(const MotionOutput* output)
{
    const float4 v = math::xyzOf(output->m_AngularVelocity * float1(output->m_DeltaTime), float4::zero());
    const float angle = float(math::length3(v));
    // Without a turn there is no axis, and the division by the angle below would be 0 / 0. A NaN
    // angle gives the identity too.
    if (!(angle > 0.0f))
        return math::quatIdentity();
    float4 s, c;
    math::sincosa(float1(0.5f * angle), s, c);
    // v has the length of the angle, so dividing by it leaves the unit axis, scaled by the sine of
    // the half angle.
    return math::xyzOf(v * (float1(s) / float1(angle)), c);
}

math::trsX MotionOutputGetDeltaTransform(const MotionOutput* output)
{
    return {MotionOutputGetDeltaPosition(output), MotionOutputGetDeltaRotation(output), float4(1.0f, 1.0f, 1.0f, 1.0f)};
}

void MotionOutputSetDeltaPosition(MotionOutput* output, const float4& delta)
{
    // Inverse of MotionOutputGetDeltaPosition: a delta of 2 over 0.5 seconds is stored as 4, and
    // reading it back gives 4 * 0.5 = 2.
    output->m_Velocity = output->m_DeltaTime != 0.0f ? delta / float1(output->m_DeltaTime) : float4::zero();
}

void MotionOutputSetDeltaRotation(MotionOutput* output, const float4& rotation)
{
    // A zero or NaN quaternion cannot be normalised, so it counts as no turn.
    if (output->m_DeltaTime == 0.0f || !(float(math::dot(rotation, rotation)) > 0.0f))
    {
        output->m_AngularVelocity = float4::zero();
        return;
    }
    const float4 q = math::normalize(rotation);
    const float4 axis = math::xyzOf(q, float4::zero());
    const float length = float(math::length3(axis));
    // The vector part vanishes for the identity, which leaves no axis to divide by.
    if (!(length > 0.0f))
    {
        output->m_AngularVelocity = float4::zero();
        return;
    }
    // Rounding can leave w just outside -1 to 1, where the arc cosine is undefined.
    const float4 w = math::clamp(math::lane<3>(q), float1(-1.0f), float1(1.0f));
    const float angle = 2.0f * math::acosa(w).x();
    // The axis still has its own length, so that is divided out with the time. For (0, 0.707, 0,
    // 0.707) over half a second the angle is pi/2 and the rate pi about y.
    output->m_AngularVelocity = axis * float1(angle / (length * output->m_DeltaTime));
}

void MotionOutputSetDeltaTransform(MotionOutput* output, const math::trsX& delta)
{
    // Both calls divide by m_DeltaTime, so it must be set before this one.
    MotionOutputSetDeltaPosition(output, delta.t);
    MotionOutputSetDeltaRotation(output, delta.q);
}

math::trsX xformPow(const math::trsX& x, int32_t n)
{
    trsX r = math::trsIdentity();
    // The cost grows linearly with n, and xformMul normalises the rotation at each step, so
    // rounding does not build up in its length.
    for (int32_t i = 0; i < n; ++i)
        r = xformMul(r, x);
    return r;
}

// Joins the end of the old pass, the whole passes between and the start of the new one. For a
// straight clip from 0 to 10, previous 8, current 3 and 2 loops give 2 + 10 + 3 = 15.
math::trsX GetDeltaX(const math::trsX& current, const math::trsX& previous, const math::trsX& start,
                     const math::trsX& stop, int32_t loops)
{
    if (loops < 1)
        return xformInvMul(previous, current);
    const trsX rest = xformInvMul(previous, stop);
    const trsX begun = xformInvMul(start, current);
    if (loops == 1)
        return xformMul(rest, begun);
    // Two of the wraps' passes are partial, so 3 loops hold 2 whole ones. The factors must stay in
    // playing order, since transforms that turn do not commute.
    return xformMul(xformMul(rest, xformPow(xformInvMul(start, stop), loops - 1)), begun);
}
} // namespace animation
} // namespace torvik
