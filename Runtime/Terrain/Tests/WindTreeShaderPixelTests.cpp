// The samples' wind tree shader drawn for real on Mesa: a tall thin quad standing at the origin
// leans with the wind handed in the tree's "_ST_Wind*" vectors, its top more than its foot, and
// stands still without wind or with a material whose "_WindQuality" is 0.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

namespace WindTreeShaderPixelTests
{
namespace
{
class WindTreePixels : public RenderablePixelTest
{
protected:
    // x -0.15..0.15, y 0..1.9 at z = 0.
    static Mesh& TrunkMesh() { return TerrainTesting::MakeUprightQuadMesh(0.15f, 0.0f, 1.9f); }
    // One frame of the trunk under the wind given (strength in w), seen from 5 units before it
    // by an orthographic view two units high whose bottom row is the trunk's foot.
    std::vector<Pixel> Draw(float windQuality, const Vector4f& windVector)
    {
        if (m_Camera == nullptr)
        {
            m_Camera = &MakeCamera();
            m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
            m_Camera->GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 1, -5));
            m_Camera->GetGameObject().GetComponentTransform().SetRotation(Quaternionf::identity);
        }
        Camera& camera = *m_Camera;
        camera.ClearIntermediateRenderers();
        Orvane::Material* material = Orvane::Material::CreateMaterial(
            MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-WindTree.shader")), 0);
        material->SetFloat(Prismel::FastPropertyName("_WindQuality"), windQuality);
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
            Matrix4x4f::identity, &TrunkMesh(), PPtr<Orvane::Material>(material), 0, 0, false, 0, &camera);
        EXPECT_NE(renderer, nullptr);
        // The wind's vectors as the tree's sheet holds them, set on the material: the program reads
        // them by name either way.
        material->SetColor(Prismel::FastPropertyName("_ST_WindVector"),
                           ColorRGBAf(windVector.x, windVector.y, windVector.z, windVector.w));
        // Time a quarter turn (the breath at its fullest), distance 0.5, height 1.9, exponent 1.
        material->SetColor(Prismel::FastPropertyName("_ST_WindGlobal"),
                           ColorRGBAf(std::numbers::pi_v<float> / 2.0f, 0.5f, 1.0f / 1.9f, 1.0f));
        return RenderAndRead();
    }
    static bool Drawn(const std::vector<Pixel>& pixels, float worldX, float worldY)
    {
        const int x = int((worldX + 1.0f) * 0.5f * float(kSize));
        const int y = int(worldY * 0.5f * float(kSize));
        return !Near(At(pixels, x, y), Pixel{0, 0, 255, 255}, 8);
    }

    Camera* m_Camera = nullptr;
};

TEST_F(WindTreePixels, TheTrunkLeansWithTheWindByItsHeight)
{
    const std::vector<Pixel> still = Draw(1.0f, Vector4f(1, 0, 0, 0));
    const std::vector<Pixel> blown = Draw(1.0f, Vector4f(1, 0, 0, 1));
    const std::vector<Pixel> off = Draw(0.0f, Vector4f(1, 0, 0, 1));
    const std::vector<Pixel> against = Draw(1.0f, Vector4f(-1, 0, 0, 1));

    // At 1.7 high the lean is 0.5 * 1.7 / 1.9 = 0.45 along the wind.
    for (const std::vector<Pixel>* upright : {&still, &off})
    {
        EXPECT_TRUE(Drawn(*upright, 0.0f, 1.7f));
        EXPECT_FALSE(Drawn(*upright, 0.44f, 1.7f));
        EXPECT_FALSE(Drawn(*upright, -0.44f, 1.7f));
    }
    EXPECT_TRUE(Drawn(blown, 0.44f, 1.7f));
    EXPECT_FALSE(Drawn(blown, 0.0f, 1.7f));
    EXPECT_TRUE(Drawn(against, -0.44f, 1.7f));
    EXPECT_FALSE(Drawn(against, 0.44f, 1.7f));
    // The foot hardly moves: 0.03 at 0.1 high.
    for (const std::vector<Pixel>* frame : {&still, &blown, &off, &against})
        EXPECT_TRUE(Drawn(*frame, 0.0f, 0.1f));
}
} // namespace
} // namespace WindTreeShaderPixelTests
