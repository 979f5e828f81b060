// Skin matrices from an optimised animator's global pose: poses-only output equals the global
// matrices, the root's rigid inverse matches Eigen's products whatever the root's uniform
// scale, and bone lookups by path hash fail with the avatar's text when a hash is missing.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace AnimatorSkinMatricesTests
{
// Builds a humanoid whose transforms are optimised away and checks the skin matrices calculated
// from the animator's pose against products worked out with Eigen. Bone paths are hashed, the
// hashes are looked up as skeleton indices, and those indices go into a request whose output is
// compared with the animator's global pose. The fixture keeps the loaded humanoid and its avatar,
// and each Optimised call replaces both, so a test that builds two has to finish with the first
// one before it. Lookups succeed only once the hierarchy is optimised.
uint32_t SkinPathHash(const std::string& path)
{
    return ComputeCRC32(path.data(), path.size());
}

// Eigen reads the sixteen floats column by column, so this relies on m_Data being stored that way.
// The result is a copy and does not depend on the source staying alive.
Eigen::Matrix4f EigenOf(const Matrix4x4f& m)
{
    return Eigen::Map<const Eigen::Matrix4f>(m.m_Data);
}

// The order matters: the jaw, which is also the skin's root, has to stay last, because the scale
// test leaves out the last entry.
const char* const kBonePaths[] = {"Hips", "Hips/Spine", "Hips/Spine/Chest/LeftShoulder/LeftUpperArm",
                                  "Hips/LeftUpperLeg/LeftLowerLeg", "Hips/Spine/Chest/Neck/Head/Jaw"};
// Has to equal the number of paths above; it sizes the buffers and is the count passed to the
// lookup.
constexpr int kBones = 5;
constexpr const char* kRootPath = "Hips/Spine/Chest/Neck/Head/Jaw";

class AnimatorSkinMatricesTest : public AnimatorTesting::AnimatorTest
{
protected:
    // The humanoid with the jaw (the skin's root below) turned and scaled, optimised.
    Animator& Optimised(float jawScale)
    {
        loaded = HumanoidFixture::Load();
        // A copy is edited, so the loaded description keeps its own jaw.
        HumanDescription description = loaded.description;
        for (SkeletonBone& bone : description.m_Skeleton)
        {
            if (bone.m_Name != "Jaw")
                continue;
            // Half the angle goes into the sine and cosine, so this turns the jaw 0.7 radians,
            // about 40 degrees, about y. With an unturned root, a wrong rotation in its inverse
            // could go unnoticed.
            bone.m_Rotation = Quaternionf(0.0f, std::sin(0.35f), 0.0f, std::cos(0.35f));
            bone.m_Scale = Vector3f(jawScale, jawScale, jawScale);
        }
        avatar = ObjectTransferTesting::Produce<Avatar>();
        avatar->SetName("hero");
        // BuildAvatar returns its error text, and an empty string means success. The edited
        // description has to be ready by now, since the avatar takes its skeleton from it.
        EXPECT_EQ(
            AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, description, HumanoidFixture::HumanOptions()), "");
        auto* animator = static_cast<Animator*>(AddComponent(*loaded.root, "Animator"));
        // The avatar is set before the hierarchy goes, because afterwards the bones can be found
        // only through its skeleton.
        animator->SetAvatar(avatar);
        AnimatorUtility::OptimizeTransformHierarchy(*loaded.root, nullptr, 0);
        EXPECT_FALSE(animator->GetHasTransformHierarchy());
        // No controller: no bindings, but the avatar's records (and its pose output) exist.
        animator->Prepare();
        EXPECT_TRUE(animator->GetAvatarDataSet().m_IsInitialized);
        return *animator;
    }

    std::vector<uint16_t> Indices(Animator& animator)
    {
        std::vector<uint32_t> hashes;
        for (const char* path : kBonePaths)
            hashes.push_back(SkinPathHash(path));
        std::vector<uint16_t> indices(kBones);
        // Index i belongs to path i, and the tests pair outputs, bind poses and path names by that
        // position.
        EXPECT_TRUE(animation.PathHashesToIndices(animator, hashes.data(), kBones, indices.data()));
        return indices;
    }

    uint16_t RootIndex(Animator& animator)
    {
        const uint32_t hash = SkinPathHash(kRootPath);
        uint16_t root = 0;
        EXPECT_TRUE(animation.PathHashesToIndices(animator, &hash, 1, &root));
        return root;
    }

    // Distinct bind poses: a turn and a shift per bone.
    static std::vector<Matrix4x4f> BindPoses()
    {
        std::vector<Matrix4x4f> poses(kBones);
        for (int i = 0; i < kBones; ++i)
        {
            // The turn applies first and the shift second. Bone 2 turns 0.6 radians about x and
            // moves by (0.2, -0.2, 0.05); counting the angle from i + 1 gives bone 0 a real turn
            // too.
            Eigen::Affine3f bind = Eigen::Translation3f(0.1f * float(i), -0.2f, 0.05f) *
                                   Eigen::AngleAxisf(0.2f * float(i + 1), Eigen::Vector3f(1, 0, 0));
            Eigen::Map<Eigen::Matrix4f>(poses[size_t(i)].m_Data) = bind.matrix();
        }
        return poses;
    }

    std::vector<Matrix4x4f> Skin(Animator& animator, bool posesOnly, const std::vector<Matrix4x4f>* bindPoses)
    {
        // The request holds bare pointers into this vector and into out, so both have to live
        // until CalculateSkinMatrices returns.
        const std::vector<uint16_t> indices = Indices(animator);
        std::vector<Matrix4x4f> out(kBones);
        SkinMatricesRequest request;
        request.animator = &animator;
        request.skeletonIndices = indices.data();
        request.rootIndex = RootIndex(animator);
        request.count = kBones;
        // A null here goes with posesOnly, where the output is the bones' global matrices with
        // neither bind poses nor root applied.
        request.bindPoses = bindPoses != nullptr ? bindPoses->data() : nullptr;
        request.posesOnly = posesOnly;
        request.out = out.data();
        EXPECT_TRUE(animation.CalculateSkinMatrices(request));
        return out;
    }

    // The animator's global affine of a node as a 4×4 matrix.
    static Eigen::Matrix4f Global(Animator& animator, uint16_t node)
    {
        // The getter may hand back memory to release through this pointer, so the values are
        // copied into m before the free call. Without a pose the result stays the identity.
        torvik::skeleton::SkeletonPoseAffine* toFree = nullptr;
        const torvik::skeleton::SkeletonPoseAffine* pose = animator.GetGlobalSpaceSkeletonPose(toFree);
        Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
        if (pose != nullptr)
        {
            // The first index of m picks the column, so each pass copies one axis of the node,
            // scale included.
            for (int c = 0; c < 3; ++c)
                m.block<3, 1>(0, c) =
                    Eigen::Vector3f(pose->m_X[node].m[c][0], pose->m_X[node].m[c][1], pose->m_X[node].m[c][2]);
            m.block<3, 1>(0, 3) = Eigen::Vector3f(pose->m_X[node].t[0], pose->m_X[node].t[1], pose->m_X[node].t[2]);
        }
        Animator::FreeGlobalSpaceSkeletonPose(toFree);
        return m;
    }

    TorvikAnimation animation;
    HumanoidFixture::Loaded loaded;
    Avatar* avatar = nullptr;
};

TEST_F(AnimatorSkinMatricesTest, PosesOnlyOutputIsTheGlobalPoseExactly)
{
    Animator& animator = Optimised(1.0f);
    const std::vector<uint16_t> indices = Indices(animator);
    const std::vector<Matrix4x4f> out = Skin(animator, true, nullptr);
    for (int i = 0; i < kBones; ++i)
        EXPECT_EQ(EigenOf(out[size_t(i)]), Global(animator, indices[size_t(i)])) << kBonePaths[i];
}

TEST_F(AnimatorSkinMatricesTest, TheRootsRigidInverseMatchesEigenAndIgnoresItsUniformScale)
{
    const std::vector<Matrix4x4f> bind = BindPoses();
    Animator& unit = Optimised(1.0f);
    const std::vector<uint16_t> indices = Indices(unit);
    const std::vector<Matrix4x4f> unitOut = Skin(unit, false, &bind);
    const Eigen::Matrix4f root = Global(unit, RootIndex(unit));
    Eigen::Affine3f rigid = Eigen::Affine3f::Identity();
    // Scaling each column to length one removes the uniform scale and leaves a pure rotation. The
    // isometry inverse below depends on that, since it transposes this part instead of inverting
    // it.
    rigid.linear() = root.block<3, 3>(0, 0).colwise().normalized();
    rigid.translation() = root.block<3, 1>(0, 3);
    const Eigen::Matrix4f rootInverse = rigid.inverse(Eigen::Isometry).matrix();
    for (int i = 0; i < kBones; ++i)
    {
        // Read from right to left: the bind pose takes a vertex into the bone's space, the bone's
        // global pose places it, and the root's inverse expresses it relative to the root.
        const Eigen::Matrix4f expected = rootInverse * Global(unit, indices[size_t(i)]) * EigenOf(bind[size_t(i)]);
        EXPECT_TRUE(EigenOf(unitOut[size_t(i)]).isApprox(expected, 1e-5f)) << kBonePaths[i] << "\n"
                                                                           << EigenOf(unitOut[size_t(i)]) << "\n"
                                                                           << expected;
    }
    // The next Optimised call overwrites loaded, so the first humanoid is destroyed while its root
    // is still known. The reference unit must not be used after this; only its copied output is.
    DestroyObjectHighLevel(loaded.root);

    // With the root's scale left in, its inverse would halve the other bones' outputs. Doubling a
    // float changes only its exponent, which is why the comparison can be exact.
    Animator& doubled = Optimised(2.0f);
    const std::vector<Matrix4x4f> doubledOut = Skin(doubled, false, &bind);
    // The jaw is the last bone: its own output carries the scale; the others match exactly.
    for (int i = 0; i < kBones - 1; ++i)
        EXPECT_EQ(EigenOf(doubledOut[size_t(i)]), EigenOf(unitOut[size_t(i)])) << kBonePaths[i];
}

