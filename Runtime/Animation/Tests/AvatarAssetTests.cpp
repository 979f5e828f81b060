// The avatar asset: generic and humanoid answers, the stored form with its name table, the
// loaded-avatar check, the human index repair, and the bone rotation queries checked against
// Eigen's quaternions.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatartransfer.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace AvatarAssetTests
{
namespace a = torvik::animation;
// Multiplying by this turns degrees into radians, so 40 * kDegrees is about 0.698.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

Eigen::Quaternionf ToEigen(const Quaternionf& q)
{
    // Eigen's four-scalar constructor takes w first, while Quaternionf is built as x, y, z, w.
    // Passing the fields in their own order would still compile and give a different rotation.
    return Eigen::Quaternionf(q.w, q.x, q.y, q.z);
}

Eigen::Quaternionf ToEigen(const math::float4& v)
{
    // The lanes are stored as x, y, z, w, so w is lane 3 and has to move to the front for Eigen.
    float lanes[4];
    v.store(lanes);
    return Eigen::Quaternionf(lanes[3], lanes[0], lanes[1], lanes[2]);
}

// Equal as rotations (q and -q alike).
void ExpectSameRotation(const Quaternionf& got, const Eigen::Quaternionf& want, float tolerance = 1e-4f)
{
    // For unit quaternions the dot is the cosine of half the angle between the rotations, and fabs
    // makes q and -q agree. The default tolerance 1e-4 therefore allows about 1.6 degrees and 1e-6
    // about 0.16 degrees. Neither side is normalized here: pass unit quaternions, and a result
    // whose length is off can fail too.
    const float dot = std::fabs(got.x * want.x() + got.y * want.y() + got.z * want.z() + got.w * want.w());
    EXPECT_NEAR(dot, 1.0f, tolerance) << "got (" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                      << ") want (" << want.x() << ", " << want.y() << ", " << want.z() << ", "
                                      << want.w() << ")";
}

class AvatarAssetTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The object model has to run before a test produces an Avatar. The human comes next
        // because the humanoid constant takes it as an argument; the generic constant gets null in
        // the same place, which is the difference between the two. Both are made over the same
        // rig.skeleton.
        ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses);
        human = torvik_testing::BuildHumanForRig(rig);
        humanoid = a::CreateAvatarConstant(rig.skeleton, rig.localPose, rig.localPose, human, nullptr, -1,
                                           math::trsIdentity(), rig.blob);
        generic = a::CreateAvatarConstant(rig.skeleton, rig.localPose, rig.localPose, nullptr, nullptr, -1,
                                          math::trsIdentity(), rig.blob);
    }
    Avatar& MakeAvatar(const a::AvatarConstant* constant, const TOSVector& tos = TOSVector())
    {
        // Produces a new avatar object on every call, so a test can hold several made from one
        // constant and compare them.
        Avatar& avatar = *ObjectTransferTesting::Produce<Avatar>();
        // The name is set before the asset because SetAsset may refuse the constant, and the
        // refusal line quotes the name: the malformed constant test looks for 'hero' in it.
        avatar.SetName("hero");
        avatar.SetAsset(constant, tos);
        return avatar;
    }
    // The axes of a human bone inside the avatar's own copy.
    static math::Axes& AxesIn(Avatar& avatar, int bone)
    {
        // Goes from the human bone to its node in the human skeleton, then through the node's axes
        // id to the entry in the axes array. The avatar must be humanoid and the bone mapped: a
        // negative node would index before the array, so the random test skips such bones first.
        // The const_cast lets tests write limits, signs and pre/post rotations straight into the
        // avatar's copy; they hold for later queries on that avatar.
        const torvik::skeleton::Skeleton& skeleton = *avatar.GetAsset()->m_Human->m_Skeleton;
        const int node = HumanTrait::GetBoneId(avatar, bone);
        return const_cast<math::Axes&>(skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId]);
    }
    // The constants are built from the rig's skeleton and pose and through its blob, and the
    // pointers below are not freed here, so the rig must live as long as they are read. A test may
    // also edit the rig after SetUp to change what a constant holds.
    torvik_testing::HumanoidRig rig;
    torvik::human::Human* human = nullptr;
    a::AvatarConstant* humanoid = nullptr;
    a::AvatarConstant* generic = nullptr;
};

