/*
 * Passes notifications between the platform and the script bindings. A local record wraps one
 * platform dictionary, which its getters and setters read and write by key, and hands that
 * dictionary to the shared platform service when scheduled, presented or cancelled. A remote
 * record is unpacked from its payload once, on construction. Received notifications pile up in two
 * lists until they are cleared, and readers get copies. The device token and the last error are
 * shared by all remote records; registering or unregistering resets both, and the platform's
 * answer arrives later through the entry points.
 */
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include "Platform/Push/PlatformNotifications.h"
#include "Runtime/Misc/DeviceHost.h"

#include <cstdlib>
#include <map>

namespace
{
// Both lists grow at the back, so an index follows arrival order and stays valid until the
// matching clear call.
std::vector<std::unique_ptr<iPhoneLocalNotification>> gLocalNotifications;
std::vector<std::unique_ptr<iPhoneRemoteNotification>> gRemoteNotifications;
// Null means no token has arrived since the last registration or unregistration.
std::unique_ptr<PlatformValue> s_DeviceToken;
// Empty means no error; GetError turns that into null.
std::string s_Error;

// ---- Calendar identifiers ----

struct CalendarMaps
{
    // Both directions are filled together from the same table, so a number found in one map has
    // its identifier in the other.
    std::map<int, std::string> intToStr;
    std::map<std::string, int> strToInt;
};

// The position in this table is the calendar number, so reordering entries would change the
// meaning of numbers that scripts pass in.
const char* const kCalendarIdentifiers[kCalendarIdentifierCount] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
    "japanese",  "roc",      "persian", "indian", "iso8601",
};

CalendarMaps BuildCalendarMaps()
{
    CalendarMaps maps;
    // The last four calendars came with a later system; older ones do not know them.
    const bool allCalendars = GetDeviceHost().IsSystemVersionAtLeast("4.0");
    for (int number = 0; number < static_cast<int>(kCalendarIdentifierCount); ++number)
    {
        // Stopping here works because the newer calendars sit at the end. On a system before 4.0
        // the maps hold 0 to 6, so number 7 has no identifier and "roc" has no number.
        if (number >= 7 && !allCalendars)
            break;
        maps.intToStr[number] = kCalendarIdentifiers[number];
        maps.strToInt[kCalendarIdentifiers[number]] = number;
    }
    return maps;
}

// Built on first use rather than during static initialisation, because building it asks the device
// host for the system version.
std::unique_ptr<CalendarMaps> s_CalendarMaps;

const CalendarMaps& GetCalendarMaps()
{
    if (!s_CalendarMaps)
        s_CalendarMaps = std::make_unique<CalendarMaps>(BuildCalendarMaps());
    return *s_CalendarMaps;
}

// ---- Payload values as the platform's accessors read them ----

bool BoolValue(const PlatformValue& value)
{
    // Payloads come from outside the engine, so a flag may arrive as a number or text as well as a
    // bool. Null, arrays, dictionaries and other kinds count as false.
    switch (value.GetKind())
    {
    case PlatformValue::Kind::kBool:
    case PlatformValue::Kind::kInt:
        return value.AsBool();
    case PlatformValue::Kind::kReal:
        return value.AsReal() != 0.0;
    case PlatformValue::Kind::kText:
    {
        // Leading blanks skipped; "Y", "y", "T", "t" or a non-zero digit is true.
        const std::string& text = value.AsText();
        const size_t first = text.find_first_not_of(" \t\n");
        if (first == std::string::npos)
            return false;
        // One character decides: "yes" and " 1" are true, while "no", "05" and "-1" are false.
        const char c = text[first];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
        return false;
    }
}

// Reads a number from whatever kind the payload used: 3.9 gives 3, the text "12 new" gives 12, and
// text without leading digits gives 0.
int IntValue(const PlatformValue& value)
{
    switch (value.GetKind())
    {
    case PlatformValue::Kind::kBool:
    case PlatformValue::Kind::kInt:
        return static_cast<int>(value.AsInt());
    case PlatformValue::Kind::kReal:
    {
        // The negated comparison below also catches NaN, which fails every ordering test; it
        // becomes 0, while -3e9 becomes INT32_MIN.
        const double real = value.AsReal();
        // Out-of-range reals saturate instead of overflowing the conversion.
        if (!(real > -2147483648.0))
            return real != real ? 0 : INT32_MIN;
        if (real >= 2147483647.0)
            return INT32_MAX;
        return static_cast<int>(real);
    }
    case PlatformValue::Kind::kText:
        return static_cast<int>(std::strtol(value.AsText().c_str(), nullptr, 10));
    default:
        return 0;
    }
}
} // namespace