TEST_F(AnimatorSkinMatricesTest, LookupsFailWhileTheHierarchyIsKeptOrWhenAHashIsMissing)
{
    loaded = HumanoidFixture::Load();
    avatar = ObjectTransferTesting::Produce<Avatar>();
    avatar->SetName("hero");
    ASSERT_EQ(
        AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description, HumanoidFixture::HumanOptions()),
        "");
    auto* animator = static_cast<Animator*>(AddComponent(*loaded.root, "Animator"));
    animator->SetAvatar(avatar);
    AnimationLogRecorder log;
    const uint32_t hashes[] = {SkinPathHash("Hips"), SkinPathHash("Hips/Nothing"), SkinPathHash("Hips/Spine")};
    // The sevens mark entries the lookup has not written.
    uint16_t indices[3] = {7, 7, 7};
    // The missing hash would fail this call anyway, so it is the empty log that shows the kept
    // hierarchy was the reason.
    EXPECT_FALSE(animation.PathHashesToIndices(*animator, hashes, 3, indices));
    EXPECT_TRUE(AnimationLogRecorder::Entries().empty()) << "a kept hierarchy fails quietly";

    AnimatorUtility::OptimizeTransformHierarchy(*loaded.root, nullptr, 0);
    // Zero hashes succeed without a message; the single log entry counted below comes from the
    // next call.
    EXPECT_TRUE(animation.PathHashesToIndices(*animator, hashes, 0, indices));
    EXPECT_FALSE(animation.PathHashesToIndices(*animator, hashes, 3, indices));
    ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].message,
              "The input bones do not match the skeleton of the Avatar(hero).\nPlease check if the Avatar is generated "
              "in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    // The message is attached to the avatar and not to the animator, and its text carries the
    // avatar's name.
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, avatar->GetInstanceID());
    EXPECT_EQ(indices[2], 7) << "the walk stops at the miss";
}

TEST_F(AnimatorSkinMatricesTest, IndicesPastThePoseLeaveTheOutputAlone)
{
    Animator& animator = Optimised(1.0f);
    // The first index is valid and the second lies far past the skeleton. Since even the first
    // matrix stays untouched, the indices have to be checked before anything is written.
    const uint16_t indices[] = {0, 60000};
    Matrix4x4f out[2];
    out[0].m_Data[0] = 5.0f;
    SkinMatricesRequest request;
    request.animator = &animator;
    request.skeletonIndices = indices;
    request.count = 2;
    // With posesOnly set, the request needs neither a root index nor bind poses, so both keep
    // their defaults.
    request.posesOnly = true;
    request.out = out;
    EXPECT_FALSE(animation.CalculateSkinMatrices(request));
    EXPECT_EQ(out[0].m_Data[0], 5.0f);
}
} // namespace AnimatorSkinMatricesTests
