// The threaded client in front of the OpenGL ES device on Mesa: the worker thread takes the
// context, and what it clears reads back as the device cleared directly.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/Tests/ClientOverRealGLES.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ClientDeviceRealGLESTests
{
constexpr int kSize = RealGfxDeviceGLES::kSize;

void ClearTo(GfxDevice& device, const ColorRGBAf& color)
{
    device.SetViewport(RectInt(0, 0, kSize, kSize));
    device.Clear(kGfxClearAll, color, 1.0f, 0);
}

std::vector<uint8_t> Read(GfxDeviceGLES& device)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
    ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
    return pixels;
}

class ClientDeviceRealGLES : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
};

TEST_P(ClientDeviceRealGLES, AClearThroughTheWorkerReadsBackAsTheDirectClear)
{
    RealGfxDeviceGLES gpu;
    if (!gpu.Start(GetParam()))
        GTEST_SKIP() << "no context of level " << GetParam();
    const ColorRGBAf blue(0.0f, 0.25f, 1.0f, 1.0f);
    ClearTo(*gpu.device, blue);
    const std::vector<uint8_t> direct = Read(*gpu.device);
    ClearTo(*gpu.device, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));

    ClientOverRealGLES handed(gpu, RealGfxDeviceGLES::RendererFor(GetParam()));
    GfxDeviceGLES* real = handed.real;
    std::unique_ptr<GfxDevice>& client = handed.client;
    ASSERT_NE(client, nullptr);
    ClearTo(*client, blue);
    // The context comes to this thread for the readback and goes back to the worker after.
    client->AcquireThreadOwnership();
    const std::vector<uint8_t> threaded = Read(*real);
    client->ReleaseThreadOwnership();
    EXPECT_EQ(threaded, direct);
    EXPECT_EQ(threaded[0], 0);
    EXPECT_EQ(threaded[2], 255);
    ClearTo(*client, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    client->FinishRendering();
    client->AcquireThreadOwnership();
    EXPECT_EQ(Read(*real)[1], 255);
    client->ReleaseThreadOwnership();
}

// Two render textures: the first cleared blue with its left half red (a scissored clear),
// the middle of it drawn into the second as a textured quad (the grab samples the first),
// and the second read back.
std::vector<uint8_t> GrabThroughATexturedQuad(GfxDevice& device, uint32_t firstID)
{
    RenderSurfaceBase* source =
        device.CreateRenderColorSurface(TextureID(firstID), kSize, kSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceBase* destination =
        device.CreateRenderColorSurface(TextureID(firstID + 1), kSize / 2, kSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = source;
    setup.depth = device.GetBackBufferDepthSurface();
    device.SetRenderTargets(setup);
    ClearTo(device, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    device.SetScissorRect(RectInt(0, 0, kSize / 2, kSize));
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();
    device.GrabIntoRenderTexture(destination, nullptr, kSize / 4, 0, kSize / 2, kSize);
    setup.color[0] = destination;
    device.SetRenderTargets(setup);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize / 2) * kSize * 4, 0);
    ImageReference image(kSize / 2, kSize, kSize / 2 * 4, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize / 2, kSize, 0, 0));
    setup.color[0] = device.GetBackBufferColorSurface();
    device.SetRenderTargets(setup);
    device.DestroyRenderSurface(destination);
    device.DestroyRenderSurface(source);
    return pixels;
}

TEST_P(ClientDeviceRealGLES, RenderTexturesAndATexturedQuadThroughTheWorkerGiveTheDirectPixels)
{
    RealGfxDeviceGLES gpu;
    if (!gpu.Start(GetParam()))
        GTEST_SKIP() << "no context of level " << GetParam();
    const std::vector<uint8_t> direct = GrabThroughATexturedQuad(*gpu.device, 701);
    ASSERT_EQ(direct.size(), static_cast<size_t>(kSize / 2) * kSize * 4);
    // The quad's left half came from the red half, its right half from the blue one.
    const auto at = [](const std::vector<uint8_t>& p, int x, int y)
    { return &p[(static_cast<size_t>(y) * (kSize / 2) + x) * 4]; };
    EXPECT_EQ(at(direct, 2, 10)[0], 255);
    EXPECT_EQ(at(direct, 29, 10)[2], 255);

    ClientOverRealGLES handed(gpu, RealGfxDeviceGLES::RendererFor(GetParam()));
    std::unique_ptr<GfxDevice>& client = handed.client;
    ASSERT_NE(client, nullptr);
    const std::vector<uint8_t> threaded = GrabThroughATexturedQuad(*client, 711);
    EXPECT_EQ(threaded, direct);
    client->FinishRendering();
}

