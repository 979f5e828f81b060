#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/DeviceUID.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "Platform/Keychain/Keychain.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace LogicCpp
{

namespace
{
using PlatformTest = LogicTest;

uint64_t s_Micros = 0;
std::vector<std::string> s_Journal;
std::string s_Vendor;
int s_Status = 0;
void (*s_Completion)(bool) = nullptr;

void InstallRecordingHooks(float version)
{
    s_Journal.clear();
    static float s_Version;
    s_Version = version;
    PlatformHooks hooks;
    hooks.systemVersion = [] { return s_Version; };
    hooks.cameraAuthorizationStatus = [] { return s_Status; };
    hooks.requestCameraAccess = [](void (*completion)(bool))
    {
        s_Journal.push_back("request");
        s_Completion = completion;
    };
    hooks.sendMessage = [](const char* object, const char* method, const char* argument)
    { s_Journal.push_back(std::string(object) + "." + method + "(" + argument + ")"); };
    hooks.systemLog = [](const char* line) { s_Journal.push_back(std::string("log:") + line); };
    hooks.canOpenURL = [](const char* url) { return strcmp(url, "prefs:root=MOBILE_DATA_SETTINGS_ID") == 0; };
    hooks.openURL = [](const char* url) { s_Journal.push_back(std::string("open:") + url); };
    PlatFormFunc::SetHooks(hooks);
}
} // namespace

TEST_F(PlatformTest, MillisecondClockCountsFromItsFirstReadingAndWraps)
{
    PlatFormDiff::SetClockForTests([] { return s_Micros; });
    s_Micros = 1797465598ull * 1000000u + 250000;
    EXPECT_EQ(PlatFormDiff::TimeGet(), 0);
    s_Micros += 1000400;
    EXPECT_EQ(PlatFormDiff::TimeGet(), 1000);
    // 32-bit arithmetic: the count wraps after 2^32 ms instead of failing.
    s_Micros += 4294967296ull * 1000u;
    EXPECT_EQ(PlatFormDiff::TimeGet(), 1000);
}

TEST_F(PlatformTest, BoundedFormattingAndCopying)
{
    char buffer[16];
    for (int value : {0, -1, INT_MIN, INT_MAX})
    {
        EXPECT_EQ(PlatFormDiff::diff_sprintf(buffer, sizeof(buffer), "%d", value),
                  static_cast<int>(std::to_string(value).size()));
        EXPECT_EQ(std::string(buffer), std::to_string(value));
    }
    memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(PlatFormDiff::diff_sprintf(buffer, 8, "%s", "0123456789"), 7);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(buffer[8], 'z');
    PlatFormDiff::diff_memcpy(buffer, 4, "abcdefgh", 8);
    EXPECT_EQ(std::string(buffer, 5), "abcd4");
}

TEST_F(PlatformTest, OpenOfAMissingFileLeavesThePointer)
{
    FILE* file = reinterpret_cast<FILE*>(0x1234);
    EXPECT_EQ(PlatFormDiff::diff_fopen(&file, (Folder() + "/missing").c_str(), "rb"), 2);
    EXPECT_EQ(file, reinterpret_cast<FILE*>(0x1234));
    EXPECT_EQ(PlatFormDiff::diff_fopen(&file, (Folder() + "/new").c_str(), "wb"), 0);
    ASSERT_NE(file, nullptr);
    fclose(file);
}

TEST_F(PlatformTest, DeviceQuestions)
{
    PlatFormFunc* platform = Singleton<PlatFormFunc>::Instance();
    EXPECT_STREQ(platform->GetDeviceName(), "iPhone");
    Singleton<AppManager>::Instance()->SetPersistentDataPath("/data/here");
    EXPECT_STREQ(platform->GetSecurityPath(), "/data/here");
    EXPECT_FALSE(platform->OpenSystemSetDlg()); // this host opens no settings screen
    InstallRecordingHooks(7.1f);
    EXPECT_TRUE(platform->OpenSystemSetDlg());
    EXPECT_EQ(s_Journal, std::vector<std::string>{"open:prefs:root=MOBILE_DATA_SETTINGS_ID"});
}

TEST_F(PlatformTest, CameraStatusAndAccessRequest)
{
    PlatFormFunc* platform = Singleton<PlatFormFunc>::Instance();
    InstallRecordingHooks(6.1f);
    s_Status = 2;
    EXPECT_EQ(platform->GetCameraStatus(), 3);
    EXPECT_TRUE(s_Journal.empty());

    InstallRecordingHooks(7.0f);
    const std::pair<int, const char*> cases[] = {
        {1, nullptr}, {2, "log:Denied"}, {3, "log:Authorized"}, {9, "log:Unknown authorization status"}};
    for (const auto& [status, line] : cases)
    {
        s_Journal.clear();
        s_Status = status;
        EXPECT_EQ(platform->GetCameraStatus(), status);
        EXPECT_EQ(s_Journal, line != nullptr ? std::vector<std::string>{line} : std::vector<std::string>{});
    }

    s_Journal.clear();
    s_Status = 0;
    EXPECT_EQ(platform->GetCameraStatus(), 0);
    ASSERT_NE(s_Completion, nullptr);
    s_Completion(true);
    s_Completion(false);
    EXPECT_EQ(s_Journal,
              (std::vector<std::string>{"request", "GuiQRCodeLoginDlg.OpenCamera(success)",
                                        "log:Not granted access to vide", "GuiQRCodeLoginDlg.OpenCamera(error)"}));
}

TEST_F(PlatformTest, DeviceIdentifierIsTakenOnceAndKept)
{
    s_Vendor = "11111111-2222-4333-8444-555555555555";
    DeviceUID::SetVendorIdSourceForTests([] { return s_Vendor; });
    EXPECT_EQ(Singleton<PlatFormFunc>::Instance()->GetDeviceSn(), s_Vendor);
    std::string stored;
    ASSERT_EQ(KeychainCopyGenericPassword("deviceUID", "deviceUID", &stored), kKeychainSuccess);
    EXPECT_EQ(stored, s_Vendor);
    struct stat info = {};
    ASSERT_EQ(stat((KeychainFolder() + "/deviceUID@deviceUID.keychain").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A later run with another vendor identifier keeps the stored one.
    s_Vendor = "99999999-2222-4333-8444-555555555555";
    EXPECT_EQ(DeviceUID::uid(), "11111111-2222-4333-8444-555555555555");
}

TEST_F(PlatformTest, UnreadableKeychainItemFallsBackAndIsNotReplaced)
{
    const char invalid[] = "\xC3\x28-not-utf8";
    ASSERT_EQ(KeychainAddGenericPassword("deviceUID", "deviceUID", invalid, sizeof(invalid) - 1), kKeychainSuccess);
    s_Vendor = "ABCDEF01-2222-4333-8444-555555555555";
    DeviceUID::SetVendorIdSourceForTests([] { return s_Vendor; });
    EXPECT_EQ(DeviceUID::uid(), s_Vendor);
    std::string stored;
    ASSERT_EQ(KeychainCopyGenericPassword("deviceUID", "deviceUID", &stored), kKeychainSuccess);
    EXPECT_EQ(stored, std::string(invalid, sizeof(invalid) - 1));
}

TEST_F(PlatformTest, NoIdentifierAtAllGivesAnEmptySerial)
{
    DeviceUID::SetVendorIdSourceForTests([] { return std::string(); });
    EXPECT_EQ(Singleton<PlatFormFunc>::Instance()->GetDeviceSn(), "");
    std::string stored;
    EXPECT_EQ(KeychainCopyGenericPassword("deviceUID", "deviceUID", &stored), kKeychainItemNotFound);
}

TEST_F(PlatformTest, HostVendorIdentifierIsAVersionFourUuid)
{
    std::string id = DeviceUID::appleIDFV();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(id, DeviceUID::appleIDFV());
}

} // namespace LogicCpp
