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
#include "Runtime/Shaders/ShaderPropertySheet.h"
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
    // With onRenderer the wind goes into the renderer's own sheet, as the tree renderers hand it,
    // instead of onto the material.
    std::vector<Pixel> Draw(float windQuality, const Vector4f& windVector, bool onRenderer = false)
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
        if (renderer == nullptr)
        {
            ADD_FAILURE() << "no renderer";
            return {};
        }
        // Time a quarter turn (the breath at its fullest), distance 0.5, height 1.9, exponent 1.
        const Vector4f global(std::numbers::pi_v<float> / 2.0f, 0.5f, 1.0f / 1.9f, 1.0f);
        if (onRenderer)
        {
            ShaderPropertySheet sheet(kMemRenderer);
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindVector"), windVector);
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindGlobal"), global);
            sheet.ComputeHash();
            renderer->CopyCustomPropertiesFrom(sheet);
            return RenderAndRead();
        }
        // The same vectors on the material: the program reads them by name either way.
        material->SetColor(Prismel::FastPropertyName("_ST_WindVector"),
                           ColorRGBAf(windVector.x, windVector.y, windVector.z, windVector.w));
        material->SetColor(Prismel::FastPropertyName("_ST_WindGlobal"),
                           ColorRGBAf(global.x, global.y, global.z, global.w));
        return RenderAndRead();
    }
    // Two trunks of one material side by side at x = -0.6 and 0.6, each with the wind in its own
    // sheet: the left one's blows along +x, the right one's along -x (strength in w).
    std::vector<Pixel> DrawPair(float strength)
    {
        std::vector<Pixel> none = Draw(1.0f, Vector4f(1, 0, 0, 0), true);
        if (none.empty())
            return none;
        Camera& camera = *m_Camera;
        camera.ClearIntermediateRenderers();
        Orvane::Material* material = Orvane::Material::CreateMaterial(
            MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-WindTree.shader")), 0);
        material->SetFloat(Prismel::FastPropertyName("_WindQuality"), 1.0f);
        const Vector4f global(std::numbers::pi_v<float> / 2.0f, 0.5f, 1.0f / 1.9f, 1.0f);
        for (float side : {-1.0f, 1.0f})
        {
            Matrix4x4f at;
            at.SetTranslate(Vector3f(0.6f * side, 0.0f, 0.0f));
            MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
                at, &TrunkMesh(), PPtr<Orvane::Material>(material), 0, 0, false, 0, &camera);
            if (renderer == nullptr)
            {
                ADD_FAILURE() << "no renderer";
                return {};
            }
            ShaderPropertySheet sheet(kMemRenderer);
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindVector"), Vector4f(-side, 0, 0, strength));
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindGlobal"), global);
            sheet.ComputeHash();
            renderer->CopyCustomPropertiesFrom(sheet);
        }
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

// A renderer of the camera's own list hands its sheet to the program as a scene renderer does:
// the wind it holds leans the trunk, and the material's own values do not stand in for it.
TEST_F(WindTreePixels, TheWindInTheRenderersOwnSheetReachesTheProgram)
{
    const std::vector<Pixel> blown = Draw(1.0f, Vector4f(1, 0, 0, 1), true);
    const std::vector<Pixel> against = Draw(1.0f, Vector4f(-1, 0, 0, 1), true);
    const std::vector<Pixel> still = Draw(1.0f, Vector4f(1, 0, 0, 0), true);
    EXPECT_TRUE(Drawn(blown, 0.44f, 1.7f));
    EXPECT_FALSE(Drawn(blown, 0.0f, 1.7f));
    EXPECT_TRUE(Drawn(against, -0.44f, 1.7f));
    EXPECT_FALSE(Drawn(against, 0.44f, 1.7f));
    EXPECT_TRUE(Drawn(still, 0.0f, 1.7f));
    EXPECT_FALSE(Drawn(still, 0.44f, 1.7f));
}

// Two renderers of the camera's list that share a material but not their sheets: each leans
// with its own wind, whether the loop draws them one by one or as a batch.
TEST_F(WindTreePixels, TwoRenderersOfOneMaterialLeanEachWithItsOwnSheet)
{
    const std::vector<Pixel> still = DrawPair(0.0f);
    const std::vector<Pixel> blown = DrawPair(1.0f);
    for (float side : {-1.0f, 1.0f})
    {
        SCOPED_TRACE(side);
        EXPECT_TRUE(Drawn(still, 0.6f * side, 1.7f));
        EXPECT_FALSE(Drawn(still, 0.15f * side, 1.7f));
        EXPECT_FALSE(Drawn(blown, 0.6f * side, 1.7f));
        EXPECT_TRUE(Drawn(blown, 0.15f * side, 1.7f)) << "each trunk leans towards the middle";
        EXPECT_TRUE(Drawn(blown, 0.6f * side, 0.1f));
    }
}
} // namespace
} // namespace WindTreeShaderPixelTests
