// The script faces of notifications: fire dates, the received lists, registration and a push
// payload read back through RemoteNotification.
#include "Platform/Push/PlatformNotifications.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/PayloadJSON.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/LocalNotification.h"
#include "scripting-api/NotificationServices.h"
#include "scripting-api/RemoteNotification.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace NotificationScriptTests
{
namespace
{
using namespace OrvaneEngine::iOS;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

constexpr int64_t kReference = 631139040000000000; // 2001-01-01 00:00:00 in ticks

class NotificationScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // The notification state is shared by the whole process, so both stores are reset before and
    // after each test. The base fixture is set up first and torn down last.
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        ResetNotificationsForTests();
        PlatformNotifications::Shared().ResetForTests();
    }
    void TearDown() override
    {
        ResetNotificationsForTests();
        PlatformNotifications::Shared().ResetForTests();
        ScriptingApiTest::TearDown();
    }
    // A parse error is reported as a test failure, but the value is still returned, so the test
    // carries on with whatever was parsed.
    static PlatformValue Payload(const std::string& json)
    {
        PlatformValue payload;
        std::string error;
        EXPECT_TRUE(PlatformValueFromJSON(json, payload, &error)) << error;
        return payload;
    }
};

TEST_F(NotificationScriptTest, AFireDateIsSecondsSinceTheReferenceDateBothWays)
{
    EXPECT_EQ(LocalNotification::ReferenceTicks(), kReference);
    const ScriptRef<LocalNotification> notification(new LocalNotification());
    // A tick is 100 nanoseconds, so 100000000 ticks are 10 seconds after the reference date, which
    // is what the native side holds.
    notification->set_fireDate(ScriptUserValue::DateTime(kReference + 100000000, ScriptUserValue::DateTimeKind::kUtc));
    EXPECT_EQ(notification->Native().GetFireDate(), 10.0);
    const ScriptUserValue read = notification->get_fireDate();
    EXPECT_EQ(read.type, ScriptUserValue::Type::kDateTime);
    EXPECT_EQ(read.integer, kReference + 100000000);
    // The kind is lost on the way: the date went in as UTC, but the native notification keeps only
    // seconds, so it comes back unspecified.
    EXPECT_EQ(read.dateKind, ScriptUserValue::DateTimeKind::kUnspecified);
}

TEST_F(NotificationScriptTest, PlatformSecondsOutsideTheDateRangeClampWithALogLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double seconds;
        int64_t ticks;
        bool logged;
    };
    // In range, a second is 10000000 ticks, so -1.5 takes off 15000000. NaN and values too far
    // below give tick 0, and values too far above give the last tick of the year 9999. The range
    // has to be checked before the conversion to an integer: 1e12 seconds would be 1e19 ticks,
    // more than 64 signed bits can hold.
    const Case cases[] = {
        {0.0, kReference, false},
        {-1.5, kReference - 15000000, false},
        {nan, 0, true},
        {-1e12, 0, true},
        {1e12, 3155378975999999999, true},
        {std::numeric_limits<double>::infinity(), 3155378975999999999, true},
    };
    for (const Case& c : cases)
    {
        // A new log for each case keeps a line from an earlier clamp out of the later checks.
        CapturedLog log;
        const ScriptUserValue date = LocalNotification::DateOfSeconds(c.seconds);
        EXPECT_EQ(date.integer, c.ticks) << c.seconds;
        EXPECT_EQ(log.Entries() > 0, c.logged) << c.seconds;
    }
}

TEST_F(NotificationScriptTest, EmptyListsGiveEmptyArraysAndIndexesOutsideRaise)
{
    EXPECT_TRUE(NotificationServices::get_localNotifications().empty());
    EXPECT_TRUE(NotificationServices::get_remoteNotifications().empty());
    // A negative index and an index equal to the count raise the same exception with the same
    // text.
    const std::string outside = "IndexOutOfRangeException: Index out of bounds.";
    EXPECT_EQ(ScriptExceptionRaisedBy([] { NotificationServices::GetLocalNotification(-1); }), outside);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { NotificationServices::GetLocalNotification(0); }), outside);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { NotificationServices::GetRemoteNotification(0); }), outside);
    // Scheduling names its parameter in the message. For cancelling and presenting, the checks ask
    // only that null raises something.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { NotificationServices::ScheduleLocalNotification(nullptr); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: notification");
    EXPECT_NE(ScriptExceptionRaisedBy([] { NotificationServices::CancelLocalNotification(nullptr); }), "");
    EXPECT_NE(ScriptExceptionRaisedBy([] { NotificationServices::PresentLocalNotificationNow(nullptr); }), "");
}

