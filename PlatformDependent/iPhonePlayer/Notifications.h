#pragma once
// The engine's local and remote notifications: records that scripts fill in, schedule and
// read, the lists of notifications received since launch, the device token and the last
// registration error. User info stays a platform value here; the script bindings convert it
// (scripting-api/Collections/NotificationUserInfo.h). Main thread only, no lock.
#include "Platform/Application/PlatformValue.h"

#include <memory>
#include <string>
#include <vector>

// The script enum's calendar numbers: 0 Gregorian ... 10 ISO 8601.
constexpr unsigned kCalendarIdentifierCount = 11;

class iPhoneLocalNotification
{
public:
    // A new, empty notification; none when the platform lacks the class.
    iPhoneLocalNotification();
    iPhoneLocalNotification(const iPhoneLocalNotification& other);
    // Holds a copy of a platform notification.
    explicit iPhoneLocalNotification(const PlatformValue& notification);
    iPhoneLocalNotification& operator=(const iPhoneLocalNotification&) = delete;

    bool HasNotification() const { return m_Notification != nullptr; }
    // The platform notification, or null.
    const PlatformValue* GetPlatformNotification() const { return m_Notification.get(); }

    // Seconds since 2001-01-01 00:00 UTC; 0 when unset.
    double GetFireDate() const;
    void SetFireDate(double seconds);
    // Texts are null when unset; a null argument clears the property.
    const char* GetTimeZone() const;
    void SetTimeZone(const char* name);
    unsigned GetRepeatInterval() const;
    void SetRepeatInterval(unsigned calendarUnits);
    // A calendar number; the current calendar's when none is set.
    int GetRepeatCalendar() const;
    // Numbers without an identifier change nothing.
    void SetRepeatCalendar(int calendar);
    const char* GetAlertBody() const;
    void SetAlertBody(const char* text);
    const char* GetAlertAction() const;
    void SetAlertAction(const char* text);
    bool HasAction() const;
    void HasAction(bool hasAction);
    const char* GetAlertLaunchImage() const;
    void SetAlertLaunchImage(const char* text);
    int GetApplicationIconBadgeNumber() const;
    void SetApplicationIconBadgeNumber(int number);
    const char* GetSoundName() const;
    void SetSoundName(const char* text);
    static const char* GetDefaultSoundName();
    // Null when unset; setting null clears it.
    const PlatformValue* GetUserInfo() const;
    void SetUserInfo(PlatformValue userInfo);

    void Schedule();
    void PresentNow();
    void Cancel();
    static void CancelAll();
    // New records, each a copy of one scheduled notification, in the platform's order.
    static std::vector<std::unique_ptr<iPhoneLocalNotification>> GetScheduled();

private:
    const char* GetText(const char* key) const;
    void SetText(const char* key, const char* text);

    std::unique_ptr<PlatformValue> m_Notification;
};

class iPhoneRemoteNotification
{
public:
    explicit iPhoneRemoteNotification(const PlatformValue& payload);
    // Copies the texts and numbers and takes its own copy of the user info.
    iPhoneRemoteNotification(const iPhoneRemoteNotification& other);
    iPhoneRemoteNotification& operator=(const iPhoneRemoteNotification&) = delete;

    const std::string& GetAlertBody() const { return m_AlertBody; }
    bool HasAction() const { return m_HasAction; }
    int GetApplicationIconBadgeNumber() const { return m_ApplicationIconBadgeNumber; }
    const std::string& GetSoundName() const { return m_SoundName; }
    // Every top-level entry but "aps"; an empty dictionary when there was none.
    PlatformValue GetUserInfo() const;

    static void SetDeviceToken(const PlatformValue* token);
    // Null and 0 without a token.
    static const uint8_t* GetDeviceToken();
    static size_t GetDeviceTokenLength();
    static void SetError(const PlatformValue& error);
    // Null when there is no error.
    static const char* GetError();
    static void Register(int types);
    static void Unregister();

private:
    std::string m_AlertBody;
    bool m_HasAction = true;
    int m_ApplicationIconBadgeNumber = 0;
    std::string m_SoundName;
    std::unique_ptr<PlatformValue> m_UserInfo;
};

// ---- Entry points for the application controller ----
void OrvaneSendLocalNotification(const PlatformValue& notification);
void OrvaneSendRemoteNotification(const PlatformValue& payload);
void OrvaneSendDeviceToken(const PlatformValue& token);
void OrvaneSendRemoteNotificationError(const PlatformValue& error);

// ---- Services for the script bindings ----
int GetLocalNotificationCount();
int GetRemoteNotificationCount();
// The caller checks the index against the count.
std::unique_ptr<iPhoneLocalNotification> CopyLocalNotification(int index);
std::unique_ptr<iPhoneRemoteNotification> CopyRemoteNotification(int index);
void ClearLocalNotifications();
void ClearRemoteNotifications();
void RegisterForNotifications(int types, bool registerForRemote);
int GetEnabledNotificationTypes();
bool UseNewNotificationAPI();

// The calendar identifier of a calendar number ("gregorian"), null when it has none; and back
// (-1 when unknown).
const char* CalendarIdentifierForNumber(int number);
int CalendarNumberForIdentifier(const std::string& identifier);

// Tests only: empty lists, no token or error, the calendar table rebuilt for the device.
void ResetNotificationsForTests();
