#pragma once
// The push-notification bridge: starts the push service client at launch, hands the device
// token to the scripts as hexadecimal text and turns each remote notification into one JSON
// notice text for the scripts' "AppStart" object. Main thread only.
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Application/PlatformValue.h"

#include <optional>
#include <string>

class PushNotificationHandler : public AppDelegateListener
{
public:
    uint32_t RespondsTo() const override;
    void DidRegisterForRemoteNotificationsWithDeviceToken(const Notification& notification) override;
    void DidReceiveRemoteNotification(const Notification& notification) override;

    // Pretty-printed JSON of a dictionary; none for a null one or one that has no JSON form
    // (dates, data), which is logged.
    static std::optional<std::string> NSDictToNSString(const PlatformValue* dictionary);
};

// The notice text of a payload: {"Text":...,"SecureNotifyType":...,"timeStamp":...,
// "passport":...,"param":...}, each member only when its source is present, every value a
// JSON string of the source's text form.
std::string PushNoticeText(const PlatformValue& payload);
// A token's description without "<", ">" and blanks.
std::string PushDeviceTokenText(const PlatformValue& token);
// The token as it may appear in a log: its first and last four digits only.
std::string MaskDeviceTokenText(const std::string& tokenText);

// Called once at the end of the launch. An empty application key (the default setting) starts
// nothing: no client, no registration, no delegate.
void PushServiceStart(const char* appKey, const PlatformValue& launchOptions);

// Tests only: forgets the delegate (and its registrations must be dropped with the centre).
void ResetPushServiceForTests();
