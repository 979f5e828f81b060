#pragma once
// OrvaneEngine.iOS.NotificationServices: scheduling local notifications, the lists of received
// ones, registration and the device token. Arrays are std::vector of new script objects.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::iOS
{
class LocalNotification;
class RemoteNotification;

struct NotificationServices
{
    static int get_localNotificationCount();
    static int get_remoteNotificationCount();
    // "Index out of bounds." for an index outside the list.
    static ScriptRef<LocalNotification> GetLocalNotification(int index);
    static ScriptRef<RemoteNotification> GetRemoteNotification(int index);
    static std::vector<ScriptRef<LocalNotification>> get_localNotifications();
    static std::vector<ScriptRef<RemoteNotification>> get_remoteNotifications();
    static void ClearLocalNotifications();
    static void ClearRemoteNotifications();

    // A null notification raises the null-argument exception.
    static void ScheduleLocalNotification(const LocalNotification* notification);
    static void PresentLocalNotificationNow(const LocalNotification* notification);
    static void CancelLocalNotification(const LocalNotification* notification);
    static void CancelAllLocalNotifications();
    static std::vector<ScriptRef<LocalNotification>> get_scheduledLocalNotifications();

    // Alert, badge and sound as bit flags, passed unchanged.
    static void RegisterForNotifications(int types);
    static void RegisterForNotifications(int types, bool registerForRemote);
    static void UnregisterForRemoteNotifications();
    static int get_enabledNotificationTypes();
    // None before registration succeeded.
    static std::optional<std::vector<uint8_t>> get_deviceToken();
    // Null without an error.
    static const char* get_registrationError();
};
} // namespace OrvaneEngine::iOS
