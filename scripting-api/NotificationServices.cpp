#include "scripting-api/NotificationServices.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/LocalNotification.h"
#include "scripting-api/RemoteNotification.h"

namespace OrvaneEngine::iOS
{
namespace
{
void CheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw System::IndexOutOfRangeException("Index out of bounds.");
}

iPhoneLocalNotification& NativeOf(const LocalNotification* notification)
{
    if (notification == nullptr)
        Scripting::RaiseArgumentNullException("notification");
    return notification->Native();
}
} // namespace

int NotificationServices::get_localNotificationCount()
{
    return GetLocalNotificationCount();
}

int NotificationServices::get_remoteNotificationCount()
{
    return GetRemoteNotificationCount();
}

ScriptRef<LocalNotification> NotificationServices::GetLocalNotification(int index)
{
    CheckIndex(index, GetLocalNotificationCount());
    return ScriptRef<LocalNotification>(new LocalNotification(CopyLocalNotification(index)));
}

ScriptRef<RemoteNotification> NotificationServices::GetRemoteNotification(int index)
{
    CheckIndex(index, GetRemoteNotificationCount());
    return ScriptRef<RemoteNotification>(new RemoteNotification(CopyRemoteNotification(index)));
}

std::vector<ScriptRef<LocalNotification>> NotificationServices::get_localNotifications()
{
    const int count = get_localNotificationCount();
    std::vector<ScriptRef<LocalNotification>> notifications;
    notifications.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        notifications.push_back(GetLocalNotification(i));
    return notifications;
}

std::vector<ScriptRef<RemoteNotification>> NotificationServices::get_remoteNotifications()
{
    const int count = get_remoteNotificationCount();
    std::vector<ScriptRef<RemoteNotification>> notifications;
    notifications.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        notifications.push_back(GetRemoteNotification(i));
    return notifications;
}

void NotificationServices::ClearLocalNotifications()
{
    ::ClearLocalNotifications();
}

void NotificationServices::ClearRemoteNotifications()
{
    ::ClearRemoteNotifications();
}

void NotificationServices::ScheduleLocalNotification(const LocalNotification* notification)
{
    NativeOf(notification).Schedule();
}

void NotificationServices::PresentLocalNotificationNow(const LocalNotification* notification)
{
    NativeOf(notification).PresentNow();
}

void NotificationServices::CancelLocalNotification(const LocalNotification* notification)
{
    NativeOf(notification).Cancel();
}

void NotificationServices::CancelAllLocalNotifications()
{
    iPhoneLocalNotification::CancelAll();
}

std::vector<ScriptRef<LocalNotification>> NotificationServices::get_scheduledLocalNotifications()
{
    std::vector<ScriptRef<LocalNotification>> notifications;
    for (std::unique_ptr<iPhoneLocalNotification>& scheduled : iPhoneLocalNotification::GetScheduled())
        notifications.push_back(ScriptRef<LocalNotification>(new LocalNotification(std::move(scheduled))));
    return notifications;
}

void NotificationServices::RegisterForNotifications(int types)
{
    RegisterForNotifications(types, true);
}

void NotificationServices::RegisterForNotifications(int types, bool registerForRemote)
{
    ::RegisterForNotifications(types, registerForRemote);
}

void NotificationServices::UnregisterForRemoteNotifications()
{
    iPhoneRemoteNotification::Unregister();
}

int NotificationServices::get_enabledNotificationTypes()
{
    return GetEnabledNotificationTypes();
}

std::optional<std::vector<uint8_t>> NotificationServices::get_deviceToken()
{
    const uint8_t* token = iPhoneRemoteNotification::GetDeviceToken();
    if (token == nullptr)
        return std::nullopt;
    return std::vector<uint8_t>(token, token + iPhoneRemoteNotification::GetDeviceTokenLength());
}

const char* NotificationServices::get_registrationError()
{
    return iPhoneRemoteNotification::GetError();
}
} // namespace OrvaneEngine::iOS
