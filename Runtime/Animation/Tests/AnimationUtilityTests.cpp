// Sampling a clip onto a hierarchy at one time, and finding an avatar's root by path hashes.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AnimationUtilityTests
{
using ObjectModelTesting::MakeTransform;

// Checks hierarchy matching by path hash and the sampling of a legacy clip onto transforms. The
// matching tests build a skeleton whose node ids are CRCs of paths, then compare it with transform
// trees that copy it wholly or in part. The sampling tests share a root, body and arm chain and
// one clip: they fill its curve lists, tell the clip that it changed, sample one time and read the
// transforms back. Paths in both halves are relative to the searched or sampled root, so that
// root's own name is not part of them.
TEST(AnimationPathHash, AppendingNamesGivesTheCrcOfTheJoinedPath)
{
    // The running hash is the CRC before its final bit inversion, which lets the next name
    // continue it; ~ gives the value zlib returns. The separator comes from AppendPathToHash and
    // only between names: "a" hashes one byte, and appending "b" hashes the three bytes of "a/b".
    const uint32_t a = AppendPathToHash(kEmptyPathHash, "a");
    EXPECT_EQ(~a, uint32_t(crc32(0, reinterpret_cast<const Bytef*>("a"), 1)));
    const uint32_t ab = AppendPathToHash(a, "b");
    EXPECT_EQ(~ab, uint32_t(crc32(0, reinterpret_cast<const Bytef*>("a/b"), 3)));
}

// A skeleton from parent indexes and paths relative to the skeleton's root (node 0's path is "").
struct PathSkeleton
{
    // The loop runs over parents and indexes both lists, so paths needs at least as many entries.
    PathSkeleton(const std::vector<int32_t>& parents, const std::vector<std::string>& paths) : blob(4096)
    {
        skeleton = torvik::skeleton::CreateSkeleton(int32_t(parents.size()), 0, blob);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            // Ids are finished CRCs of the whole path, so a running path hash has to be inverted
            // before it equals one. The root's empty path gives 0.
            skeleton->m_ID[i] =
                uint32_t(crc32(0, reinterpret_cast<const Bytef*>(paths[i].data()), uInt(paths[i].size())));
            // The bare name is what follows the last slash: "hips/spine/head" gives "head", while
            // "hips" has no slash and is taken whole.
            const size_t slash = paths[i].rfind('/');
            const std::string name = slash == std::string::npos ? paths[i] : paths[i].substr(slash + 1);
            names.push_back(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size()))));
        }
    }
    // The skeleton is created through this allocator, so the pointer below is good only as long as
    // this object lives.
    torvik::memory::ChainedAllocator blob;
    torvik::skeleton::Skeleton* skeleton;
    std::vector<uint32_t> names; // the bare names' ids, for the name-only match
};

// Node indexes follow the order of the lists: 0 is the root with parent -1, 1 hips, 2 spine, 3
// head, 4 leg. Leg's parent is 1, which makes it a sibling of spine.
class AnimationUtilityTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    // hips, hips/spine, hips/spine/head, hips/leg
    PathSkeleton m_Skeleton{{-1, 0, 1, 2, 1}, {"", "hips", "hips/spine", "hips/spine/head", "hips/leg"}};

    // A copy of the skeleton's hierarchy below parent, without the nodes named in `missing`.
    Transform& Rig(const char* name, Transform* parent, const std::vector<std::string>& missing = {})
    {
        Transform& root = MakeTransform(name, parent);
        auto has = [&](const char* node) { return std::find(missing.begin(), missing.end(), node) == missing.end(); };
        // Children out of node order: the search is not thrown by it.
        Transform* hips = has("hips") ? &MakeTransform("hips", &root) : nullptr;
        // Leaving out a node leaves out all below it: without hips the rig is a bare root, and
        // without spine there is no head, even if `missing` doesn't name it.
        if (hips == nullptr)
            return root;
        if (has("leg"))
            MakeTransform("leg", hips);
        Transform* spine = has("spine") ? &MakeTransform("spine", hips) : nullptr;
        if (spine != nullptr && has("head"))
            MakeTransform("head", spine);
        return root;
    }
};

// World holds three candidates in child order. The decoy has only hips and spine, so it matches 2
// nodes; avatar and twin match 4 each, and avatar wins as the earlier one.
TEST_F(AnimationUtilityTest, TheBestMatchingRootIsFoundPastADecoyAndTiesKeepTheEarlier)
{
    Transform& world = MakeTransform("world");
    Rig("decoy", &world, {"head", "leg"});
    Transform& avatar = Rig("avatar", &world);
    Rig("twin", &world);
    // The four are hips, spine, head and leg; the starting transform itself isn't counted.
    EXPECT_EQ(HiearchyMatches(avatar, *m_Skeleton.skeleton, 0, kEmptyPathHash), 4);
    EXPECT_EQ(FindAvatarRoot(*m_Skeleton.skeleton, m_Skeleton.names.data(), world, true), &avatar);

    // By names only, every direct child named like some node counts: "world" has none, the rigs
    // one each, and "hips" of each rig two ("spine", "leg") except the decoy's.
    uint32_t childHash = 0;
    // The search also hands back the child's running path hash, ready for going one level deeper.
    // Starting from the empty path, the child "hips" must give the id of node 1.
    EXPECT_EQ(FindChildWithID(avatar, kEmptyPathHash, m_Skeleton.skeleton->m_ID[1], childHash, 0), &avatar.GetChild(0));
    EXPECT_EQ(~childHash, m_Skeleton.skeleton->m_ID[1]);
    Transform* byName = FindAvatarRoot(*m_Skeleton.skeleton, m_Skeleton.names.data(), world, false);
    ASSERT_NE(byName, nullptr);
    // The decoy's hips has just "spine" below it and scores 1, so the first transform to reach 2
    // is the avatar's hips, not the avatar.
    EXPECT_EQ(byName, &avatar.GetChild(0));
    EXPECT_EQ(HiearchyMatchesOpt(*byName, *m_Skeleton.skeleton, m_Skeleton.names.data()), 2);

    // Nothing that matches: null.
    Transform& lonely = MakeTransform("lonely");
    EXPECT_EQ(FindAvatarRoot(*m_Skeleton.skeleton, m_Skeleton.names.data(), lonely, true), nullptr);
}

// ---- Sampling ----

class SampleAnimationTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before any object is made.
        ObjectModelTest::SetUp();
        m_Root = &MakeTransform("root");
        m_Body = &MakeTransform("body", m_Root);
        m_Arm = &MakeTransform("arm", m_Body);
        m_Clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        m_Clip->SetLegacy(true);
    }
    // Keys at 0 and 1 make the curve one second long. The tests rely on the value at 0.5 being the
    // mean of both ends: (0, 0, 0) to (2, 4, 6) gives (1, 2, 3).
    template<class Curve, class T>
    static void Line(Curve& curve, const T& from, const T& to)
    {
        curve.AddKey(typename Curve::Keyframe(0.0f, from));
        curve.AddKey(typename Curve::Keyframe(1.0f, to));
    }

    Transform* m_Root = nullptr;
    Transform* m_Body = nullptr;
    Transform* m_Arm = nullptr;
    AnimationClip* m_Clip = nullptr;
};