// ---- Local notification ----

iPhoneLocalNotification::iPhoneLocalNotification()
{
    // Without the platform class m_Notification stays null. Every getter and setter tests for
    // that, so such a record reads as unset and ignores changes.
    if (PlatformNotifications::Shared().HasLocalNotificationClass())
        m_Notification = std::make_unique<PlatformValue>(PlatformValue::Dictionary{});
}

// The dictionary is duplicated, so changing the copy leaves the source alone. A source without a
// notification yields a copy without one.
iPhoneLocalNotification::iPhoneLocalNotification(const iPhoneLocalNotification& other)
{
    if (other.m_Notification)
        m_Notification = std::make_unique<PlatformValue>(*other.m_Notification);
}

iPhoneLocalNotification::iPhoneLocalNotification(const PlatformValue& notification)
    : m_Notification(std::make_unique<PlatformValue>(notification))
{
}

double iPhoneLocalNotification::GetFireDate() const
{
    // An unset date and the reference date itself both read as 0, so callers cannot tell them
    // apart.
    const PlatformValue* date = m_Notification ? m_Notification->Find(kLocalNotificationFireDate) : nullptr;
    return date ? date->AsDate() : 0.0;
}

void iPhoneLocalNotification::SetFireDate(double seconds)
{
    if (m_Notification)
        m_Notification->Set(kLocalNotificationFireDate, PlatformValue::Date(seconds));
}

// Backs all text getters. The pointer leads into the stored value, so copy the text before
// changing or destroying the record. A value of another kind reads as unset.
const char* iPhoneLocalNotification::GetText(const char* key) const
{
    const PlatformValue* text = m_Notification ? m_Notification->Find(key) : nullptr;
    return text && text->GetKind() == PlatformValue::Kind::kText ? text->AsText().c_str() : nullptr;
}

void iPhoneLocalNotification::SetText(const char* key, const char* text)
{
    if (!m_Notification)
        return;
    // Null removes the key instead of storing an empty value, so the getter reports the property
    // as unset again. The entries are copied, filtered and put back as a new dictionary; a key
    // that was not there changes nothing.
    if (text == nullptr)
    {
        PlatformValue::Dictionary entries = m_Notification->AsDictionary();
        std::erase_if(entries, [key](const PlatformValue::Entry& entry) { return entry.first == key; });
        *m_Notification = PlatformValue(std::move(entries));
        return;
    }
    m_Notification->Set(key, PlatformValue(text));
}

const char* iPhoneLocalNotification::GetTimeZone() const
{
    return GetText(kLocalNotificationTimeZone);
}

void iPhoneLocalNotification::SetTimeZone(const char* name)
{
    SetText(kLocalNotificationTimeZone, name);
}

unsigned iPhoneLocalNotification::GetRepeatInterval() const
{
    // The interval is a set of calendar unit bits, stored widened to 64 bits so that a high bit
    // does not turn the number negative; the cast here restores it.
    const PlatformValue* interval = m_Notification ? m_Notification->Find(kLocalNotificationRepeatInterval) : nullptr;
    return interval ? static_cast<unsigned>(interval->AsInt()) : 0;
}

void iPhoneLocalNotification::SetRepeatInterval(unsigned calendarUnits)
{
    if (m_Notification)
        m_Notification->Set(kLocalNotificationRepeatInterval, PlatformValue(static_cast<int64_t>(calendarUnits)));
}

int iPhoneLocalNotification::GetRepeatCalendar() const
{
    if (!m_Notification)
        return 0;
    // A notification without its own calendar follows the current one of the platform. An
    // identifier missing from the maps gives -1, reported as 0: "persian" on a system before 4.0
    // reads as 0, the same as "gregorian".
    const char* identifier = GetText(kLocalNotificationRepeatCalendar);
    const std::string calendar = identifier ? identifier : PlatformNotifications::Shared().CurrentCalendarIdentifier();
    const int number = CalendarNumberForIdentifier(calendar);
    return number < 0 ? 0 : number;
}

