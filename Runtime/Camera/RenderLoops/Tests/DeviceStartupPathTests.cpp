// The device start-up the shell runs on a real OpenGL ES device: it concludes from the
// capabilities which rendering paths cameras may use, so a camera asking for the light
// pre-pass gets it, and it runs the device-resource callbacks the modules registered, once at
// start-up and once for the release before the device goes.
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DeviceStartupPathTests
{
namespace
{
std::vector<std::string> s_Steps;
void RecordInitialize()
{
    s_Steps.push_back("initialize");
}
void RecordCleanup()
{
    s_Steps.push_back("cleanup");
}

class DeviceStartupTest : public scenepasstests::ScenePassTest
{
protected:
    void TearDown() override
    {
        GfxDevice::InitializeGfxDeviceResourcesCallbacks().Unregister(&RecordInitialize);
        GfxDevice::CleanupGfxDeviceResourcesCallbacks().Unregister(&RecordCleanup);
        ScenePassTest::TearDown();
        // The conclusions stay in the process-wide record: later tests start from the defaults.
        ResetGraphicsCapsForTests();
    }
};

TEST_F(DeviceStartupTest, ACameraAskingForTheLightPrePassGetsItOnceTheDeviceHasStarted)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_GE(caps.shaderCaps, 30);
    ASSERT_TRUE(caps.hasRenderToTexture && caps.hasNativeDepthTexture && caps.hasRenderTargetStencil &&
                caps.hasTwoSidedStencil)
        << "the device offers what the light pre-pass needs";
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Register(&RecordInitialize);
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Register(&RecordCleanup);
    s_Steps.clear();

    PostInitializeGfxDevice();
    EXPECT_TRUE(caps.renderingPath2Available);
    EXPECT_FALSE(caps.renderingPath3Available) << "no device of the player offers deferred shading";
    struct Case
    {
        int asked;
        RenderingPath got;
    };
    const Case cases[] = {
        {kRenderPathPrePass, kRenderPathPrePass},
        {kRenderPathDeferred, kRenderPathForward},
        {kRenderPathForward, kRenderPathForward},
    };
    for (const Case& c : cases)
    {
        camera->SetRenderingPath(c.asked);
        EXPECT_EQ(camera->CalculateRenderingPath(), c.got) << "asked for path " << c.asked;
    }
    // An orthographic camera draws forward whatever it asks for.
    camera->SetRenderingPath(kRenderPathPrePass);
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderPathForward);
    camera->SetOrthographic(false);

    CleanupGfxDeviceResources();
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"initialize", "cleanup"}));
}
} // namespace
} // namespace DeviceStartupPathTests
