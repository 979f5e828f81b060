#pragma once
// Root motion of one evaluated clip or blend: the character's travel and turn as velocities over a
// delta time, the motion transforms it came from, the previous root and feet for the next frame's
// feet speeds, and the target-matching target. Mixers blend these records group by group: what a
// group holds only makes sense for root motion, for humanoids, or for the parts a mask keeps.
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/torvik/human/humanpose.h"

#include <cstdint>

namespace torvik
{
namespace animation
{
struct alignas(16) MotionOutput
{
    MotionOutput();

    float m_DeltaTime;
    math::float4 m_Velocity;
    math::float4 m_AngularVelocity; // a rotation vector per second
    math::trsX m_PrevMotionX;
    math::trsX m_MotionX;
    math::trsX m_MotionStartX;
    math::trsX m_MotionStopX;
    math::trsX m_PrevRootX;
    math::trsX m_PrevLeftFootX;
    math::trsX m_PrevRightFootX;
    math::trsX m_TargetX;
    float m_GravityWeight;
    float m_FeetPivotWeight;
    float m_LeftFootSpeedT;
    float m_LeftFootSpeedQ;
    float m_RightFootSpeedT;
    float m_RightFootSpeedQ;
};

// rootMotion: the avatar applies root motion; human: the avatar is humanoid; the mask's bit 0 is
// the body root.
void MotionOutputClear(MotionOutput* output);
void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool rootMotion, bool human,
                      const human::HumanPoseMask& mask);
void MotionOutputBlendBegin(MotionOutput* output, bool rootMotion, bool human);
void MotionOutputBlendNode(MotionOutput* output, const MotionOutput* input, float weight, bool rootMotion, bool human,
                           const human::HumanPoseMask& mask);
// Weights summing below 1 pull the rotations towards the identity.
void MotionOutputBlendEnd(MotionOutput* output, bool rootMotion, bool human, const human::HumanPoseMask& mask,
                          float weightSum);
// Nothing happens unless weight > 0 (a NaN weight is refused); from weight 1 it is a copy.
void MotionAddOverrideLayer(MotionOutput* output, const MotionOutput* layer, float weight, bool rootMotion, bool human,
                            const human::HumanPoseMask& mask);

math::float4 MotionOutputGetDeltaPosition(const MotionOutput* output);
math::float4 MotionOutputGetDeltaRotation(const MotionOutput* output);
math::trsX MotionOutputGetDeltaTransform(const MotionOutput* output);
// A delta time of 0 gives zero velocities.
void MotionOutputSetDeltaPosition(MotionOutput* output, const math::float4& delta);
void MotionOutputSetDeltaRotation(MotionOutput* output, const math::float4& rotation);
void MotionOutputSetDeltaTransform(MotionOutput* output, const math::trsX& delta);

// Unit-scale composition of motion transforms: a then b, and a^-1 b.
inline math::trsX xformMul(const math::trsX& a, const math::trsX& b)
{
    return {a.t + math::quatMulVec(a.q, b.t), math::normalize(math::quatMul(a.q, b.q)),
            math::float4(1.0f, 1.0f, 1.0f, 1.0f)};
}
inline math::trsX xformInvMul(const math::trsX& a, const math::trsX& b)
{
    const math::float4 inverse = math::quatConj(a.q);
    return {math::quatMulVec(inverse, b.t - a.t), math::normalize(math::quatMul(inverse, b.q)),
            math::float4(1.0f, 1.0f, 1.0f, 1.0f)};
}
// x composed with itself n times; the identity for n below 1.
math::trsX xformPow(const math::trsX& x, int32_t n);
// The motion from previous to current when loops whole wraps of the clip (start to stop) lie
// between them.
math::trsX GetDeltaX(const math::trsX& current, const math::trsX& previous, const math::trsX& start,
                     const math::trsX& stop, int32_t loops);
} // namespace animation
} // namespace torvik
