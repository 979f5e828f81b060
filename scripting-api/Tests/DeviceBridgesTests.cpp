// The device's script faces: movies, vibration, the activity indicator, the device's facts and
// no-backup flag, the TV remote and on-demand resources.
#include "Classes/Orvane/FullScreenVideoPlayer.h"
#include "Classes/ShellHosts.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/iPhoneUtils.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"
#include "scripting-api/AppleTVRemote.h"
#include "scripting-api/Application.h"
#include "scripting-api/Handheld.h"
#include "scripting-api/OnDemandResources.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/iOSDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace DeviceBridgesTests
{
namespace
{
using namespace OrvaneEngine;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// The video player, the device facts and the manager context live outside the test object, so each
// of them is put back between tests. Tests write the fields of the device member and read them
// back through the script faces, since this object stands in for the device host.
class DeviceBridgesTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the resets below run while the scripting
        // environment stands.
        ScriptingApiTest::SetUp();
        ResetFullScreenVideoForTests();
        iOS::Device::ResetForTests();
    }
    void TearDown() override
    {
        // A test that expects no player settings relies on this: a pointer left in the context
        // would still answer there.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        iOS::Device::ResetForTests();
        ResetFullScreenVideoForTests();
        ScriptingApiTest::TearDown();
    }
    // Produces player settings at their reset values and registers them as the manager. Tests that
    // need settings call it themselves; until then the context holds none, which is a state of its
    // own that one test checks.
    PlayerSettings& Settings()
    {
        auto* settings = ObjectTransferTesting::Produce<PlayerSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        return *settings;
    }
    TestDeviceHost device;
};

TEST_F(DeviceBridgesTest, MovieColoursBecomeBytesClampedWithNaNAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Color color;
        uint8_t r, g, b, a;
    };
    // Channels are scaled by 255 and rounded to the nearest byte: 0.5 gives 127.5 and so 128, 0.2
    // gives 51, and 0.998 gives 254.49 and so 254. Values beyond 0 to 1, infinities included, end
    // at the nearer limit, and NaN of either sign gives 0.
    const Case cases[] = {
        {Color(1.5f, -0.2f, 0.5f, 1.0f), 255, 0, 128, 255},
        {Color(nan, 0.0f, 1.0f, -nan), 0, 0, 255, 0},
        {Color(inf, -inf, 0.2f, 0.998f), 255, 0, 51, 254},
        // 0.5 / 255 rounds up, just below it down.
        {Color(0.5f / 255.0f, 0.49f / 255.0f, 1.0f / 255.0f, 0.0f), 1, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 bytes = Handheld::MovieColor(c.color);
        // The unary plus promotes the byte to int, so a failure prints a number and not a
        // character.
        EXPECT_EQ(+bytes.r, +c.r) << c.color.r;
        EXPECT_EQ(+bytes.g, +c.g) << c.color.g;
        EXPECT_EQ(+bytes.b, +c.b) << c.color.b;
        EXPECT_EQ(+bytes.a, +c.a) << c.color.a;
    }
}

TEST_F(DeviceBridgesTest, AnEmptyMovieIsTrueWithNothingPlayedAndVibrationIsCounted)
{
    EXPECT_TRUE(Handheld::PlayFullScreenMovie(""));
    EXPECT_TRUE(Handheld::PlayFullScreenMovie("", Color(1, 0, 0, 1), 2));
    EXPECT_FALSE(OrvaneIsFullScreenPlaying());
    // The lookup goes by name and the signature is written out by hand, so both must match the
    // registered entry. This form takes the colour by pointer, and a null path must behave like
    // the empty one above.
    auto* play = LookupInternalCall<bool(MonoString*, const Color*, int, int)>(
        "OrvaneEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie");
    ASSERT_NE(play, nullptr);
    const Color red(1, 0, 0, 1);
    EXPECT_TRUE(play(nullptr, &red, 0, 1));
    EXPECT_FALSE(OrvaneIsFullScreenPlaying());

    // The fixture does not reset this counter, so the test measures the difference and not the
    // total.
    const int before = GetVibrationCountForTests();
    Handheld::Vibrate();
    Handheld::Vibrate();
    EXPECT_EQ(GetVibrationCountForTests(), before + 2);
}

TEST_F(DeviceBridgesTest, TheActivityIndicatorStyleIsThePlayerSettingAndTheDisplayBufferIsReadOnly)
{
    PlayerSettings& settings = Settings();
    const bool buffer = settings.GetUse32BitDisplayBuffer();
    // Writing the opposite of the current value makes an ignored write visible; writing the same
    // value would prove nothing.
    Handheld::set_use32BitDisplayBuffer(!buffer);
    EXPECT_EQ(Handheld::get_use32BitDisplayBuffer(), buffer);
    Handheld::SetActivityIndicatorStyle(2);
    EXPECT_EQ(settings.GetShowActivityIndicatorOnLoading(), 2);
    EXPECT_EQ(Handheld::GetActivityIndicatorStyle(), 2);
    // Starting and stopping are observed on the test host, while the style above is kept in the
    // player settings.
    Handheld::StartActivityIndicator();
    EXPECT_TRUE(device.activityIndicator);
    Handheld::StopActivityIndicator();
    EXPECT_FALSE(device.activityIndicator);
}

