#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/Tests/ShellFixture.h"
#include "Libraries/Plugins/iOS/PushNotificationHandler.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Push/PlatformNotifications.h"
#include "Platform/Push/PushClient.h"
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/PayloadJSON.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include "Runtime/JSONSerialize/JSONAllocator.h"

#include <filesystem>
#include <fstream>

using namespace ShellTesting;

namespace
{
struct Sent
{
    std::string object, method, text;
    bool operator==(const Sent&) const = default;
    friend void PrintTo(const Sent& sent, std::ostream* os)
    {
        *os << sent.object << "." << sent.method << "(" << sent.text << ")";
    }
};

std::vector<Sent> TakeSent()
{
    std::vector<Sent> sent;
    for (const WebMessage& message : WebScripting::Get().TakeQueuedMessagesForTests())
        sent.push_back(
            {message.objectPath.GetChars(), message.methodName.GetChars(), message.argument.stringValue.GetChars()});
    return sent;
}

PlatformValue Payload(const char* json)
{
    PlatformValue payload;
    std::string error;
    EXPECT_TRUE(PlatformValueFromJSON(json, payload, &error)) << error;
    return payload;
}

class PushBridgeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        ShellTest::TearDown();
    }
    void Reset()
    {
        ResetPushServiceForTests();
        PushClient::Shared().ResetForTests();
        PlatformNotifications::Shared().ResetForTests();
        ResetNotificationsForTests();
        ResetDeviceFacts();
        DeviceSettings::ResetForTests();
        WebScripting::Get().TakeQueuedMessagesForTests();
    }
    void Start(const char* systemVersion = "9.1", const PlatformValue& options = PlatformValue())
    {
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.systemVersion = systemVersion;
        SetDeviceFactsForTests(facts);
        DeviceSettings::ResetForTests();
        PushServiceStart("c0f4a9d2e7b13c58f6a0d4e9", options);
    }
};

TEST_F(PushBridgeTest, NoticeTextsKeepTheirMembersInOrderAndStayValidJSON)
{
    struct Case
    {
        const char* payload;
        const char* text;
    } cases[] = {
        {R"({"aps":{"alert":"Login elsewhere"},"SecureNotifyType":3})",
         R"({"Text":"Login elsewhere","SecureNotifyType":"3"})"},
        {R"({"param":"p","aps":{"badge":1},"passport":"acc01"})", R"({"passport":"acc01","param":"p"})"},
        {R"({"aps":{"sound":"x"},"other":1})", "{}"},
        {R"({})", "{}"},
        {R"({"timeStamp":1700000000,"SecureNotifyType":2.5,"aps":{"alert":"a"}})",
         R"({"Text":"a","SecureNotifyType":"2.5","timeStamp":"1700000000"})"},
        {R"({"aps":{"alert":"say \"hi\" \\ now\n"}})", R"({"Text":"say \"hi\" \\ now\n"})"},
    };
    for (const Case& c : cases)
    {
        const std::string text = PushNoticeText(Payload(c.payload));
        EXPECT_EQ(text, c.text) << c.payload;
        JSONDocument parsed;
        parsed.Parse(text.c_str());
        EXPECT_FALSE(parsed.HasParseError()) << text;
    }
    // The scripts read an awkward alert back unchanged.
    JSONDocument parsed;
    parsed.Parse(PushNoticeText(Payload(R"({"aps":{"alert":"q\"b\\\u0001"}})")).c_str());
    EXPECT_EQ(std::string(parsed["Text"].GetString()), "q\"b\\\x01");
}

TEST_F(PushBridgeTest, ReceiverFollowsTheApplicationState)
{
    Start();
    PushClient::Shared().TakeCalls();
    const PlatformValue payload = Payload(R"({"aps":{"alert":"Alert"},"SecureNotifyType":3})");
    const std::string text = R"({"Text":"Alert","SecureNotifyType":"3"})";
    struct Case
    {
        int state;
        const char* method;
    } cases[] = {{0, "PushOpenDialg"}, {1, "JumpNoticeInfoDlg"}, {2, "JumpNoticeInfoDlg"}};
    for (const Case& c : cases)
    {
        PlatformNotifications::Shared().DeliverRemoteNotification(payload, c.state);
        EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"AppStart", c.method, text}})) << c.state;
        EXPECT_EQ(PushClient::Shared().TakeCalls(), std::vector<std::string>{"HandleRemoteNotification"});
    }
    EXPECT_EQ(PushClient::Shared().Payloads().back(), payload);
    EXPECT_EQ(GetRemoteNotificationCount(), 3) << "the engine's list is fed independently";
}

