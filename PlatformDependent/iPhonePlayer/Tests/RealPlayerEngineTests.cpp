// The app's engine hands the shell's rendering calls to the installed graphics device.
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(RealPlayerEngineRendering, FinishAndFrameStatisticsReachTheInstalledDevice)
{
    // Without a device there is nothing to wait for or count.
    SetGfxDevice(nullptr);
    GetRealPlayerEngine().FinishRendering();
    GetRealPlayerEngine().BeginFrameStats();

    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetRealPlayerEngine().FinishRendering();
    GetRealPlayerEngine().BeginFrameStats();
    SetGfxDevice(nullptr);
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"FinishRendering", "BeginFrameStats"}));
}
} // namespace
