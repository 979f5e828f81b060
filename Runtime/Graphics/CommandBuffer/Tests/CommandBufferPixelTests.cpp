// A command buffer on Mesa: it takes a temporary texture, clears it, draws a mesh into it and
// blits it to the screen; the texture that was active before is active again afterwards.
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commandbufferpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
// Side of the square targets in pixels. The checks read columns 8 and 56 and rows 4, 32 and 60, so
// it must stay above 60, with the middle column between 8 and 56.
constexpr int kSize = RealGfxDeviceGLES::kSize;

// Writes plain green wherever the mesh covers, with culling and depth tests off, so the picture
// depends only on the shape. One source holds both stages, chosen by VERTEX and FRAGMENT.
const char* const kFlatShader = R"(Shader "T/Flat" {
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

// Shows whatever texture is bound as _MainTex. The default is white, a colour no check expects, so
// a source that was not bound fails the test.
const char* const kCopyShader = R"(Shader "T/Copy" {
Properties { _MainTex ("Source", 2D) = "white" {} }
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
out mediump vec2 uv;
void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
in mediump vec2 uv;
out lowp vec4 color;
void main() { color = texture(_MainTex, uv); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

inline void RegisterCommandBufferTestClasses()
{
    RegisterClass_Material();
}

// Runs the buffer on a real OpenGL ES device and reads the pixels back. A test creates its own
// buffer in the member, and TearDown gives it up.
class CommandBufferPixels : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the hook is already there when that runs.
        extraRegistration = &RegisterCommandBufferTestClasses;
        ShaderTest::SetUp();
        DynamicVBO::ResetForTests();
        RenderingCommandBuffer::ResetLoggedMessagesForTests();
        // The skip returns from SetUp at once, but googletest still calls TearDown, which
        // therefore looks at started first.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        started = true;
        RenderTextureMap::Initialize();
        // The cleanup comes before the init so that the test begins with a new pool of temporary
        // textures.
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        // With all three matrices at identity, mesh positions are clip-space positions: x from -1
        // to 0 covers the left half of the target.
        gpu.device->SetWorldMatrix(Matrix4x4f::identity);
        gpu.device->SetViewMatrix(Matrix4x4f::identity);
        gpu.device->SetProjectionMatrix(Matrix4x4f::identity);
    }
    void TearDown() override
    {
        if (started)
        {
            // Still null when a test stopped at an assertion before it created its buffer.
            if (buffer)
            {
                // The temporaries go back to the pool while the pool still exists, and before the
                // buffer that lists them is released.
                buffer->ReleaseTempRTs();
                buffer->Release(RenderingCommandBuffer::kMemLabel);
            }
            // No render texture may stay bound while the pool is emptied.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            // The blits made the copy material, which goes with this test's objects.
            ImageFilters::CleanupImageFilterGlobals();
        }
        // The base teardown comes before the texture map is cleaned up and the device stopped, so
        // both are still there while it runs.
        ShaderTest::TearDown();
        if (started)
            RenderTextureMap::Cleanup();
        gpu.Stop();
    }

    RealGfxDeviceGLES gpu;
    RenderingCommandBuffer* buffer = nullptr;
    // True once the context runs; the managers set up after that point are taken down only then.
    bool started = false;
};

