#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"

#include <gtest/gtest.h>

TEST(GfxDevice, TheCurrentAndTheRealDeviceAreInstalledByTheirOwners)
{
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
    GfxDeviceNull device;
    SetGfxDevice(&device);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), &device);
    EXPECT_EQ(&GetRealGfxDevice(), &device); // no client in front: the current one
    RecordingGfxDevice real;
    SetRealGfxDevice(&real);
    EXPECT_EQ(&GetRealGfxDevice(), &real);
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDevice, TheNullDeviceKeepsItsFrameAndSRGBStateAndPresentsAfterDrawing)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(device.GetPresentMode(), GfxDevice::kPresentAfterDraw);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_FALSE(device.IsInsideFrame());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.SetSRGBWrite(true);
    EXPECT_TRUE(device.GetSRGBWrite());
    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 1);
}

TEST(GfxDevice, StateObjectsAreInternedByTheirDescription)
{
    GfxDeviceNull device;
    GfxBlendState blend;
    const DeviceBlendState* opaque = device.CreateBlendState(blend);
    EXPECT_EQ(device.CreateBlendState(blend), opaque);
    blend.renderTargetWriteMask = 0;
    const DeviceBlendState* noColor = device.CreateBlendState(blend);
    EXPECT_NE(noColor, opaque);
    EXPECT_EQ(noColor->sourceState.renderTargetWriteMask, 0u);

    GfxDepthState depth;
    depth.depthWrite = 0;
    EXPECT_EQ(device.CreateDepthState(depth), device.CreateDepthState(depth));
    EXPECT_NE(device.CreateDepthState(depth), device.CreateDepthState(GfxDepthState()));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    EXPECT_EQ(device.CreateStencilState(stencil), device.CreateStencilState(stencil));
    GfxRasterState raster;
    raster.slopeScaledDepthBias = -0.0f; // another bit pattern than 0.0: another object
    EXPECT_NE(device.CreateRasterState(raster), device.CreateRasterState(GfxRasterState()));

    // Another device has objects of its own.
    GfxDeviceNull other;
    EXPECT_NE(other.CreateBlendState(GfxBlendState()), opaque);
}

TEST(RecordingGfxDevice, ScreenshotsHoldTheirPatternAndFailWhenAsked)
{
    RecordingGfxDevice device;
    uint8_t pixels[2 * 3 * 4];
    ASSERT_TRUE(device.CaptureScreenshot(5, 7, 2, 3, pixels));
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 2; ++column)
        {
            uint8_t expect[4];
            RecordingGfxDevice::PatternPixel(5 + column, 7 + row, expect);
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(pixels[(row * 2 + column) * 4 + channel], expect[channel]);
        }
    }
    device.captureSucceeds = false;
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixels));
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"CaptureScreenshot 5 7 2 3", "CaptureScreenshot 0 0 1 1"}));
}