void iPhoneLocalNotification::SetRepeatCalendar(int calendar)
{
    // The sign is tested before the cast, since a negative number would otherwise become a large
    // unsigned one.
    if (!m_Notification || calendar < 0 || static_cast<unsigned>(calendar) >= kCalendarIdentifierCount)
        return;
    // A number inside the range can still lack an identifier on an older system. Passing that null
    // on to SetText would clear the calendar already set, so it is skipped.
    if (const char* identifier = CalendarIdentifierForNumber(calendar))
        SetText(kLocalNotificationRepeatCalendar, identifier);
}

const char* iPhoneLocalNotification::GetAlertBody() const
{
    return GetText(kLocalNotificationAlertBody);
}

void iPhoneLocalNotification::SetAlertBody(const char* text)
{
    SetText(kLocalNotificationAlertBody, text);
}

const char* iPhoneLocalNotification::GetAlertAction() const
{
    return GetText(kLocalNotificationAlertAction);
}

void iPhoneLocalNotification::SetAlertAction(const char* text)
{
    SetText(kLocalNotificationAlertAction, text);
}

bool iPhoneLocalNotification::HasAction() const
{
    if (!m_Notification)
        return false;
    // A missing flag means the action is shown, matching the default of a remote record; a record
    // without a notification answers false.
    const PlatformValue* flag = m_Notification->Find(kLocalNotificationHasAction);
    return flag ? flag->AsBool() : true;
}

void iPhoneLocalNotification::HasAction(bool hasAction)
{
    if (m_Notification)
        m_Notification->Set(kLocalNotificationHasAction, PlatformValue(hasAction));
}

const char* iPhoneLocalNotification::GetAlertLaunchImage() const
{
    return GetText(kLocalNotificationAlertLaunchImage);
}

void iPhoneLocalNotification::SetAlertLaunchImage(const char* text)
{
    SetText(kLocalNotificationAlertLaunchImage, text);
}

int iPhoneLocalNotification::GetApplicationIconBadgeNumber() const
{
    // Goes through IntValue, so a badge stored as a real or as text still gives a number.
    const PlatformValue* badge = m_Notification ? m_Notification->Find(kLocalNotificationBadgeNumber) : nullptr;
    return badge ? IntValue(*badge) : 0;
}

void iPhoneLocalNotification::SetApplicationIconBadgeNumber(int number)
{
    if (m_Notification)
        m_Notification->Set(kLocalNotificationBadgeNumber, PlatformValue(number));
}

const char* iPhoneLocalNotification::GetSoundName() const
{
    return GetText(kLocalNotificationSoundName);
}

void iPhoneLocalNotification::SetSoundName(const char* text)
{
    SetText(kLocalNotificationSoundName, text);
}

const char* iPhoneLocalNotification::GetDefaultSoundName()
{
    return kLocalNotificationDefaultSoundName;
}

// The result points into this record and ends with it; replacing or clearing the user info also
// invalidates it.
const PlatformValue* iPhoneLocalNotification::GetUserInfo() const
{
    return m_Notification ? m_Notification->Find(kLocalNotificationUserInfo) : nullptr;
}

void iPhoneLocalNotification::SetUserInfo(PlatformValue userInfo)
{
    if (!m_Notification)
        return;
    // Null user info removes the entry, as SetText does for texts, so GetUserInfo returns null
    // rather than a pointer to a null value.
    if (userInfo.IsNull())
    {
        PlatformValue::Dictionary entries = m_Notification->AsDictionary();
        std::erase_if(entries,
                      [](const PlatformValue::Entry& entry) { return entry.first == kLocalNotificationUserInfo; });
        *m_Notification = PlatformValue(std::move(entries));
        return;
    }
    m_Notification->Set(kLocalNotificationUserInfo, std::move(userInfo));
}

// The service receives the dictionary as it stands now, so set all properties first.
void iPhoneLocalNotification::Schedule()
{
    if (m_Notification)
        PlatformNotifications::Shared().ScheduleLocalNotification(*m_Notification);
}

void iPhoneLocalNotification::PresentNow()
{
    if (m_Notification)
        PlatformNotifications::Shared().PresentLocalNotificationNow(*m_Notification);
}

void iPhoneLocalNotification::Cancel()
{
    if (m_Notification)
        PlatformNotifications::Shared().CancelLocalNotification(*m_Notification);
}

