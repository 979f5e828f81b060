/*
 * Evaluates humanoid muscle clips: from a previous and a current normalized time it produces a
 * pose, a root-motion delta, a target-matching transform and foot speeds. Channels have fixed
 * positions, named and hashed into tables at compile time, and a clip's m_IndexArray maps a
 * channel to one of its curves, with -1 for none. ComputeClipTime turns normalized times into clip
 * seconds and loop counts, which the curve sampling and the delta across loop wraps both rely on.
 * EvaluateClipMuscle reads the previous transforms from its MotionOutput, so
 * EvaluateClipMusclePrevTime must have filled them for the same input, while
 * EvaluateClipRootMotionDeltaX samples both times itself. Evaluation indexes curves with few
 * checks of its own and relies on clips that pass FindClipMuscleFault.
 */
#include "Runtime/torvik/animation/clipmuscle.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/generic/crc32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace torvik
{
namespace animation
{
using math::float1;
using math::float4;
using math::trsX;

namespace
{
// ---- the channel table ----
struct ChannelName
{
    // Holds 127 characters and a terminator; BuildChannelNames cuts longer names.
    char text[128];
};
// Pairs a channel's position with the hash of its name, so that the table can be sorted by hash
// and still lead back to the channel.
struct MuscleIndexId
{
    int32_t index;
    uint32_t id;
};

// Writes the names in channel order, so the order of the loops is the channel numbering and must
// agree with the k...Channel constants. Motion takes 0 to 6, so "RootT.x" lands on 7. One name too
// many would index past the array, which a constant expression rejects at compile time.
constexpr std::array<ChannelName, kClipMuscleChannelCount> BuildChannelNames()
{
    std::array<ChannelName, kClipMuscleChannelCount> names{};
    int32_t k = 0;
    // Joins the parts into the next free slot and moves k on, so one call makes one channel.
    const auto add = [&names, &k](std::initializer_list<const char*> parts)
    {
        size_t length = 0;
        for (const char* p : parts)
            for (; *p != 0 && length < 127; ++p)
                names[size_t(k)].text[length++] = *p;
        names[size_t(k)].text[length] = 0;
        ++k;
    };
    const char* const t[] = {".x", ".y", ".z"};
    const char* const q[] = {".x", ".y", ".z", ".w"};
    for (const char* prefix : {"Motion", "Root"})
    {
        for (const char* c : t)
            add({prefix, "T", c});
        for (const char* c : q)
            add({prefix, "Q", c});
    }
    for (int32_t g = 0; g < human::kLastGoal; ++g)
    {
        // A goal's channels bear the name of its bone, found through the goal table.
        const char* bone = human::kBoneNames[human::s_HumanGoalInfo[g][0]];
        for (const char* c : t)
            add({bone, "T", c});
        for (const char* c : q)
            add({bone, "Q", c});
    }
    for (const char* muscle : human::kMuscleNames)
        add({muscle});
    // Side is the outermost loop and degree of freedom the innermost, so a hand's channels form
    // one block that PoseFromChannels can copy whole.
    for (const char* side : {"LeftHand.", "RightHand."})
        for (const char* finger : hand::kFingerNames)
            for (const char* dof : hand::kFingerDoFNames)
                add({side, finger, ".", dof});
    for (int32_t d = 0; d < human::kLastTDoF; ++d)
        for (const char* c : t)
            add({human::kBoneNames[human::TDoF2Bone[d]], "TDOF", c});
    return names;
}

// Stands in for strlen, which the standard does not make usable in constant expressions.
constexpr size_t Length(const char* s)
{
    size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

constexpr std::array<ChannelName, kClipMuscleChannelCount> s_ClipMuscleNameArray = BuildChannelNames();

constexpr std::array<MuscleIndexId, kClipMuscleChannelCount> BuildChannelIds()
{
    std::array<MuscleIndexId, kClipMuscleChannelCount> ids{};
    for (int32_t k = 0; k < kClipMuscleChannelCount; ++k)
    {
        const char* name = s_ClipMuscleNameArray[size_t(k)].text;
        // The hash covers the characters without the terminator; callers of FindMuscleIndex must
        // hash names the same way.
        ids[size_t(k)] = {k, crc32(name, Length(name))};
    }
    // Insertion sort: the compile-time evaluator runs it once.
    for (size_t i = 1; i < ids.size(); ++i)
        for (size_t j = i; j > 0 && ids[j - 1].id > ids[j].id; --j)
            std::swap(ids[j - 1], ids[j]);
    return ids;
}

constexpr std::array<MuscleIndexId, kClipMuscleChannelCount> s_ClipMuscleIndexIDArray = BuildChannelIds();

// Lower-bound search over the sorted hashes. It ends at the first entry not below id, which may be
// one past the end, so the bound is tested before that entry is read. An unknown id gives -1.
constexpr int32_t FindChannel(uint32_t id)
{
    size_t lo = 0, hi = s_ClipMuscleIndexIDArray.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        if (s_ClipMuscleIndexIDArray[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < s_ClipMuscleIndexIDArray.size() && s_ClipMuscleIndexIDArray[lo].id == id
               ? s_ClipMuscleIndexIDArray[lo].index
               : -1;
}
// 7 is the length of "RootT.x" without its terminator.
static_assert(FindChannel(crc32("RootT.x", 7)) == kRootChannel, "the channel table is ready before any clip loads");

// ---- channels to transforms ----
const float4 kOnes(1.0f, 1.0f, 1.0f, 1.0f);

// Seven channels from first (T.x to Q.w); read(curve, value) overwrites a channel's default
// with its curve's value, or leaves it.
template<class Read>
trsX ChannelsX(const ClipMuscleConstant& constant, int32_t first, Read&& read)
{
    // These defaults are the identity: no translation and a rotation of (0, 0, 0, 1). The w of 1
    // also keeps the normalize below from getting a zero quaternion when no rotation curve exists.
    float v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < 7; ++i)
    {
        const int32_t curve = constant.m_IndexArray[first + i];
        if (curve != -1)
            read(curve, v[i]);
    }
    // The four rotation components come from separate curves, so together they need not have unit
    // length.
    return {float4(v[0], v[1], v[2], 0.0f), math::normalize(float4(v[3], v[4], v[5], v[6])), kOnes};
}

trsX SampledX(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int32_t first)
{
    // The time is in clip seconds, as ComputeClipTime returns it, not normalized.
    const ClipInput input{time};
    const Clip* clip = constant.m_Clip.Get();
    return ChannelsX(constant, first,
                     [&](int32_t curve, float& value)
                     { value = EvaluateClipAtIndex(clip, &input, &memory, uint32_t(curve)); });
}

// From the stored start or stop values; a clip without them keeps the defaults.
trsX DeltaX(const ClipMuscleConstant& constant, int32_t first, bool stop)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const uint32_t count = constant.m_ValueArrayDeltaCount;
    return ChannelsX(constant, first,
                     [&](int32_t curve, float& value)
                     {
                         // With a count of 0 no curve passes this test, so a missing table is not
                         // read.
                         if (uint32_t(curve) < count)
                             value = stop ? deltas[curve].m_Stop : deltas[curve].m_Start;
                     });
}

// A channel without a curve: 0, or 1 for the w of a rotation.
constexpr std::array<float, kClipMuscleChannelCount> BuildChannelDefaults()
{
    std::array<float, kClipMuscleChannelCount> d{};
    // Motion, root and goals are groups of seven channels with w last, so the ones go to 6, 13, 20
    // and so on, stopping before the muscles, whose default is 0.
    for (int32_t k = 6; k < kMuscleChannel; k += 7)
        d[size_t(k)] = 1.0f;
    return d;
}
constexpr std::array<float, kClipMuscleChannelCount> kChannelDefaults = BuildChannelDefaults();

// Gathers every channel first, then builds the pose from the gathered values.
template<class Read>
void PoseFromChannels(const ClipMuscleConstant& constant, human::HumanPose& pose, Read&& read)
{
    // Motion channels are gathered here too but do not enter the pose; EvaluateMotion reads them
    // separately.
    float v[kClipMuscleChannelCount];
    for (int32_t k = 0; k < kClipMuscleChannelCount; ++k)
    {
        float value = kChannelDefaults[size_t(k)];
        const int32_t curve = constant.m_IndexArray[k];
        if (curve != -1)
            read(curve, value);
        v[k] = value;
    }
    // Expects seven consecutive values from first: three of translation, then x, y, z, w of the
    // rotation.
    const auto x = [&v](int32_t first)
    {
        return trsX{float4(v[first], v[first + 1], v[first + 2], 0.0f), math::normalize(float4::load(v + first + 3)),
                    kOnes};
    };
    pose.m_RootX = x(kRootChannel);
    for (int32_t g = 0; g < human::kLastGoal; ++g)
    {
        const trsX goal = x(kGoalChannel + 7 * g);
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    // The copies rely on the channel blocks having the same order and at least the length of the
    // pose arrays; sizeof takes the length from the pose, not from the channel table.
    std::memcpy(pose.m_DoFArray, v + kMuscleChannel, sizeof(pose.m_DoFArray));
    std::memcpy(pose.m_LeftHandPose.m_DoFArray, v + kLeftFingerChannel, sizeof(pose.m_LeftHandPose.m_DoFArray));
    std::memcpy(pose.m_RightHandPose.m_DoFArray, v + kRightFingerChannel, sizeof(pose.m_RightHandPose.m_DoFArray));
    for (int32_t d = 0; d < human::kLastTDoF; ++d)
    {
        const float* t = v + kTDoFChannel + 3 * d;
        pose.m_TDoFArray[d] = float4(t[0], t[1], t[2], 0.0f);
    }
}

trsX Inverse(const trsX& x)
{
    // Multiplying the identity by the inverse of x leaves the inverse itself.
    return xformInvMul(x, math::trsIdentity());
}

// A frame spanning more whole loops than this is treated as this many: the work per frame stays
// bounded whatever time a caller passes.
constexpr float kMaxLoopsPerFrame = 1000.0f;

// The signed number of loop wraps between two loop counts: 2 to 5 gives 3, and 5 to 2 gives -3.
// NaN, also from infinity minus infinity, gives 0, because std::clamp would let it through to an
// integer conversion that is undefined.
int32_t LoopSteps(float from, float to)
{
    const float d = to - from;
    if (!(d == d))
        return 0;
    return int32_t(std::clamp(d, -kMaxLoopsPerFrame, kMaxLoopsPerFrame));
}

// One normalized input time resolved against the clip, as ComputeClipTime returns it.
struct ClipTime
{
    // Position within the clip, already reversed for a negative speed, so it can weight the loop
    // blend directly.
    float normalized;
    // Whole cycles of time plus cycle offset, cut towards zero: 2.25 gives 2 and -1.25 gives -1.
    float loops;
    float seconds;
};

// The negative flag is passed in rather than taken from time, because callers use the sign of the
// current time for the previous and target times as well.
ClipTime TimeOf(const ClipMuscleConstant& constant, float time, float cycleOffset, bool negative, float speed)
{
    ClipTime r;
    r.seconds = ComputeClipTime(time, constant.m_StartTime, constant.m_StopTime, cycleOffset, constant.m_LoopTime,
                                speed, r.normalized, r.loops, negative);
    return r;
}

// ---- the root-derived motion frame ----
float4 Twist(const float4& q)
{
    // Keeping just y and w and normalizing leaves the turn about the vertical axis; any tilt in x
    // and z is lost.
    const float4 t(0.0f, q.y(), 0.0f, q.w());
    // A root turned upside down has no vertical part: no turn.
    return float(math::dot(t, t)) > 0.0f ? math::normalize(t) : math::quatIdentity();
}

// The lowest of the root and, for a humanoid that asks for it, the two feet in the clip's space.
float Height(const ClipMuscleConstant& constant, bool feet, const trsX& root, const trsX& left, const trsX& right)
{
    if (!(feet && constant.m_HeightFromFeet))
        return root.t.y();
    // Foot transforms are relative to the root, so they are multiplied by it before their heights
    // can be compared with the root's.
    return std::min({root.t.y(), xformMul(root, left).t.y(), xformMul(root, right).t.y()});
}

// The ground frame of a body root: its turn about the vertical and its position at a height,
// offset as the import settings say, relative to the clip's start.
class RootFrame
{
public:
    // Keeps a reference to constant, which must outlive the frame. The start height is passed in
    // because callers differ in whether the feet count towards it.
    RootFrame(const ClipMuscleConstant& constant, const trsX& start, float startHeight) : m_Constant(constant)
    {
        constexpr float kPi = 3.14159265f;
        float a = constant.m_OrientationOffsetY * kPi / 180.0f;
        // Brings the angle to within half a turn. For 270 degrees, (4.712 + 3.142) / 6.283 is
        // 1.25, which truncates to one turn, leaving -1.571, or -90 degrees.
        const float turns = std::trunc((std::fabs(a) + kPi) / (2.0f * kPi));
        a -= std::copysign(turns * 2.0f * kPi, a);
        // A quaternion about the y axis holds the sine and cosine of half the angle.
        m_Offset = float4(0.0f, std::sin(a / 2.0f), 0.0f, std::cos(a / 2.0f));
        // Turns about the same axis commute, so when Free multiplies the start's own turn back in,
        // the two cancel and the start frame is left with the offset alone.
        if (constant.m_KeepOriginalOrientation)
            m_Offset = math::normalize(math::quatMul(m_Offset, math::quatConj(Twist(start.q))));
        m_Position = float4(0.0f, constant.m_Level, 0.0f, 0.0f);
        // Cancels the start's height, so the start frame sits at m_Level. With a start height of
        // 0.9 and a level of 0, a later height of 1.0 gives 0.1.
        if (constant.m_KeepOriginalPositionY)
            m_Position = float4(0.0f, constant.m_Level - startHeight, 0.0f, 0.0f);
        // Shifts the start frame to x = z = 0 and keeps the y chosen above.
        if (constant.m_KeepOriginalPositionXZ)
            m_Position = float4(-start.t.x(), m_Position.y(), -start.t.z(), 0.0f);
        // Must come last: Free uses m_Offset and m_Position.
        m_Start = Free(start, startHeight);
    }

    trsX Of(const trsX& root, float height) const
    {
        // A component held below is equal in all frames of this object, so it adds nothing to the
        // delta between them. With the three flags set, the result is m_Start whatever the root.
        trsX f = Free(root, height);
        // The loop-blend flags keep a component in the pose by holding it at the start's.
        if (m_Constant.m_LoopBlendOrientation)
            f.q = m_Start.q;
        if (m_Constant.m_LoopBlendPositionY)
            f.t = float4(f.t.x(), m_Start.t.y(), f.t.z(), 0.0f);
        if (m_Constant.m_LoopBlendPositionXZ)
            f.t = float4(m_Start.t.x(), f.t.y(), m_Start.t.z(), 0.0f);
        return f;
    }

private:
    trsX Free(const trsX& root, float height) const
    {
        // The position takes its y from height rather than from the root, and m_Position is added
        // in clip axes, not turned with the root.
        return {float4(root.t.x(), height, root.t.z(), 0.0f) + m_Position,
                math::normalize(math::quatMul(Twist(root.q), m_Offset)), kOnes};
    }

    const ClipMuscleConstant& m_Constant;
    float4 m_Offset;
    float4 m_Position;
    // The start's frame before the flags apply, from which Of takes the held components.
    trsX m_Start;
};

// The delta between two motion frames, across the loop wraps between them.
trsX FrameDelta(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const ClipTime& previousTime,
                const ClipTime& currentTime, const trsX& previous, const trsX& current, trsX start, trsX stop)
{
    // Equal times give exactly the identity, whatever the two frames hold.
    if (!constant.m_LoopTime)
        return input.m_Time == input.m_PreviousTime ? math::trsIdentity() : xformInvMul(previous, current);
    // Going from 0.9 to 1.1 crosses one wrap, since the loop counts are 0 and 1.
    const int32_t loops = LoopSteps(previousTime.loops, currentTime.loops);
    // Played backwards the clip runs from stop to start.
    if ((loops < 0) != std::signbit(input.m_Speed))
        std::swap(start, stop);
    // The direction is already in the order of start and stop, so the count goes in without its
    // sign. A negative count and a negative speed are two reversals that cancel, which is why that
    // case does not swap. Both are taken by value, so the caller's frames stay unswapped.
    return GetDeltaX(current, previous, start, stop, loops < 0 ? -loops : loops);
}

// Turns the delta's rotation to w > 0 and drops the parts the settings keep out of root motion.
void CleanDelta(const ClipMuscleConstant& constant, bool groundFrame, trsX& delta)
{
    // Dividing by w scales the quaternion to w = 1, which also flips one with negative w to its
    // equal opposite: (0, -0.6, 0, -0.8) becomes (0, 0.75, 0, 1), then (0, 0.6, 0, 0.8) once
    // normalized. A half turn has w = 0, so a tiny value replaces it to avoid dividing by zero.
    const float w = delta.q.w() != 0.0f ? delta.q.w() : 1e-6f;
    float qx = delta.q.x() / w, qy = delta.q.y() / w, qz = delta.q.z() / w;
    float tx = delta.t.x(), ty = delta.t.y(), tz = delta.t.z();
    if (groundFrame)
    {
        // Ground frames turn about the vertical alone, so a rest in x or z is dropped.
        qx = qz = 0.0f;
        if (constant.m_LoopBlendPositionY)
            ty = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
            tx = tz = 0.0f;
        if (constant.m_LoopBlendOrientation)
            qy = 0.0f;
    }
    delta.t = float4(tx, ty, tz, 0.0f);
    delta.q = math::normalize(float4(qx, qy, qz, 1.0f));
}

// Turns the normalized step into real seconds: 0.1 of a two-second clip at speed 2 takes 0.1 s. A
// zero speed or a result that is not finite gives 0, which EvaluateClipMuscle takes as no time
// passed.
float DeltaTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input)
{
    if (input.m_Speed == 0.0f)
        return 0.0f;
    const float dt =
        (input.m_Time - input.m_PreviousTime) * (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.m_Speed);
    return std::isfinite(dt) ? dt : 0.0f;
}

void WriteDelta(MotionOutput& output, float dt, const trsX& delta)
{
    // The time goes in first; the setters below are handed the output and no time of their own.
    output.m_DeltaTime = dt;
    MotionOutputSetDeltaPosition(&output, delta.t);
    MotionOutputSetDeltaRotation(&output, delta.q);
}

// Mirroring across the plane x = 0 negates the x of a position.
const float4 kMirrorT(-1.0f, 1.0f, 1.0f, 1.0f);
// For a rotation the same mirror keeps x and w and negates y and z, so a turn to the left becomes
// an equal turn to the right.
const float4 kMirrorQ(1.0f, -1.0f, -1.0f, 1.0f);

// The body root with the loop's pose difference weighted by u, as the loop pose blend adds it.
trsX LoopBlendX(const trsX& x, const trsX& delta, float u)
{
    human::HumanPose weighted, pose;
    pose.m_RootX = delta;
    // Weighting works on whole poses, so the transform travels in the root slot and is taken out
    // again. That lets the same code serve for goals.
    human::HumanPoseWeight(weighted, pose, u);
    return xformMul(x, weighted.m_RootX);
}

void FootSpeeds(const trsX& previous, const trsX& now, float dt, float& speedT, float& speedQ)
{
    // Divides by dt, which the caller must have found to be nonzero.
    speedT = float(math::length3(now.t - previous.t)) / dt;
    // The angle comes from the rotation between the two orientations. Taking the absolute w picks
    // the shorter way round: a quarter turn has 0.707 for both arguments, so twice 45 degrees, and
    // over 0.5 s that is about 3.14 radians per second.
    const float4 relative = math::quatMul(math::quatConj(previous.q), now.q);
    const float v = float(math::length3(relative));
    speedQ = 2.0f * std::atan2(v, std::fabs(relative.w())) / dt;
}
} // namespace

// Empty because the tables are compile-time constants and need no start-up work.
void InitializeMuscleClipTables() {}

// Takes the CRC of a channel name and returns its channel, or -1 when no channel has that hash.
int32_t FindMuscleIndex(uint32_t id)
{
    return FindChannel(id);
}

// The pointer leads into a constant table and stays valid for the whole run. A channel out of
// range gives null.
const char* GetMuscleClipChannelName(int32_t channel)
{
    if (channel < 0 || channel >= kClipMuscleChannelCount)
        return nullptr;
    return s_ClipMuscleNameArray[size_t(channel)].text;
}

// Needs a clip that is not null; FindClipMuscleFault tests for that before calling it.
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip& clip = *constant.m_Clip;
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
}

// One curve among the seven motion channels is enough. The answer decides whether root motion
// comes from the motion curves or is derived from the body root.
bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return std::any_of(constant.m_IndexArray + kMotionChannel, constant.m_IndexArray + kRootChannel,
                       [](int32_t c) { return c != -1; });
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return std::any_of(constant.m_IndexArray + kRootChannel, constant.m_IndexArray + kGoalChannel,
                       [](int32_t c) { return c != -1; });
}

float ComputeClipTime(float normalizedTimeIn, float startTime, float stopTime, float cycleOffset, bool loop,
                      float speed, float& normalizedTimeOut, float& loopCount, bool timeIsNegative)
{
    float whole;
    // The fraction keeps the sign of the sum: -0.25 gives -0.25 with a whole part of zero. At
    // exactly -1 it is -0.0, whose sign bit still triggers the wrap below, so the time lands on
    // the end of the cycle, not its start.
    const float fraction = std::modf(normalizedTimeIn + cycleOffset, &whole);
    loopCount = whole;
    // Without looping the cycle offset does not move the position, though it still enters
    // loopCount.
    float u = loop ? fraction : std::clamp(normalizedTimeIn, 0.0f, 1.0f);
    // A negative time counts back from the cycle's end; a cycle offset that brings it past 0
    // leaves a fraction that needs no wrap.
    if (loop && timeIsNegative && std::signbit(fraction))
        u = fraction + 1.0f;
    // A negative speed reads the clip from the other end. A looped time of -0.25 wraps to 0.75 and
    // then becomes 0.25; between 1 s and 3 s that is 1.5 s.
    if (std::signbit(speed))
        u = 1.0f - u;
    normalizedTimeOut = u;
    return startTime + (stopTime - startTime) * u;
}

math::trsX EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampledX(constant, memory, time, kMotionChannel);
}

math::trsX EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampledX(constant, memory, time, kRootChannel);
}

// The goal must be a valid index, as it is not checked; a goal takes seven channels.
math::trsX EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int32_t goal)
{
    return SampledX(constant, memory, time, kGoalChannel + 7 * goal);
}

// Read from the stored table, so neither a clip evaluation nor a ClipMemory is needed, unlike
// EvaluateMotion.
math::trsX GetMotionStartX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kMotionChannel, false);
}

math::trsX GetMotionStopX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kMotionChannel, true);
}

math::trsX GetRootStartX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kRootChannel, false);
}

math::trsX GetRootStopX(const ClipMuscleConstant& constant)
{
    return DeltaX(constant, kRootChannel, true);
}

// The values are indexed by curve, not by channel, and must reach as far as the highest curve in
// m_IndexArray.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    PoseFromChannels(constant, pose, [values](int32_t curve, float& value) { value = values[curve]; });
}

void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose)
{
    // A clip stored without start values (an empty table) reads the defaults.
    PoseFromChannels(constant, pose,
                     [values](int32_t curve, float& value)
                     {
                         if (values != nullptr)
                             value = values[curve].m_Start;
                     });
}

void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory)
{
    // 1. Times.
    const float cycleOffset = constant.m_CycleOffset + input.m_CycleOffset;
    // Both times below use the sign of the current one, so a step ending before zero wraps its two
    // ends by the same rule.
    const bool negative = input.m_Time < 0.0f;
    const ClipTime previousTime = TimeOf(constant, input.m_PreviousTime, cycleOffset, negative, input.m_Speed);
    const ClipTime currentTime = TimeOf(constant, input.m_Time, cycleOffset, negative, input.m_Speed);
    // Two mirrors cancel: a mirrored clip asked for mirrored plays as stored.
    const bool mirror = constant.m_Mirror != input.m_Mirror;
    const bool hasMotion = HasMotionCurves(constant);
    const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
    const human::HumanPose& deltaPose = constant.m_DeltaPose;

    // 2. The sampled pose; its root and feet are kept for the speeds and the next frame.
    GetHumanPose(constant, values, pose);
    // Copied now because the loop blend, the change of frame and the mirror below all alter the
    // pose in place.
    const trsX sampledRoot = pose.m_RootX;
    const trsX sampledFeet[2] = {pose.m_GoalArray[human::kLeftFootGoal].m_X,
                                 pose.m_GoalArray[human::kRightFootGoal].m_X};

    // 3. The four motion frames.
    trsX start, stop, previous, current;
    const RootFrame ground(
        constant, constant.m_StartX,
        Height(constant, true, constant.m_StartX, constant.m_LeftFootStartX, constant.m_RightFootStartX));
    if (hasMotion)
    {
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        // Filled earlier by EvaluateClipMusclePrevTime, as are the previous root and feet in the
        // other branch.
        previous = output.m_PrevMotionX;
        current = EvaluateMotion(constant, memory, currentTime.seconds);
    }
    else
    {
        // The loop blend adds the delta pose's root to the stop root to reach the start.
        const trsX stopRoot = xformMul(constant.m_StartX, Inverse(deltaPose.m_RootX));
        start = ground.Of(constant.m_StartX, Height(constant, true, constant.m_StartX, constant.m_LeftFootStartX,
                                                    constant.m_RightFootStartX));
        stop = ground.Of(stopRoot, Height(constant, true, stopRoot, deltaPose.m_GoalArray[human::kLeftFootGoal].m_X,
                                          deltaPose.m_GoalArray[human::kRightFootGoal].m_X));
        previous = ground.Of(output.m_PrevRootX, Height(constant, true, output.m_PrevRootX, output.m_PrevLeftFootX,
                                                        output.m_PrevRightFootX));
        current = ground.Of(sampledRoot, Height(constant, true, sampledRoot, sampledFeet[0], sampledFeet[1]));
        // Written in this branch alone; a clip with motion curves leaves the field as it was.
        output.m_FeetPivotWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // 4. The target-matching target, relative to the current motion frame.
    const int32_t targetIndex = std::clamp(input.m_TargetIndex, 0, 5);
    const ClipTime targetTime = TimeOf(constant, input.m_TargetTime, cycleOffset, negative, input.m_Speed);
    trsX targetRoot = EvaluateRoot(constant, memory, targetTime.seconds);
    trsX targetMotion;
    if (hasMotion)
        targetMotion = EvaluateMotion(constant, memory, targetTime.seconds);
    else
        targetMotion = ground.Of(targetRoot, Height(constant, true, targetRoot,
                                                    EvaluateGoal(constant, memory, targetTime.seconds, 0),
                                                    EvaluateGoal(constant, memory, targetTime.seconds, 1)));
    int32_t targetGoal = targetIndex - 2;
    if (targetGoal >= 0 && mirror)
        targetGoal ^= 1; // left for right: goals 0 and 1, 2 and 3
    trsX goal = targetGoal >= 0 ? EvaluateGoal(constant, memory, targetTime.seconds, targetGoal) : math::trsIdentity();
    trsX toTarget;
    if (loopBlend)
    {
        // The target's root and goal get the loop blend at the target's own position in the clip,
        // as the pose gets it at the current one in step 5.
        targetRoot = LoopBlendX(targetRoot, deltaPose.m_RootX, targetTime.normalized);
        if (targetGoal >= 0)
            goal = LoopBlendX(goal, deltaPose.m_GoalArray[targetGoal].m_X, targetTime.normalized);
        // Whole cycles between now and the target carry the motion of one cycle each.
        const int32_t cycles = std::max(0, LoopSteps(currentTime.loops, targetTime.loops));
        // A target in an earlier cycle counts as zero cycles, not as a negative number.
        toTarget = GetDeltaX(targetMotion, current, start, stop, cycles);
    }
    else
        toTarget = xformInvMul(current, targetMotion);
    // The target grows along a chain: from the current frame to the target's motion frame, from
    // there to the root at that time, then to the goal, which is relative to the root. A higher
    // index goes further along it.
    trsX target = toTarget;
    if (targetIndex >= 1)
        target = xformMul(toTarget, xformInvMul(targetMotion, targetRoot));
    if (targetIndex >= 2)
        target = xformMul(target, goal);

    // 5. The loop pose blend.
    if (loopBlend)
    {
        human::HumanPose weighted;
        // The weight is the position in the clip, so the correction grows from nothing at the
        // start to the whole delta pose at the end, where the pose meets the start again.
        human::HumanPoseWeight(weighted, deltaPose, currentTime.normalized);
        human::HumanPoseAdd(pose, pose, weighted);
    }

    // 6. Root relative to the moving character, goals relative to the avatar.
    pose.m_RootX = xformInvMul(current, pose.m_RootX);
    for (human::HumanGoal& g : pose.m_GoalArray)
    {
        const trsX x = xformMul(pose.m_RootX, g.m_X);
        g.m_X.t = x.t;
        g.m_X.q = x.q;
    }

    // 7. Root motion.
    trsX delta = FrameDelta(constant, input, previousTime, currentTime, previous, current, start, stop);
    CleanDelta(constant, !hasMotion, delta);

    // 8. Mirror.
    if (mirror)
    {
        // The mirror comes after CleanDelta and after the target is composed, so those steps work
        // in the clip's own orientation.
        human::HumanPoseMirror(pose, pose);
        delta.t = delta.t * kMirrorT;
        delta.q = delta.q * kMirrorQ;
        target.t = target.t * kMirrorT;
        target.q = target.q * kMirrorQ;
        if (targetIndex >= 2)
        {
            // Goal targets get an extra half turn after mirroring, about y for the feet and about
            // z for the hands. The unswapped index serves here, since swapping left and right
            // keeps a foot a foot and a hand a hand.
            const float4 turn = targetIndex - 2 < human::kLeftHandGoal ? float4(0.0f, 1.0f, 0.0f, 0.0f)
                                                                       : float4(0.0f, 0.0f, 1.0f, 0.0f);
            target.q = math::normalize(math::quatMul(target.q, turn));
        }
    }
    output.m_TargetX = target;
    // The motion frame and its start and stop go out unmirrored; the mirror reaches the pose, the
    // delta and the target.
    output.m_MotionX = current;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;
    const float dt = DeltaTime(constant, input);
    WriteDelta(output, dt, delta);

    // 9. Feet speeds.
    if (dt == 0.0f)
    {
        // No time has passed, so the speeds are zeroed rather than divided by zero.
        output.m_LeftFootSpeedT = output.m_LeftFootSpeedQ = output.m_RightFootSpeedT = output.m_RightFootSpeedQ = 0.0f;
        return;
    }
    // Feet are compared in clip space, both ends as sampled, before the loop blend.
    FootSpeeds(xformMul(output.m_PrevRootX, output.m_PrevLeftFootX), xformMul(sampledRoot, sampledFeet[0]), dt,
               output.m_LeftFootSpeedT, output.m_LeftFootSpeedQ);
    FootSpeeds(xformMul(output.m_PrevRootX, output.m_PrevRightFootX), xformMul(sampledRoot, sampledFeet[1]), dt,
               output.m_RightFootSpeedT, output.m_RightFootSpeedQ);
}

// A lighter path than EvaluateClipMuscle: it builds no pose and evaluates the previous time
// itself, so it needs no earlier call to EvaluateClipMusclePrevTime.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory)
{
    // Set before the early return, so a clip with neither motion nor root curves reports an
    // identity frame and no velocity.
    output.m_MotionX = math::trsIdentity();
    output.m_Velocity = float4::zero();
    output.m_AngularVelocity = float4::zero();
    const bool hasMotion = HasMotionCurves(constant);
    const bool hasRoot = HasRootCurves(constant);
    if (!hasMotion && !hasRoot)
        return;

    const float cycleOffset = constant.m_CycleOffset + input.m_CycleOffset;
    const bool negative = input.m_Time < 0.0f;
    const ClipTime previousTime = TimeOf(constant, input.m_PreviousTime, cycleOffset, negative, input.m_Speed);
    const ClipTime currentTime = TimeOf(constant, input.m_Time, cycleOffset, negative, input.m_Speed);

    trsX start, stop, previous, current;
    if (hasMotion)
    {
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        previous = EvaluateMotion(constant, memory, previousTime.seconds);
        current = EvaluateMotion(constant, memory, currentTime.seconds);
    }
    else
    {
        // In the order start, stop, previous, current, which the lines below index.
        const trsX roots[4] = {GetRootStartX(constant), GetRootStopX(constant),
                               EvaluateRoot(constant, memory, previousTime.seconds),
                               EvaluateRoot(constant, memory, currentTime.seconds)};
        // The height is the root's own y here, so no goal curves are sampled, even for a clip that
        // asks for its height from the feet.
        const RootFrame ground(constant, roots[0], roots[0].t.y());
        start = ground.Of(roots[0], roots[0].t.y());
        stop = ground.Of(roots[1], roots[1].t.y());
        previous = ground.Of(roots[2], roots[2].t.y());
        current = ground.Of(roots[3], roots[3].t.y());
    }
    output.m_MotionX = current;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;

    trsX delta = FrameDelta(constant, input, previousTime, currentTime, previous, current, start, stop);
    CleanDelta(constant, hasRoot, delta);
    WriteDelta(output, DeltaTime(constant, input), delta);
}

void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output,
                                ClipMemory& memory)
{
    const float cycleOffset = constant.m_CycleOffset + input.m_CycleOffset;
    // Must resolve to the same time as in EvaluateClipMuscle, hence the same offset, speed and
    // sign of the current time; otherwise the delta and foot speeds would start from another
    // moment.
    const ClipTime previousTime =
        TimeOf(constant, input.m_PreviousTime, cycleOffset, input.m_Time < 0.0f, input.m_Speed);
    output.m_PrevMotionX = EvaluateMotion(constant, memory, previousTime.seconds);
    output.m_PrevRootX = EvaluateRoot(constant, memory, previousTime.seconds);
    output.m_PrevLeftFootX = EvaluateGoal(constant, memory, previousTime.seconds, human::kLeftFootGoal);
    output.m_PrevRightFootX = EvaluateGoal(constant, memory, previousTime.seconds, human::kRightFootGoal);
}

