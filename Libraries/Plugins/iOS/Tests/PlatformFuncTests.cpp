#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Libraries/Plugins/iOS/OrvanePlatFormFunc.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/SystemServices.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <filesystem>
#include <fstream>

using namespace ShellTesting;

namespace
{
class PlatformFuncTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SystemServices::ResetForTests();
        OrvaneViewControllerBase::ResetStatusBarForTests();
        OrvaneViewControllerBase::SetStatusHide(false);
    }
    void TearDown() override
    {
        SystemServices::ResetForTests();
        OrvaneViewControllerBase::SetStatusHide(false);
        OrvaneViewControllerBase::ResetStatusBarForTests();
        ResetDeviceFacts();
        AppFolders::Reset();
        ResetMainBundleFacts();
        ShellTest::TearDown();
    }
};

TEST_F(PlatformFuncTest, SettingsLinkAndInstallLinkOpenNothing)
{
    EXPECT_FALSE(_OpenSystemSetDlg());
    CapturedLog log;
    _installApk("https://example.com/app.plist?token=secret");
    _installApk(nullptr);
    EXPECT_EQ(SystemServices::URLRecord(), std::vector<std::string>{"can:prefs:root=MOBILE_DATA_SETTINGS_ID"});
    EXPECT_EQ(log.Count("_installApk: over-the-air installs are not allowed"), 2u);
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(PlatformFuncTest, MessageBoxAndClipboardTreatNullAsEmpty)
{
    _MessageBox(nullptr, "Network lost");
    _MessageBox("Title", nullptr);
    const auto& alerts = SystemServices::ShownAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "");
    EXPECT_EQ(alerts[0].message, "Network lost");
    EXPECT_EQ(alerts[0].cancelButton, "确定");
    EXPECT_TRUE(alerts[0].otherButtons.empty());
    EXPECT_EQ(alerts[1].message, "");

    _CopytoClipboard("邀请码 A1B2");
    EXPECT_EQ(SystemServices::PasteboardString(), "邀请码 A1B2");
    _CopytoClipboard(nullptr);
    EXPECT_EQ(SystemServices::PasteboardString(), "");
}

TEST_F(PlatformFuncTest, BatteryLevelComesFromTheDeviceOnceMonitored)
{
    EXPECT_EQ(SystemServices::BatteryLevel(), -1.0f) << "unmonitored";
    EXPECT_EQ(getBatteryQuantity(), -1.0f) << "the profile's default: unknown";
    DeviceFacts facts = DeviceProfile::HostFacts();
    facts.batteryLevel = 0.8f;
    SetDeviceFactsForTests(facts);
    EXPECT_FLOAT_EQ(getBatteryQuantity(), 0.8f);
    EXPECT_TRUE(SystemServices::BatteryMonitoringEnabled());
}

TEST_F(PlatformFuncTest, BrightnessIsStoredAndClamped)
{
    EXPECT_FLOAT_EQ(getBrightness(), 0.5f);
    for (float level : {0.0f, 0.25f, 1.0f})
    {
        setBrightness(level);
        EXPECT_FLOAT_EQ(getBrightness(), level);
    }
    setBrightness(1.5f);
    EXPECT_FLOAT_EQ(getBrightness(), 1.0f);
    setBrightness(-2.0f);
    EXPECT_FLOAT_EQ(getBrightness(), 0.0f);
}

TEST_F(PlatformFuncTest, HiddenStatusBarStaysHiddenThroughARotation)
{
    // A bundle that shows the status bar, so that only the scripts' flag hides it.
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(testing::TempDir()) / "status-bar-bundle";
    fs::create_directories(bundle);
    std::ofstream(bundle / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>UIStatusBarHidden</key><false/></dict></plist>)";
    AppFolders::Configure({bundle.string(), "", "", ""});
    ResetMainBundleFacts();
    engine.orientationMask = 0xF;
    LaunchAndStart();
    ScreenManagerIPhone screen;
    screen.RequestOrientation(kAutoRotation);
    Frames(1);
    ASSERT_FALSE(OrvaneViewControllerBase::PrefersStatusBarHidden());

    SetStatusBarHidden(true);
    EXPECT_TRUE(SystemServices::StatusBarHidden());
    EXPECT_EQ(SystemServices::LastStatusBarAnimation(), 2);
    controller->RotateDevice(3);
    ASSERT_EQ(controller->RootController()->InterfaceOrientation(), 3);
    EXPECT_TRUE(SystemServices::StatusBarHidden()) << "the controller's preference follows the flag";

    SetStatusBarHidden(false);
    controller->RotateDevice(1);
    EXPECT_FALSE(SystemServices::StatusBarHidden());

    // A direct switch alone does not outlive the next layout.
    SystemServices::SetStatusBarHidden(true, 0);
    controller->RotateDevice(3);
    ASSERT_EQ(controller->RootController()->InterfaceOrientation(), 3);
    EXPECT_FALSE(SystemServices::StatusBarHidden());
}
} // namespace
