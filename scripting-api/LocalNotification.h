#pragma once
// OrvaneEngine.iOS.LocalNotification: a notification the app schedules itself, over one native
// record it owns until its finaliser. Dates cross as script DateTime values; the platform
// keeps seconds since 2001-01-01 00:00:00 UTC.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Collections/ScriptUserValue.h"

#include <memory>
#include <string>

class iPhoneLocalNotification;

namespace OrvaneEngine::iOS
{
class LocalNotification : public MonoObject
{
public:
    LocalNotification();
    // Wraps a copy the services made (a received or a scheduled notification).
    explicit LocalNotification(std::unique_ptr<iPhoneLocalNotification> notification);
    ~LocalNotification() override;

    // The reference date's ticks, and the date of platform seconds: NaN and seconds beyond the
    // date type's range are clamped to its ends with a log line.
    static int64_t ReferenceTicks();
    static ScriptUserValue DateOfSeconds(double seconds);

    // A DateTime of unspecified kind holding the UTC clock time.
    ScriptUserValue get_fireDate() const;
    void set_fireDate(const ScriptUserValue& date);
    // Texts are null for none; setting null clears.
    const char* get_timeZone() const;
    void set_timeZone(const char* name);
    int get_repeatInterval() const;
    void set_repeatInterval(int calendarUnits);
    int get_repeatCalendar() const;
    void set_repeatCalendar(int calendar);
    const char* get_alertBody() const;
    void set_alertBody(const char* text);
    const char* get_alertAction() const;
    void set_alertAction(const char* text);
    const char* get_alertLaunchImage() const;
    void set_alertLaunchImage(const char* text);
    const char* get_soundName() const;
    void set_soundName(const char* text);
    bool get_hasAction() const;
    void set_hasAction(bool value);
    int get_applicationIconBadgeNumber() const;
    void set_applicationIconBadgeNumber(int value);
    ScriptUserValue get_userInfo() const;
    void set_userInfo(const ScriptUserValue& userInfo);
    static const char* get_defaultSoundName();

    iPhoneLocalNotification& Native() const { return *m_Notification; }

private:
    std::unique_ptr<iPhoneLocalNotification> m_Notification;
};
} // namespace OrvaneEngine::iOS
