/*
 * Wraps one native iOS notification, owned by this object alone, and forwards the script's
 * properties to it. Most members pass their value straight through. The fire date is the
 * exception: scripts use ticks, the platform uses seconds from its reference date, and
 * DateOfSeconds and set_fireDate convert between them. User info is converted by shared helpers
 * that work on the native notification itself, so no second copy is held here.
 */
#include "scripting-api/LocalNotification.h"

#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Collections/NotificationUserInfo.h"

#include <cmath>

namespace OrvaneEngine::iOS
{
namespace
{
// A tick is 100 nanoseconds.
constexpr double kTicksPerSecond = 10000000.0;
// DateTime.MaxValue: 9999-12-31 23:59:59.9999999.
constexpr int64_t kMaxDateTicks = 3155378975999999999;
} // namespace

// The script date that stands for zero seconds in the native fire date; both directions of the
// conversion must use this same offset.
int64_t LocalNotification::ReferenceTicks()
{
    static const int64_t ticks = kTicksAtReferenceDate;
    return ticks;
}

ScriptUserValue LocalNotification::DateOfSeconds(double seconds)
{
    // The sum is taken in double so that huge or NaN input can be tested before any cast to an
    // integer, which would be undefined for it. It is not used as the result: present-day dates
    // are about 6e17 ticks, where doubles lie 128 apart, so the date is rebuilt in integers below.
    const double ticks = std::trunc(seconds * kTicksPerSecond) + static_cast<double>(ReferenceTicks());
    // NaN fails every ordered comparison and would slip past both range tests, so it is asked for
    // by name.
    if (std::isnan(ticks) || ticks < 0.0)
    {
        WarningString("LocalNotification: the platform's fire date is before the first date; the first date is used.");
        return ScriptUserValue::DateTime(0);
    }
    if (ticks > static_cast<double>(kMaxDateTicks))
    {
        WarningString("LocalNotification: the platform's fire date is after the last date; the last date is used.");
        return ScriptUserValue::DateTime(kMaxDateTicks);
    }
    // Within the range the offset from the reference date is exact in whole ticks.
    return ScriptUserValue::DateTime(ReferenceTicks() + static_cast<int64_t>(std::trunc(seconds * kTicksPerSecond)));
}

LocalNotification::LocalNotification() : m_Notification(std::make_unique<iPhoneLocalNotification>()) {}

// Takes over an existing native notification, which is then deleted together with this object.
LocalNotification::LocalNotification(std::unique_ptr<iPhoneLocalNotification> notification)
    : m_Notification(std::move(notification))
{
}

// Defined here because unique_ptr needs the complete native type to delete it.
LocalNotification::~LocalNotification() = default;

ScriptUserValue LocalNotification::get_fireDate() const
{
    return DateOfSeconds(m_Notification->GetFireDate());
}

void LocalNotification::set_fireDate(const ScriptUserValue& date)
{
    const int64_t universal = UniversalTicksOf(date);
    // A date two seconds after the reference is 20000000 ticks away and is stored as 2.0; an
    // earlier date gives a negative number. Subtracting as integers comes first, since the full
    // tick counts would be rounded as doubles.
    m_Notification->SetFireDate(static_cast<double>(universal - ReferenceTicks()) / kTicksPerSecond);
}

const char* LocalNotification::get_timeZone() const
{
    return m_Notification->GetTimeZone();
}

void LocalNotification::set_timeZone(const char* name)
{
    m_Notification->SetTimeZone(name);
}

int LocalNotification::get_repeatInterval() const
{
    return static_cast<int>(m_Notification->GetRepeatInterval());
}

void LocalNotification::set_repeatInterval(int calendarUnits)
{
    // The cast keeps the bits, so -1 goes out as 4294967295, and the getter's cast turns that back
    // into -1.
    m_Notification->SetRepeatInterval(static_cast<unsigned>(calendarUnits));
}

int LocalNotification::get_repeatCalendar() const
{
    return m_Notification->GetRepeatCalendar();
}

void LocalNotification::set_repeatCalendar(int calendar)
{
    m_Notification->SetRepeatCalendar(calendar);
}

const char* LocalNotification::get_alertBody() const
{
    return m_Notification->GetAlertBody();
}

void LocalNotification::set_alertBody(const char* text)
{
    m_Notification->SetAlertBody(text);
}

const char* LocalNotification::get_alertAction() const
{
    return m_Notification->GetAlertAction();
}

void LocalNotification::set_alertAction(const char* text)
{
    m_Notification->SetAlertAction(text);
}

const char* LocalNotification::get_alertLaunchImage() const
{
    return m_Notification->GetAlertLaunchImage();
}

void LocalNotification::set_alertLaunchImage(const char* text)
{
    m_Notification->SetAlertLaunchImage(text);
}

const char* LocalNotification::get_soundName() const
{
    return m_Notification->GetSoundName();
}

void LocalNotification::set_soundName(const char* text)
{
    m_Notification->SetSoundName(text);
}

bool LocalNotification::get_hasAction() const
{
    return m_Notification->HasAction();
}

void LocalNotification::set_hasAction(bool value)
{
    // The native name is overloaded: with an argument it sets the flag, without one it reads it.
    m_Notification->HasAction(value);
}

int LocalNotification::get_applicationIconBadgeNumber() const
{
    return m_Notification->GetApplicationIconBadgeNumber();
}

void LocalNotification::set_applicationIconBadgeNumber(int value)
{
    m_Notification->SetApplicationIconBadgeNumber(value);
}

ScriptUserValue LocalNotification::get_userInfo() const
{
    return GetLocalNotificationUserInfo(*m_Notification);
}

void LocalNotification::set_userInfo(const ScriptUserValue& userInfo)
{
    SetLocalNotificationUserInfo(*m_Notification, userInfo);
}

const char* LocalNotification::get_defaultSoundName()
{
    // Asked of the native class, so no notification is needed.
    return iPhoneLocalNotification::GetDefaultSoundName();
}
} // namespace OrvaneEngine::iOS
