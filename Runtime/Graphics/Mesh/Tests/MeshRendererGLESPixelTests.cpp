// A mesh renderer drawn for real: a game object with a mesh filter and a mesh renderer under an
// orthographic camera, through culling, the render node and the forward loop on Mesa, reads
// back its vertex colour exactly at the quad's centre and the clear colour outside it.
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshrendererpixeltests
{
using MeshRendererPixels = RenderablePixelTest;

TEST_F(MeshRendererPixels, AColouredQuadUnderACameraIsExactAtItsCentre)
{
    MakeCamera();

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

    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const auto at = [&pixels](int x, int y) { return pixels[size_t(y) * kSize + x]; };
    EXPECT_EQ(at(kSize / 2, kSize / 2), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(kSize / 2 + 8, kSize / 2 - 8), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(4, 4), (Pixel{0, 0, 0, 255})) << "outside the quad the clear colour";
    EXPECT_EQ(at(kSize - 4, kSize / 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace meshrendererpixeltests