TEST_F(AvatarAssetTest, AGenericAvatarGivesTheNeutralAnswers)
{
    Avatar& avatar = MakeAvatar(generic);
    EXPECT_TRUE(avatar.IsValid());
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_FALSE(avatar.HasRootMotion());
    // With no human the answers are ones that leave a calculation unchanged: scale 1, height and
    // length 0, identity rotations, and sign 1 on the three axes. The exact comparisons work
    // because these are constants, not computed values.
    EXPECT_EQ(avatar.GetHumanScale(), 1.0f);
    EXPECT_EQ(avatar.GetLeftFeetBottomHeight(), 0.0f);
    const Quaternionf pre = avatar.GetPreRotation(0);
    EXPECT_EQ(pre.w, 1.0f);
    EXPECT_EQ(avatar.GetLimitSign(0), Vector3f(1, 1, 1));
    EXPECT_EQ(avatar.GetAxisLength(13), 0.0f);
    // There is no human to store the value in. The call just has to return, and the query after it
    // must still give the identity.
    avatar.SetParameter(0, 5.0f);
    EXPECT_EQ(avatar.GetZYRoll(7, Vector3f(1, 0, 0)).w, 1.0f);

    // This avatar never gets an asset, so there is no constant at all, a step further than a
    // constant without a human. The rotation passed in is a half turn about y with w 0; the
    // answer's w of 1 shows that the input is not handed back.
    Avatar& empty = *ObjectTransferTesting::Produce<Avatar>();
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetZYPostQ(7, Quaternionf(0, 0, 0, 1), Quaternionf(0, 1, 0, 0)).w, 1.0f);
}

TEST_F(AvatarAssetTest, AHumanoidAvatarAnswersFromItsOwnCopy)
{
    Avatar& avatar = MakeAvatar(humanoid);
    ASSERT_TRUE(avatar.IsHuman());
    EXPECT_NE(avatar.GetAsset(), humanoid) << "the source is not kept";
    EXPECT_TRUE(humanoid->m_RootMotionSkeleton.IsNull()) << "nor changed: its missing records stay missing";
    // A second avatar from the same constant must report the same size, so the size follows from
    // the content and not from the order in which copies are made.
    Avatar& again = MakeAvatar(humanoid);
    EXPECT_EQ(again.GetAvatarSize(), avatar.GetAvatarSize());
    EXPECT_GT(avatar.GetAvatarSize(), 0u);
    EXPECT_EQ(avatar.GetHumanScale(), human->m_Scale);
    EXPECT_FLOAT_EQ(avatar.GetLeftFeetBottomHeight(), torvik::human::HumanGetFootHeight(human, true));
    // Index 4 lands in m_ArmStretch. Index 9 gets 7 afterwards, and the arm stretch must still
    // read 0.25, so that call may not spill into it. 0.25 is exact in a float, which allows
    // EXPECT_EQ.
    avatar.SetParameter(4, 0.25f);
    avatar.SetParameter(9, 7.0f);
    EXPECT_EQ(avatar.GetAsset()->m_Human->m_ArmStretch, 0.25f);
    // The write went to the avatar's copy; the human the constant was made from keeps its own
    // value.
    EXPECT_NE(human->m_ArmStretch, 0.25f);
    const math::Axes& axes = AxesIn(avatar, 13);
    EXPECT_EQ(avatar.GetAxisLength(13), axes.m_Length);
    // The stored rotation is normalized first because the comparison reads the dot product as a
    // cosine, which holds for unit length alone.
    ExpectSameRotation(avatar.GetPreRotation(13), ToEigen(axes.m_PreQ).normalized());
}