TEST_F(PushBridgeTest, StartUpOrderAndRegistrationBySystemVersion)
{
    struct Case
    {
        const char* version;
        const char* registration;
        std::vector<std::string> platform;
    } cases[] = {
        {"7.1.2", "RegisterForRemoteNotificationTypes(7)", {"RegisterForRemoteNotificationTypes(7)"}},
        {"8.0",
         "RegisterRemoteNotification(7,category1)",
         {"RegisterUserNotificationSettings(7)", "RegisterForRemoteNotifications"}},
        {"10.3",
         "RegisterRemoteNotification(7,category1)",
         {"RegisterUserNotificationSettings(7)", "RegisterForRemoteNotifications"}},
    };
    for (const Case& c : cases)
    {
        Reset();
        Start(c.version);
        EXPECT_EQ(PushClient::Shared().TakeCalls(),
                  (std::vector<std::string>{"Start(c0f4a9d2e7b13c58f6a0d4e9)", c.registration, "SetLogEnabled(1)",
                                            "SetAutoAlert(0)"}))
            << c.version;
        EXPECT_EQ(PlatformNotifications::Shared().TakeCalls(), c.platform) << c.version;
    }
    const UserNotificationSettings& settings = PlatformNotifications::Shared().CurrentUserNotificationSettings();
    ASSERT_EQ(settings.categories.size(), 1u);
    const auto& actions = settings.categories[0].defaultContextActions;
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].identifier, "action1_identifier");
    EXPECT_EQ(actions[0].title, "Accept");
    EXPECT_EQ(actions[0].activationMode, 0);
    EXPECT_EQ(actions[1].title, "Reject");
    EXPECT_EQ(actions[1].activationMode, 1);
    EXPECT_TRUE(actions[1].authenticationRequired && actions[1].destructive);
}

TEST_F(PushBridgeTest, TokenArrivesOneTurnLaterAsUnbrokenHexAndIsLoggedMasked)
{
    EXPECT_EQ(PushDeviceTokenText(PlatformValue("<0a1b2c3d 4e5f6071>")), "0a1b2c3d4e5f6071");
    Launch();
    Start();
    Turn(); // the start's own registration
    TakeSent();
    PlatformNotifications::Shared().SetRegistrationToken({0xde, 0xad, 0xbe, 0xef, 0x01, 0x23, 0x45, 0x67});
    iPhoneRemoteNotification::Register(7);
    EXPECT_TRUE(TakeSent().empty()) << "the registration answers in a later turn";
    CapturedLog log;
    Turn();
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"AppStart", "DeviceTokenCallbalck", "deadbeef01234567"}}));
    EXPECT_TRUE(log.Contains("deveice-token:dead********4567")) << log.Text();
    EXPECT_FALSE(log.Contains("deadbeef01234567"));
    EXPECT_EQ(iPhoneRemoteNotification::GetDeviceTokenLength(), 8u);
}

TEST_F(PushBridgeTest, EmptyKeyStartsNothing)
{
    PushServiceStart("", PlatformValue());
    PlatformNotifications::Shared().DeliverRemoteNotification(Payload(R"({"aps":{"alert":"x"}})"), 0);
    EXPECT_TRUE(PushClient::Shared().TakeCalls().empty());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PushBridgeTest, LaunchNotificationIsQueuedBeforeTheFirstFrame)
{
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(testing::TempDir()) / "push-bridge-bundle";
    fs::create_directories(bundle);
    std::ofstream(bundle / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Orvane_PushKey</key><string>c0f4a9d2e7b13c58f6a0d4e9</string></dict></plist>)";
    AppFolders::Configure({bundle.string(), "", "", ""});
    ResetMainBundleFacts();

    PlatformValue options;
    options.Set(kApplicationLaunchOptionsRemoteNotificationKey,
                Payload(R"({"aps":{"alert":"Opened"},"passport":"p1"})"));
    Application::Shared().Dispatch(ApplicationEvent::kFinishLaunching, options);
    EXPECT_EQ(TakeSent(),
              (std::vector<Sent>{{"AppStart", "JumpNoticeInfoDlg", R"({"Text":"Opened","passport":"p1"})"}}));
    EXPECT_EQ(GetRemoteNotificationCount(), 1);
    EXPECT_EQ(PushClient::Shared().LaunchOptions(), options);

    AppFolders::Reset();
    ResetMainBundleFacts();
}

TEST_F(PushBridgeTest, DictionaryTextIsPrettyJSONOrNothing)
{
    EXPECT_FALSE(PushNotificationHandler::NSDictToNSString(nullptr));
    const PlatformValue dictionary = Payload(R"({"a":[1,"b"]})");
    const auto text = PushNotificationHandler::NSDictToNSString(&dictionary);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n  \"a\": [\n    1,\n    \"b\"\n  ]\n}");
    PlatformValue withData;
    withData.Set("d", PlatformValue::Bytes({1}));
    CapturedLog log;
    EXPECT_FALSE(PushNotificationHandler::NSDictToNSString(&withData));
    EXPECT_TRUE(log.Contains("Got an error:"));
}
} // namespace