void iPhoneLocalNotification::CancelAll()
{
    PlatformNotifications& services = PlatformNotifications::Shared();
    if (services.HasScheduledList())
        services.CancelAllLocalNotifications();
}

std::vector<std::unique_ptr<iPhoneLocalNotification>> iPhoneLocalNotification::GetScheduled()
{
    std::vector<std::unique_ptr<iPhoneLocalNotification>> records;
    PlatformNotifications& services = PlatformNotifications::Shared();
    // A platform without a scheduled list gives an empty result, the same as having nothing
    // scheduled.
    if (!services.HasScheduledList())
        return records;
    const std::vector<PlatformValue>& scheduled = services.ScheduledLocalNotifications();
    records.reserve(scheduled.size());
    for (const PlatformValue& notification : scheduled)
        records.push_back(std::make_unique<iPhoneLocalNotification>(notification));
    return records;
}

// ---- Remote notification ----

iPhoneRemoteNotification::iPhoneRemoteNotification(const PlatformValue& payload)
{
    // Splits the payload: "aps" fills the fields and every other top-level entry goes to the user
    // info, wherever "aps" stands. A payload with "aps" and "id": 7 leaves user info holding just
    // "id": 7.
    for (const PlatformValue::Entry& entry : payload.AsDictionary())
    {
        if (entry.first != "aps")
        {
            // Made on the first custom entry, so a null m_UserInfo records that there was none.
            if (!m_UserInfo)
                m_UserInfo = std::make_unique<PlatformValue>(PlatformValue::Dictionary{});
            m_UserInfo->Set(entry.first, entry.second);
            continue;
        }
        const PlatformValue& aps = entry.second;
        if (const PlatformValue* alert = aps.Find("alert"))
        {
            // An alert is either a dictionary with details or a plain value that is itself the
            // body. Missing details keep the defaults: an empty body and an action that is shown.
            if (alert->GetKind() == PlatformValue::Kind::kDictionary)
            {
                if (const PlatformValue* body = alert->Find("body"))
                    m_AlertBody = PlatformValueDescription(*body);
                if (const PlatformValue* showView = alert->Find("show-view"))
                    m_HasAction = BoolValue(*showView);
            }
            else
            {
                m_AlertBody = PlatformValueDescription(*alert);
            }
        }
        if (const PlatformValue* badge = aps.Find("badge"))
            m_ApplicationIconBadgeNumber = IntValue(*badge);
        if (const PlatformValue* sound = aps.Find("sound"))
            m_SoundName = PlatformValueDescription(*sound);
    }
}

iPhoneRemoteNotification::iPhoneRemoteNotification(const iPhoneRemoteNotification& other)
    : m_AlertBody(other.m_AlertBody), m_HasAction(other.m_HasAction),
      m_ApplicationIconBadgeNumber(other.m_ApplicationIconBadgeNumber), m_SoundName(other.m_SoundName)
{
    if (other.m_UserInfo)
        m_UserInfo = std::make_unique<PlatformValue>(*other.m_UserInfo);
}

PlatformValue iPhoneRemoteNotification::GetUserInfo() const
{
    // Returns a copy by value, so callers may change it without touching the record.
    return m_UserInfo ? *m_UserInfo : PlatformValue(PlatformValue::Dictionary{});
}

void iPhoneRemoteNotification::SetDeviceToken(const PlatformValue* token)
{
    // A null pointer and a null value both clear the token.
    s_DeviceToken = token && !token->IsNull() ? std::make_unique<PlatformValue>(*token) : nullptr;
}

const uint8_t* iPhoneRemoteNotification::GetDeviceToken()
{
    // The token is raw bytes kept in a text value and may contain zeros, so read it together with
    // GetDeviceTokenLength, not as a C string. The next SetDeviceToken invalidates the pointer.
    return s_DeviceToken ? reinterpret_cast<const uint8_t*>(s_DeviceToken->AsText().data()) : nullptr;
}

size_t iPhoneRemoteNotification::GetDeviceTokenLength()
{
    return s_DeviceToken ? s_DeviceToken->AsText().size() : 0;
}

void iPhoneRemoteNotification::SetError(const PlatformValue& error)
{
    // Errors without a description still get a text, because an empty s_Error would read as no
    // error.
    const PlatformValue* description = error.Find(kNotificationErrorDescription);
    s_Error = description ? PlatformValueDescription(*description) : "unknown error";
}

