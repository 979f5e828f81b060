/*
 * Checks the engine's answers about device, language, bundle, files and network against facts and
 * files that the tests set up themselves. Many of these answers are computed once and kept, so a
 * change to the facts or to the bundle has to be followed by the matching resets before the next
 * query. PosedDevice does this for device facts, and the launch screen test does it by hand. The
 * remaining tests need no pose and query the engine directly.
 */
#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/ShellHosts.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/Application/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneFileFlags.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMisc.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNetwork.h"
#include "PlatformDependent/iPhonePlayer/iPhoneSettings.h"
#include "Runtime/Misc/DeviceHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// Poses as a device for one test, whose answers reach the engine through the shell's device host;
// every answer computed once is forgotten around it.
class PosedDevice : public ::testing::Test
{
protected:
    void SetUp() override { SetDeviceHost(&GetShellDeviceHost()); }
    void TearDown() override
    {
        SetDeviceHost(nullptr);
        ResetDeviceFacts();
        DeviceSettings::ResetForTests();
        iphone::ResetMiscForTests();
    }
    // Starts from the facts of the machine running the test and replaces three of them, so the
    // device name and processor count stay real and are compared with GetDeviceFacts.
    void Pose(const char* model, const char* language, const char* version = "9.1")
    {
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.model = model;
        facts.language = language;
        facts.systemVersion = version;
        SetDeviceFactsForTests(facts);
        // The resets follow the new facts. Without them a second Pose in one test could read
        // answers kept from the first, such as the phone's vibration support while posing as a
        // tablet.
        DeviceSettings::ResetForTests();
        iphone::ResetMiscForTests();
    }
};
} // namespace