// The screen starts red, the temporary is cleared to blue and its left half drawn green. Only a
// blit that copies the whole temporary leaves green on the left and blue on the right.
TEST_F(CommandBufferPixels, ATemporaryTextureIsClearedDrawnIntoAndBlitToTheScreen)
{
    Orvane::Material* flat = Orvane::Material::CreateMaterial(MakeShader(kFlatShader), 0);
    Orvane::Material* copy = Orvane::Material::CreateMaterial(MakeShader(kCopyShader), 0);
    ASSERT_TRUE(flat && copy);
    // The left half of clip space.
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[4] = {Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(-1, 1, 0)};
    mesh.SetVertices(p, 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(tris, 6, 0, kPrimitiveTriangles);

    // What is active before the buffer runs: a render texture of its own.
    auto* before =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    before->SetWidth(kSize);
    before->SetHeight(kSize);
    before->AwakeFromLoad(kDefaultAwakeFromLoad);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // Red is written by no command in the buffer, so red left at the end means the blit did not
    // reach the screen.
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // A texture other than the blit's destination, so finding it active afterwards shows a real
    // restore.
    ASSERT_TRUE(RenderTexture::SetActive(before, 0, -1, 0));

    buffer = RenderingCommandBuffer::Create();
    const Prismel::FastPropertyName temp("_CommandTemp");
    RenderTextureParam tempTarget;
    // The same index as in AddGetTempRT: the name is all that links the target to the texture
    // taken during the run.
    tempTarget.nameID = temp.index;
    RenderTextureParam screen; // instance 0, name -1: the screen
    buffer->AddGetTempRT(temp.index, kSize, kSize, kDepthFormatNone, kRTFormatARGB32, kTexFilterNearest, 0, 1);
    buffer->AddSetRenderTarget(tempTarget, 0, -1);
    // A clear acts on the current target, so it must follow the SetRenderTarget; before it, the
    // clear would hit the texture that was active.
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    buffer->AddDrawMesh(Matrix4x4f::identity, &mesh, flat, 0, 0, nullptr);
    buffer->AddBlitRenderTarget(tempTarget, screen, copy, 0);
    CapturedLog log;
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    // A target that names no texture would have logged a warning here.
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    EXPECT_EQ(RenderTexture::GetActive(), before);

    // The run left the other texture active, so the screen is selected again before reading.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    // The picture is the same in all rows, so it does not matter whether row 0 is the top or the
    // bottom.
    for (int y : {4, 32, 60})
    {
        EXPECT_EQ(pixels[size_t(y) * kSize + 8], (Pixel{0, 255, 0, 255})) << "left, row " << y;
        EXPECT_EQ(pixels[size_t(y) * kSize + 56], (Pixel{0, 0, 255, 255})) << "right, row " << y;
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
// A blit without a material copies through the engine's own copy shader; while that shader
// cannot be found it says so and draws nothing.
TEST_F(CommandBufferPixels, ABlitWithoutAMaterialCopiesThroughTheBuiltInCopyShader)
{
    Orvane::Material* flat = Orvane::Material::CreateMaterial(MakeShader(kFlatShader), 0);
    ASSERT_TRUE(flat);
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[4] = {Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(-1, 1, 0)};
    mesh.SetVertices(p, 4);
    const uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(tris, 6, 0, kPrimitiveTriangles);

    // Recorded once and replayed for both cases: the copy shader is looked up during the run, not
    // while recording.
    buffer = RenderingCommandBuffer::Create();
    const Prismel::FastPropertyName temp("_CommandTemp");
    RenderTextureParam tempTarget;
    tempTarget.nameID = temp.index;
    RenderTextureParam screen;
    buffer->AddGetTempRT(temp.index, kSize, kSize, kDepthFormatNone, kRTFormatARGB32, kTexFilterNearest, 0, 1);
    buffer->AddSetRenderTarget(tempTarget, 0, -1);
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    buffer->AddDrawMesh(Matrix4x4f::identity, &mesh, flat, 0, 0, nullptr);
    // The null material asks for the built-in copy.
    buffer->AddBlitRenderTarget(tempTarget, screen, nullptr, -1);

    struct Case
    {
        bool shaderKnown;
        Pixel left, right;
    };
    const Pixel red{255, 0, 0, 255};
    // The order matters: the shader stays registered once added, so the case without it must come
    // first.
    for (const Case& c : {Case{false, red, red}, Case{true, Pixel{0, 255, 0, 255}, Pixel{0, 0, 255, 255}}})
    {
        if (c.shaderKnown)
            mapper->AddShader(&MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-BlitCopy.shader")),
                              "Hidden/BlitCopy");
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        // Without a new red clear, the second case could not be told from what an earlier run
        // left.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        CapturedLog log;
        buffer->ExecuteCommandBuffer(GetDefaultPassContext());
        EXPECT_EQ(log.Contains("Unable to use Blit. Shader is not yet initialized!"), !c.shaderKnown) << log.Text();
        // Returns this run's temporary, so the next run does not add a second entry of the same
        // name to the list.
        buffer->ReleaseTempRTs();

        RenderTexture::SetActive(nullptr, 0, -1, 0);
        const std::vector<Pixel> pixels = gpu.Read();
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (int y : {4, 32, 60})
        {
            EXPECT_EQ(pixels[size_t(y) * kSize + 8], c.left) << "left, row " << y << ", shader " << c.shaderKnown;
            EXPECT_EQ(pixels[size_t(y) * kSize + 56], c.right) << "right, row " << y << ", shader " << c.shaderKnown;
        }
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace commandbufferpixeltests
