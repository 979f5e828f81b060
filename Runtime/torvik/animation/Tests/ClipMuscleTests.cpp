/*
 * Checks muscle clip evaluation against results worked out separately from the same motion. Most
 * tests feed functions of time to a MuscleClipBuilder, change flags directly on the
 * ClipMuscleConstant it built, and then step a MusclePlayer over a previous and a current time.
 * The pose and motion that come out are compared with transforms composed in Eigen, with
 * hand-computed numbers, or with a second player set up differently. Generic root motion skips the
 * pose and goes through GenericStep. Flags have to be set before the step that should see them,
 * and each step overwrites the player's pose and motion, so results needed later are copied first.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/animation/clipmuscle.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace ClipMuscleTests
{
namespace
{
using namespace torvik::animation;
using math::float4;
using math::trsX;
using math_testing::Near;
using math_testing::SameRotation;
using torvik_testing::CurvePart;
using torvik_testing::MuscleClipBuilder;
using torvik_testing::MuscleClipOptions;
using torvik_testing::MusclePlayer;
namespace h = torvik::human;

// As a starting value for an output, NaN makes a comparison fail if the callee leaves the output
// unwritten, which a zero could hide.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Ids come from zlib rather than the library's own hash, so the lookup table is checked against an
// independent CRC. The terminating null is not part of the hashed bytes.
uint32_t ZlibCrc(const char* name)
{
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

// Scale is dropped, so this suits only rigid transforms. Translating before rotating gives T * R,
// meaning a point is rotated first and then moved.
Eigen::Isometry3f ToEigen(const trsX& x)
{
    Eigen::Isometry3f e = Eigen::Isometry3f::Identity();
    e.translate(Eigen::Vector3f(x.t.x(), x.t.y(), x.t.z()));
    // Eigen's constructor takes w first, while the float4 lanes run x, y, z, w. Normalising lets
    // callers pass a quaternion that is slightly off unit length.
    e.rotate(Eigen::Quaternionf(x.q.w(), x.q.x(), x.q.y(), x.q.z()).normalized());
    return e;
}

::testing::AssertionResult SameTransform(const trsX& x, const Eigen::Isometry3f& e, float epsilon)
{
    const Eigen::Quaternionf q(e.rotation());
    const Eigen::Vector3f t = e.translation();
    // The translation is compared first, and Near runs a second time only to produce its failure
    // message with the suffix added.
    if (!Near(x.t, float4(t.x(), t.y(), t.z(), 0.0f), epsilon))
        return Near(x.t, float4(t.x(), t.y(), t.z(), 0.0f), epsilon) << " (translation)";
    return SameRotation(x.q, float4(q.x(), q.y(), q.z(), q.w()), epsilon);
}

::testing::AssertionResult SamePose(const h::HumanPose& a, const h::HumanPose& b, float epsilon)
{
    // Parts are compared from the root outwards and the first mismatch returns, so a failure
    // message names just the earliest part that differs. An epsilon of 0 asks for exact
    // translations and muscle values.
    if (!Near(a.m_RootX.t, b.m_RootX.t, epsilon) || !SameRotation(a.m_RootX.q, b.m_RootX.q, epsilon))
        return ::testing::AssertionFailure() << "root " << Near(a.m_RootX.t, b.m_RootX.t, epsilon).message()
                                             << SameRotation(a.m_RootX.q, b.m_RootX.q, epsilon).message();
    for (int32_t g = 0; g < h::kLastGoal; ++g)
        if (!Near(a.m_GoalArray[g].m_X.t, b.m_GoalArray[g].m_X.t, epsilon) ||
            !SameRotation(a.m_GoalArray[g].m_X.q, b.m_GoalArray[g].m_X.q, epsilon))
            return ::testing::AssertionFailure()
                   << "goal " << g << Near(a.m_GoalArray[g].m_X.t, b.m_GoalArray[g].m_X.t, epsilon).message()
                   << SameRotation(a.m_GoalArray[g].m_X.q, b.m_GoalArray[g].m_X.q, epsilon).message();
    // The negated <= also fails when either value is NaN; a plain > would let NaN through as
    // equal.
    for (int32_t m = 0; m < h::kLastDoF; ++m)
        if (!(std::fabs(a.m_DoFArray[m] - b.m_DoFArray[m]) <= epsilon))
            return ::testing::AssertionFailure()
                   << "muscle " << m << ": " << a.m_DoFArray[m] << " vs " << b.m_DoFArray[m];
    // Both hands share one message, so a failure gives the finger muscle but not the side.
    for (int32_t i = 0; i < torvik::hand::kLastDoF; ++i)
        if (!(std::fabs(a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i]) <= epsilon) ||
            !(std::fabs(a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i]) <= epsilon))
            return ::testing::AssertionFailure() << "finger muscle " << i;
    for (int32_t d = 0; d < h::kLastTDoF; ++d)
        if (!Near(a.m_TDoFArray[d], b.m_TDoFArray[d], epsilon))
            return Near(a.m_TDoFArray[d], b.m_TDoFArray[d], epsilon) << " translation value " << d;
    return ::testing::AssertionSuccess();
}

// Gives one component of a rotation about the vertical axis: lane 0 is the quaternion's y, any
// other lane its w. For an angle of 0.4 these are sin 0.2 = 0.199 and cos 0.2 = 0.980; x and z
// stay 0.
float Yaw(float angle, int lane)
{
    return lane == 0 ? std::sin(angle / 2) : std::cos(angle / 2);
}

// A one-second humanoid clip that moves and turns by its motion curves, with a body root, both
// feet and a few muscles of each kind that differ between start and stop.
void BuildMovingClip(MuscleClipBuilder& b, bool motionCurves, const MuscleClipOptions& options = {})
{
    // Without these curves the root motion has to be derived from the body root curves below,
    // which is the other path the tests cover.
    if (motionCurves)
    {
        b.Channel("MotionT.x", [](float u) { return 0.1f * u; });
        b.Channel(
            "MotionT.z", [](float u) { return 1.5f * u; }, CurvePart::kStreamed);
        b.Channel("MotionQ.y", [](float u) { return Yaw(0.4f * u, 0); });
        b.Channel("MotionQ.w", [](float u) { return Yaw(0.4f * u, 1); });
    }
    b.Channel("RootT.x", [](float u) { return 0.05f * u; });
    b.Channel(
        "RootT.y", [](float u) { return 1.0f + 0.03f * u; }, CurvePart::kStreamed);
    // Travels at the same 1.5 per cycle as MotionT.z, so the two differ by a constant 0.02 along z
    // and the forward travel largely cancels when the root is taken relative to the motion.
    b.Channel("RootT.z", [](float u) { return 1.5f * u + 0.02f; });
    b.Channel("RootQ.y", [](float u) { return Yaw(0.1f + 0.2f * u, 0); });
    b.Channel("RootQ.w", [](float u) { return Yaw(0.1f + 0.2f * u, 1); });
    b.Channel(
        "LeftFootT.x", [](float) { return -0.1f; }, CurvePart::kConstant);
    b.Channel("LeftFootT.y", [](float u) { return -0.9f + 0.1f * u; });
    b.Channel("LeftFootT.z", [](float u) { return 0.2f * u; });
    // Only x is given a curve. The missing w reads as 1, so the stored rotation is (0.1u, 0, 0, 1)
    // and has to be normalised; the expected values in the foot speed test do the same.
    b.Channel("LeftFootQ.x", [](float u) { return 0.1f * u; });
    b.Channel(
        "RightFootT.x", [](float) { return 0.1f; }, CurvePart::kConstant);
    // Stays below the left foot through the whole cycle, since that one runs from -0.9 up to -0.8.
    // The ground height test relies on this foot being the lower one.
    b.Channel("RightFootT.y", [](float) { return -0.95f; });
    b.Channel(
        "RightFootT.z", [](float u) { return -0.2f * u; }, CurvePart::kStreamed);
    b.Channel("RightFootQ.y", [](float u) { return 0.3f - 0.1f * u; });
    b.Channel("LeftHandT.y", [](float u) { return 0.4f * u; });
    // Runs from 0.3 to 0.5, so the end of a cycle does not meet its start. The loop blend test
    // needs that gap.
    b.Channel("Spine Front-Back", [](float u) { return 0.3f + 0.2f * u; });
    b.Channel(
        "Left Upper Leg Front-Back", [](float u) { return -0.5f + u; }, CurvePart::kStreamed);
    b.Channel(
        "Right Arm Down-Up", [](float) { return 0.25f; }, CurvePart::kConstant);
    b.Channel("LeftHand.Index.Spread", [](float u) { return u; });
    b.Channel("RightHand.Thumb.1 Stretched", [](float u) { return 0.5f * u; });
    b.Channel("SpineTDOF.x", [](float u) { return 0.01f * u; });
    b.Channel("LeftUpperLegTDOF.z", [](float u) { return -0.02f * u; });
    b.Build(options);
}

// Parameters read in the order of play, previous then current, while the aggregate takes the
// current time first. Swapping the two would turn a forward step into a backward one.
ClipMuscleInput Input(float previous, float time, float speed = 1.0f)
{
    return {time, previous, 0, 1.0f, speed, false, 0.0f};
}

// Root motion of a generic clip for one frame.
MotionOutput GenericStep(const ClipMuscleConstant& k, const ClipMuscleInput& input)
{
    // The player is created just for its evaluation memory. It is not stepped, so no humanoid pose
    // is computed on this path.
    MusclePlayer player(k);
    MotionOutput out;
    EvaluateClipRootMotionDeltaX(k, input, out, *player.memory);
    return out;
}
} // namespace

TEST(ClipMuscle, ChannelTableNamesAndIds)
{
    // Channels are laid out in blocks: motion 0 to 6, root 7 to 13, four goals of seven channels
    // up to 41, 52 body muscles from 42, twenty finger muscles per hand from 94 and 114, and
    // translation values from 134 to 154. RootT.x is therefore 7.
    EXPECT_EQ(FindMuscleIndex(ZlibCrc("RootT.x")), 7);
    EXPECT_EQ(FindMuscleIndex(ZlibCrc("LeftHand.Thumb.Spread")), 95);
    EXPECT_EQ(FindMuscleIndex(ZlibCrc("RootT.q")), -1);
    // An id of 0 must not match any channel, so an empty id cannot bind a curve by accident.
    EXPECT_EQ(FindMuscleIndex(0), -1);
    InitializeMuscleClipTables(); // still callable; the table was right before
    const struct
    {
        int32_t channel;
        const char* name;
    } names[] = {{0, "MotionT.x"},
                 {6, "MotionQ.w"},
                 {13, "RootQ.w"},
                 {14, "LeftFootT.x"},
                 {17, "LeftFootQ.x"},
                 {41, "RightHandQ.w"},
                 {42, h::kMuscleNames[0]},
                 {93, h::kMuscleNames[51]},
                 {94, "LeftHand.Thumb.1 Stretched"},
                 {113, "LeftHand.Little.3 Stretched"},
                 {114, "RightHand.Thumb.1 Stretched"},
                 {134, "SpineTDOF.x"},
                 {154, "RightShoulderTDOF.z"}};
    // The names sit at the edges of the blocks, so a block that is one entry too long or too short
    // shifts at least one of them.
    for (const auto& n : names)
        EXPECT_STREQ(GetMuscleClipChannelName(n.channel), n.name);
    EXPECT_EQ(GetMuscleClipChannelName(155), nullptr);
    EXPECT_EQ(GetMuscleClipChannelName(-1), nullptr);
    // A round trip through name, hash and lookup. It would also catch two channels sharing a hash,
    // as one of them would come back with the other's index.
    for (int32_t k = 0; k < kClipMuscleChannelCount; ++k)
        EXPECT_EQ(FindMuscleIndex(ZlibCrc(GetMuscleClipChannelName(k))), k) << GetMuscleClipChannelName(k);
}

TEST(ClipMuscle, ClipTimeFromNormalisedTime)
{
    const struct Row
    {
        // The offset counts only for looping clips: 0.75 with offset 0.5 wraps from 1.25 to 0.25
        // when looping, while 0.25 with the same offset stays 0.25 without a loop.
        float n, offset;
        bool loop;
        // Only the sign matters here. A negative speed flips the wrapped time to 1 - u, so 0.25
        // becomes 0.75, and -2 turns 0.4 into 0.6 without scaling it.
        float speed;
        bool negative;
        // The loop count is cut towards zero, not rounded down: -1.75 lands on u = 0.25 but counts
        // -1 loops, and -0.25 counts none.
        float u, loops;
    } rows[] = {
        {1.25f, 0.0f, true, 1.0f, false, 0.25f, 1.0f},  {1.25f, 0.0f, false, 1.0f, false, 1.0f, 1.0f},
        {-0.25f, 0.0f, true, 1.0f, true, 0.75f, -0.0f}, {0.25f, 0.0f, true, -1.0f, false, 0.75f, 0.0f},
        {0.25f, 0.5f, false, 1.0f, false, 0.25f, 0.0f}, {0.75f, 0.5f, true, 1.0f, false, 0.25f, 1.0f},
        {-0.25f, 0.5f, true, 1.0f, true, 0.25f, 0.0f},  {2.5f, 0.0f, true, -1.0f, false, 0.5f, 2.0f},
        {-1.75f, 0.0f, true, 1.0f, true, 0.25f, -1.0f}, {0.4f, 0.0f, false, -2.0f, false, 0.6f, 0.0f},
    };
    for (const Row& r : rows)
    {
        float u = kNaN, loops = kNaN;
        const float seconds = ComputeClipTime(r.n, 1.0f, 3.0f, r.offset, r.loop, r.speed, u, loops, r.negative);
        EXPECT_FLOAT_EQ(u, r.u) << r.n << " offset " << r.offset << " loop " << r.loop << " speed " << r.speed;
        // Exact equality still accepts either sign of zero, so the -0.0 in the table is no
        // stricter than 0.0.
        EXPECT_EQ(loops, r.loops) << r.n;
        // The clip runs from second 1 to second 3, so u = 0.25 means 1.5 seconds. A start time
        // other than 0 shows that it is added.
        EXPECT_FLOAT_EQ(seconds, 1.0f + 2.0f * r.u) << r.n;
    }
}

TEST(ClipMuscle, AClipWithoutMotionOrRootCurves)
{
    MuscleClipBuilder b;
    b.Channel("Spine Front-Back", [](float u) { return u; });
    b.Channel("LeftHand.Index.Spread", [](float u) { return -u; });
    b.Build();
    const ClipMuscleConstant& k = *b.constant;
    EXPECT_FALSE(HasMotionCurves(k));
    EXPECT_FALSE(HasRootCurves(k));
    EXPECT_EQ(GetClipCurveCount(k), 2u);
    MusclePlayer player(k);
    // No step comes before this: with no motion curves the result is the identity whatever the
    // time.
    const trsX motion = EvaluateMotion(k, *player.memory, 0.5f);
    EXPECT_TRUE(Near(motion.t, float4::zero(), 0.0f));
    EXPECT_TRUE(Near(motion.q, math::quatIdentity(), 0.0f));

    const std::vector<float> values = b.Sample(0.5f);
    h::HumanPose pose;
    // A scale other than 1 is planted beforehand, so the later check can tell a goal whose scale
    // was left alone from one reset to the identity.
    pose.m_GoalArray[2].m_X.s = float4(2.0f, 2.0f, 2.0f, 1.0f);
    GetHumanPose(k, values.data(), pose);
    EXPECT_TRUE(Near(pose.m_RootX.t, float4::zero(), 0.0f));
    EXPECT_TRUE(Near(pose.m_RootX.q, math::quatIdentity(), 0.0f));
    for (const h::HumanGoal& g : pose.m_GoalArray)
    {
        EXPECT_TRUE(Near(g.m_X.t, float4::zero(), 0.0f));
        EXPECT_TRUE(Near(g.m_X.q, math::quatIdentity(), 0.0f));
    }
    EXPECT_TRUE(Near(pose.m_GoalArray[2].m_X.s, float4(2.0f, 2.0f, 2.0f, 1.0f), 0.0f)) << "scale left as it was";
    EXPECT_EQ(pose.m_DoFArray[0], 0.5f);
    EXPECT_EQ(pose.m_DoFArray[1], 0.0f);
    // Finger muscles come in fours per finger with the spread second, so the index finger's spread
    // is entry 4 + 1 = 5.
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[5], -0.5f);

    MotionOutput out;
    // A non-zero velocity is planted so that the zero expected below proves a write and not just
    // the initial value.
    out.m_Velocity = float4(1.0f, 1.0f, 1.0f, 0.0f);
    EvaluateClipRootMotionDeltaX(k, Input(0.2f, 0.4f), out, *player.memory);
    EXPECT_TRUE(Near(out.m_Velocity, float4::zero(), 0.0f));
    // The input moves from 0.2 to 0.4, so a zero here shows the function returned before it
    // reached the frame's duration.
    EXPECT_EQ(out.m_DeltaTime, 0.0f) << "nothing more is written";
}

TEST(ClipMuscle, PoseRootIsRelativeToTheMotionAndGoalsToTheAvatar)
{
    MuscleClipBuilder b;
    BuildMovingClip(b, true);
    MusclePlayer player(*b.constant);
    const float t = 0.4f; // on the sampling grid: the curves are exact there
    player.Step(0.3f, t);
    const auto at = [&](const char* name)
    {
        const int32_t channel = FindMuscleIndex(ZlibCrc(name));
        const int32_t curve = b.constant->m_IndexArray[channel];
        // An unbound channel has a negative curve index and takes its identity value: 1 for a
        // quaternion's w, 0 for the rest. Looking for a w anywhere in the name works because no
        // prefix used below contains one.
        return curve < 0 ? (std::strchr(name, 'w') ? 1.0f : 0.0f) : b.Sample(t)[size_t(curve)];
    };
    const auto x = [&](const std::string& prefix)
    {
        // Rebuilds a transform straight from the sampled curves, so the expected result does not
        // pass through the pose code being tested.
        return trsX{
            float4(at((prefix + "T.x").c_str()), at((prefix + "T.y").c_str()), at((prefix + "T.z").c_str()), 0.0f),
            math::normalize(float4(at((prefix + "Q.x").c_str()), at((prefix + "Q.y").c_str()),
                                   at((prefix + "Q.z").c_str()), at((prefix + "Q.w").c_str()))),
            float4(1, 1, 1, 1)};
    };
    // The inverse motion removes the clip's travel from the body root. The goals are stored
    // relative to the body root, so multiplying by this same root brings them into the pose's
    // space.
    const Eigen::Isometry3f root = ToEigen(x("Motion")).inverse() * ToEigen(x("Root"));
    EXPECT_TRUE(SameTransform(player.pose.m_RootX, root, 1e-5f));
    EXPECT_TRUE(SameTransform(player.pose.m_GoalArray[0].m_X, root * ToEigen(x("LeftFoot")), 1e-5f));
    EXPECT_TRUE(SameTransform(player.pose.m_GoalArray[1].m_X, root * ToEigen(x("RightFoot")), 1e-5f));
    EXPECT_TRUE(SameTransform(player.pose.m_GoalArray[2].m_X, root * ToEigen(x("LeftHand")), 1e-5f));
    EXPECT_FLOAT_EQ(player.pose.m_DoFArray[0], 0.3f + 0.2f * t);
    EXPECT_TRUE(Near(player.pose.m_TDoFArray[0], float4(0.01f * t, 0.0f, 0.0f, 0.0f), 1e-7f));
    // Unlike the pose, this transform stays in the clip's own space, and the target tests use it
    // to get back there.
    EXPECT_TRUE(SameTransform(player.motion.m_MotionX, ToEigen(x("Motion")), 1e-6f)) << "the motion transform";
}

TEST(ClipMuscle, LoopBlendMakesTheCycleSeamless)
{
    for (bool motionCurves : {true, false})
    {
        SCOPED_TRACE(motionCurves ? "motion curves" : "root-derived motion");
        MuscleClipBuilder b;
        MuscleClipOptions options;
        options.loopBlend = true;
        BuildMovingClip(b, motionCurves, options);
        ClipMuscleConstant& k = *b.constant;
        // Ground-frame clips keep the root's travel out of the pose.
        k.m_LoopBlendPositionXZ = !motionCurves;
        k.m_LoopBlendPositionY = !motionCurves;
        k.m_LoopBlendOrientation = !motionCurves;
        MusclePlayer blended(k);
        // Lies 2^-20 below 1, which a float holds exactly. A time of 1 itself would wrap to the
        // start of the cycle, so the end can only be approached from below.
        const float justBefore = 1.0f - 1.0f / 1048576.0f;
        blended.Step(justBefore - 0.01f, justBefore);
        // Copied because the next step overwrites the player's pose.
        const h::HumanPose atOne = blended.pose;
        blended.Step(justBefore, 1.0f);
        EXPECT_TRUE(SamePose(atOne, blended.pose, 1e-4f)) << "u = 1 meets u = 0 of the next cycle";

        // Without the blend the cycle jumps; at u = 0 the blend adds nothing.
        k.m_LoopBlend = false;
        MusclePlayer plain(k);
        plain.Step(justBefore - 0.01f, justBefore);
        const h::HumanPose plainAtOne = plain.pose;
        plain.Step(justBefore, 1.0f);
        // The spine muscle alone jumps from 0.5 back to 0.3, far over the tolerance. This shows
        // that the seamless result above comes from the blend and not from the clip.
        EXPECT_FALSE(SamePose(plainAtOne, plain.pose, 1e-2f));
        EXPECT_TRUE(SamePose(plain.pose, blended.pose, 1e-6f));
        // The delta is start minus stop, 0.3 - 0.5 = -0.2 for this muscle, and at the end of the
        // cycle it is applied in full.
        EXPECT_NEAR(atOne.m_DoFArray[0] - plainAtOne.m_DoFArray[0], k.m_DeltaPose.m_DoFArray[0], 1e-5f)
            << "the whole delta pose at u = 1";
    }
}

TEST(ClipMuscle, MirrorOnClipAndInputCancels)
{
    MuscleClipBuilder b;
    BuildMovingClip(b, true);
    ClipMuscleConstant& k = *b.constant;
    MusclePlayer plain(k);
    plain.Step(0.2f, 0.3f);
    k.m_Mirror = true;
    MusclePlayer both(k), clipOnly(k);
    // The clip's flag and the input's flag combine as an exclusive or, so two mirrors give the
    // plain result. The zero tolerance demands that nothing is mirrored, since mirroring twice
    // could leave rounding.
    both.Step(0.2f, 0.3f, true);
    clipOnly.Step(0.2f, 0.3f, false);
    EXPECT_TRUE(SamePose(both.pose, plain.pose, 0.0f));
    EXPECT_TRUE(Near(both.motion.m_Velocity, plain.motion.m_Velocity, 0.0f));

    h::HumanPose mirrored = plain.pose;
    h::HumanPoseMirror(mirrored, mirrored);
    EXPECT_TRUE(SamePose(clipOnly.pose, mirrored, 1e-6f));
    // Mirroring across the YZ plane negates the x of a velocity. An angular velocity is an axial
    // vector and behaves the other way: x stays, y and z change sign.
    EXPECT_TRUE(Near(clipOnly.motion.m_Velocity, plain.motion.m_Velocity * float4(-1, 1, 1, 1), 1e-5f));
    EXPECT_TRUE(Near(clipOnly.motion.m_AngularVelocity, plain.motion.m_AngularVelocity * float4(1, -1, -1, 1), 1e-5f));
    EXPECT_TRUE(Near(clipOnly.motion.m_MotionX.t, plain.motion.m_MotionX.t, 0.0f)) << "the motion stays unmirrored";
    EXPECT_TRUE(Near(clipOnly.motion.m_MotionX.q, plain.motion.m_MotionX.q, 0.0f));
}

TEST(ClipMuscle, TargetsOfAMirroredClipReadTheOtherSide)
{
    MuscleClipBuilder b;
    BuildMovingClip(b, true);
    ClipMuscleConstant& k = *b.constant;
    MusclePlayer plain(k);
    // Target 3 (right foot) unmirrored: the current motion's inverse, the root and the goal at 0.8.
    plain.Step(0.2f, 0.3f, false, 3, 0.8f);
    // A second player stands at the target time itself, giving the pose the target should have
    // been read from.
    MusclePlayer atTarget(k);
    atTarget.Step(0.7f, 0.8f);
    const trsX motionNow = plain.motion.m_MotionX;
    const trsX motionThen = atTarget.motion.m_MotionX;
    // The pose root is relative to the motion at its own time, so that motion is multiplied back
    // on before the result is expressed relative to the motion at 0.3.
    const Eigen::Isometry3f rootThen = ToEigen(motionThen) * ToEigen(atTarget.pose.m_RootX);
    const Eigen::Isometry3f footThen = ToEigen(motionThen) * ToEigen(atTarget.pose.m_GoalArray[1].m_X);
    EXPECT_TRUE(SameTransform(plain.motion.m_TargetX, ToEigen(motionNow).inverse() * footThen, 1e-5f));
    plain.Step(0.2f, 0.3f, false, 1, 0.8f);
    EXPECT_TRUE(SameTransform(plain.motion.m_TargetX, ToEigen(motionNow).inverse() * rootThen, 1e-5f));
    plain.Step(0.2f, 0.3f, false, 0, 0.8f);
    EXPECT_TRUE(SameTransform(plain.motion.m_TargetX, ToEigen(motionNow).inverse() * ToEigen(motionThen), 1e-5f));
    // The steps for targets 1 and 0 replaced the output, so the right foot is evaluated again
    // before it serves as the reference for the mirrored clip.
    plain.Step(0.2f, 0.3f, false, 3, 0.8f);

    k.m_Mirror = true;
    MusclePlayer mirrored(k);
    // Asks for target 2, the left foot. In a mirrored clip that has to be the reflection of target
    // 3 in the plain one.
    mirrored.Step(0.2f, 0.3f, false, 2, 0.8f);
    trsX expected = plain.motion.m_TargetX;
    expected.t = expected.t * float4(-1, 1, 1, 1);
    // Reflecting the rotation negates y and z. The quaternion (0, 1, 0, 0) is a half turn about y,
    // and multiplying it on the right applies it in the foot's own frame.
    expected.q = math::normalize(math::quatMul(expected.q * float4(1, -1, -1, 1), float4(0, 1, 0, 0)));
    EXPECT_TRUE(Near(mirrored.motion.m_TargetX.t, expected.t, 1e-5f));
    EXPECT_TRUE(SameRotation(mirrored.motion.m_TargetX.q, expected.q, 1e-5f));
}

TEST(ClipMuscle, ALoopBlendedTargetInALaterCycleCarriesTheCycleMotion)
{
    // Repeats the motion curves of BuildMovingClip, so the two must change together. At u = 0 it
    // is the identity, which is why the expected target needs no inverse of the start.
    const auto motion = [](float u)
    {
        return ToEigen({float4(0.1f * u, 0.0f, 1.5f * u, 0.0f), float4(0, Yaw(0.4f * u, 0), 0, Yaw(0.4f * u, 1)),
                        float4(1, 1, 1, 1)});
    };
    const struct Row
    {
        bool loopBlend;
        Eigen::Isometry3f target;
    } rows[] = {
        // One whole cycle's motion lies between now (0.3) and the target (1.8).
        {true, motion(0.3f).inverse() * motion(1.0f) * motion(0.8f)},
        // Without the loop blend the target is read within the cycle.
        {false, motion(0.3f).inverse() * motion(0.8f)},
    };
    for (const Row& r : rows)
    {
        MuscleClipBuilder b;
        MuscleClipOptions options;
        options.loopBlend = r.loopBlend;
        BuildMovingClip(b, true, options);
        MusclePlayer player(*b.constant);
        // Target time 1.8 splits into one whole cycle and u = 0.8; the blended clip must count
        // both parts.
        player.Step(0.2f, 0.3f, false, 0, 1.8f);
        EXPECT_TRUE(SameTransform(player.motion.m_TargetX, r.target, 1e-5f)) << r.loopBlend;
    }
}

TEST(ClipMuscle, GroundFrameHeightFromTheRootOrTheFeet)
{
    // At u = 0.4 the root is at 1.012 and the lower foot 0.95 below it (at the start 1 and 0.95).
    const struct Row
    {
        bool heightFromFeet, keepOriginalY;
        // Keeping the original height takes off the height at the start. From the feet, 1.012 -
        // 0.95 = 0.062 less the initial 0.05 leaves 0.012; from the root, 1.012 - 1 leaves the
        // same.
        float height;
    } rows[] = {{false, false, 1.012f}, {true, false, 0.062f}, {true, true, 0.012f}, {false, true, 0.012f}};
    for (const Row& r : rows)
    {
        MuscleClipBuilder b;
        BuildMovingClip(b, false);
        b.constant->m_HeightFromFeet = r.heightFromFeet;
        b.constant->m_KeepOriginalPositionY = r.keepOriginalY;
        MusclePlayer player(*b.constant);
        player.Step(0.3f, 0.4f);
        EXPECT_NEAR(player.motion.m_MotionX.t.y(), r.height, 1e-5f) << r.heightFromFeet << r.keepOriginalY;
        // Neither flag may touch the horizontal travel, which stays the root's 0.62 in every row.
        EXPECT_NEAR(player.motion.m_MotionX.t.z(), 1.5f * 0.4f + 0.02f, 1e-5f);
    }
}

TEST(ClipMuscle, FeetSpeedsFromThePreviousAndTheCurrentFoot)
{
    MuscleClipBuilder b;
    BuildMovingClip(b, true);
    MusclePlayer player(*b.constant);
    player.Step(0.3f, 0.4f);
    // The feet in the clip's space: the body root composed with the goal, at both times.
    const auto foot = [](float u, bool left)
    {
        const trsX root{float4(0.05f * u, 1.0f + 0.03f * u, 1.5f * u + 0.02f, 0.0f),
                        float4(0, Yaw(0.1f + 0.2f * u, 0), 0, Yaw(0.1f + 0.2f * u, 1)), float4(1, 1, 1, 1)};
        const trsX goal = left ? trsX{float4(-0.1f, -0.9f + 0.1f * u, 0.2f * u, 0.0f),
                                      math::normalize(float4(0.1f * u, 0, 0, 1)), float4(1, 1, 1, 1)}
                               : trsX{float4(0.1f, -0.95f, -0.2f * u, 0.0f),
                                      math::normalize(float4(0, 0.3f - 0.1f * u, 0, 1)), float4(1, 1, 1, 1)};
        return ToEigen(root) * ToEigen(goal);
    };
    for (bool left : {true, false})
    {
        const Eigen::Isometry3f before = foot(0.3f, left), now = foot(0.4f, left);
        // The step covers 0.1 of a one-second clip, so distance over 0.1 is a speed per second.
        const float speedT = (now.translation() - before.translation()).norm() / 0.1f;
        // The angle between the two orientations is in radians, so this is a turning speed in
        // radians per second.
        const float speedQ =
            Eigen::Quaternionf(before.rotation()).angularDistance(Eigen::Quaternionf(now.rotation())) / 0.1f;
        EXPECT_NEAR(left ? player.motion.m_LeftFootSpeedT : player.motion.m_RightFootSpeedT, speedT, 1e-3f) << left;
        EXPECT_NEAR(left ? player.motion.m_LeftFootSpeedQ : player.motion.m_RightFootSpeedQ, speedQ, 1e-3f) << left;
    }
}

TEST(ClipMuscle, ReversePlayRunsTheWrapFromStartToStop)
{
    MuscleClipBuilder b;
    // The squared term makes travel uneven: x moves 0.003 in the first tenth of the cycle and
    // 0.057 in the last. A delta taken from the wrong end of the clip would show.
    b.Channel("MotionT.x", [](float u) { return 0.3f * u * u; });
    b.Channel("MotionT.z", [](float u) { return 2.0f * u; });
    b.Channel("MotionQ.y", [](float u) { return Yaw(0.6f * u, 0); });
    b.Channel("MotionQ.w", [](float u) { return Yaw(0.6f * u, 1); });
    b.Build();
    const ClipMuscleConstant& k = *b.constant;
    const auto motion = [&](float u)
    {
        return ToEigen({float4(0.3f * u * u, 0, 2.0f * u, 0), float4(0, Yaw(0.6f * u, 0), 0, Yaw(0.6f * u, 1)),
                        float4(1, 1, 1, 1)});
    };
    const Eigen::Isometry3f start = motion(0.0f), stop = motion(1.0f);
    const struct Row
    {
        float speed;
        Eigen::Isometry3f delta;
    } rows[] = {
        // Forward from 0.9 over the wrap to 0.1: the rest of the cycle, then the new one.
        {1.0f, motion(0.9f).inverse() * stop * start.inverse() * motion(0.1f)},
        // Backwards the clip time goes 0.1 down to the start, then from the stop down to 0.9.
        {-1.0f, motion(0.1f).inverse() * start * stop.inverse() * motion(0.9f)},
    };
    for (const Row& r : rows)
    {
        // Both rows play the same normalised interval. Speed -1 flips 0.9 and 1.1 to clip times
        // 0.1 and 0.9, so the wrap crosses from the start to the stop.
        const MotionOutput out = GenericStep(k, Input(0.9f, 1.1f, r.speed));
        EXPECT_FLOAT_EQ(out.m_DeltaTime, 0.2f / std::fabs(r.speed));
        const Eigen::Vector3f t = r.delta.translation();
        EXPECT_TRUE(Near(MotionOutputGetDeltaPosition(&out), float4(t.x(), t.y(), t.z(), 0.0f), 2e-3f)) << r.speed;
    }
}

TEST(ClipMuscle, StillFramesGiveNoMotion)
{
    MuscleClipBuilder b;
    BuildMovingClip(b, true, MuscleClipOptions{.loop = false});
    ClipMuscleConstant& k = *b.constant;
    const struct Row
    {
        bool loop;
        // A frame counts as still either when the speed is 0, even though time moves on, or when
        // both times are equal.
        float previous, time, speed;
    } rows[] = {{true, 0.2f, 0.5f, 0.0f}, {false, 0.2f, 0.5f, 0.0f}, {false, 0.4f, 0.4f, 1.0f}};
    for (const Row& r : rows)
    {
        k.m_LoopTime = r.loop;
        const MotionOutput generic = GenericStep(k, Input(r.previous, r.time, r.speed));
        MusclePlayer player(k);
        // A stale speed is planted to show that a still frame resets the foot speeds instead of
        // keeping those of the last moving frame.
        player.motion.m_LeftFootSpeedT = 5.0f;
        player.Step(Input(r.previous, r.time, r.speed));
        // The player's motion is converted to a MotionOutput pointer so that one list can hold
        // both results.
        for (const MotionOutput* out : {&generic, static_cast<const MotionOutput*>(&player.motion)})
        {
            EXPECT_EQ(out->m_DeltaTime, 0.0f);
            EXPECT_TRUE(Near(out->m_Velocity, float4::zero(), 0.0f));
            EXPECT_TRUE(Near(out->m_AngularVelocity, float4::zero(), 0.0f));
        }
        EXPECT_EQ(player.motion.m_LeftFootSpeedT, 0.0f);
    }
    // Moving, the same clip does travel and its feet move.
    MusclePlayer player(k);
    player.Step(0.2f, 0.5f);
    // The motion curve covers 1.5 per second, so the bound leaves room for the turn that moves a
    // little of it into x.
    EXPECT_GT(player.motion.m_Velocity.z(), 1.0f);
    EXPECT_GT(player.motion.m_LeftFootSpeedT, 0.0f);
}

TEST(ClipMuscle, LoopBlendFlagsKeepRootMotionComponentsOut)
{
    MuscleClipBuilder b;
    b.Channel("RootT.y", [](float u) { return 1.0f + 0.2f * u; });
    b.Channel("RootT.z", [](float u) { return u; });
    b.Channel("RootQ.y", [](float u) { return Yaw(0.5f * u, 0); });
    b.Channel("RootQ.w", [](float u) { return Yaw(0.5f * u, 1); });
    b.Build();
    ClipMuscleConstant& k = *b.constant;
    const struct Row
    {
        // Setting a flag leaves that component out of the root motion, so each result column is
        // the opposite of its flag: the orientation flag stops the turn and the height flag stops
        // the rise.
        bool orientation, positionY;
        bool turns, rises;
    } rows[] = {{false, false, true, true}, {true, false, false, true}, {false, true, true, false}};
    for (const Row& r : rows)
    {
        k.m_LoopBlendOrientation = r.orientation;
        k.m_LoopBlendPositionY = r.positionY;
        MusclePlayer player(k);
        player.Step(0.3f, 0.4f);
        const MotionOutput generic = GenericStep(k, Input(0.3f, 0.4f));
        for (const MotionOutput* out : {&generic, static_cast<const MotionOutput*>(&player.motion)})
        {
            SCOPED_TRACE(out == &generic ? "generic" : "humanoid");
            // The thresholds lie between nothing and the true rates: the turn is 0.5 radians, the
            // rise 0.2 and the forward travel 1 per second, against 0.3, 0.1 and 0.5.
            EXPECT_EQ(std::fabs(out->m_AngularVelocity.y()) > 0.3f, r.turns) << out->m_AngularVelocity.y();
            if (!r.turns)
            {
                // Exact zero is required because the component is left out, not merely made small.
                EXPECT_TRUE(Near(out->m_AngularVelocity, float4::zero(), 0.0f));
            }
            EXPECT_EQ(std::fabs(out->m_Velocity.y()) > 0.1f, r.rises) << out->m_Velocity.y();
            if (!r.rises)
            {
                EXPECT_EQ(out->m_Velocity.y(), 0.0f);
            }
            EXPECT_GT(out->m_Velocity.z(), 0.5f);
        }
    }

    // A generic clip with root curves drops the same components from motion-curve root motion.
    MuscleClipBuilder both;
    both.Channel("MotionT.y", [](float u) { return 0.2f * u; });
    both.Channel("MotionT.z", [](float u) { return u; });
    // Adds a tilt about x for the check below, which needs something other than a vertical turn to
    // remove.
    both.Channel("MotionQ.x", [](float u) { return Yaw(0.4f * u, 0); });
    both.Channel("MotionQ.y", [](float u) { return Yaw(0.5f * u, 0); });
    both.Channel("MotionQ.w", [](float u) { return Yaw(0.5f * u, 1); });
    // A constant height adds no motion of its own. It is here so that the clip has a root curve
    // beside its motion curves.
    both.Channel("RootT.y", [](float) { return 1.0f; });
    both.Build();
    ClipMuscleConstant& m = *both.constant;
    for (const Row& r : rows)
    {
        m.m_LoopBlendOrientation = r.orientation;
        m.m_LoopBlendPositionY = r.positionY;
        const MotionOutput out = GenericStep(m, Input(0.3f, 0.4f));
        EXPECT_EQ(out.m_AngularVelocity.x(), 0.0f) << "only the turn about the vertical remains";
        EXPECT_EQ(std::fabs(out.m_AngularVelocity.y()) > 0.3f, r.turns) << out.m_AngularVelocity.y();
        EXPECT_EQ(std::fabs(out.m_Velocity.y()) > 0.1f, r.rises) << out.m_Velocity.y();
    }
}

TEST(ClipMuscle, AWalkingClipTravelsOneMetrePerCycle)
{
    // This clip lasts 1.2 seconds, and the functions receive seconds, hence the division by 1.2.
    // The player's times remain normalised to one cycle.
    MuscleClipBuilder b(0.0f, 1.2f);
    b.Channel("RootT.x", [](float t) { return 0.02f * std::sin(6.2831853f * t / 1.2f); });
    // The body bobs twice per cycle, once per step, and like the sideways sway it is back at its
    // starting value after a whole cycle.
    b.Channel("RootT.y", [](float t) { return 0.95f + 0.03f * std::cos(12.566371f * t / 1.2f); });
    b.Channel(
        "RootT.z", [](float t) { return t / 1.2f; }, CurvePart::kStreamed);
    b.Channel("LeftFootT.y", [](float t) { return -0.9f + 0.05f * std::sin(6.2831853f * t / 1.2f); });
    b.Channel("LeftFootT.z", [](float t) { return 0.3f * std::sin(6.2831853f * t / 1.2f); });
    b.Channel("RightFootT.z", [](float t) { return -0.3f * std::sin(6.2831853f * t / 1.2f); });
    b.Channel("Left Upper Leg Front-Back", [](float t) { return 0.5f * std::sin(6.2831853f * t / 1.2f); });
    b.Channel("Right Upper Leg Front-Back", [](float t) { return -0.5f * std::sin(6.2831853f * t / 1.2f); });
    b.Build();
    MusclePlayer player(*b.constant);
    float previous = 0.0f;
    player.Step(0.0f, 0.0f);
    float4 travel = float4::zero();
    for (int frame = 1; frame <= 60; ++frame)
    {
        // Sixty frames cover normalised time 0 to 2, two full cycles at thirty frames each, so the
        // sum includes steps over the wrap.
        const float time = float(frame) * 2.0f / 60.0f;
        player.Step(previous, time);
        // The deltas can simply be added because the clip has no root rotation. With a turn, each
        // would first have to be rotated into a common frame.
        travel += MotionOutputGetDeltaPosition(&player.motion);
        previous = time;
    }
    // Two cycles of one metre. A lost or doubled step at the wrap would be off by about 1/30
    // metre, well over the tolerance.
    EXPECT_NEAR(travel.z(), 2.0f, 1e-3f);
    EXPECT_NEAR(travel.x(), 0.0f, 1e-3f);
    EXPECT_NEAR(travel.y(), 0.0f, 1e-3f);
}

TEST(ClipMuscle, StoredClipsAreValidated)
{
    const struct Row
    {
        const char* name;
        std::function<void(ClipMuscleConstant&)> malform;
        // Text that must appear in the log when the clip is refused; null marks a clip that must
        // be accepted without logging anything.
        const char* fault;
    } rows[] = {
        {"valid", [](ClipMuscleConstant&) {}, nullptr},
        {"curve past the count", [](ClipMuscleConstant& k) { k.m_IndexArray[50] = 3; }, "curve"},
        {"negative curve", [](ClipMuscleConstant& k) { k.m_IndexArray[8] = -2; }, "curve"},
        {"no start values", [](ClipMuscleConstant& k) { k.m_ValueArrayDeltaCount = 0; }, nullptr},
        {"start values short", [](ClipMuscleConstant& k) { k.m_ValueArrayDeltaCount = 2; }, "start and stop values"},
        {"reference pose short", [](ClipMuscleConstant& k) { k.m_ValueArrayReferencePoseCount = 1; }, "reference pose"},
        {"NaN start", [](ClipMuscleConstant& k) { k.m_StartTime = kNaN; }, "times"},
        {"infinite stop", [](ClipMuscleConstant& k) { k.m_StopTime = INFINITY; }, "times"},
        {"start after stop", [](ClipMuscleConstant& k) { k.m_StartTime = 2.0f; }, "times"},
        {"no curves", [](ClipMuscleConstant& k) { k.m_Clip.Set(nullptr); }, "no curves"},
        {"curves refused", [](ClipMuscleConstant& k) { k.m_Clip->m_DenseClip.m_SampleArraySize -= 1; }, "dense"},
    };
    for (const Row& r : rows)
    {
        // Built anew for each row because the malforming function edits the constant in place. The
        // clip has three curves, so index 3 is the first one out of range, and a start value count
        // of 2 is short while 0 means there are none.
        MuscleClipBuilder b;
        b.Channel("RootT.x", [](float u) { return u; });
        b.Channel(
            "RootT.y", [](float u) { return u; }, CurvePart::kStreamed);
        b.Channel(
            "Spine Front-Back", [](float u) { return u; }, CurvePart::kConstant);
        // A reference pose is requested so that the row shortening it has one to shorten.
        b.Build(MuscleClipOptions{.referencePose = true});
        r.malform(*b.constant);
        CapturedLog log;
        const bool valid = ValidateClipMuscleConstant(*b.constant);
        EXPECT_EQ(valid, r.fault == nullptr) << r.name;
        if (r.fault == nullptr)
        {
            EXPECT_EQ(log.Entries(), 0u) << r.name;
            continue;
        }
        EXPECT_TRUE(log.Contains("The muscle clip is refused")) << r.name << ": " << log.Text();
        // Looks for the specific reason as well, so a clip refused for some other fault does not
        // pass the row.
        EXPECT_TRUE(log.Contains(r.fault)) << r.name << ": " << log.Text();
    }
}
} // namespace ClipMuscleTests
