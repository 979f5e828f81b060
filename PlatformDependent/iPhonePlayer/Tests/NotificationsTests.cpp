/*
 * Exercises local and remote notifications from both sides: the objects that scripts use, and the
 * platform service that schedules, delivers and registers. PlatformNotifications::Shared() acts as
 * the system here, with a clock moved by hand, a log of calls and switches for what an older
 * system lacks. Notifications that arrive go into a received list, one for remote and one for
 * local ones, read by index and emptied by the clear functions. Registration is answered later, so
 * the tests run Turn between asking and checking the token or error.
 */
#include "Classes/ShellHosts.h"
#include "Classes/Tests/ShellFixture.h"
#include "Platform/Push/PlatformNotifications.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/PayloadJSON.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"

namespace NotificationsTests
{
using namespace ShellTesting;

namespace
{
// A payload that does not parse marks the test as failed but does not stop it, and the value is
// returned as it then stands.
PlatformValue Payload(const char* json)
{
    PlatformValue payload;
    std::string error;
    EXPECT_TRUE(PlatformValueFromJSON(json, payload, &error)) << error;
    return payload;
}

class NotificationsTest : public ShellTest
{
};

TEST_F(NotificationsTest, RemoteRecordsReadTheApsEntryAndKeepTheRestAsUserInfo)
{
    struct Case
    {
        const char* payload;
        const char* body;
        bool hasAction;
        int badge;
        const char* sound;
        const char* userInfo;
    } cases[] = {
        {R"({"aps":{"alert":"Hello","badge":3},"extra":"x"})", "Hello", true, 3, "", R"({"extra":"x"})"},
        {R"({"aps":{"alert":{"body":"Body","show-view":false},"sound":"chime"}})", "Body", false, 0, "chime", "{}"},
        {R"({"a":1,"b":[true]})", "", true, 0, "", R"({"a":1,"b":[true]})"},
        {R"({"aps":{"badge":"7","sound":"s"}})", "", true, 7, "s", "{}"},
    };
    for (const Case& c : cases)
    {
        OrvaneSendRemoteNotification(Payload(c.payload));
        // A new notification is added at the end of the list, so the last index is the one just
        // sent.
        std::unique_ptr<iPhoneRemoteNotification> record = CopyRemoteNotification(GetRemoteNotificationCount() - 1);
        EXPECT_EQ(record->GetAlertBody(), c.body) << c.payload;
        EXPECT_EQ(record->HasAction(), c.hasAction) << c.payload;
        EXPECT_EQ(record->GetApplicationIconBadgeNumber(), c.badge) << c.payload;
        EXPECT_EQ(record->GetSoundName(), c.sound) << c.payload;
        // Compared as parsed values, so the formatting of the JSON text plays no part.
        EXPECT_EQ(record->GetUserInfo(), Payload(c.userInfo)) << c.payload;
    }
    EXPECT_EQ(GetRemoteNotificationCount(), 4);
    ClearRemoteNotifications();
    EXPECT_EQ(GetRemoteNotificationCount(), 0);
}

// Sets each property once, reads them back through a copy, and then clears two on the copy. Text
// that is not set reads as null and not as an empty string, and passing null to a setter returns
// it to that state.
TEST_F(NotificationsTest, LocalGettersAndSettersRoundTripAndNullClears)
{
    iPhoneLocalNotification notification;
    ASSERT_TRUE(notification.HasNotification());
    EXPECT_EQ(notification.GetAlertBody(), nullptr);
    EXPECT_TRUE(notification.HasAction()) << "the platform's default";
    notification.SetFireDate(0.0);
    EXPECT_EQ(notification.GetFireDate(), 0.0);
    notification.SetFireDate(6.5e8);
    notification.SetTimeZone("Asia/Shanghai");
    notification.SetRepeatInterval(16);
    notification.SetAlertBody("Body");
    notification.SetAlertAction("Open");
    notification.HasAction(false);
    notification.SetAlertLaunchImage("Launch.png");
    // A negative badge number is kept as given, not raised to zero.
    notification.SetApplicationIconBadgeNumber(-2);
    notification.SetSoundName(iPhoneLocalNotification::GetDefaultSoundName());

    // Reading from the copy checks two things at once: that the setters stored their values and
    // that the copy constructor carries them over.
    iPhoneLocalNotification copy(notification);
    EXPECT_EQ(copy.GetFireDate(), 6.5e8);
    EXPECT_STREQ(copy.GetTimeZone(), "Asia/Shanghai");
    EXPECT_EQ(copy.GetRepeatInterval(), 16u);
    EXPECT_STREQ(copy.GetAlertBody(), "Body");
    EXPECT_STREQ(copy.GetAlertAction(), "Open");
    EXPECT_FALSE(copy.HasAction());
    EXPECT_STREQ(copy.GetAlertLaunchImage(), "Launch.png");
    EXPECT_EQ(copy.GetApplicationIconBadgeNumber(), -2);
    EXPECT_STREQ(copy.GetSoundName(), "UILocalNotificationDefaultSoundName");

    copy.SetAlertBody(nullptr);
    copy.SetTimeZone(nullptr);
    EXPECT_EQ(copy.GetAlertBody(), nullptr);
    EXPECT_EQ(copy.GetTimeZone(), nullptr);
    EXPECT_STREQ(notification.GetAlertBody(), "Body") << "the copy is its own";
}

TEST_F(NotificationsTest, WithoutThePlatformClassEveryAccessorIsANoOp)
{
    // The class is switched off before the notification is made, so the object has nothing behind
    // it. Getters then give zero, null or false. HasAction is false here although a real
    // notification starts with true, and Schedule leaves no call in the platform's log.
    PlatformNotifications::Shared().SetLocalNotificationClass(false);
    iPhoneLocalNotification notification;
    EXPECT_FALSE(notification.HasNotification());
    notification.SetFireDate(12.0);
    notification.SetAlertBody("x");
    notification.SetRepeatCalendar(1);
    notification.Schedule();
    EXPECT_EQ(notification.GetFireDate(), 0.0);
    EXPECT_EQ(notification.GetAlertBody(), nullptr);
    EXPECT_FALSE(notification.HasAction());
    EXPECT_EQ(notification.GetRepeatCalendar(), 0);
    EXPECT_TRUE(PlatformNotifications::Shared().TakeCalls().empty());
}

TEST_F(NotificationsTest, RepeatCalendars)
{
    // The shell's device is a system that knows every calendar.
    SetDeviceHost(&GetShellDeviceHost());
    iPhoneLocalNotification notification;
    // Applies while the notification has no calendar of its own: the current one is looked up by
    // its identifier, and "japanese" is number 6.
    PlatformNotifications::Shared().SetCurrentCalendarIdentifierForTests("japanese");
    EXPECT_EQ(notification.GetRepeatCalendar(), 6) << "unset: the current calendar's number";
    notification.SetRepeatCalendar(10);
    EXPECT_EQ(notification.GetRepeatCalendar(), 10);
    // 10 is the last number accepted, so 11 and -1 fall just outside the range on either side.
    // Both are ignored, and the 10 set before stays.
    notification.SetRepeatCalendar(11);
    notification.SetRepeatCalendar(-1);
    EXPECT_EQ(notification.GetRepeatCalendar(), 10) << "numbers without a calendar change nothing";
    PlatformNotifications::Shared().SetCurrentCalendarIdentifierForTests("coptic");
    // A new object is needed because the first has a calendar set and would not ask for the
    // current one. An identifier without a number gives 0.
    iPhoneLocalNotification unknown;
    EXPECT_EQ(unknown.GetRepeatCalendar(), 0);
    // The host was set for the whole process above, so it is taken away again before the test
    // ends.
    SetDeviceHost(nullptr);
}

TEST_F(NotificationsTest, AnOlderSystemKnowsTheFirstSevenCalendarsOnly)
{
    TestDeviceHost device;
    device.newerSystem = false;
    iPhoneLocalNotification notification;
    // 6 is the seventh number, counting from 0, and so the last one an older system accepts. The
    // refused 10 below leaves it in place.
    notification.SetRepeatCalendar(6);
    EXPECT_EQ(notification.GetRepeatCalendar(), 6);
    notification.SetRepeatCalendar(10);
    EXPECT_EQ(notification.GetRepeatCalendar(), 6) << "the persian calendar came with a later system";
}

TEST_F(NotificationsTest, ScheduledNotificationsFireOnTheClockIntoTheReceivedList)
{
    Launch();
    iPhoneLocalNotification later;
    later.SetFireDate(100.0);
    later.SetAlertBody("later");
    iPhoneLocalNotification sooner;
    sooner.SetFireDate(50.0);
    sooner.SetAlertBody("sooner");
    iPhoneLocalNotification cancelled;
    cancelled.SetFireDate(60.0);
    // Scheduled in the opposite order to their fire dates, so the list below can come out right
    // only when delivery follows the dates.
    later.Schedule();
    sooner.Schedule();
    cancelled.Schedule();
    cancelled.Cancel();
    ASSERT_EQ(iPhoneLocalNotification::GetScheduled().size(), 2u);

    // The clock moves by the amount given, not to it. It stands at 49 here, one second short of
    // the first date, and at 49 + 60 = 109 after the next step, past both 50 and 100. The
    // cancelled one, due at 60, does not arrive.
    PlatformNotifications::Shared().AdvanceClock(49.0);
    EXPECT_EQ(GetLocalNotificationCount(), 0);
    PlatformNotifications::Shared().AdvanceClock(60.0);
    ASSERT_EQ(GetLocalNotificationCount(), 2);
    EXPECT_STREQ(CopyLocalNotification(0)->GetAlertBody(), "sooner");
    EXPECT_STREQ(CopyLocalNotification(1)->GetAlertBody(), "later");
    // A notification that has fired leaves the scheduled list.
    EXPECT_TRUE(iPhoneLocalNotification::GetScheduled().empty());

    // Reaches the received list at once, without the clock and without being scheduled.
    sooner.PresentNow();
    EXPECT_EQ(GetLocalNotificationCount(), 3);
    later.Schedule();
    iPhoneLocalNotification::CancelAll();
    EXPECT_TRUE(iPhoneLocalNotification::GetScheduled().empty());
    ClearLocalNotifications();
    EXPECT_EQ(GetLocalNotificationCount(), 0);

    // From here the platform offers no way to list what is scheduled, so the list is empty even
    // after a notification was scheduled.
    PlatformNotifications::Shared().SetScheduledList(false);
    later.Schedule();
    EXPECT_TRUE(iPhoneLocalNotification::GetScheduled().empty()) << "no list without the platform call";
}

TEST_F(NotificationsTest, RegistrationTokenErrorAndTypes)
{
    Launch();
    RegisterForNotifications(7, true);
    // The settings are registered before the remote notifications are asked for. The enabled types
    // can be read straight away, while the token needs the Turn below.
    EXPECT_EQ(PlatformNotifications::Shared().TakeCalls(),
              (std::vector<std::string>{"RegisterUserNotificationSettings(7)", "RegisterForRemoteNotifications"}));
    EXPECT_EQ(GetEnabledNotificationTypes(), 7);
    Turn();
    EXPECT_EQ(iPhoneRemoteNotification::GetDeviceTokenLength(), 8u);
    EXPECT_EQ(iPhoneRemoteNotification::GetDeviceToken()[0], 0x0a);

    PlatformValue error;
    // The text scripts see is taken from this entry of the error.
    error.Set(kNotificationErrorDescription, "no valid aps-environment");
    PlatformNotifications::Shared().SetRegistrationError(error);
    // Registering again drops the old token before the answer is known, so a failed attempt does
    // not leave a stale one behind.
    iPhoneRemoteNotification::Register(7);
    EXPECT_EQ(iPhoneRemoteNotification::GetDeviceToken(), nullptr) << "cleared at once";
    Turn();
    EXPECT_STREQ(iPhoneRemoteNotification::GetError(), "no valid aps-environment");

    // An error without a description still has to be reported as one, hence the fixed text
    // "unknown error" after the Turn.
    PlatformNotifications::Shared().SetRegistrationError(PlatformValue(PlatformValue::Dictionary{}));
    iPhoneRemoteNotification::Register(7);
    EXPECT_EQ(iPhoneRemoteNotification::GetError(), nullptr) << "Register clears the old error at once";
    Turn();
    EXPECT_STREQ(iPhoneRemoteNotification::GetError(), "unknown error");

    // The older registration takes the types and reports the remote ones.
    PlatformNotifications::Shared().SetNewRegistrationAPI(false);
    // Empties the log of the calls made by the two Register calls above, so that the comparison
    // below sees just the older one.
    PlatformNotifications::Shared().TakeCalls();
    RegisterForNotifications(3, true);
    EXPECT_EQ(PlatformNotifications::Shared().TakeCalls(),
              std::vector<std::string>{"RegisterForRemoteNotificationTypes(3)"});
    EXPECT_EQ(GetEnabledNotificationTypes(), 3);
    // Afterwards neither an error nor enabled types remain: the 3 reported above goes back to 0.
    iPhoneRemoteNotification::Unregister();
    EXPECT_EQ(iPhoneRemoteNotification::GetError(), nullptr);
    EXPECT_EQ(GetEnabledNotificationTypes(), 0);
}
} // namespace
} // namespace NotificationsTests
