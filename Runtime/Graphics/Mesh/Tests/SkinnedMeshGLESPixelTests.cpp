// A two-bone bar bent a quarter turn, skinned on CPU geometry jobs and by transform feedback,
// drawn through a camera on Mesa: both leave the same pixels, and the bend shows in them.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedBarMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace SkinnedMeshPixelTesting
{
class SkinnedMeshGLES : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        if (IsSkipped())
            return;
        settings = static_cast<PlayerSettings*>(
            Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        RenderablePixelTest::TearDown();
    }

    // The bar at z 5, its upper bone turned a quarter about z (the top points along -x), skinned
    // for one frame on the path asked for, then drawn by the camera.
    std::vector<Pixel> DrawBentBar(bool onGPU)
    {
        settings->SetGPUSkinning(onGPU);
        Orvane::GameObject* camera = &MakeCamera().GetGameObject();
        Shader& shader = MakeShader(LoopTesting::UnlitColorShader("T/Skin", "", "ZTest LEqual ZWrite On Cull Off"));
        Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 0);
        material->SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
        Orvane::GameObject& go = CreateGameObject("bar", "Transform", "SkinnedMeshRenderer", nullptr);
        go.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
        auto* renderer = go.QueryComponent<SkinnedMeshRenderer>();
        Transform& bone0 = CreateGameObject("b0", "Transform", nullptr).GetComponentTransform();
        Transform& bone1 = CreateGameObject("b1", "Transform", nullptr).GetComponentTransform();
        bone0.SetPosition(Vector3f(0, 0, 5));
        bone1.SetPosition(Vector3f(0, 0.4f, 5));
        bone1.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));
        renderer->SetBones({PPtr<Transform>(&bone0), PPtr<Transform>(&bone1)});
        renderer->SetMesh(&SkinnedBarTesting::MakeSkinnedBar(SkinnedBarTesting::ArmShape()));
        renderer->SetMaterial(material, 0);
        renderer->SetUpdateWhenOffscreen(true);
        Renderer::UpdateAllRenderersInternal(true);
        renderer->RendererBecameVisible();
        std::vector<SkinnedMeshRenderer*> processed;
        const int skinnedBefore = gpu.device->GetStats().gpuSkinnedVertices;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &processed);
        EXPECT_EQ(1u, processed.size());
        // Only the GPU path counts its vertices in the device's skinning statistics.
        EXPECT_EQ(onGPU ? static_cast<int>(renderer->GetCachedMesh()->GetVertexCount()) : 0,
                  gpu.device->GetStats().gpuSkinnedVertices - skinnedBefore);
        EXPECT_EQ(onGPU, renderer->GetSkinnedVertexBuffer() != nullptr &&
                             renderer->GetSkinnedVertexBuffer()->GetMode() == kGfxBufferModeStreamOutput);
        std::vector<Pixel> pixels = RenderAndRead();
        // The next draw starts from an empty scene.
        for (Orvane::GameObject* made : {&go, &bone0.GetGameObject(), &bone1.GetGameObject(), camera})
            DestroyObjectHighLevel(made);
        Renderer::UpdateAllRenderersInternal(true);
        return pixels;
    }
    static Pixel At(const std::vector<Pixel>& pixels, float x, float y)
    {
        // The view spans -1..1 on both axes.
        const int px = static_cast<int>((x + 1.0f) * 0.5f * kSize);
        const int py = static_cast<int>((y + 1.0f) * 0.5f * kSize);
        return pixels[static_cast<size_t>(py) * kSize + px];
    }

    PlayerSettings* settings = nullptr;
};

TEST_F(SkinnedMeshGLES, TheBentBarReadsTheSameFromCPUJobsAndTransformFeedback)
{
    GPUSkinPoseBuffer* probe = gpu.device->CreateGPUSkinPoseBuffer();
    if (probe == nullptr)
        GTEST_SKIP() << "no transform feedback";
    gpu.device->DeleteGPUSkinPoseBuffer(probe);
    const std::vector<Pixel> cpu = DrawBentBar(false);
    const std::vector<Pixel> feedback = DrawBentBar(true);
    ASSERT_EQ(cpu.size(), feedback.size());
    ASSERT_EQ(size_t(kSize) * kSize, cpu.size());
    // The lower half stands upright; the upper half lies along -x from (0, 0.4).
    EXPECT_GT(At(cpu, 0.0f, 0.2f)[0], 200) << "lower half";
    EXPECT_GT(At(cpu, -0.3f, 0.4f)[0], 200) << "bent half";
    EXPECT_LT(At(cpu, 0.0f, 0.7f)[0], 50) << "nothing where the straight bar would be";
    int differing = 0;
    for (size_t i = 0; i < cpu.size(); ++i)
        for (int c = 0; c < 4; ++c)
            differing += std::abs(int(cpu[i][c]) - int(feedback[i][c])) > 1 ? 1 : 0;
    EXPECT_EQ(0, differing);
}
} // namespace SkinnedMeshPixelTesting