// A 2 x 2 texture of four colours stretched over the whole target with nearest sampling: a
// program made from text and applied as a pass applies it, the texture bound after it, a strip
// of positions and texture coordinates, all through the device's interface; the target read
// back. With `chunk` the corners are one quad of a dynamic-VBO chunk instead of a strip in a
// buffer of their own.
std::vector<uint8_t> DrawTexturedQuad(GfxDevice& device, GfxDeviceLevelGL level, bool chunk = false)
{
    const std::string source =
        level == kGfxLevelES2
            ? "#version 100\nuniform sampler2D _MainTex;\nvarying highp vec2 uv;\n"
              "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
              "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
              "#ifdef FRAGMENT\nvoid main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n"
            : "#version 300 es\nuniform highp sampler2D _MainTex;\n"
              "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nout highp vec2 uv;\n"
              "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
              "#ifdef FRAGMENT\nin highp vec2 uv;\nout highp vec4 color;\n"
              "void main() { color = texture(_MainTex, uv); }\n#endif\n";
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    auto program =
        std::make_unique<Prismel::SubProgram>(level == kGfxLevelES2 ? kShaderGpuProgramGLES : kShaderGpuProgramGLES3,
                                              std::vector<uint8_t>(source.begin(), source.end()), nullptr);
    program->EnsureCompiled();
    EXPECT_NE(program->GetGpuProgram(), nullptr);

    const TextureID texture = device.CreateTextureID();
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    device.UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0,
                           kTexColorSpaceLinear);
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false, kTexColorSpaceLinear,
                            kShadowSamplingNone);

    GfxDepthState noDepth;
    noDepth.depthFunc = kFuncDisabled;
    noDepth.depthWrite = 0;
    device.SetDepthState(device.CreateDepthState(noDepth));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()));
    ClearTo(device, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));

    ShaderPropertySheet properties;
    Prismel::SubProgram* programs[kShaderTypeCount] = {nullptr, program.get()};
    // As a pass applies its programs: packed values for a device that takes them, the
    // sub-programs and sheets for one that packs them itself (the client).
    std::vector<uint8_t> packed;
    if (device.IsThreadable())
    {
        GpuProgram* gpuPrograms[kShaderTypeCount];
        const GpuProgramParameters* params[kShaderTypeCount];
        const uint8_t* values[kShaderTypeCount];
        GraphicsHelper::PrepareShaderParameterBuffer(packed, gpuPrograms, params, values, programs, &properties,
                                                     nullptr);
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(gpuPrograms, params, values);
    }
    else
        device.SetShadersMainThread(programs, &properties, nullptr);
    // The pass binds the textures of its programs after them.
    GfxTextureParam bound;
    bound.textureIndex = 0;
    bound.texture = texture;
    device.SetTextures(kShaderFragment, 1, &bound);

    // Positions (x, y, z) and texture coordinates (u, v) of a strip over the whole target.
    const float corners[4 * 5] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    GfxBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
    VertexChannelsInfo layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 20;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    if (!chunk)
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), program->GetChannels());
    else
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunkHandle handle;
        EXPECT_TRUE(vbo.GetChunk(20, 4, 0, kPrimitiveQuads, handle));
        // The strip's corners in quad order: 0, 1, 3, 2.
        for (int corner : {0, 1, 3, 2})
        {
            std::memcpy(handle.vbPtr, corners + corner * 5, 20);
            handle.vbPtr = static_cast<uint8_t*>(handle.vbPtr) + 20;
        }
        vbo.ReleaseChunk(handle, 4, 0);
        vbo.DrawChunk(handle, program->GetChannels(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0),
                      device.GetVertexDeclaration(layout), nullptr, 0);
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
    ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
    device.DeleteBuffer(vertices);
    device.DeleteTexture(texture);
    program.reset();
    device.FinishRendering();
    SetGfxDevice(previous);
    return pixels;
}

TEST_P(ClientDeviceRealGLES, ATexturedQuadDrawnThroughTheWorkerReadsBackAsTheDirectOne)
{
    RealGfxDeviceGLES gpu;
    if (!gpu.Start(GetParam()))
        GTEST_SKIP() << "no context of level " << GetParam();
    const std::vector<uint8_t> direct = DrawTexturedQuad(*gpu.device, GetParam());
    // Each quarter of the target shows one texel (rows read back from the bottom up).
    const auto at = [](const std::vector<uint8_t>& p, int x, int y)
    {
        return std::vector<uint8_t>(&p[(static_cast<size_t>(y) * kSize + x) * 4],
                                    &p[(static_cast<size_t>(y) * kSize + x) * 4 + 4]);
    };
    EXPECT_EQ(at(direct, 8, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(direct, kSize - 8, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(at(direct, 8, kSize - 8), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(at(direct, kSize - 8, kSize - 8), (std::vector<uint8_t>{255, 255, 0, 255}));

    ClientOverRealGLES handed(gpu, RealGfxDeviceGLES::RendererFor(GetParam()));
    std::unique_ptr<GfxDevice>& client = handed.client;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(DrawTexturedQuad(*client, GetParam()), direct);
}

TEST_P(ClientDeviceRealGLES, AQuadChunkDrawnThroughTheWorkerReadsBackAsTheDirectStrip)
{
    RealGfxDeviceGLES gpu;
    if (!gpu.Start(GetParam()))
        GTEST_SKIP() << "no context of level " << GetParam();
    const std::vector<uint8_t> direct = DrawTexturedQuad(*gpu.device, GetParam());
    EXPECT_EQ(DrawTexturedQuad(*gpu.device, GetParam(), true), direct) << "the device's own chunk";
    ClientOverRealGLES handed(gpu, RealGfxDeviceGLES::RendererFor(GetParam()));
    std::unique_ptr<GfxDevice>& client = handed.client;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(DrawTexturedQuad(*client, GetParam(), true), direct);
}

INSTANTIATE_TEST_SUITE_P(Levels, ClientDeviceRealGLES, ::testing::Values(kGfxLevelES2, kGfxLevelES3),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });
} // namespace ClientDeviceRealGLESTests
