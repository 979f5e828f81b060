// A two-bone arm played by an animator through the player's frames and drawn on Mesa: the
// controller's clip bends the upper bone a quarter turn, the skinned bar shows the bend in its
// pixels, and the same arm after its hierarchy is optimised away (the skin reading its bones from
// the animator's pose) draws the same pixels.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedBarMesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/CRC32.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace AnimatorSkinnedPixelTests
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;

uint32_t PathHash(const std::string& path)
{
    return ComputeCRC32(path.data(), path.size());
}

// The animator's fixture (player frames, director, animation module) with Mesa's GLES device in
// place of the recording one, the shader registries and a 64 x 64 screen.
class AnimatorPixelTest : public AnimatorTesting::AnimatorTest
{
protected:
    void SetUp() override
    {
        DirectorTesting::SetExtraDirectorTestClasses(&RegisterClass_Material);
        AnimatorTesting::AnimatorTest::SetUp();
        ShaderTesting::StartShaderRegistries();
        Orvane::DestroyRendererSceneForTests();
        LoopTesting::Journal().clear();
        ASSERT_EQ(GetIAnimation(), nullptr);
        SetIAnimation(&m_Animation);
        if (!RenderablePixelTest::StartPixelDevice(gpu, screen))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        m_Started = true;
        playerSettings->SetGPUSkinning(false);
    }
    void TearDown() override
    {
        if (m_Started)
            RenderTexture::SetActive(nullptr, 0, -1, 0);
        // The arm's device buffers go while the device that made them exists (the player fixture
        // takes the device away before it deletes what is left).
        if (m_Root != nullptr)
            DestroyObjectHighLevel(m_Root);
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        SetIAnimation(nullptr);
        Orvane::DestroyRendererSceneForTests();
        AnimatorTesting::AnimatorTest::TearDown();
        DirectorTesting::SetExtraDirectorTestClasses(nullptr);
        ShaderTesting::StopShaderRegistries();
        if (m_Started)
            RenderablePixelTest::StopPixelDevice(gpu);
        LoopTesting::Journal().clear();
    }

    Orvane::GameObject& Child(const char* name, Transform& parent, const char* component = nullptr)
    {
        Orvane::GameObject& go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", component, nullptr);
        go.GetComponentTransform().SetParent(&parent, Transform::kLocalPositionStays);
        return go;
    }

