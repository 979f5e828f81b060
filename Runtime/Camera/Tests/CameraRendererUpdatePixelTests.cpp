// A renderer enabled after the frame's renderer update joins the scene before the next cull: one
// enabled by a camera's pre-cull message, or before a scripted render, is drawn in that render,
// read back through the GLES device.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace CameraRendererUpdatePixelTests
{
namespace
{
void RegisterMaterialAndProbe()
{
    RegisterClass_Material();
    RegisterInitializeClassCallback(CameraMessageProbe::kClassID, &CameraMessageProbe::RegisterClass,
                                    &CameraMessageProbe::InitializeClass, nullptr, nullptr);
}

class CameraRendererUpdatePixels : public RenderablePixelTest
{
protected:
    CameraRendererUpdatePixels() { extraRegistration = &RegisterMaterialAndProbe; }
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        CameraMessageProbe::Journal().clear();
        CameraMessageProbe::Hook() = nullptr;
    }
    void TearDown() override
    {
        CameraMessageProbe::Hook() = nullptr;
        RenderablePixelTest::TearDown();
    }

    // An orange quad over the middle half of the view, five units ahead, its renderer disabled
    // and already out of the renderers' update queue.
    MeshRenderer& AddDisabledQuad()
    {
        MeshRenderer& renderer = AddVertexColorMeshRenderer(MakeOrangeQuadMesh());
        renderer.SetEnabled(false);
        Renderer::UpdateAllRenderersInternal(true);
        EXPECT_FALSE(renderer.IsInScene());
        return renderer;
    }
    // The fixture's camera, its game object also carrying the message probe.
    Camera& MakeProbedCamera()
    {
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "CameraMessageProbe", "Camera", nullptr);
        Camera& camera = *go.QueryComponent<Camera>();
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.1f);
        camera.SetFar(100.0f);
        return camera;
    }
    static bool QuadDrawn(const std::vector<Pixel>& pixels)
    {
        return pixels.size() == size_t(kSize) * kSize && At(pixels, kSize / 2, kSize / 2) == Pixel{255, 128, 0, 255} &&
               At(pixels, 4, 4) == Pixel{0, 0, 0, 255};
    }
};

TEST_F(CameraRendererUpdatePixels, ARendererEnabledInThePreCullMessageIsDrawnInThatRender)
{
    MakeProbedCamera();
    MeshRenderer& quad = AddDisabledQuad();
    CameraMessageProbe::Hook() = [&quad](Camera&, const std::string& message)
    {
        if (message == "OnPreCull")
            quad.SetEnabled(true);
    };
    const std::vector<Pixel> pixels = RenderAndRead();
    EXPECT_TRUE(QuadDrawn(pixels)) << "centre " << Text(At(pixels, kSize / 2, kSize / 2));
    EXPECT_TRUE(quad.IsInScene());
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(CameraRendererUpdatePixels, ARendererEnabledBeforeAScriptedRenderIsDrawnByIt)
{
    Camera& camera = MakeCamera();
    MeshRenderer& quad = AddDisabledQuad();
    quad.SetEnabled(true);
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_TRUE(QuadDrawn(pixels)) << "centre " << Text(At(pixels, kSize / 2, kSize / 2));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// The render manager's update is the frame's: it adds the queued renderers, including those
// held over for the next frame.
TEST_F(CameraRendererUpdatePixels, TheRenderManagersUpdateAddsQueuedRenderers)
{
    MakeCamera();
    MeshRenderer& quad = AddDisabledQuad();
    quad.SetEnabled(true);
    ASSERT_FALSE(quad.IsInScene());
    GetRenderManager().UpdateAllRenderers();
    EXPECT_TRUE(quad.IsInScene());
}
} // namespace
} // namespace CameraRendererUpdatePixelTests
