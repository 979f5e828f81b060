// A humanoid frame on the test rig with what clips and scripts may hand it: the clip's human pose
// and motion, then the goals, hints and look-at the scripts' IK callbacks set, as any values
// (NaN, infinities, 1e30, zero rotations, weights outside [0, 1]). Every value is one tag byte:
// below 0x80 it picks a value from a table of awkward ones, otherwise the next four bytes are the
// float itself. Two frames run, the second with the stabilisation of the first's feet. Nothing may
// crash or write outside the poses, and a sane clip pose gives a finite output whatever the scripts set.
#include "Runtime/torvik/Testing/HumanoidAvatar.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanpose.h"
#include "fuzz/FuzzRequire.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace HumanoidFrameFuzz
{
using FuzzRequire::Require;
namespace humanoidfuzz = torvik::animation;

class HumanoidFrameReader
{
public:
    HumanoidFrameReader(const uint8_t* data, size_t size) : m_Data(data), m_Left(size) {}
    uint8_t Byte()
    {
        if (m_Left == 0)
            return 0;
        --m_Left;
        return *m_Data++;
    }
    float Value()
    {
        static const float kTable[] = {0.0f,     1.0f,      -1.0f, 0.5f,   std::numeric_limits<float>::quiet_NaN(),
                                       INFINITY, -INFINITY, 1e30f, -1e30f, 0.25f,
                                       2.0f,     1e-30f,    0.1f,  -0.3f};
        const uint8_t tag = Byte();
        if (tag < 0x80)
            return kTable[tag % (sizeof kTable / sizeof kTable[0])];
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    math::float4 Vector(float w)
    {
        const float x = Value(), y = Value(), z = Value();
        return math::float4(x, y, z, w);
    }
    math::float4 Quaternion()
    {
        const float x = Value(), y = Value(), z = Value(), w = Value();
        return math::float4(x, y, z, w);
    }

private:
    const uint8_t* m_Data;
    size_t m_Left;
};

// What a clip could have produced: finite and of a size the body can carry.
struct SaneCheck
{
    bool sane = true;
    void Scalar(float v) { sane = sane && std::isfinite(v) && std::fabs(v) <= 1e6f; }
    void Vector(math::float4 v)
    {
        for (int i = 0; i < 4; ++i)
            Scalar(v[i]);
    }
};

bool HumanoidFinite(const math::float4& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) && std::isfinite(v.w());
}

bool HumanoidFinite(const math::trsX& x)
{
    return HumanoidFinite(x.t) && HumanoidFinite(x.q) && HumanoidFinite(x.s);
}

bool HumanoidFinite(const math::affineX& x)
{
    return HumanoidFinite(x.m[0]) && HumanoidFinite(x.m[1]) && HumanoidFinite(x.m[2]) && HumanoidFinite(x.t);
}

// The clip's side of a frame.
void ReadClipFrame(HumanoidFrameReader& r, torvik_testing::HumanoidAvatar& a, SaneCheck& check)
{
    torvik::human::HumanPose& p = *a.output->m_HumanPose;
    humanoidfuzz::MotionOutput& mo = *a.output->m_MotionOutput;
    a.input->m_DeltaTime = r.Value();
    a.input->m_FeetPivotActive = r.Value();
    mo.m_DeltaTime = a.input->m_DeltaTime;
    mo.m_Velocity = r.Vector(0.0f);
    mo.m_AngularVelocity = r.Vector(0.0f);
    mo.m_FeetPivotWeight = r.Value();
    mo.m_LeftFootSpeedT = r.Value();
    mo.m_LeftFootSpeedQ = r.Value();
    mo.m_RightFootSpeedT = r.Value();
    mo.m_RightFootSpeedQ = r.Value();
    mo.m_PrevLeftFootX.t = r.Vector(0.0f);
    mo.m_PrevRightFootX.t = r.Vector(0.0f);
    p.m_RootX.t = r.Vector(0.0f);
    p.m_RootX.q = r.Quaternion();
    for (torvik::human::HumanGoal& g : p.m_GoalArray)
    {
        g.m_X.t = r.Vector(0.0f);
        g.m_X.q = r.Quaternion();
        check.Vector(g.m_X.t);
        check.Vector(g.m_X.q);
        check.sane = check.sane && float(math::dot(g.m_X.q, g.m_X.q)) > 1e-6f;
    }
    for (float& v : p.m_DoFArray)
        v = r.Value();
    for (float& v : p.m_LeftHandPose.m_DoFArray)
        v = r.Value();
    for (float& v : p.m_RightHandPose.m_DoFArray)
        v = r.Value();
    for (math::float4& t : p.m_TDoFArray)
        t = r.Vector(0.0f);

    check.Scalar(a.input->m_DeltaTime);
    check.Scalar(a.input->m_FeetPivotActive);
    check.Scalar(mo.m_FeetPivotWeight);
    for (float v : {mo.m_LeftFootSpeedT, mo.m_LeftFootSpeedQ, mo.m_RightFootSpeedT, mo.m_RightFootSpeedQ})
        check.Scalar(v);
    for (const math::float4& v :
         {mo.m_Velocity, mo.m_AngularVelocity, mo.m_PrevLeftFootX.t, mo.m_PrevRightFootX.t, p.m_RootX.t, p.m_RootX.q})
        check.Vector(v);
    check.sane = check.sane && float(math::dot(p.m_RootX.q, p.m_RootX.q)) > 1e-6f;
    for (float v : p.m_DoFArray)
        check.Scalar(v);
    for (float v : p.m_LeftHandPose.m_DoFArray)
        check.Scalar(v);
    for (float v : p.m_RightHandPose.m_DoFArray)
        check.Scalar(v);
    for (const math::float4& t : p.m_TDoFArray)
        check.Vector(t);
}

// The scripts' side: goals, hints and look-at, set between retargeting and IK.
void ReadScriptValues(HumanoidFrameReader& r, torvik::human::HumanPose& p)
{
    p.m_LookAtPosition = r.Vector(r.Value());
    p.m_LookAtWeight = r.Quaternion();
    for (torvik::human::HumanGoal& g : p.m_GoalArray)
    {
        if ((r.Byte() & 1) == 0)
            continue; // this goal keeps what retargeting placed
        g.m_X.t = r.Vector(0.0f);
        g.m_X.q = r.Quaternion();
        g.m_WeightT = r.Value();
        g.m_WeightR = r.Value();
        g.m_HintT = r.Vector(0.0f);
        g.m_HintWeightT = r.Value();
    }
}
} // namespace HumanoidFrameFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace HumanoidFrameFuzz;
    // Built once: the avatars are the rig's, and each input starts them from a fresh memory.
    static torvik_testing::HumanoidAvatar trsAvatar(torvik_testing::HumanoidRigOptions(), true);
    static torvik_testing::HumanoidAvatar affineAvatar(torvik_testing::HumanoidRigOptions(), false);
    HumanoidFrameReader r(data, size);
    const uint8_t flags = r.Byte();
    torvik_testing::HumanoidAvatar& a = (flags & 0x40) != 0 ? affineAvatar : trsAvatar;
    a.memory->m_AvatarX = a.memory->m_LeftFootX = a.memory->m_RightFootX = math::trsIdentity();
    a.memory->m_Pivot = math::float4::zero();
    a.memory->m_PivotWeight = 0.5f;
    a.memory->m_FirstEval = true;
    a.workspace->m_NextAvatarX = math::trsIdentity();
    a.human->m_HasTDoF = (flags & 0x10) != 0;
    a.human->m_FeetSpacing = (flags & 0x80) != 0 ? 0.05f : 0.0f;
    a.input->m_IKOnFeet = (flags & 0x02) != 0;
    a.input->m_StabilizeFeet = (flags & 0x04) != 0;
    const bool fromFullPose = (flags & 0x01) != 0, computeHints = (flags & 0x08) != 0;
    const int frames = (flags & 0x20) != 0 ? 2 : 1;

    bool sane = true;
    for (int frame = 0; frame < frames; ++frame)
    {
        SaneCheck check;
        ReadClipFrame(r, a, check);
        sane = sane && check.sane;
        *a.output->m_BaseHumanPose = *a.output->m_HumanPose;
        humanoidfuzz::EvaluateAvatarDX(&a.binding, a.input, a.memory, a.workspace, a.output);
        humanoidfuzz::EvaluateAvatarX(a.constant, a.input, a.output, a.memory, a.workspace);
        humanoidfuzz::EvaluateAvatarRetarget(a.constant, a.input, a.output, a.memory, a.workspace, fromFullPose);
        ReadScriptValues(r, *a.output->m_HumanPose);
        humanoidfuzz::EvaluateAvatarIK(a.constant, a.input, a.output, a.memory, a.workspace, computeHints);
        humanoidfuzz::EvaluateAvatarEnd(a.constant, a.input, a.output, a.memory, a.workspace);
        a.memory->m_FirstEval = false;
    }
    if (!sane)
        return 0;
    if (const torvik::skeleton::SkeletonPose* o = a.output->m_SkeletonPoseOutput)
        for (uint32_t i = 0; i < o->m_Count; ++i)
            Require(HumanoidFinite(o->m_X[i]));
    if (const torvik::skeleton::SkeletonPoseAffine* o = a.output->m_AffinePoseOutput)
        for (uint32_t i = 0; i < o->m_Count; ++i)
            Require(HumanoidFinite(o->m_X[i]));
    Require(HumanoidFinite(a.memory->m_AvatarX) && HumanoidFinite(a.memory->m_LeftFootX) &&
            HumanoidFinite(a.memory->m_RightFootX));
    return 0;
}
