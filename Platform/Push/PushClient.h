#pragma once
// The push-notification service client. The real client is a closed package with a server of
// its own; this one only records what it is asked, in order, so that the bridge's use of it
// can be checked. Registration goes on to the application's notification services, which
// answer as a phone would. Main thread only.
#include "Platform/Application/PlatformValue.h"

#include <string>
#include <vector>

struct UserNotificationSettings;

class PushClient
{
public:
    static PushClient& Shared();

    void Start(const std::string& appKey, const PlatformValue& launchOptions);
    // Older systems: badge, sound and alert bits.
    void RegisterForRemoteNotificationTypes(int types);
    // Newer systems: the permission settings and the remote registration together.
    void RegisterRemoteNotification(const UserNotificationSettings& settings);
    void SetLogEnabled(bool enabled);
    // The client's own alert for notifications that arrive while the application runs.
    void SetAutoAlert(bool enabled);
    void RegisterDeviceToken(const PlatformValue& token);
    void HandleRemoteNotification(const PlatformValue& payload);

    // Tests: one line per call ("Start(key)", "RegisterForRemoteNotificationTypes(7)",
    // "RegisterRemoteNotification(7,category1)", "SetLogEnabled(1)", "SetAutoAlert(0)",
    // "RegisterDeviceToken(8 bytes)", "HandleRemoteNotification"), the last payload and settings.
    std::vector<std::string> TakeCalls();
    const std::vector<PlatformValue>& Payloads() const { return m_Payloads; }
    const PlatformValue& LaunchOptions() const { return m_LaunchOptions; }
    void ResetForTests();

private:
    std::vector<std::string> m_Calls;
    std::vector<PlatformValue> m_Payloads;
    PlatformValue m_LaunchOptions;
};
