// The threaded client in front of the OpenGL ES device on Mesa: the worker thread takes the
// context, and what it clears reads back as the device cleared directly.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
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

INSTANTIATE_TEST_SUITE_P(Levels, ClientDeviceRealGLES, ::testing::Values(kGfxLevelES2, kGfxLevelES3),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });
} // namespace ClientDeviceRealGLESTests
