// The threaded client in front of the OpenGL ES device on Mesa: the worker thread takes the
// context, and what it clears reads back as the device cleared directly.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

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

    // The worker owns the device from here and destroys it with the client; the context moves
    // with the device.
    ContextGLES::SetTestContextFollowsOwnershipForTests(true);
    GfxDeviceGLES* real = gpu.device.release();
    SetGfxDevice(nullptr);
    SetRealGfxDeviceFactoryForTests([real](GfxDeviceRenderer, bool) { return real; });
    std::unique_ptr<GfxDevice> client(
        CreateClientGfxDevice(RealGfxDeviceGLES::RendererFor(GetParam()), kGfxCreateThreaded));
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
    client.reset();
    ContextGLES::SetTestContextFollowsOwnershipForTests(false);
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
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

    ContextGLES::SetTestContextFollowsOwnershipForTests(true);
    GfxDeviceGLES* real = gpu.device.release();
    SetGfxDevice(nullptr);
    SetRealGfxDeviceFactoryForTests([real](GfxDeviceRenderer, bool) { return real; });
    std::unique_ptr<GfxDevice> client(
        CreateClientGfxDevice(RealGfxDeviceGLES::RendererFor(GetParam()), kGfxCreateThreaded));
    ASSERT_NE(client, nullptr);
    const std::vector<uint8_t> threaded = GrabThroughATexturedQuad(*client, 711);
    EXPECT_EQ(threaded, direct);
    client->FinishRendering();
    client.reset();
    ContextGLES::SetTestContextFollowsOwnershipForTests(false);
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

INSTANTIATE_TEST_SUITE_P(Levels, ClientDeviceRealGLES, ::testing::Values(kGfxLevelES2, kGfxLevelES3),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });
} // namespace ClientDeviceRealGLESTests
