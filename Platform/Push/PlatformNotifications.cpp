/*
 * Plays the phone's notification services through one shared object that logs the calls made to
 * it. Registration answers are posted to the application as events, while notifications are
 * dispatched to it directly. Local notifications wait in a list until the virtual clock is
 * advanced past their fire date, so nothing fires by itself as real time passes.
 */
#include "Platform/Push/PlatformNotifications.h"

#include "Platform/Application/Application.h"

#include <algorithm>

// Of these keys, only the fire date is read in this file; the others travel inside the
// notification untouched.
const char* const kLocalNotificationFireDate = "fireDate";
const char* const kLocalNotificationTimeZone = "timeZone";
const char* const kLocalNotificationRepeatInterval = "repeatInterval";
const char* const kLocalNotificationRepeatCalendar = "repeatCalendar";
const char* const kLocalNotificationAlertBody = "alertBody";
const char* const kLocalNotificationAlertAction = "alertAction";
const char* const kLocalNotificationHasAction = "hasAction";
const char* const kLocalNotificationAlertLaunchImage = "alertLaunchImage";
const char* const kLocalNotificationBadgeNumber = "applicationIconBadgeNumber";
const char* const kLocalNotificationSoundName = "soundName";
const char* const kLocalNotificationUserInfo = "userInfo";
const char* const kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";
const char* const kNotificationErrorDescription = "localizedDescription";

PlatformNotifications& PlatformNotifications::Shared()
{
    static PlatformNotifications services;
    return services;
}

void PlatformNotifications::RegisterUserNotificationSettings(const UserNotificationSettings& settings)
{
    m_Calls.push_back("RegisterUserNotificationSettings(" + std::to_string(settings.types) + ")");
    m_Settings = settings;
}

void PlatformNotifications::RegisterForRemoteNotifications()
{
    m_Calls.push_back("RegisterForRemoteNotifications");
    AnswerRegistration();
}

// The types are stored before the answer is known, so they stay enabled even when the registration
// fails.
void PlatformNotifications::RegisterForRemoteNotificationTypes(int types)
{
    m_Calls.push_back("RegisterForRemoteNotificationTypes(" + std::to_string(types) + ")");
    m_EnabledRemoteTypes = types;
    AnswerRegistration();
}

void PlatformNotifications::UnregisterForRemoteNotifications()
{
    m_Calls.push_back("UnregisterForRemoteNotifications");
    m_EnabledRemoteTypes = 0;
}

// A set error wins over the token. Neither is used up by answering, so later registrations get the
// same answer until a test changes it.
void PlatformNotifications::AnswerRegistration()
{
    // The system answers from its own callback, never inside the registering call.
    if (!m_Error.IsNull())
        Application::Shared().PostEvent(ApplicationEvent::kFailedToRegister, m_Error);
    else
        Application::Shared().PostEvent(ApplicationEvent::kRegisteredDeviceToken, PlatformValue::Bytes(m_Token));
}

void PlatformNotifications::ScheduleLocalNotification(const PlatformValue& notification)
{
    m_Calls.push_back("Schedule");
    m_Scheduled.push_back(notification);
}

// The notification goes straight to the application and is not added to the schedule, so there is
// nothing to cancel afterwards.
void PlatformNotifications::PresentLocalNotificationNow(const PlatformValue& notification)
{
    m_Calls.push_back("PresentNow");
    Application::Shared().Dispatch(ApplicationEvent::kLocalNotification, notification);
}

void PlatformNotifications::CancelLocalNotification(const PlatformValue& notification)
{
    m_Calls.push_back("Cancel");
    // Equal duplicates all go in one call, and a notification that is not scheduled leaves the
    // list as it was.
    m_Scheduled.erase(std::remove(m_Scheduled.begin(), m_Scheduled.end(), notification), m_Scheduled.end());
}

void PlatformNotifications::CancelAllLocalNotifications()
{
    m_Calls.push_back("CancelAll");
    m_Scheduled.clear();
}

// Splits the schedule into due and kept before anything is dispatched, so a handler may schedule
// or cancel without disturbing the loop. What a handler schedules waits for the next advance, even
// if already due. With the clock at 10, advancing by 5 fires dates 12 and 15 but keeps 16.
void PlatformNotifications::AdvanceClock(double seconds)
{
    m_Now += seconds;
    std::vector<PlatformValue> due;
    std::vector<PlatformValue> kept;
    for (PlatformValue& notification : m_Scheduled)
    {
        const PlatformValue* fireDate = notification.Find(kLocalNotificationFireDate);
        if (fireDate == nullptr || fireDate->AsDate() <= m_Now)
            due.push_back(std::move(notification));
        else
            kept.push_back(std::move(notification));
    }
    m_Scheduled.swap(kept);
    // The stable sort keeps scheduling order for equal dates. A missing date counts as 0.0 and so
    // comes before any later date.
    std::stable_sort(due.begin(), due.end(),
                     [](const PlatformValue& a, const PlatformValue& b)
                     {
                         const PlatformValue* da = a.Find(kLocalNotificationFireDate);
                         const PlatformValue* db = b.Find(kLocalNotificationFireDate);
                         return (da ? da->AsDate() : 0.0) < (db ? db->AsDate() : 0.0);
                     });
    for (const PlatformValue& notification : due)
        Application::Shared().Dispatch(ApplicationEvent::kLocalNotification, notification);
}

// An override of 0 or more wins; otherwise any application state other than active or background
// is reported as 1, inactive.
int PlatformNotifications::ApplicationState() const
{
    if (m_StateOverride >= 0)
        return m_StateOverride;
    switch (Application::Shared().GetState())
    {
    case Application::State::kActive:
        return 0;
    case Application::State::kBackground:
        return 2;
    default:
        return 1;
    }
}

void PlatformNotifications::DeliverRemoteNotification(const PlatformValue& payload, int applicationState)
{
    // The old override is put back afterwards, so the given state holds only while the handlers
    // run and nested deliveries unwind correctly.
    const int previous = m_StateOverride;
    m_StateOverride = applicationState;
    Application::Shared().Dispatch(ApplicationEvent::kRemoteNotification, payload);
    m_StateOverride = previous;
}

std::vector<std::string> PlatformNotifications::TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(m_Calls);
    return calls;
}

// Assigning a new object returns every field to its initial value, clock and token included, while
// references from Shared() stay valid. Events already posted to the application are not withdrawn.
void PlatformNotifications::ResetForTests()
{
    *this = PlatformNotifications();
}