// Returns the first fault as a phrase that completes the message of ValidateClipMuscleConstant, or
// null. The order matters: the clip must exist and pass its own check before its curves are
// counted.
const char* FindClipMuscleFault(const ClipMuscleConstant& constant)
{
    if (constant.m_Clip.IsNull())
        return "it has no curves";
    if (const char* fault = FindClipFault(*constant.m_Clip))
        return fault;
    const uint32_t curves = GetClipCurveCount(constant);
    // -1 marks a channel without a curve and is allowed. Other values must be below the curve
    // count, because evaluation indexes with them directly.
    for (int32_t curve : constant.m_IndexArray)
        if (curve != -1 && (curve < 0 || uint32_t(curve) >= curves))
            return "a channel names a curve the clip does not have";
    // The table is either absent or has one entry per curve. GetHumanPose on the start values
    // tests for a null table but not for the length.
    if (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDeltaCount != curves)
        return "its start and stop values do not match its curves";
    if (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDelta.IsNull())
        return "its start and stop values are missing";
    if (constant.m_ValueArrayReferencePoseCount != 0 && constant.m_ValueArrayReferencePoseCount != curves)
        return "its reference pose does not match its curves";
    if (constant.m_ValueArrayReferencePoseCount != 0 && constant.m_ValueArrayReferencePose.IsNull())
        return "its reference pose is missing";
    // Equal times pass, giving a clip of zero length. Infinite times are refused because
    // ComputeClipTime would carry them into its result.
    if (!std::isfinite(constant.m_StartTime) || !std::isfinite(constant.m_StopTime) ||
        !(constant.m_StartTime <= constant.m_StopTime))
        return "its start and stop times are not an interval";
    return nullptr;
}

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant)
{
    const char* fault = FindClipMuscleFault(constant);
    if (fault == nullptr)
        return true;
    ErrorString((std::string("The muscle clip is refused: ") + fault).c_str());
    return false;
}
} // namespace animation
} // namespace torvik
