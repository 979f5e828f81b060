// Optimising and deoptimising the text humanoid's hierarchy: exposed bones flattened under the
// root with their world poses, bare bones destroyed, bones and props with components kept, and
// the bones and skinned-mesh links rebuilt from the avatar.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnimatorUtilityTests
{
// Takes the text humanoid through AnimatorUtility's optimise and deoptimise calls and checks what
// remains of its hierarchy. The fixture builds the avatar from the loaded bones first, then adds a
// component on the head, a prop in the right hand and a skinned body, and last the animator. Bones
// are known by the hash of their path below the root, which lets the skin be linked again after
// transforms were destroyed. After optimising, tests look bones up by path, because pointers in
// loaded.transforms can then refer to destroyed objects.
uint32_t PathHash(const std::string& path)
{
    return ComputeCRC32(path.data(), path.size());
}

class AnimatorUtilityTest : public AnimatorTesting::AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTesting::AnimatorTest::SetUp();
        loaded = HumanoidFixture::Load();
        avatar = ObjectTransferTesting::Produce<Avatar>();
        // An empty string means that the build succeeded; any other text stops the setup. This
        // comes before the sword and the body are added, so the avatar knows only the loaded
        // nodes.
        ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description,
                                             HumanoidFixture::HumanOptions()),
                  "");
        // A bone with a component, a prop with a component under a bare bone, and a skinned body.
        AddComponent(loaded.transforms.at("Head")->GetGameObject(), "MeshFilter");
        // The right hand itself gets no component: it survives optimising only because of this
        // child. The offset of 0.1 makes the prop's position differ from the hand's, so a lost
        // local pose would show.
        Orvane::GameObject& sword = CreateGameObject("Sword", "Transform", "MeshFilter", nullptr);
        sword.GetComponentTransform().SetParent(loaded.transforms.at("RightHand"), Transform::kLocalPositionStays);
        sword.GetComponentTransform().SetLocalPosition(Vector3f(0.1f, 0.0f, 0.0f));
        Orvane::GameObject& body = CreateGameObject("Body", "Transform", "SkinnedMeshRenderer", nullptr);
        body.GetComponentTransform().SetParent(&Root(), Transform::kLocalPositionStays);
        skin = body.QueryComponent<SkinnedMeshRenderer>();
        mesh = ObjectTransferTesting::Produce<Mesh>();
        // These entries run parallel to the bones set on the renderer below: entry i of one
        // belongs to entry i of the other. The third path names no node, so its bone is null.
        mesh->SetBoneNameHashes({PathHash("Hips"), PathHash("Hips/Spine"), PathHash("Hips/Missing")});
        mesh->SetRootBoneNameHash(PathHash("Hips"));
        skin->SetMesh(mesh);
        skin->SetBones({PPtr<Transform>(loaded.transforms.at("Hips")), PPtr<Transform>(loaded.transforms.at("Spine")),
                        PPtr<Transform>()});
        skin->SetRootBone(PPtr<Transform>(loaded.transforms.at("Hips")));
        animator = static_cast<Animator*>(AddComponent(*loaded.root, "Animator"));
        ASSERT_NE(animator, nullptr);
        animator->SetAvatar(avatar);
    }

    void TearDown() override
    {
        // The skinned body's device buffers go with it while the device is still there.
        DestroyObjectHighLevel(loaded.root);
        AnimatorTesting::AnimatorTest::TearDown();
    }

    Transform& Root() const { return loaded.root->GetComponentTransform(); }
    // Paths start below the root, so "Hips" names a direct child. A path without a node gives
    // null, which the tests use to show that a bone is gone.
    Transform* Find(const char* path) const { return FindRelativeTransformWithPath(Root(), path); }

    HumanoidFixture::Loaded loaded;
    Avatar* avatar = nullptr;
    Animator* animator = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    Mesh* mesh = nullptr;
};

