/*
 * Checks how an app's install mode is worked out from its provisioning profile, and how its
 * identity is read from Info.plist. The profile tests feed dictionaries wrapped by Envelope
 * straight to the parser, while the BundleFolder tests write real files into a temporary bundle
 * and go through the folder lookup. Main bundle facts are cached for the whole process, so the
 * fixture resets them whenever the folder or the plist changes. The last test follows the global
 * ApplicationInfo through runtime start and clean-up.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMobileProvisionUtil.h"
#include "Runtime/Misc/ApplicationInfo.h"
#include "Runtime/Misc/RuntimeInitialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
std::string Envelope(const std::string& dict)
{
    // The signature around the list is binary; bytes that are not UTF-8 must not matter.
    return std::string("\x30\x82\x1f\xff\xfe signed data <?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") + dict +
           "</dict></plist>\x00\xa0 more signature";
}

// A bundle folder of its own, with the main bundle's facts read afresh.
class BundleFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folder.
        m_Folder = "/tmp/orvane-applicationinfo-" + std::to_string(::getpid());
        std::filesystem::create_directories(m_Folder);
        AppFolders::Configure(AppFolders::Folders{m_Folder, m_Folder, m_Folder, m_Folder});
        ResetMainBundleFacts();
    }
    void TearDown() override
    {
        // Facts read from this folder are dropped so that they do not carry over into the next
        // test.
        ResetMainBundleFacts();
        AppFolders::Reset();
        std::filesystem::remove_all(m_Folder);
    }
    void WritePlist(const std::string& dict)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the facts are reset. Each call replaces the whole plist.
        std::ofstream(m_Folder + "/Info.plist") << "<plist><dict>" << dict << "</dict></plist>";
        ResetMainBundleFacts();
    }
    std::string m_Folder;
};
} // namespace

TEST(InstallMode, FromTheProfile)
{
    // Mode 4 needs ProvisionsAllDevices and wins over a device list. A non-empty list gives 2 when
    // get-task-allow is true and 3 when it is false or absent. Everything else, an empty list
    // included, gives 1.
    const struct
    {
        const char* name;
        std::string dict;
        int mode;
    } kCases[] = {
        {"empty dictionary", "", 1},
        {"says nothing more", "<key>Name</key><string>p</string>", 1},
        {"enterprise", "<key>ProvisionsAllDevices</key><true/>", 4},
        {"development",
         "<key>ProvisionedDevices</key><array><string>abc</string></array>"
         "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>",
         2},
        {"ad hoc",
         "<key>ProvisionedDevices</key><array><string>abc</string></array>"
         "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>",
         3},
        {"ad hoc without entitlements", "<key>ProvisionedDevices</key><array><string>abc</string></array>", 3},
        {"no devices", "<key>ProvisionedDevices</key><array/>", 1},
        {"all devices wins",
         "<key>ProvisionsAllDevices</key><true/><key>ProvisionedDevices</key><array><string>a</string></array>", 4},
    };
    for (const auto& c : kCases)
    {
        const std::unique_ptr<BundleFacts> profile = iPhoneMobileProvisionUtil::ParseEmbeddedProfile(Envelope(c.dict));
        ASSERT_NE(profile, nullptr) << c.name;
        EXPECT_EQ(InstallModeFromProfile(profile.get()), c.mode) << c.name;
    }
    // No profile at all is 0, distinct from the 1 of a profile that says nothing.
    EXPECT_EQ(InstallModeFromProfile(nullptr), 0);
}

TEST(InstallMode, EnvelopesWithoutAWholeListGiveNoProfile)
{
    // In turn: no list, no closing tag, the tags in the wrong order, and both tags present around
    // a dictionary that is never closed.
    for (const std::string& envelope :
         {std::string("no list"), std::string("<plist><dict></dict>"), std::string("</plist><plist>"),
          std::string("<plist><dict><key>a</key></plist>")})
        EXPECT_EQ(iPhoneMobileProvisionUtil::ParseEmbeddedProfile(envelope), nullptr) << envelope;
}

TEST_F(BundleFolder, ProfileIsReadFromTheBundle)
{
    // Before the file is written there is nothing to find, which gives null.
    EXPECT_EQ(iPhoneMobileProvisionUtil::getMobileProvision(), nullptr);
    std::ofstream(m_Folder + "/embedded.mobileprovision", std::ios::binary)
        << Envelope("<key>ProvisionsAllDevices</key><true/>");
    const std::unique_ptr<BundleFacts> profile = iPhoneMobileProvisionUtil::getMobileProvision();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(InstallModeFromProfile(profile.get()), 4);
}

TEST_F(BundleFolder, IdentityComesFromInfoPlistAndIsKept)
{
    WritePlist(
        "<key>CFBundleIdentifier</key><string>com.example.app</string>"
        "<key>CFBundleVersion</key><string>42</string><key>CFBundleShortVersionString</key><string>1.2</string>");
    ApplicationInfo info;
    EXPECT_EQ(info.GetBundleIdentifier(), "com.example.app");
    EXPECT_EQ(info.GetVersion(), "42");
    // WritePlist also resets the bundle facts, so the old identifier can only come from `info`
    // itself.
    WritePlist("<key>CFBundleIdentifier</key><string>com.example.other</string>");
    EXPECT_EQ(info.GetBundleIdentifier(), "com.example.app") << "cached";
    EXPECT_EQ(info.GetInstallMode(), 0) << "no profile";
}

TEST_F(BundleFolder, VersionFallsBackToTheShortVersion)
{
    WritePlist("<key>CFBundleShortVersionString</key><string>1.2</string>");
    ApplicationInfo info;
    EXPECT_EQ(info.GetVersion(), "1.2");
    EXPECT_EQ(info.GetBundleIdentifier(), "");
}

TEST(ApplicationInfo, LivesFromRuntimeInitialisationToCleanUp)
{
    // Remembered so that the runtime is left as it was found, up or down.
    const bool wasInitialized = IsRuntimeInitialized();
    RuntimeCleanup();
    EXPECT_EQ(GetApplicationInfo(), nullptr);
    RuntimeInitialize();
    EXPECT_NE(GetApplicationInfo(), nullptr);
    if (!wasInitialized)
        RuntimeCleanup();
}