TEST_F(AvatarAssetTest, TheStoredFormRestoresTheTableInKeyOrderAndKeepsTheFirstOfARepeatedKey)
{
    TOSVector tos;
    // The longer path goes in first on purpose: the table is ordered by key, so the order of
    // insertion must not show in the stored form. Adding "Hips" again returns the same key, the
    // CRC32 of its 4 characters, and leaves the table at two entries.
    ProccessString(tos, "Hips/Spine");
    ProccessString(tos, "Hips");
    EXPECT_EQ(ProccessString(tos, "Hips"), ComputeCRC32("Hips", 4));
    Avatar& source = MakeAvatar(humanoid, tos);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // Runs on the copies that the round trip helper reads back. Besides the table and the fault
    // check it writes the copy once more and wants the same bytes, so a value lost or reordered in
    // reading shows even where no query covers it. The ASSERT leaves this lambda, not the whole
    // test.
    const auto check = [&](Avatar& copy)
    {
        ASSERT_TRUE(copy.IsHuman());
        EXPECT_EQ(copy.GetTOS(), tos);
        EXPECT_EQ(a::FindAvatarConstantFault(*copy.GetAsset()), nullptr);
        const dynamic_array<uint8_t> again = ObjectTransferTesting::WriteObject(copy);
        EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    };
    ObjectTransferTesting::ExpectRoundTripsAllWays<Avatar>(
        source, [] { return ObjectTransferTesting::Produce<Avatar>(); }, check);

    // The last entry's key made equal to the first's: the first text stays.
    dynamic_array<uint8_t> repeated = bytes;
    const uint32_t firstKey = tos.begin()->first;
    const size_t lastText = std::prev(tos.end())->second.size();
    // Counts back from the end, so it relies on the name table being the last thing stored. The
    // text is padded to a multiple of 4: "Hips" has 4 characters and takes 4 + 4 + 4 = 12 bytes,
    // while "Hips/Spine" has 10, is padded to 12 and takes 20. A field stored after the table
    // would put the patch in the wrong place.
    const size_t lastEntry = repeated.size() - 4 - 4 - (lastText + 3) / 4 * 4; // key, length, padded text
    std::memcpy(repeated.data() + lastEntry, &firstKey, 4);
    Avatar& copy = *ObjectTransferTesting::Produce<Avatar>();
    ObjectTransferTesting::ReadObject<false>(copy, repeated);
    // Both stored entries now carry firstKey. The read must drop the second one rather than
    // overwrite the first, so one entry stays, with the first text.
    ASSERT_EQ(copy.GetTOS().size(), 1u);
    EXPECT_EQ(copy.GetTOS().begin()->second, tos.begin()->second);
}

TEST_F(AvatarAssetTest, AMalformedConstantIsDroppedWithALine)
{
    // Node 3 now names a parent far outside the skeleton. The edit comes after SetUp has built the
    // generic constant and still reaches it, because the constant refers to the rig's skeleton.
    rig.skeleton->m_Node[3].m_ParentId = 1000;
    // The recorder has to exist before MakeAvatar, since the line is logged while the asset is
    // being set.
    AnimationLogRecorder log;
    Avatar& avatar = MakeAvatar(generic);
    EXPECT_FALSE(avatar.IsValid());
    // Stops the test when nothing was logged, because back() on an empty list is undefined.
    ASSERT_GE(AnimationLogRecorder::Entries().size(), 1u);
    EXPECT_NE(AnimationLogRecorder::Messages().back().find("Avatar 'hero' is refused"), std::string::npos);
}

TEST_F(AvatarAssetTest, CheckConsistencyRebuildsAShortHumanIndexArray)
{
    Avatar& avatar = MakeAvatar(humanoid);
    auto& constant = const_cast<a::AvatarConstant&>(*avatar.GetAsset());
    // Copied into a vector before the change, as the repair may write to the array or replace it.
    const std::vector<int32_t> before(constant.m_HumanSkeletonIndexArray.Get(),
                                      constant.m_HumanSkeletonIndexArray.Get() + constant.m_HumanSkeletonIndexCount);
    // Cuts the count alone and leaves the array as it is. The count then disagrees with the human
    // skeleton's node count, which is what CheckConsistency has to notice.
    constant.m_HumanSkeletonIndexCount = 2;
    avatar.CheckConsistency();
    // Checked with ASSERT because the next comparison reads that many elements through the raw
    // pointer.
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, constant.m_Human->m_Skeleton->m_Count);
    EXPECT_EQ(std::vector<int32_t>(constant.m_HumanSkeletonIndexArray.Get(),
                                   constant.m_HumanSkeletonIndexArray.Get() + constant.m_HumanSkeletonIndexCount),
              before);
}

