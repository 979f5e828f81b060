// A mesh renderer drawn for real: a game object with a mesh filter and a mesh renderer under an
// orthographic camera, through culling, the render node and the forward loop on Mesa, reads
// back its vertex colour exactly at the quad's centre and the clear colour outside it.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshrendererpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;

class MeshRendererPixels : public ShaderTesting::ShaderTest
{
protected:
    MeshRendererPixels() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        Orvane::DestroyRendererSceneForTests();
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        started = true;
        RenderTextureMap::Initialize();
        screen.width = kSize;
        screen.height = kSize;
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        if (started)
            RenderTexture::SetActive(nullptr, 0, -1, 0);
        SetScreenManager(nullptr);
        Orvane::DestroyRendererSceneForTests();
        ShaderTest::TearDown();
        gpu.Stop();
        if (started)
            RenderTextureMap::Cleanup();
    }

    RealGfxDeviceGLES gpu;
    RecordingScreenManager screen;
    bool started = false;
};

TEST_F(MeshRendererPixels, AColouredQuadUnderACameraIsExactAtItsCentre)
{
    Orvane::GameObject& cameraObject = CreateGameObject("cam", "Transform", "Camera", nullptr);
    Camera& camera = *static_cast<Camera*>(cameraObject.QueryComponentExactTypeImplementation(Camera::kClassID));
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    camera.SetNear(0.1f);
    camera.SetFar(100.0f);

    // The middle half of the view, five units in front of the camera.
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                           Vector3f(-0.5f, 0.5f, 0)};
    const ColorRGBA32 c[4] = {ColorRGBA32(255, 128, 0, 255), ColorRGBA32(255, 128, 0, 255),
                              ColorRGBA32(255, 128, 0, 255), ColorRGBA32(255, 128, 0, 255)};
    mesh.SetVertices(p, 4);
    mesh.SetColors(c, 4);
    const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Orvane::GameObject& go = CreateGameObject("quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
    static_cast<MeshFilter*>(go.QueryComponentExactTypeImplementation(MeshFilter::kClassID))->SetSharedMesh(&mesh);
    auto& renderer = *static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    Shader& shader = MakeShader(LoopTesting::VertexColorShader("T/VertexColor", "", "ZTest LEqual ZWrite On Cull Off"));
    renderer.SetMaterial(Orvane::Material::CreateMaterial(shader, 0), 0);
    Renderer::UpdateAllRenderersInternal(true);
    ASSERT_TRUE(renderer.IsInScene());

    GetRenderManager().RenderCameras(0);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const auto at = [&pixels](int x, int y) { return pixels[size_t(y) * kSize + x]; };
    EXPECT_EQ(at(kSize / 2, kSize / 2), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(kSize / 2 + 8, kSize / 2 - 8), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(4, 4), (Pixel{0, 0, 0, 255})) << "outside the quad the clear colour";
    EXPECT_EQ(at(kSize - 4, kSize / 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace meshrendererpixeltests