TEST_F(DeviceBridgesTest, TheDevicesFactsComeFromTheHostAndTheVendorIdentifierIsReadOnce)
{
    device.generation = 31;
    device.systemVersion = "9.3";
    device.vendorIdentifier = "A1B2";
    EXPECT_EQ(iOS::Device::get_generation(), 31);
    EXPECT_EQ(iOS::Device::get_systemVersion(), "9.3");
    EXPECT_EQ(iOS::Device::get_vendorIdentifier(), "A1B2");
    // The host's answer changes after the first read, yet the script still gets A1B2 and the host
    // counts one read. The kept value is why the fixture resets the device state around each test.
    device.vendorIdentifier = "changed";
    EXPECT_EQ(iOS::Device::get_vendorIdentifier(), "A1B2");
    EXPECT_EQ(device.vendorReads, 1);
}

// Receives what the callback was given, so the test can check it after the call.
struct AdvertisingCall
{
    int calls = 0;
    std::string identifier;
    bool tracking = false;
};

TEST_F(DeviceBridgesTest, TheAdvertisingIdentifierIsHandedToTheRegisteredCallback)
{
    device.advertisingIdentifier = "AD-1";
    device.trackingEnabled = true;
    AdvertisingCall heard;
    // A lambda without captures is passed, so it reaches the record only through the target
    // pointer. The record must therefore stay alive for as long as the callback can run.
    Application::SetAdvertisingIdentifierCallback(
        [](void* target, const std::string& identifier, bool tracking, const std::string&)
        {
            auto* call = static_cast<AdvertisingCall*>(target);
            ++call->calls;
            call->identifier = identifier;
            call->tracking = tracking;
        },
        &heard);
    // The callback has run exactly once by the time the getter returns, with the same identifier
    // that the caller receives.
    EXPECT_EQ(iOS::Device::get_advertisingIdentifier(), "AD-1");
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.identifier, "AD-1");
    EXPECT_TRUE(heard.tracking);
    EXPECT_TRUE(iOS::Device::get_advertisingTrackingEnabled());
}

TEST_F(DeviceBridgesTest, TheNoBackupFlagIsSetAndRemovedOnARealFile)
{
    // The process id keeps test runs in separate processes from sharing one file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orvane-nobackup-" + std::to_string(getpid()));
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    char probe = 1;
    // Not every file system stores user attributes, so one is written directly first. If that
    // fails the test is skipped, after removing the file it made.
    if (setxattr(path.c_str(), kNoBackupAttributeName, &probe, 1, 0) != 0)
    {
        std::filesystem::remove(path);
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    // The probe's own attribute must go, or the check after SetNoBackupFlag would pass without
    // that call doing anything.
    removexattr(path.c_str(), kNoBackupAttributeName);

    iOS::Device::SetNoBackupFlag(path.string());
    char value = 0;
    // getxattr returns the size of the value, here one byte, and a negative number once the
    // attribute is gone.
    EXPECT_EQ(getxattr(path.c_str(), kNoBackupAttributeName, &value, 1), 1);
    EXPECT_EQ(value, 1);
    iOS::Device::ResetNoBackupFlag(path.string());
    EXPECT_LT(getxattr(path.c_str(), kNoBackupAttributeName, &value, 1), 0);
    iOS::Device::ResetNoBackupFlag(path.string()); // not set: nothing to remove, no failure
    std::filesystem::remove(path);
}

TEST_F(DeviceBridgesTest, OnlyTheRemotesTouchFlagIsKept)
{
    // The flag outlasts the test, so its value is remembered, flipped and put back.
    const bool before = Apple::TV::Remote::get_touchesEnabled();
    Apple::TV::Remote::set_touchesEnabled(!before);
    EXPECT_EQ(Apple::TV::Remote::get_touchesEnabled(), !before);
    Apple::TV::Remote::set_touchesEnabled(before);
    Apple::TV::Remote::set_allowExitToHome(true);
    Apple::TV::Remote::set_allowRemoteRotation(true);
    Apple::TV::Remote::set_reportAbsoluteDpadValues(true);
    EXPECT_FALSE(Apple::TV::Remote::get_allowExitToHome());
    EXPECT_FALSE(Apple::TV::Remote::get_allowRemoteRotation());
    EXPECT_FALSE(Apple::TV::Remote::get_reportAbsoluteDpadValues());
}

TEST_F(DeviceBridgesTest, AnOnDemandRequestWithoutAnErrorReadsNullAndADisposedOneRaises)
{
    // The shell's own on-demand resources answer, through its device host, which must still be
    // the host when the request goes: a request is released by the host that made it.
    SetDeviceHost(&GetShellDeviceHost());
    {
        // The same tag is given twice, and the request is still a single one that completes.
        const ScriptRef<iOS::OnDemandResourcesRequest> request =
            iOS::OnDemandResources::PreloadAsync({"level", "level"});
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->get_isDone()) << "this shell completes at once";
        EXPECT_EQ(request->get_error(), nullptr);
        EXPECT_EQ(request->GetResourcePath("a.png"), "a.png");
        request->Dispose();
        // A second Dispose must pass quietly; only the members that need the resource raise
        // afterwards.
        request->Dispose();
        const std::string disposed = "ObjectDisposedException: OnDemandResourcesRequest";
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->get_error(); }), disposed);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->get_loadingPriority(); }), disposed);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_loadingPriority(0.5f); }), disposed);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->GetResourcePath("a"); }), disposed);
        EXPECT_TRUE(request->get_isDone()) << "the operation itself stays";
    }
    // The inner block has ended, so the request's reference is gone before the test host returns.
    SetDeviceHost(&device);
}

TEST_F(DeviceBridgesTest, OnDemandResourcesAreEnabledByThePlayerSetting)
{
    EXPECT_FALSE(iOS::OnDemandResources::get_enabled()) << "no settings";
    Settings();
    // Reset settings leave the feature off, so the answer is the same as with no settings at all.
    EXPECT_FALSE(iOS::OnDemandResources::get_enabled());
}
} // namespace
} // namespace DeviceBridgesTests