TEST(LanguageNames, LookupByNameThenByTheFirstTwoCharacters)
{
    // The whole name is tried first: "zh-Hans" has its own entry, 40. "zh-Hans-CN" has none, so
    // its first two characters decide and give 6. No match gives 42, as does a name of one letter.
    // 0 is a real language, the one for "af", and must not be read as not found.
    const struct
    {
        const char* name;
        int language;
    } kCases[] = {
        {"en", 10},    {"en-GB", 10}, {"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-Hans-CN", 6}, {"zh-TW", 6},
        {"pt-BR", 28}, {"iw", 17},    {"in", 20},      {"nb", 26},      {"no", 26},    {"hr", 31},        {"sr", 31},
        {"vi", 39},    {"af", 0},     {"xx", 42},      {"e", 42},       {"", 42},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(iphone::GetLanguageIdByName(c.name), c.language) << c.name;
    // A null name gets the same answer as an unknown one.
    EXPECT_EQ(iphone::GetLanguageIdByName(nullptr), 42);
}

TEST_F(PosedDevice, SystemLanguageAndVibrationFollowTheDevice)
{
    Pose("iPhone7,2", "zh-Hans");
    EXPECT_EQ(systeminfo::GetSystemLanguage(), 40);
    EXPECT_TRUE(systeminfo::SupportsVibration());
    EXPECT_EQ(iphone::GetDeviceGeneration(), 21);

    Pose("iPad4,4", "");
    EXPECT_EQ(iphone::GetSystemLanguage(), 42);
    EXPECT_FALSE(iphone::SupportsVibration());
}

TEST_F(PosedDevice, OperatingSystemAndForwardedQueries)
{
    Pose("iPhone8,1", "en", "10.2");
    // Taken after Pose, so the expected values come from the posed facts and not from those they
    // replaced.
    const DeviceFacts& facts = GetDeviceFacts();
    EXPECT_EQ(systeminfo::GetOperatingSystem(), facts.systemName + " 10.2");
    EXPECT_EQ(systeminfo::GetDeviceSystemVersion(), "10.2");
    EXPECT_EQ(systeminfo::GetDeviceSystemName(), facts.systemName);
    EXPECT_EQ(systeminfo::GetDeviceModel(), "iPhone8,1");
    EXPECT_EQ(systeminfo::GetDeviceName(), facts.deviceName);
    EXPECT_EQ(systeminfo::GetProcessorCount(), facts.cpuCount);
    // The physical count is the same number as the logical one; the facts offer a single processor
    // count for both.
    EXPECT_EQ(systeminfo::GetPhysicalProcessorCount(), facts.cpuCount);
    // 36 characters is the length of a UUID in text form, 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(systeminfo::GetDeviceUniqueIdentifier().size(), 36u);
    EXPECT_NE(systeminfo::GetProcessorType(), "");
    EXPECT_EQ(systeminfo::GetProcessorFrequencyMHz(), 0);
    EXPECT_GT(systeminfo::GetPhysicalMemoryMB(), 0);
}

TEST(FontFallbacks, AreTheShellsList)
{
    EXPECT_STREQ(iphone::GetFontFallbacks()[0], "Hiragino Kaku Gothic ProN");
}

TEST(LaunchScreen, IsTheBundlesStoryboardNameOrNull)
{
    // The process ID in the name keeps test runs at the same time from sharing a folder.
    const std::string folder = "/tmp/orvane-launchscreen-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    AppFolders::Configure(AppFolders::Folders{folder, folder, folder, folder});
    ResetMainBundleFacts();
    iphone::ResetMiscForTests();
    EXPECT_EQ(iphone::GetLaunchScreenXib(), nullptr);

    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the lookup below reads it.
    std::ofstream(folder + "/Info.plist")
        << "<plist><dict><key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string></dict></plist>";
    // The null found above must be forgotten, or the lookup could repeat it despite the new file.
    ResetMainBundleFacts();
    iphone::ResetMiscForTests();
    ASSERT_NE(iphone::GetLaunchScreenXib(), nullptr);
    EXPECT_STREQ(iphone::GetLaunchScreenXib(), "LaunchScreen-iPhone");

    ResetMainBundleFacts();
    iphone::ResetMiscForTests();
    AppFolders::Reset();
    std::filesystem::remove_all(folder);
}

TEST(FileFlags, OnlyTheNoBackupBitsReachTheAttribute)
{
    // On a missing file the attribute call fails, which tells whether it was made; on a present
    // one only clearing an attribute that is not there fails.
    const std::string missing = "/tmp/orvane-fileflags-missing-" + std::to_string(::getpid());
    const std::string present = missing + "-present";
    std::ofstream(present) << "x";
    // Writing a probe attribute finds out whether the file system supports them. It is removed
    // again because the table must start on a file without the attribute.
    const char probe = 1;
    if (setxattr(present.c_str(), kNoBackupAttributeName, &probe, 1, 0) != 0)
    {
        std::filesystem::remove(present);
        GTEST_SKIP() << "no user extended attributes on this file system";
    }
    removexattr(present.c_str(), kNoBackupAttributeName);
    // The first four rows make no attribute call. Then {1, 1} sets the attribute, {8, 0} clears it
    // and {8, 8} sets it again. It is still there for the next {8, 0} to clear, so the last row
    // fails. Moving a row changes what the later ones find.
    const struct
    {
        uint32_t mask;
        uint32_t flags;
        bool onMissing;
        bool onPresent; // the cases run in order on one file
    } kCases[] = {
        {0, 0, true, true},      {0, 9, true, true},  {2, 2, true, true},   {1, 0, true, true},
        {1, 1, false, true},     {8, 0, false, true}, {8, 8, false, true},  {9, 1, false, true},
        {2 | 1, 8, false, true}, {8, 0, false, true}, {8, 0, false, false}, // the second clear finds nothing to clear
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(iphone::SetFileFlags(missing, c.mask, c.flags), c.onMissing) << c.mask << "/" << c.flags;
        EXPECT_EQ(iphone::SetFileFlags(present, c.mask, c.flags), c.onPresent) << c.mask << "/" << c.flags;
    }
    std::filesystem::remove(present);
}

TEST(IdleTimer, ReadsBackWhatWasSet)
{
    // Relies on every earlier test having left the timer on, and leaves it on in turn.
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());
}

TEST(Reachability, IsOneOfTheThreeStates)
{
    // The state depends on the network of the machine running the test, so only membership in the
    // three values can be checked.
    const NetworkReachability reachability = GetInternetReachability();
    EXPECT_TRUE(reachability == kNotReachable || reachability == kReachableViaCarrierDataNetwork ||
                reachability == kReachableViaLocalAreaNetwork);
}