    // Arm (at z 5, the animator) / Lower (at its origin) / Upper (0.4 up), and Arm / Skin: a bar
    // 0.25 wide from y = 0 to 0.8 whose rows below 0.4 follow Lower and the others Upper. The
    // controller's one state bends Upper 90 degrees about z within half a second, then holds.
    Animator& MakeArm()
    {
        m_Root = &CreateGameObjectWithHideFlags("Arm", true, 0, "Transform", nullptr);
        Transform& root = m_Root->GetComponentTransform();
        root.SetPosition(Vector3f(0, 0, 5));
        Transform& lower = Child("Lower", root).GetComponentTransform();
        Transform& upper = Child("Upper", lower).GetComponentTransform();
        upper.SetLocalPosition(Vector3f(0, 0.4f, 0));
        m_Upper = &upper;

        Mesh& mesh = SkinnedBarTesting::MakeSkinnedBar(SkinnedBarTesting::ArmShape());
        m_Mesh = &mesh;
        mesh.SetBoneNameHashes({PathHash("Lower"), PathHash("Lower/Upper")});
        mesh.SetRootBoneNameHash(PathHash("Lower"));
        m_Skin = Child("Skin", root, "SkinnedMeshRenderer").QueryComponent<SkinnedMeshRenderer>();
        m_Skin->SetBones({PPtr<Transform>(&lower), PPtr<Transform>(&upper)});
        m_Skin->SetRootBone(PPtr<Transform>(&lower));
        m_Skin->SetMesh(&mesh);
        Orvane::Material* material =
            Orvane::Material::CreateMaterial(ShaderTesting::MakeCompiledShader(LoopTesting::UnlitColorShader(
                                                 "T/Arm", "", "ZTest LEqual ZWrite On Cull Off")),
                                             0);
        material->SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
        m_Skin->SetMaterial(material, 0);
        m_Skin->SetUpdateWhenOffscreen(true);

        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
        GenericClipFixture bend;
        bend.length = 0.5f;
        bend.curves.push_back({"Lower/Upper", 4, "", {{0.0f, 0.0f}, {0.5f, 90.0f}}});
        std::string error;
        EXPECT_TRUE(FillGenericClip(bend, clip, error)) << error;
        controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&clip));
        ControllerFixture machine;
        machine.states.push_back({"Bend", 0, 1.0f});
        EXPECT_TRUE(FillAndWakeAnimatorController(machine, controller, error)) << error;

        // A generic avatar over the arm's own hierarchy, read from the transforms as they stand.
        auto& avatar = *ObjectTransferTesting::Produce<Avatar>();
        EXPECT_EQ(AvatarBuilder::BuildAvatar(avatar, *m_Root, false, HumanDescription(), {kGeneric, true, false}), "");
        auto& animator = *static_cast<Animator*>(AddComponent(*m_Root, "Animator"));
        animator.SetAvatar(&avatar);
        animator.SetRuntimeAnimatorController(&controller);
        return animator;
    }

    // The arm skinned for the frame just played and drawn by an orthographic camera at the origin
    // looking along +z, two units high.
    std::vector<Pixel> Draw()
    {
        Orvane::GameObject& cameraObject = RenderablePixelTest::MakeOrthographicCamera().GetGameObject();
        Renderer::UpdateAllRenderersInternal(true);
        m_Skin->RendererBecameVisible();
        std::vector<SkinnedMeshRenderer*> processed;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &processed);
        EXPECT_EQ(processed.size(), 1u);
        GetRenderManager().RenderCameras(0);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        std::vector<Pixel> pixels = gpu.Read();
        DestroyObjectHighLevel(&cameraObject);
        return pixels;
    }
    // The pixel at (x, y) of the view, which spans -1..1 on both axes.
    static Pixel At(const std::vector<Pixel>& pixels, float x, float y)
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * kSize);
        const int py = static_cast<int>((y + 1.0f) * 0.5f * kSize);
        return pixels[static_cast<size_t>(py) * kSize + px];
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(1.0 / 30.0);
    }
    float UpperAngle() const
    {
        const Quaternionf q = m_Upper->GetLocalRotation();
        return 2.0f * std::atan2(q.z, q.w) * 180.0f / float(M_PI);
    }

    RealGfxDeviceGLES gpu;
    TorvikAnimation m_Animation;
    Orvane::GameObject* m_Root = nullptr;
    Transform* m_Upper = nullptr;
    SkinnedMeshRenderer* m_Skin = nullptr;
    Mesh* m_Mesh = nullptr;
    bool m_Started = false;
};

TEST_F(AnimatorPixelTest, TheArmBendsWhereTheClipPutsItWithItsBonesAndOptimisedAlike)
{
    Animator& animator = MakeArm();
    ASSERT_TRUE(animator.IsOptimizable());
    WarmUp();
    Frames(30);
    ASSERT_NEAR(UpperAngle(), 90.0f, 1e-2f) << "the clip's last key, held";
    const std::vector<Pixel> withBones = Draw();
    ASSERT_EQ(withBones.size(), size_t(kSize) * kSize);
    // The lower half stands upright; the upper half lies along -x from (0, 0.4).
    EXPECT_GT(At(withBones, 0.0f, 0.2f)[0], 200) << "lower half";
    EXPECT_GT(At(withBones, -0.3f, 0.4f)[0], 200) << "bent half";
    EXPECT_LT(At(withBones, 0.0f, 0.7f)[0], 50) << "nothing where the straight arm would be";
    EXPECT_LT(At(withBones, 0.3f, 0.4f)[0], 50) << "nothing where an arm bent the other way would be";

    AnimatorUtility::OptimizeTransformHierarchy(*m_Root, nullptr, 0);
    ASSERT_FALSE(animator.GetHasTransformHierarchy());
    EXPECT_EQ(FindRelativeTransformWithPath(m_Root->GetComponentTransform(), "Lower/Upper"), nullptr);
    EXPECT_TRUE(m_Skin->GetBones().empty()) << "the skin reads the animator's pose now";
    m_Upper = nullptr;
    // Optimising rebinds the animator, which starts its state over: the clip bends the arm again.
    Frames(30);
    const std::vector<Pixel> optimised = Draw();
    ASSERT_EQ(optimised.size(), withBones.size());
    int differing = 0;
    for (size_t i = 0; i < optimised.size(); ++i)
        for (int c = 0; c < 4; ++c)
            differing += std::abs(int(optimised[i][c]) - int(withBones[i][c])) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(At(optimised, -0.3f, 0.4f)[0], 200) << "bent half, from the animator's pose";
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace AnimatorSkinnedPixelTests
