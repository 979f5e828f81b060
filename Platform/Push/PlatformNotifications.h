#pragma once
// The application's notification services as a phone offers them: permission settings,
// remote registration (answered one run-loop turn later with a token or an error, delivered
// to the application object like the system's callbacks), and local notifications, which are
// scheduled here and fire on a virtual clock that tests advance. A local notification is a
// dictionary value (keys below); an absent key is an unset property. Main thread only.
#include "Platform/Application/PlatformValue.h"

#include <string>
#include <vector>

// Local notification properties.
extern const char* const kLocalNotificationFireDate;         // date
extern const char* const kLocalNotificationTimeZone;         // text
extern const char* const kLocalNotificationRepeatInterval;   // integer, calendar-unit mask
extern const char* const kLocalNotificationRepeatCalendar;   // text, calendar identifier
extern const char* const kLocalNotificationAlertBody;        // text
extern const char* const kLocalNotificationAlertAction;      // text
extern const char* const kLocalNotificationHasAction;        // bool, true when absent
extern const char* const kLocalNotificationAlertLaunchImage; // text
extern const char* const kLocalNotificationBadgeNumber;      // integer
extern const char* const kLocalNotificationSoundName;        // text
extern const char* const kLocalNotificationUserInfo;         // dictionary
extern const char* const kLocalNotificationDefaultSoundName;
// Registration errors.
extern const char* const kNotificationErrorDescription;

struct UserNotificationAction
{
    std::string identifier;
    std::string title;
    int activationMode = 0; // 0 foreground, 1 background
    bool authenticationRequired = false;
    bool destructive = false;
};

struct UserNotificationCategory
{
    std::string identifier;
    std::vector<UserNotificationAction> defaultContextActions;
};

struct UserNotificationSettings
{
    int types = 0; // badge 1, sound 2, alert 4
    std::vector<UserNotificationCategory> categories;
};

class PlatformNotifications
{
public:
    static PlatformNotifications& Shared();

    // ---- Registration ----
    // Whether the application answers the newer registration calls.
    bool HasNewRegistrationAPI() const { return m_NewAPI; }
    void RegisterUserNotificationSettings(const UserNotificationSettings& settings);
    const UserNotificationSettings& CurrentUserNotificationSettings() const { return m_Settings; }
    void RegisterForRemoteNotifications();
    void RegisterForRemoteNotificationTypes(int types);
    int EnabledRemoteNotificationTypes() const { return m_EnabledRemoteTypes; }
    void UnregisterForRemoteNotifications();

    // ---- Local notifications ----
    // Whether the platform has the local notification class at all.
    bool HasLocalNotificationClass() const { return m_LocalClass; }
    // Whether the application answers the scheduled list (and cancel-all).
    bool HasScheduledList() const { return m_ScheduledList; }
    void ScheduleLocalNotification(const PlatformValue& notification);
    // Received at once, as if it had fired.
    void PresentLocalNotificationNow(const PlatformValue& notification);
    // Drops the scheduled notifications equal to this one.
    void CancelLocalNotification(const PlatformValue& notification);
    void CancelAllLocalNotifications();
    const std::vector<PlatformValue>& ScheduledLocalNotifications() const { return m_Scheduled; }

    // ---- Virtual clock: seconds since 2001-01-01 00:00 UTC ----
    double Now() const { return m_Now; }
    // Moves the clock on; every scheduled notification whose fire date has come is received
    // (in fire-date order) and leaves the schedule. A notification without a fire date fires
    // at the next advance.
    void AdvanceClock(double seconds);

    // The identifier of the user's current calendar ("gregorian" unless a test sets another).
    const std::string& CurrentCalendarIdentifier() const { return m_CurrentCalendar; }
    void SetCurrentCalendarIdentifierForTests(std::string identifier) { m_CurrentCalendar = std::move(identifier); }

    // The application state as the platform reports it: 0 active, 1 inactive, 2 background.
    int ApplicationState() const;

    // ---- Test API ----
    void SetNewRegistrationAPI(bool present) { m_NewAPI = present; }
    void SetLocalNotificationClass(bool present) { m_LocalClass = present; }
    void SetScheduledList(bool present) { m_ScheduledList = present; }
    // The token the next registration answers with (the default is eight fixed bytes) or,
    // when the error is not null, the error it fails with: a dictionary whose
    // kNotificationErrorDescription entry, when present, is the error's description.
    void SetRegistrationToken(std::vector<uint8_t> token) { m_Token = std::move(token); }
    void SetRegistrationError(PlatformValue error) { m_Error = std::move(error); }
    // -1 follows the application object's state.
    void SetApplicationStateForTests(int state) { m_StateOverride = state; }
    // A remote notification arriving in the given application state.
    void DeliverRemoteNotification(const PlatformValue& payload, int applicationState);
    // "RegisterUserNotificationSettings(7)", "RegisterForRemoteNotifications",
    // "RegisterForRemoteNotificationTypes(7)", "UnregisterForRemoteNotifications", "Schedule",
    // "PresentNow", "Cancel", "CancelAll".
    std::vector<std::string> TakeCalls();
    void ResetForTests();

private:
    void AnswerRegistration();

    bool m_NewAPI = true;
    bool m_LocalClass = true;
    bool m_ScheduledList = true;
    UserNotificationSettings m_Settings;
    int m_EnabledRemoteTypes = 0;
    std::vector<uint8_t> m_Token = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71};
    PlatformValue m_Error;
    int m_StateOverride = -1;
    std::vector<PlatformValue> m_Scheduled;
    double m_Now = 0.0;
    std::string m_CurrentCalendar = "gregorian";
    std::vector<std::string> m_Calls;
};