TEST_F(AvatarAssetTest, TheZYRollTurnsMuscleValuesIntoTheLimitsAngles)
{
    Avatar& avatar = MakeAvatar(humanoid);
    math::Axes& axes = AxesIn(avatar, 7);
    // The limits are set in radians and symmetric, so a muscle value of 1 means 40 degrees and 0.5
    // means 20. Setting them here keeps the expected angles independent of the rig's own limits.
    axes.m_Limit.m_Min = math::float4(-40 * kDegrees, -40 * kDegrees, -40 * kDegrees, 0);
    axes.m_Limit.m_Max = math::float4(40 * kDegrees, 40 * kDegrees, 40 * kDegrees, 0);
    axes.m_Sgn = math::float4(1, 1, 1, 1);
    const Eigen::Quaternionf twenty(Eigen::AngleAxisf(20 * kDegrees, Eigen::Vector3f(1, 0, 0)));
    ExpectSameRotation(avatar.GetZYRoll(7, Vector3f(0.5f, 0, 0)), twenty, 1e-6f);
    // A negative value is scaled by the minimum: -1 gives the full -40 degrees.
    ExpectSameRotation(avatar.GetZYRoll(7, Vector3f(-1, 0, 0)),
                       Eigen::Quaternionf(Eigen::AngleAxisf(-40 * kDegrees, Eigen::Vector3f(1, 0, 0))), 1e-6f);
    // A negative sign on x mirrors the turn: the same 0.5 now gives -20 degrees, which is the
    // conjugate of the 20 degree rotation.
    axes.m_Sgn = math::float4(-1, 1, 1, 1);
    ExpectSameRotation(avatar.GetZYRoll(7, Vector3f(0.5f, 0, 0)), twenty.conjugate(), 1e-6f);
}

TEST_F(AvatarAssetTest, TheZYPostQKeepsTheAllowedSwingWithoutTheTwist)
{
    Avatar& avatar = MakeAvatar(humanoid);
    math::Axes& axes = AxesIn(avatar, 7);
    // With identity pre and post rotations and an identity parent, the axes frame is the parent
    // frame, and the result is the swing itself. A 30 degree turn about x is pure twist and comes
    // back as identity; the same turn about y is pure swing and comes back whole.
    axes.m_PreQ = math::float4(0, 0, 0, 1);
    axes.m_PostQ = math::float4(0, 0, 0, 1);
    axes.m_Type = 1;
    const Quaternionf identity(0, 0, 0, 1);
    const auto about = [](float degrees, const Eigen::Vector3f& axis)
    {
        const Eigen::Quaternionf q(Eigen::AngleAxisf(degrees * kDegrees, axis));
        return Quaternionf(q.x(), q.y(), q.z(), q.w());
    };
    ExpectSameRotation(avatar.GetZYPostQ(7, identity, identity), Eigen::Quaternionf::Identity());
    ExpectSameRotation(avatar.GetZYPostQ(7, identity, about(30, Eigen::Vector3f(1, 0, 0))),
                       Eigen::Quaternionf::Identity());
    ExpectSameRotation(avatar.GetZYPostQ(7, identity, about(30, Eigen::Vector3f(0, 1, 0))),
                       ToEigen(about(30, Eigen::Vector3f(0, 1, 0))));
    // The lower leg's y limits are both 0: only the z swing stays.
    math::Axes& knee = AxesIn(avatar, 3);
    knee.m_PreQ = knee.m_PostQ = math::float4(0, 0, 0, 1);
    knee.m_Limit.m_Min = math::float4(-1, 0, -1, 0);
    knee.m_Limit.m_Max = math::float4(1, 0, 1, 0);
    // x is 0, so there is no twist to remove and the y limit is the one thing that can change the
    // rotation.
    const Eigen::Quaternionf yz = Eigen::Quaternionf(0.9f, 0.0f, 0.3f, 0.2f).normalized();
    const Quaternionf kept = avatar.GetZYPostQ(3, identity, Quaternionf(yz.x(), yz.y(), yz.z(), yz.w()));
    EXPECT_NEAR(kept.y, 0.0f, 1e-6f);
    // Dropping y changes the length, and normalizing rescales z and w together. Their ratio
    // survives this, 0.2 / 0.9 or about 0.222, so the ratio is compared instead of z.
    EXPECT_NEAR(kept.z / kept.w, yz.z() / yz.w(), 1e-5f);
}

