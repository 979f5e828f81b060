// Dynamic-buffer chunks on Mesa, read back in pixels: a quad chunk (converted to triangles)
// covers what two triangles of the same corners cover, in the device's own mode and in the
// ring mode, and two sub-draws of one chunk each land where their vertices say.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;

class DynamicVBOPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DynamicVBO::ResetForTests();
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        gpu.DisableDepthAndCulling();
        program = &gpu.FlatProgram();
        const float red[4] = {1, 0, 0, 1};
        values = RealGfxDeviceGLES::Values(*program, "_Color", red);
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = gpu.device->GetVertexDeclaration(layout);
    }
    void TearDown() override
    {
        gpu.Stop();
        DynamicVBO::ResetForTests();
    }

    void Clear() { gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); }

    // Writes the corners as one chunk of the primitive and draws it (whole, or by params).
    void DrawChunk(DynamicVBO& vbo, GfxPrimitiveType primitive, const std::vector<float>& corners,
                   const std::vector<DynamicVBO::DrawParams>& params = {})
    {
        const uint32_t vertices = static_cast<uint32_t>(corners.size() / 3);
        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo.GetChunk(12, vertices, 0, primitive, handle));
        std::memcpy(handle.vbPtr, corners.data(), corners.size() * 4);
        vbo.ReleaseChunk(handle, vertices, 0);
        gpu.device->SetShaders(program->program.get(), &program->params, values.data());
        vbo.DrawChunk(handle, program->channels, 1u << kShaderChannelVertex, declaration,
                      params.empty() ? nullptr : params.data(), static_cast<int>(params.size()));
    }

    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[size_t(y) * kSize + x]; }

    RealGfxDeviceGLES gpu;
    RealGfxDeviceGLES::Program* program = nullptr;
    std::vector<unsigned char> values;
    VertexDeclaration* declaration = nullptr;
};

// A rectangle [-0.5, 0.5]^2 as a quad (corners around) and as a triangle strip.
const std::vector<float> kQuad = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
const std::vector<float> kStrip = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};

TEST_F(DynamicVBOPixels, AQuadChunkCoversWhatItsTrianglesCoverInBothModes)
{
    gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
    Clear();
    gpu.DrawStrip(*program, std::array<float, 4>{1, 0, 0, 1}.data(), kStrip);
    const std::vector<Pixel> reference = gpu.Read();
    ASSERT_EQ(At(reference, kSize / 2, kSize / 2), (Pixel{255, 0, 0, 255}));
    ASSERT_EQ(At(reference, 2, 2), (Pixel{0, 0, 0, 255}));

    std::unique_ptr<GenericDynamicVBO> ring =
        std::make_unique<GenericDynamicVBO>(*gpu.device, kGfxBufferModeCircular, 1024 * 1024, 64 * 1024);
    DynamicVBO* modes[] = {&gpu.device->GetDynamicVBO(), ring.get()};
    for (DynamicVBO* vbo : modes)
    {
        SCOPED_TRACE(vbo == ring.get() ? "ring mode" : "device mode");
        Clear();
        DrawChunk(*vbo, kPrimitiveQuads, kQuad);
        const std::vector<Pixel> pixels = gpu.Read();
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(pixels, reference);
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    gpu.device->DeleteDynamicVBO();
    ring.reset();
}

TEST_F(DynamicVBOPixels, TwoSubDrawsOfOneChunkDrawTheirOwnVertices)
{
    // Left half and right half of the target as two strips in one chunk, after another chunk in
    // the same ring buffer, so the sub-draws start past the buffer's beginning.
    GenericDynamicVBO ring(*gpu.device, kGfxBufferModeCircular, 64 * 1024, 64 * 1024);
    Clear();
    DrawChunk(ring, kPrimitiveTriangles, {-1, -1, 5, -1, -1, 5, -1, -1, 5}); // outside the view
    const std::vector<float> halves = {-1,   -1, 0, -0.1f, -1, 0, -1,   1, 0, -0.1f, 1, 0,
                                       0.1f, -1, 0, 1,     -1, 0, 0.1f, 1, 0, 1,     1, 0};
    DrawChunk(ring, kPrimitiveTriangleStrip, halves, {{12, 0, 4, 0, 0}, {12, 4 * 12, 4, 0, 0}});
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 32, 32), (Pixel{0, 0, 0, 255})) << "the gap between the halves stays clear";
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace
