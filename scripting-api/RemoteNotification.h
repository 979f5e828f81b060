#pragma once
// OrvaneEngine.iOS.RemoteNotification: a received push notification, read only, over a copy of
// the received record that it owns. Made only by NotificationServices.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Collections/ScriptUserValue.h"

#include <memory>
#include <string>

class iPhoneRemoteNotification;

namespace OrvaneEngine::iOS
{
class RemoteNotification : public MonoObject
{
public:
    explicit RemoteNotification(std::unique_ptr<iPhoneRemoteNotification> notification);
    ~RemoteNotification() override;

    const std::string& get_alertBody() const;
    bool get_hasAction() const;
    int get_applicationIconBadgeNumber() const;
    const std::string& get_soundName() const;
    // The payload's other keys as a Hashtable. A payload nested deeper than the user-info bound
    // is refused with a log line: an empty Hashtable.
    ScriptUserValue get_userInfo() const;

private:
    std::unique_ptr<iPhoneRemoteNotification> m_Notification;
};
} // namespace OrvaneEngine::iOS