// The steps of the query in Eigen's quaternions, over the rig's own bones and random rotations.
TEST_F(AvatarAssetTest, TheQueriesAgreeWithEigenOnRandomBones)
{
    Avatar& avatar = MakeAvatar(humanoid);
    // The fixed seed makes a failing trial come back on the next run with the same standard
    // library.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The braces matter: arguments in a braced list are evaluated left to right, while the order
    // in parentheses is unspecified and could assign the random values differently from one
    // compiler to the next.
    const auto randomRotation = [&]
    { return Eigen::Quaternionf{unit(random), unit(random), unit(random), unit(random)}.normalized(); };
    for (int trial = 0; trial < 200; ++trial)
    {
        const int bone = int(random() % 24);
        // Unmapped bones are left out before AxesIn would index with a negative node, and bone 0
        // is left out as well. A skipped trial draws no rotations, so changing this condition
        // shifts the random values of the later trials.
        if (HumanTrait::GetBoneId(avatar, bone) < 0 || bone == 0)
            continue;
        SCOPED_TRACE(bone);
        const math::Axes& axes = AxesIn(avatar, bone);
        const Eigen::Quaternionf parent = randomRotation(), q = randomRotation();
        const Eigen::Quaternionf pre = ToEigen(axes.m_PreQ), post = ToEigen(axes.m_PostQ);
        // Takes q into the parent's space, then through the pre and post rotations into the frame
        // of the bone's axes, where x is the twist axis and y and z carry the swing.
        const Eigen::Quaternionf local = (parent.conjugate() * q).normalized();
        const Eigen::Quaternionf inAxes = (pre.conjugate() * local * post).normalized();
        // Keeping w and x and normalizing gives the twist about x. Since inAxes is swing * twist,
        // multiplying by the twist's conjugate leaves the swing, whose x cancels out: -w * x + x *
        // w = 0.
        const Eigen::Quaternionf twist = Eigen::Quaternionf(inAxes.w(), inAxes.x(), 0, 0).normalized();
        ASSERT_EQ(axes.m_Type, 1u);
        const Eigen::Quaternionf swing = inAxes * twist.conjugate();
        float min[4], max[4], sgn[4];
        axes.m_Limit.m_Min.store(min);
        axes.m_Limit.m_Max.store(max);
        axes.m_Sgn.store(sgn);
        // Dividing by w gives tangents of half angles. The x slot stays 0 because the twist is
        // dropped.
        float t[3] = {0, swing.y() / swing.w(), swing.z() / swing.w()};
        // The sign is applied first to find the side in use: for t = 0.3 with a negative sign the
        // value is -0.3, so the minimum decides. A limit of exactly 0 on that side removes the
        // component; any other limit leaves it as it is, without clamping to the range.
        for (int i = 1; i < 3; ++i)
            if (((sgn[i] < 0 ? -t[i] : t[i]) >= 0 ? max[i] : min[i]) == 0.0f)
                t[i] = 0;
        // The swing goes back through pre and parent. The post rotation is used on the way in but
        // is not applied again here.
        const Eigen::Quaternionf want = parent * pre * Eigen::Quaternionf(1, 0, t[1], t[2]).normalized();
        ExpectSameRotation(avatar.GetZYPostQ(bone, Quaternionf(parent.x(), parent.y(), parent.z(), parent.w()),
                                             Quaternionf(q.x(), q.y(), q.z(), q.w())),
                           want.normalized(), 1e-3f);

        // The roll of random muscle values: the twist about x, then the swing in y-z.
        const float v[3] = {unit(random), unit(random), unit(random)};
        float tan[3];
        for (int i = 0; i < 3; ++i)
        {
            // A value is scaled by the limit on its own side when that limit has the usual sign:
            // -0.5 with a minimum of -0.7 gives -0.35. A limit of 0 gives angle 0, and a limit
            // with the opposite sign passes the value through as radians.
            const float angle = v[i] < 0 ? (min[i] < 0 ? -min[i] * v[i] : (min[i] > 0 ? v[i] : 0))
                                         : (max[i] > 0 ? v[i] * max[i] : (max[i] < 0 ? v[i] : 0));
            // The sign is applied to the tangent after the side was chosen from the unsigned
            // value, so a negative sign mirrors the turn without switching between minimum and
            // maximum.
            tan[i] = std::tan(angle / 2) * (sgn[i] < 0 ? -1.0f : 1.0f);
        }
        const Eigen::Quaternionf twistX = Eigen::Quaternionf(1, tan[0], 0, 0).normalized();
        const Eigen::Quaternionf swingYZ = Eigen::Quaternionf(1, 0, tan[1], tan[2]).normalized();
        // The product turns by the twist first and the swing second; swapping the factors gives
        // another rotation whenever both are present.
        ExpectSameRotation(avatar.GetZYRoll(bone, Vector3f(v[0], v[1], v[2])), (swingYZ * twistX).normalized(), 1e-4f);
    }
}
// The constant as a stored field, written without an allocator: a missing record is written as
// its stand-in and never made on the source.
struct StoredConstant
{
    static const char* GetTypeString() { return "StoredConstant"; }
    // Not owned: it points at the constant being written, which must outlive the write.
    a::AvatarConstant* constant;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Must come before the constant is transferred, so that no allocator left in the transfer
        // is used for it.
        transfer.SetUserData(nullptr);
        transfer.Transfer(*constant, "m_Avatar");
    }
};

