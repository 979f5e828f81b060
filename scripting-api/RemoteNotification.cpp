#include "scripting-api/RemoteNotification.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Collections/NotificationUserInfo.h"

namespace OrvaneEngine::iOS
{
RemoteNotification::RemoteNotification(std::unique_ptr<iPhoneRemoteNotification> notification)
    : m_Notification(std::move(notification))
{
}

RemoteNotification::~RemoteNotification() = default;

const std::string& RemoteNotification::get_alertBody() const
{
    return m_Notification->GetAlertBody();
}

bool RemoteNotification::get_hasAction() const
{
    return m_Notification->HasAction();
}

int RemoteNotification::get_applicationIconBadgeNumber() const
{
    return m_Notification->GetApplicationIconBadgeNumber();
}

const std::string& RemoteNotification::get_soundName() const
{
    return m_Notification->GetSoundName();
}

ScriptUserValue RemoteNotification::get_userInfo() const
{
    try
    {
        return GetRemoteNotificationUserInfo(*m_Notification);
    }
    catch (const System::Exception&)
    {
        // The sender chose the payload: a tree too deep to convert is dropped, not raised into
        // the script that merely reads it.
        WarningString("RemoteNotification: the user info is nested too deep or holds unsupported values; it is "
                      "refused.");
        return ScriptUserValue::Hashtable();
    }
}
} // namespace OrvaneEngine::iOS