const char* iPhoneRemoteNotification::GetError()
{
    return s_Error.empty() ? nullptr : s_Error.c_str();
}

void iPhoneRemoteNotification::Register(int types)
{
    // Results of an earlier registration are dropped before the request goes out, so a reader
    // polling afterwards sees either nothing or the new answer. Clearing after the request could
    // wipe an answer that came during the call.
    s_Error.clear();
    SetDeviceToken(nullptr);
    PlatformNotifications& services = PlatformNotifications::Shared();
    // The newer call takes no types; RegisterForNotifications has already passed them in the user
    // settings.
    if (UseNewNotificationAPI())
        services.RegisterForRemoteNotifications();
    else
        services.RegisterForRemoteNotificationTypes(types);
}

void iPhoneRemoteNotification::Unregister()
{
    s_Error.clear();
    SetDeviceToken(nullptr);
    PlatformNotifications::Shared().UnregisterForRemoteNotifications();
}

// ---- Entry points ----

void OrvaneSendLocalNotification(const PlatformValue& notification)
{
    gLocalNotifications.push_back(std::make_unique<iPhoneLocalNotification>(notification));
}

void OrvaneSendRemoteNotification(const PlatformValue& payload)
{
    gRemoteNotifications.push_back(std::make_unique<iPhoneRemoteNotification>(payload));
}

void OrvaneSendDeviceToken(const PlatformValue& token)
{
    iPhoneRemoteNotification::SetDeviceToken(&token);
}

void OrvaneSendRemoteNotificationError(const PlatformValue& error)
{
    iPhoneRemoteNotification::SetError(error);
}

// ---- Services ----

int GetLocalNotificationCount()
{
    return static_cast<int>(gLocalNotifications.size());
}

int GetRemoteNotificationCount()
{
    return static_cast<int>(gRemoteNotifications.size());
}

std::unique_ptr<iPhoneLocalNotification> CopyLocalNotification(int index)
{
    // The caller owns the copy, which outlives a clear of the list. at() throws std::out_of_range
    // for a bad index, including -1, which the cast turns into a huge value.
    return std::make_unique<iPhoneLocalNotification>(*gLocalNotifications.at(static_cast<size_t>(index)));
}

std::unique_ptr<iPhoneRemoteNotification> CopyRemoteNotification(int index)
{
    return std::make_unique<iPhoneRemoteNotification>(*gRemoteNotifications.at(static_cast<size_t>(index)));
}

void ClearLocalNotifications()
{
    gLocalNotifications.clear();
}

void ClearRemoteNotifications()
{
    gRemoteNotifications.clear();
}

bool UseNewNotificationAPI()
{
    return PlatformNotifications::Shared().HasNewRegistrationAPI();
}

void RegisterForNotifications(int types, bool registerForRemote)
{
    // On the older API the types travel with the remote registration, so a call with
    // registerForRemote false does nothing there.
    if (UseNewNotificationAPI())
    {
        UserNotificationSettings settings;
        settings.types = types;
        PlatformNotifications::Shared().RegisterUserNotificationSettings(settings);
    }
    if (registerForRemote)
        iPhoneRemoteNotification::Register(types);
}

int GetEnabledNotificationTypes()
{
    PlatformNotifications& services = PlatformNotifications::Shared();
    return UseNewNotificationAPI() ? services.CurrentUserNotificationSettings().types
                                   : services.EnabledRemoteNotificationTypes();
}

const char* CalendarIdentifierForNumber(int number)
{
    // The returned pointer leads into the cached map and stays valid until
    // ResetNotificationsForTests drops it.
    const CalendarMaps& maps = GetCalendarMaps();
    auto found = maps.intToStr.find(number);
    return found == maps.intToStr.end() ? nullptr : found->second.c_str();
}

int CalendarNumberForIdentifier(const std::string& identifier)
{
    const CalendarMaps& maps = GetCalendarMaps();
    auto found = maps.strToInt.find(identifier);
    return found == maps.strToInt.end() ? -1 : found->second;
}

void ResetNotificationsForTests()
{
    gLocalNotifications.clear();
    gRemoteNotifications.clear();
    s_DeviceToken.reset();
    s_Error.clear();
    s_CalendarMaps.reset();
}
