/*
 * Stands in for the push service by writing each request into a log as a line of text. The two
 * registration calls also go on to PlatformNotifications, whose answer reaches the application
 * object and not this client.
 */
#include "Platform/Push/PushClient.h"

#include "Platform/Push/PlatformNotifications.h"

#include <cstdio>

PushClient& PushClient::Shared()
{
    static PushClient client;
    return client;
}

void PushClient::Start(const std::string& appKey, const PlatformValue& launchOptions)
{
    m_Calls.push_back("Start(" + appKey + ")");
    m_LaunchOptions = launchOptions;
}

void PushClient::RegisterForRemoteNotificationTypes(int types)
{
    m_Calls.push_back("RegisterForRemoteNotificationTypes(" + std::to_string(types) + ")");
    PlatformNotifications::Shared().RegisterForRemoteNotificationTypes(types);
}

// Logs the types followed by each category's identifier. The settings are handed over before
// remote registration is requested, so they are already in place when the answer is posted.
void PushClient::RegisterRemoteNotification(const UserNotificationSettings& settings)
{
    std::string line = "RegisterRemoteNotification(" + std::to_string(settings.types);
    for (const UserNotificationCategory& category : settings.categories)
        line += "," + category.identifier;
    m_Calls.push_back(line + ")");
    PlatformNotifications& services = PlatformNotifications::Shared();
    services.RegisterUserNotificationSettings(settings);
    services.RegisterForRemoteNotifications();
}

void PushClient::SetLogEnabled(bool enabled)
{
    m_Calls.push_back(enabled ? "SetLogEnabled(1)" : "SetLogEnabled(0)");
}

void PushClient::SetAutoAlert(bool enabled)
{
    m_Calls.push_back(enabled ? "SetAutoAlert(1)" : "SetAutoAlert(0)");
}

void PushClient::RegisterDeviceToken(const PlatformValue& token)
{
    // Only the token's length is logged, not its content.
    m_Calls.push_back("RegisterDeviceToken(" + std::to_string(token.AsText().size()) + " bytes)");
}

void PushClient::HandleRemoteNotification(const PlatformValue& payload)
{
    m_Calls.push_back("HandleRemoteNotification");
    m_Payloads.push_back(payload);
}

// Empties the log by swapping, so a call shows up in one batch only. Payloads and launch options
// stay until ResetForTests.
std::vector<std::string> PushClient::TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(m_Calls);
    return calls;
}

void PushClient::ResetForTests()
{
    m_Calls.clear();
    m_Payloads.clear();
    m_LaunchOptions = PlatformValue();
}
