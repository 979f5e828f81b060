// Meshes drawn from their device buffers on Mesa, read back in pixels: a quads mesh draws from
// the triangle form its upload added, exactly as its triangle-list twin does.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshuploadpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
// The read-back is treated as kSize rows of kSize pixels. The square fills the middle half of each
// axis, so the fixed positions used below, 17 and 46 inside it and 4 and 60 outside, depend on
// this size.
constexpr int kSize = RealGfxDeviceGLES::kSize;

// Both stages live in the one source under vp, split by the VERTEX and FRAGMENT blocks. With
// culling off and a depth test that passes regardless, neither winding nor depth can hide a
// triangle, and each pixel shows the plain interpolated vertex colour.
const char* const kVertexColorShader = R"(Shader "T/MeshVertexColor" {
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "color" Color
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { xlv_COLOR = _glesColor; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 color;
void main() { color = xlv_COLOR; }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

class MeshUploadPixels : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        // A skip leaves the test body unrun, but TearDown still follows, so Stop is also called
        // after a failed Start.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        // With three identity matrices the mesh positions are already clip coordinates: -0.5 to
        // 0.5 runs from a quarter to three quarters of the target.
        gpu.device->SetWorldMatrix(Matrix4x4f::identity);
        gpu.device->SetViewMatrix(Matrix4x4f::identity);
        gpu.device->SetProjectionMatrix(Matrix4x4f::identity);
    }
    void TearDown() override
    {
        ShaderTest::TearDown();
        gpu.Stop();
    }

    const ChannelAssigns* ApplyVertexColor()
    {
        // Made on first use and kept, so a second draw in the same test reuses it.
        if (!shader)
            shader = &MakeShader(kVertexColorShader);
        Prismel::Pass* pass = shader->GetPrismelShader()->GetPass(0);
        return pass ? pass->ApplyPass(0, nullptr, GetDefaultPassContext(), shader, 0) : nullptr;
    }

    // The square [-0.5, 0.5]² with a colour per corner, as one quad or two triangles.
    static Mesh& Square(GfxPrimitiveType topology, const ColorRGBA32 (&colors)[4])
    {
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f p[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                               Vector3f(-0.5f, 0.5f, 0)};
        mesh.SetVertices(p, 4);
        mesh.SetColors(colors, 4);
        if (topology == kPrimitiveQuads)
        {
            const uint16_t q[4] = {0, 1, 2, 3};
            mesh.SetIndices(q, 4, 0, kPrimitiveQuads);
        }
        else
        {
            // Split along the 0-2 diagonal, which has to match the split of the quad: the other
            // diagonal would interpolate different colours between the same corners.
            const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
            mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
        }
        return mesh;
    }

    std::vector<Pixel> DrawAndRead(Mesh& mesh)
    {
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const ChannelAssigns* channels = ApplyVertexColor();
        // An empty vector stands for a pass that was missing or did not apply; the tests check for
        // it before trusting any pixel.
        if (channels == nullptr)
            return {};
        DrawUtil::DrawMeshRaw(*channels, mesh, 0);
        return gpu.Read();
    }
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels.empty() ? Pixel{} : pixels[static_cast<size_t>(y) * kSize + x];
    }

    RealGfxDeviceGLES gpu;
    Shader* shader = nullptr;
};

TEST_F(MeshUploadPixels, AQuadsMeshDrawsFromItsDeviceBuffersExactlyAtItsCentre)
{
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    Mesh& mesh = Square(kPrimitiveQuads, red);
    const std::vector<Pixel> pixels = DrawAndRead(mesh);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), (Pixel{255, 0, 0, 255}));
    // These four positions sit just inside the corners. Whichever way the rows run, two lie along
    // the shared diagonal and the other two in different triangles, so a lost triangle leaves one
    // of them black.
    EXPECT_EQ(At(pixels, 17, 17), (Pixel{255, 0, 0, 255})) << "both triangles of the quad are drawn";
    EXPECT_EQ(At(pixels, 46, 17), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 46, 46), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 17, 46), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 4, 4), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 60, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(MeshUploadPixels, AQuadsMeshAndItsTriangleTwinGiveTheSamePixels)
{
    const ColorRGBA32 corners[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                    ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    const std::vector<Pixel> quads = DrawAndRead(Square(kPrimitiveQuads, corners));
    const std::vector<Pixel> triangles = DrawAndRead(Square(kPrimitiveTriangles, corners));
    // Without this size check two failed draws would compare equal as empty vectors.
    ASSERT_EQ(quads.size(), size_t(kSize * kSize));
    int covered = 0;
    // Corner weights add up to one and each corner has a full channel, so no covered pixel can be
    // mistaken for the black background.
    for (const Pixel& p : triangles)
        covered += (p[0] | p[1] | p[2]) != 0;
    EXPECT_EQ(covered, kSize * kSize / 4);
    EXPECT_EQ(quads, triangles);
}
} // namespace meshuploadpixeltests
