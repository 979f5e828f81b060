// VR settings over the registered device (and without one), and the cloud service's script
// face: headers flattened in pairs, null arguments, and a handle whose handler is gone.
#include "Runtime/CloudWebServices/CloudServiceConfig.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VR/VRDevice.h"
#include "scripting-api/CloudService.h"
#include "scripting-api/CloudServiceConfig.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/VRSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace SettingsBridgesTests
{
namespace
{
using OrvaneEngine::VR::InputTracking;
using OrvaneEngine::VR::VRSettings;
using ScriptVRDevice = OrvaneEngine::VR::VRDevice;
using OrvaneEngine::Cloud::Service::CloudService;
using OrvaneEngine::Cloud::Service::CloudServiceConfig;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Takes the VR device out again after each test. The device is registered process-wide by pointer,
// so the next test would otherwise start with it.
class SettingsBridgesTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void TearDown() override
    {
        SetIVRDevice(nullptr);
        ScriptingApiTest::TearDown();
    }
};

// The engine's stereo device, counting its render-scale updates and answering a family.
class CountingVRDevice : public VRDeviceStereo
{
public:
    int rebuilds = 0;
    int recentred = 0;
    bool GetEnabled() override { return true; }
    void Recenter() override { ++recentred; }
    // The node number comes back as z, so a test can see that its argument arrived.
    Vector3f GetLocalPosition(int node) override { return Vector3f(0.0f, 1.5f, static_cast<float>(node)); }

protected:
    // Called by the engine's device class when the render scale really changes, so the count
    // stands for rebuilt render targets.
    void OnRenderScaleUpdated() override { ++rebuilds; }
};

TEST_F(SettingsBridgesTest, WithoutAVRDeviceEveryMemberAnswersNoDevice)
{
    // The setters run first with values unlike the expected answers, so the getters below also
    // show that nothing was remembered.
    VRSettings::set_enabled(true);
    VRSettings::set_renderScale(2.0f);
    VRSettings::set_showDeviceView(true);
    VRSettings::set_loadedDevice(3);
    InputTracking::Recenter();
    EXPECT_FALSE(VRSettings::get_enabled());
    EXPECT_FALSE(VRSettings::get_showDeviceView());
    // Without a device the scale reads as 0, not as the 1 a fresh device has.
    EXPECT_EQ(VRSettings::get_renderScale(), 0.0f);
    EXPECT_EQ(VRSettings::get_loadedDevice(), 0);
    EXPECT_FALSE(ScriptVRDevice::get_isPresent());
    EXPECT_EQ(ScriptVRDevice::get_family(), "");
    EXPECT_EQ(ScriptVRDevice::get_model(), "");
    EXPECT_EQ(ScriptVRDevice::GetNativePtr(), nullptr);
    // The tracking answers are neutral values a script can use as they are: zero position and
    // identity rotation.
    EXPECT_EQ(InputTracking::GetLocalPosition(0), OrvaneEngine::Vector3(0, 0, 0));
    EXPECT_EQ(InputTracking::GetLocalRotation(0), OrvaneEngine::Quaternion::get_identity());
}

TEST_F(SettingsBridgesTest, ARenderScaleWithinAMillionthOfTheCurrentKeepsTheRenderTargets)
{
    CountingVRDevice device;
    SetIVRDevice(&device);
    struct Case
    {
        float value;
        int rebuilds;
        float scale;
    };
    // The rebuild numbers are running totals. 1.0000005 is about 5e-7 away from 1, so the scale
    // stays exactly 1 with no rebuild. 1.5 makes the first rebuild, repeating it adds none, and
    // 0.5 makes the second.
    const Case cases[] = {{1.0f, 0, 1.0f}, {1.0000005f, 0, 1.0f}, {1.5f, 1, 1.5f}, {1.5f, 1, 1.5f}, {0.5f, 2, 0.5f}};
    for (const Case& c : cases)
    {
        VRSettings::set_renderScale(c.value);
        EXPECT_EQ(device.rebuilds, c.rebuilds) << c.value;
        EXPECT_EQ(device.GetRenderScale(), c.scale) << c.value;
        EXPECT_EQ(VRSettings::get_renderScale(), c.scale) << c.value;
    }
    EXPECT_EQ(VRSettings::get_loadedDevice(), static_cast<int>(kVRDeviceStereo));
    EXPECT_TRUE(VRSettings::get_enabled());
    EXPECT_TRUE(ScriptVRDevice::get_isPresent());
    // The script's family is the native device's name.
    EXPECT_EQ(ScriptVRDevice::get_family(), device.GetDeviceName());
    EXPECT_EQ(InputTracking::GetLocalPosition(4), OrvaneEngine::Vector3(0.0f, 1.5f, 4.0f));
    InputTracking::Recenter();
    EXPECT_EQ(device.recentred, 1);
}

TEST_F(SettingsBridgesTest, HeadersAreFlattenedInPairsInTheirOrder)
{
    // Null headers give no value at all, while an empty list gives an empty vector; the two must
    // stay distinguishable.
    EXPECT_FALSE(CloudService::FlattenedHeadersFrom(nullptr).has_value());
    const CloudService::Headers none;
    ASSERT_TRUE(CloudService::FlattenedHeadersFrom(&none).has_value());
    EXPECT_TRUE(CloudService::FlattenedHeadersFrom(&none)->empty());
    // The names are out of alphabetical order to show that nothing sorts them. The empty value of
    // "c" keeps its slot, so three headers give six strings and the pairs stay aligned.
    const CloudService::Headers three = {{"b", "2"}, {"a", "1"}, {"c", ""}};
    EXPECT_EQ(*CloudService::FlattenedHeadersFrom(&three), (std::vector<std::string>{"b", "2", "a", "1", "c", ""}));
}

TEST_F(SettingsBridgesTest, NullArgumentsRaiseTheirNamedExceptionsBeforeTheHandlerIsAsked)
{
    // Has to exist before the service is created, because the constructor itself logs the failure.
    CapturedLog log;
    const ScriptRef<CloudService> service(new CloudService(0));
    EXPECT_TRUE(log.Contains("Unable to initialize CloudServiceHandler")) << "no cloud services here";
    const CloudServiceConfig config;
    struct Case
    {
        const char* message;
        // Calls with different parameters share one array this way. The lambdas capture by
        // reference, and service outlives the array.
        std::function<void()> call;
    };
    // The service has no working handler here, so getting the argument's exception shows that
    // arguments are checked first. Apart from the one under test, required arguments are given
    // real values.
    const Case cases[] = {
        {"ProjectId is null", [&] { service->Initialize(nullptr); }},
        {"sessionInfo is null", [&] { service->StartEventHandler(nullptr, 1, 1); }},
        {"serviceConfig is null", [&] { service->StartEventDispatcher(nullptr, nullptr); }},
        {"eventData is null", [&] { service->QueueEvent(nullptr, 0); }},
        {"fileName is null", [&] { service->SaveFileFromServer(nullptr, "https://a/", nullptr, nullptr, "m"); }},
        {"url is null", [&] { service->SaveFileFromServer("f", nullptr, nullptr, nullptr, nullptr); }},
        {"fileName is null", [&] { service->SaveFile(nullptr, "d"); }},
        {"data is null", [&] { service->SaveFile("f", nullptr); }},
        {"fileName is null", [&] { service->RestoreFile(nullptr); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call),
                  std::string("ArgumentNullException: Value cannot be null.\nParameter name: ") + c.message);
}

TEST_F(SettingsBridgesTest, EveryMemberOfADisposedServiceRaisesThatItsHandlerIsGone)
{
    CapturedLog log;
    const ScriptRef<CloudService> service(new CloudService(0));
    service->Dispose();
    // Disposing a second time must be harmless: an exception here would escape and fail the test.
    service->Dispose();
    CloudServiceConfig config;
    const CloudService::Headers headers = {{"k", "v"}};
    // The required arguments are all non-null, so the null checks pass and the missing handler is
    // what gets reported. The last entry shows that a plain getter raises as well.
    const std::function<void()> calls[] = {
        [&] { service->Initialize("proj"); },
        [&] { service->StartEventHandler("{}", 10, 30); },
        [&] { service->PauseEventHandler(true); },
        [&] { service->StopEventHandler(); },
        [&] { service->StartEventDispatcher(&config, &headers); },
        [&] { service->PauseEventDispatcher(); },
        [&] { service->StopEventDispatcher(); },
        [&] { service->ResetNetworkRetryIndex(); },
        [&] { service->QueueEvent("{}", 0); },
        [&] { service->SaveFileFromServer("f", "https://a/", &headers, nullptr, nullptr); },
        [&] { service->SaveFile("f", "d"); },
        [&] { service->RestoreFile("f"); },
        [&] { service->get_serviceFolderName(); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(ScriptExceptionRaisedBy(call),
                  "NullReferenceException: CloudServiceHandler has already been destroyed");
}

TEST_F(SettingsBridgesTest, ANewConfigHoldsZerosAndNullsAndReachesTheServiceFieldByField)
{
    CloudServiceConfig config;
    // Numbers start at 0, while texts and the timeout list start without a value, which is not the
    // same as being empty.
    EXPECT_EQ(config.get_maxNumberOfEventInGroup(), 0);
    EXPECT_FALSE(config.get_eventsEndPoint().has_value());
    EXPECT_FALSE(config.get_networkFailureRetryTimeoutInSec().has_value());
    config.set_maxNumberOfEventInGroup(5);
    config.set_archivedSessionExpiryTimeInSec(60);
    config.set_maxContinuousRequest(3);
    config.set_maxContinuousRequestTimeoutInSec(9);
    config.set_sessionHeaderName("s");
    config.set_eventsEndPoint("https://events/");
    config.set_networkFailureRetryTimeoutInSec(std::vector<int32_t>{1, 2});
    // Converted after the setters have run, since the native struct is a separate object. The
    // leading colons choose it over the script class of the same name.
    const ::CloudServiceConfig native = config.ToNative();
    EXPECT_EQ(native.maxNumberOfEventInGroup, 5);
    EXPECT_EQ(native.archivedSessionExpiryTimeInSec, 60);
    EXPECT_EQ(native.maxContinuousRequest, 3);
    EXPECT_EQ(native.maxContinuousRequestTimeoutInSec, 9);
    EXPECT_EQ(native.sessionHeaderName, "s");
    // This header name was never set; the native field is a plain string, so no value turns into
    // an empty one.
    EXPECT_EQ(native.eventsHeaderName, "") << "null";
    EXPECT_EQ(native.eventsEndPoint, "https://events/");
    EXPECT_EQ(native.networkFailureRetryTimeoutInSec, (std::vector<int>{1, 2}));
}
} // namespace
} // namespace SettingsBridgesTests