// The short form registers for remote notifications by default; passing false limits the call to
// local ones.
TEST_F(NotificationScriptTest, RegisteringForTypesAlsoRegistersForRemote)
{
    NotificationServices::RegisterForNotifications(7);
    const std::vector<std::string> calls = PlatformNotifications::Shared().TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RegisterForRemoteNotifications"), calls.end())
        << ::testing::PrintToString(calls);
    NotificationServices::RegisterForNotifications(7, false);
    // This works only because TakeCalls empties the record: a call left over from the first
    // registration would make the last check fail.
    const std::vector<std::string> local = PlatformNotifications::Shared().TakeCalls();
    EXPECT_EQ(std::find(local.begin(), local.end(), "RegisterForRemoteNotifications"), local.end());
}

TEST_F(NotificationScriptTest, AReceivedPayloadIsReadWithBodyBadgeSoundAndUserInfo)
{
    // The payload comes in through the native entry point, so the test covers the whole way from
    // platform value to script object.
    OrvaneSendRemoteNotification(
        Payload(R"({"aps": {"alert": "Your item sold", "badge": 3, "sound": "coin.caf"}, "order": "A7"})"));
    ASSERT_EQ(NotificationServices::get_remoteNotificationCount(), 1);
    const auto received = NotificationServices::get_remoteNotifications();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->get_alertBody(), "Your item sold");
    EXPECT_EQ(received[0]->get_applicationIconBadgeNumber(), 3);
    EXPECT_EQ(received[0]->get_soundName(), "coin.caf");
    // The payload says nothing about an action, so true is the default.
    EXPECT_TRUE(received[0]->get_hasAction());
    const ScriptUserValue info = received[0]->get_userInfo();
    ASSERT_NE(info.Find("order"), nullptr);
    EXPECT_EQ(info.Find("order")->text, "A7");
    // The system's own dictionary is kept out of the user info, which holds just the sender's
    // keys. Find gives null for a key that isn't there.
    EXPECT_EQ(info.Find("aps"), nullptr);
    NotificationServices::ClearRemoteNotifications();
    EXPECT_EQ(NotificationServices::get_remoteNotificationCount(), 0);
}

TEST_F(NotificationScriptTest, UserInfoNestedBeyondTheBoundIsRefusedWithALogLine)
{
    // Deeper than a JSON payload may nest: a platform value built by hand, as another sender's.
    PlatformValue nested(1);
    // Each pass wraps the value so far in a dictionary with one key, which leaves the integer 1
    // under 70 levels. Moving it avoids copying the growing tree each time.
    for (int i = 0; i < 70; ++i)
        nested = PlatformValue(PlatformValue::Dictionary{{"k", std::move(nested)}});
    PlatformValue payload = Payload(R"({"aps": {"alert": "x"}})");
    payload.Set("deep", std::move(nested));
    OrvaneSendRemoteNotification(payload);
    // The deep payload is still received and counted. The bound applies later, when a script asks
    // for the user info.
    ASSERT_EQ(NotificationServices::get_remoteNotificationCount(), 1);
    // The capture starts after delivery, so the single entry counted below comes from reading the
    // user info.
    CapturedLog log;
    const ScriptUserValue info = NotificationServices::GetRemoteNotification(0)->get_userInfo();
    // A refusal gives an empty hashtable and not a null value, so a script can look up keys
    // without checking first.
    EXPECT_EQ(info.type, ScriptUserValue::Type::kHashtable);
    EXPECT_TRUE(info.entries.empty());
    EXPECT_EQ(log.Entries(), 1u);
}
} // namespace
} // namespace NotificationScriptTests
