// Shader assets on Mesa: a shader whose programs the driver refuses draws with the error
// shader, read back in pixels.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shaderassetpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;

// Adds a real OpenGL ES 3 device to the shader fixture, so that passes can be applied, drawn and
// read back.
class ShaderAssetPixels : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        // A skip in SetUp keeps the test body from running, but gtest still calls TearDown, so
        // Stop is also reached after a Start that returned false.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
    }
    void TearDown() override
    {
        // The reverse of SetUp: the shader fixture is taken down while the device still runs.
        ShaderTest::TearDown();
        gpu.Stop();
    }

    // Applies the pass and draws a quad over the middle half of the target.
    void DrawQuad(Prismel::Pass& pass, Shader& shader)
    {
        // The returned channel assignment is needed by the draw call below. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        const ChannelAssigns* channels = pass.ApplyPass(0, nullptr, GetDefaultPassContext(), &shader, 0);
        ASSERT_NE(channels, nullptr);
        // Four corners in strip order: lower left, lower right, upper left, upper right. Clip
        // space runs from -1 to 1, so 0.5 on either side covers half of each axis.
        const float corners[] = {-0.5f, -0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
        auto buffer = std::unique_ptr<GfxBuffer>(gpu.device->CreateVertexBuffer());
        gpu.device->UpdateBuffer(buffer.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners),
                                 corners, 0);
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        VertexStreamSource stream;
        stream.buffer = buffer.get();
        stream.stride = 3 * sizeof(float);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        gpu.device->DrawBuffers(nullptr, &stream, 1, &range, 1, gpu.device->GetVertexDeclaration(layout), *channels);
        // The buffer is handed to the device wrapper so that it outlives this function and still
        // exists when the pixels are read.
        gpu.quads.push_back(std::move(buffer));
    }

    // Reads the whole target on each call and picks one pixel from rows of kSize. An empty read
    // gives a default Pixel instead of an index past the end.
    Pixel At(int x, int y)
    {
        const std::vector<Pixel> pixels = gpu.Read();
        return pixels.empty() ? Pixel{} : pixels[static_cast<size_t>(y) * RealGfxDeviceGLES::kSize + x];
    }

    RealGfxDeviceGLES gpu;
};

// A fragment stage the GLSL compiler refuses (an undeclared name).
const char* const kBrokenShader = R"(Shader "T/Broken" {
SubShader { Pass { Cull Off ZTest Always
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = undeclaredColour; }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

TEST_F(ShaderAssetPixels, AShaderWhoseProgramsTheDriverRefusesDrawsMagentaAndSaysSoOnce)
{
    // The error shader has to exist before the broken one is made, because the broken one takes
    // over its runtime shader when its programs are refused.
    Shader& error = InstallErrorShader();
    ASSERT_NE(error.GetPrismelShader(), nullptr);
    // Capturing starts after the error shader is installed, so the count below covers the broken
    // shader alone.
    CapturedLog log;
    Shader& broken = MakeShader(kBrokenShader);
    EXPECT_FALSE(broken.IsSupported());
    ASSERT_EQ(broken.GetPrismelShader(), error.GetPrismelShader());
    EXPECT_EQ(log.Count("Unsupported: 'T/Broken' - Setting to default shader."), 1u) << log.Text();

    // Opaque black gives the pixels outside the quad a known value for the last check.
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Prismel::Pass* pass = broken.GetPrismelShader()->GetPass(0);
    ASSERT_NE(pass, nullptr);
    // The pass belongs to the error shader, while the shader handed along is the broken one, as
    // when an object is drawn with it.
    DrawQuad(*pass, broken);
    EXPECT_EQ(At(32, 32), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(At(2, 2), (Pixel{0, 0, 0, 255}));
}
} // namespace shaderassetpixeltests