TEST_F(SampleAnimationTest, RotationsPositionsScalesEulerAndFloatCurvesAreWritten)
{
    AnimationClip::QuaternionCurve rotation;
    rotation.path = "body";
    Line(rotation.curve, Quaternionf(0, 1.2f, 0, 1.6f), Quaternionf(0, 1.2f, 0, 1.6f)); // length 2
    m_Clip->GetRotationCurves().push_back(rotation);
    AnimationClip::QuaternionCurve tiny;
    tiny.path = "body/arm";
    // Far too short to normalize: the arm is expected to get the identity, not (1, 0, 0, 0).
    Line(tiny.curve, Quaternionf(1e-6f, 0, 0, 0), Quaternionf(1e-6f, 0, 0, 0));
    m_Clip->GetRotationCurves().push_back(tiny);

    AnimationClip::Vector3Curve euler;
    euler.path = "";
    // Euler keys are in degrees, so the middle is (20, 40, 60); the expected value below converts
    // it to radians first.
    Line(euler.curve, Vector3f(0, 0, 0), Vector3f(40, 80, 120));
    euler.curve.SetRotationOrder(math::kOrderXYZ);
    m_Clip->GetEulerCurves().push_back(euler);

    AnimationClip::Vector3Curve position;
    position.path = "body";
    Line(position.curve, Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    m_Clip->GetPositionCurves().push_back(position);
    AnimationClip::Vector3Curve scale;
    scale.path = "body/arm";
    Line(scale.curve, Vector3f(1, 1, 1), Vector3f(3, 3, 3));
    m_Clip->GetScaleCurves().push_back(scale);
    AnimationClip::Vector3Curve missing;
    // No transform has this path. The curve must be passed over without disturbing the others,
    // such as the arm's scale.
    missing.path = "body/leg";
    Line(missing.curve, Vector3f(1, 1, 1), Vector3f(3, 3, 3));
    m_Clip->GetScaleCurves().push_back(missing);

    AnimationClip::FloatCurve active;
    active.path = "body/arm";
    active.classID = 1;
    // A float curve drives a bool here: the arm's game object is active or not by the sampled
    // value, which falls from 1 to 0.
    active.attribute = "m_IsActive";
    Line(active.curve, 1.0f, 0.0f);
    m_Clip->GetFloatCurves().push_back(active);
    // The curves were pushed straight into the clip's lists, so the clip is told after the last
    // edit and before sampling.
    m_Clip->ClipWasModified();

    // Loop mode: 1.5 samples 0.5.
    SampleAnimation(m_Root->GetGameObject(), *m_Clip, 1.5f, 2);
    const Quaternionf body = m_Body->GetLocalRotation();
    // The sampled (0, 1.2, 0, 1.6) is divided by its length 2, giving 0.6 and 0.8.
    EXPECT_NEAR(body.y, 0.6f, 1e-6f);
    EXPECT_NEAR(body.w, 0.8f, 1e-6f);
    EXPECT_EQ(m_Arm->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    const Quaternionf expected = EulerToQuaternion(Vector3f(20, 40, 60) * 0.017453294f, math::kOrderXYZ);
    const Quaternionf root = m_Root->GetLocalRotation();
    EXPECT_NEAR(root.x, expected.x, 1e-6f);
    EXPECT_NEAR(root.y, expected.y, 1e-6f);
    EXPECT_NEAR(root.z, expected.z, 1e-6f);
    EXPECT_NEAR(root.w, expected.w, 1e-6f);
    // The default order gives another rotation: the curve's own order was used.
    const Quaternionf other = EulerToQuaternion(Vector3f(20, 40, 60) * 0.017453294f, math::kOrderDefault);
    EXPECT_GT(std::fabs(other.x - expected.x) + std::fabs(other.z - expected.z), 1e-3f);
    EXPECT_EQ(m_Body->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(m_Arm->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_TRUE(m_Arm->GetGameObject().IsSelfActive()); // 0.5 is above the threshold

    SampleAnimation(m_Root->GetGameObject(), *m_Clip, 1.0f, 1); // once: clamped to the end
    EXPECT_FALSE(m_Arm->GetGameObject().IsSelfActive());
    EXPECT_EQ(m_Body->GetLocalPosition(), Vector3f(2, 4, 6));
}

// With no controller the animator's own Sample reports 0, and SampleAnimation must still move the
// root to the curve's middle, (1, 2, 3), though an Animator sits on the object.
TEST_F(SampleAnimationTest, AnAnimatorWithoutControllerLeavesTheSampleToTheLegacyWrites)
{
    AnimationClip::Vector3Curve position;
    position.path = "";
    Line(position.curve, Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    m_Clip->GetPositionCurves().push_back(position);
    m_Clip->ClipWasModified();
    Orvane::GameObject& go = m_Root->GetGameObject();
    ASSERT_NE(AddComponent(go, "Animator"), nullptr);
    Animator* animator = go.QueryComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->Sample(*m_Clip, 0.5f), 0);
    SampleAnimation(go, *m_Clip, 0.5f, 0);
    EXPECT_EQ(m_Root->GetLocalPosition(), Vector3f(1, 2, 3));
}
} // namespace AnimationUtilityTests