TEST_F(AnimatorUtilityTest, ExposedBonesAreFlattenedWithTheirWorldPoseAndBareBonesAreGone)
{
    const Vector3f leftHand = loaded.transforms.at("LeftHand")->GetPosition();
    const Vector3f sword =
        Find("Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand/Sword")->GetPosition();
    const std::string exposed[] = {"Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand"};
    AnimatorUtility::OptimizeTransformHierarchy(*loaded.root, exposed, 1);

    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    ASSERT_NE(Find("LeftHand"), nullptr) << "an exposed bone hangs from the root";
    EXPECT_LT(Magnitude(Find("LeftHand")->GetPosition() - leftHand), 1e-5f);
    EXPECT_EQ(Find("Spine"), nullptr);
    EXPECT_EQ(Find("LeftLowerArm"), nullptr);
    EXPECT_EQ(Find("LeftIndexProximal"), nullptr) << "an exposed bone's children are not kept";
    EXPECT_NE(Find("Head"), nullptr) << "a bone with a component stays";
    ASSERT_NE(Find("RightHand/Sword"), nullptr) << "the prop moves with its flattened bone";
    EXPECT_LT(Magnitude(Find("RightHand/Sword")->GetPosition() - sword), 1e-5f);
    EXPECT_NE(Find("Body"), nullptr);
    // The bones the skin pointed at may be gone, so its list and root bone are emptied and hold no
    // stale links.
    EXPECT_TRUE(skin->GetBones().empty());
    EXPECT_EQ(static_cast<Transform*>(skin->GetRootBone()), nullptr);

    const int children = Root().GetChildrenCount();
    AnimatorUtility::OptimizeTransformHierarchy(*loaded.root, exposed, 1);
    EXPECT_EQ(Root().GetChildrenCount(), children) << "a second time: nothing";
}

TEST_F(AnimatorUtilityTest, AnObjectWithoutAnimatorIsLeftAlone)
{
    Orvane::GameObject& hips = loaded.transforms.at("Hips")->GetGameObject();
    // The hips carry no Animator of their own, and the one on the root above does not count. Spine
    // staying in place shows that nothing was flattened.
    AnimatorUtility::OptimizeTransformHierarchy(hips, nullptr, 0);
    EXPECT_NE(Find("Hips/Spine"), nullptr);
    AnimatorUtility::DeoptimizeTransformHierarchy(*loaded.root);
    EXPECT_TRUE(animator->GetHasTransformHierarchy()) << "not optimised: nothing to rebuild";
    EXPECT_EQ(skin->GetBones().size(), 3u);
}

TEST_F(AnimatorUtilityTest, DeoptimisingRebuildsTheBonesAtTheDefaultPoseAndRelinksTheSkin)
{
    // Only the value is kept, because optimising destroys this Spine and deoptimising creates a
    // new one.
    const Vector3f spineLocal = loaded.transforms.at("Spine")->GetLocalPosition();
    const std::string exposed[] = {"Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand"};
    AnimatorUtility::OptimizeTransformHierarchy(*loaded.root, exposed, 1);
    AnimatorUtility::DeoptimizeTransformHierarchy(*loaded.root);

    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    Transform* spine = Find("Hips/Spine");
    ASSERT_NE(spine, nullptr);
    EXPECT_LT(Magnitude(spine->GetLocalPosition() - spineLocal), 1e-5f);
    EXPECT_NE(Find("Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand"), nullptr)
        << "the exposed bone goes back under its parent";
    EXPECT_NE(Find("Hips/Spine/Chest/Neck/Head"), nullptr) << "the kept bone too";
    EXPECT_NE(Find("Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand/Sword"), nullptr);
    // Each hash of the mesh is looked up again among the rebuilt nodes, in the mesh's order, so
    // slot 1 is the new spine. A hash without a node keeps its slot as null; dropping it would
    // shift any later bones against the mesh's indexes.
    const std::vector<PPtr<Transform>>& bones = skin->GetBones();
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(static_cast<Transform*>(bones[0]), Find("Hips"));
    EXPECT_EQ(static_cast<Transform*>(bones[1]), spine);
    EXPECT_EQ(static_cast<Transform*>(bones[2]), nullptr) << "a hash no node has";
    EXPECT_EQ(static_cast<Transform*>(skin->GetRootBone()), Find("Hips"));
}
} // namespace AnimatorUtilityTests