std::vector<uint8_t> StoredBytes(const a::AvatarConstant& constant)
{
    // Transfer takes a non-const reference for reading and writing alike. This use only writes,
    // and the copy test compares the source's bytes before and after.
    StoredConstant stored{const_cast<a::AvatarConstant*>(&constant)};
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(stored);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Every answer the avatar gives, in one list of numbers.
std::vector<float> Answers(Avatar& avatar)
{
    std::vector<float> answers = {float(avatar.IsValid()), float(avatar.IsHuman()), float(avatar.HasRootMotion()),
                                  avatar.GetHumanScale(), avatar.GetLeftFeetBottomHeight(),
                                  avatar.GetRightFeetBottomHeight()};
    const auto add = [&](const Quaternionf& q) { answers.insert(answers.end(), {q.x, q.y, q.z, q.w}); };
    // Starts one below the first bone and ends one past the last, so the answers for indices out
    // of range are part of the comparison.
    for (int bone = -1; bone <= HumanTrait::kBoneCount; ++bone)
    {
        answers.push_back(float(HumanTrait::GetBoneId(avatar, bone)));
        answers.push_back(avatar.GetAxisLength(bone));
        add(avatar.GetPreRotation(bone));
        add(avatar.GetPostRotation(bone));
        const Vector3f sign = avatar.GetLimitSign(bone);
        answers.insert(answers.end(), {sign.x, sign.y, sign.z});
        // The mixed signs send the query to both limits: 0.3 and 0.9 use the maximum, -0.6 the
        // minimum.
        add(avatar.GetZYRoll(bone, Vector3f(0.3f, -0.6f, 0.9f)));
        // These rotations are slightly off unit length, about 0.995 and 0.998, so the comparison
        // also covers inputs that are not normalized.
        add(avatar.GetZYPostQ(bone, Quaternionf(0.1f, 0.2f, 0.0f, 0.97f), Quaternionf(0.3f, -0.2f, 0.4f, 0.84f)));
    }
    return answers;
}

// Which records are present, in field order: a read of the stored form makes every record.
std::vector<bool> Present(const a::AvatarConstant& c)
{
    // True marks a null record. The lists are compared with each other, so what counts is that
    // both sides agree.
    std::vector<bool> present = {c.m_AvatarSkeleton.IsNull(),       c.m_AvatarSkeletonPose.IsNull(),
                                 c.m_DefaultPose.IsNull(),          c.m_SkeletonNameIDArray.IsNull(),
                                 c.m_Human.IsNull(),                c.m_HumanSkeletonIndexArray.IsNull(),
                                 c.m_HumanSkeletonReverseIndexArray.IsNull(), c.m_RootMotionSkeleton.IsNull(),
                                 c.m_RootMotionSkeletonPose.IsNull(), c.m_RootMotionSkeletonIndexArray.IsNull()};
    // Without a human there is nothing to look into, so the list has 10 entries for a generic
    // constant and 16 for a humanoid one. Two constants that differ in having a human thus differ
    // in length too.
    if (!c.m_Human.IsNull())
        present.insert(present.end(), {c.m_Human->m_Skeleton.IsNull(), c.m_Human->m_SkeletonPose.IsNull(),
                                       c.m_Human->m_LeftHand.IsNull(), c.m_Human->m_RightHand.IsNull(),
                                       c.m_Human->m_Handles.IsNull(), c.m_Human->m_ColliderArray.IsNull()});
    return present;
}

// The copy holds what a write and a read of the stored form would: the same stored bytes, the
// same answers and the same records, for a built humanoid, a humanoid constant with records
// missing and a generic one.
TEST_F(AvatarAssetTest, TheCopyIsWhatTheStoredFormWouldGiveBack)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Avatar& built = *ObjectTransferTesting::Produce<Avatar>();
    ASSERT_EQ(AvatarBuilder::BuildAvatar(built, *loaded.root, false, loaded.description,
                                         HumanoidFixture::HumanOptions()),
              "");
    ASSERT_TRUE(built.IsHuman());
    const struct
    {
        const char* name;
        const a::AvatarConstant* source;
        bool human;
    } cases[] = {{"text humanoid", built.GetAsset(), true}, {"rig humanoid", humanoid, true}, {"generic", generic, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken before the avatar is made, so the later check of the source would show a change
        // made while copying.
        const std::vector<uint8_t> sourceBytes = StoredBytes(*c.source);
        Avatar& avatar = MakeAvatar(c.source);
        ASSERT_TRUE(avatar.IsValid());
        EXPECT_EQ(avatar.IsHuman(), c.human);
        EXPECT_EQ(StoredBytes(*avatar.GetAsset()), sourceBytes);
        EXPECT_EQ(StoredBytes(*c.source), sourceBytes) << "the source is not changed";
        // Taken before the avatar is written: its own write makes missing records in its allocator.
        const std::vector<float> answers = Answers(avatar);
        const std::vector<bool> present = Present(*avatar.GetAsset());

        Avatar& read = *ObjectTransferTesting::Produce<Avatar>();
        // The avatar's own write feeds a second avatar, giving the real stored round trip that the
        // direct copy has to match.
        ObjectTransferTesting::ReadObject<false>(read, ObjectTransferTesting::WriteObject(avatar));
        ASSERT_TRUE(read.IsValid());
        EXPECT_EQ(StoredBytes(*read.GetAsset()), sourceBytes);
        // An exact comparison of floats: the copy and the read must hold the same bits in effect,
        // not merely close values. A NaN among the answers would fail here too, as it is unequal
        // to itself.
        EXPECT_EQ(answers, Answers(read));
        EXPECT_EQ(present, Present(*read.GetAsset()));

        // Set again from its own constant: the copy is made before the old one is freed.
        avatar.SetAsset(avatar.GetAsset(), avatar.GetTOS());
        ASSERT_TRUE(avatar.IsValid());
        EXPECT_EQ(StoredBytes(*avatar.GetAsset()), sourceBytes);
        EXPECT_EQ(Answers(avatar), Answers(read));
    }
}

// Seeds of the avatar constant fuzz target's asset reads (selector bit 5): a humanoid with its
// name table in each read.
TEST_F(AvatarAssetTest, DISABLED_WriteFuzzSeeds)
{
    // GoogleTest skips names starting with DISABLED_ unless asked to run them, so the variable is
    // needed just for a deliberate run, and its absence then fails the test.
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    TOSVector tos;
    ProccessString(tos, "Hips");
    ProccessString(tos, "Hips/Spine");
    Avatar& avatar = MakeAvatar(humanoid, tos);
    Avatar& plain = MakeAvatar(generic, tos);
    for (Avatar* source : {&avatar, &plain})
    {
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*source);
        const dynamic_array<uint8_t> swapped = ObjectTransferTesting::SwappedBytes(*source, bytes);
        // The four selectors all have bit 5 set, which is 32. Their lowest bit picks the byte
        // order: 32 and 34 go with the native bytes, 33 and 35 with the swapped ones. Two avatars
        // and four selectors give eight files.
        for (uint8_t selector : {uint8_t(32), uint8_t(33), uint8_t(34), uint8_t(35)})
        {
            const std::string path = std::string(corpus) + "/avatar_constant/asset-" +
                                     (source == &avatar ? "humanoid-" : "generic-") + std::to_string(selector);
            const dynamic_array<uint8_t>& data = (selector & 1) != 0 ? swapped : bytes;
            // fopen creates the file but not its directory, so avatar_constant must already exist
            // under the corpus path. An existing seed of the same name is replaced.
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            // The selector is the first byte of the seed and the stored object follows directly,
            // with no length between them.
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(data.data(), 1, data.size(), file);
            std::fclose(file);
        }
    }
}
} // namespace AvatarAssetTests
