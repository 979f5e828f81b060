#pragma once
// The scripts' view of the connect settings' two records: analytics and purchasing. Reading or
// changing them before the global managers are loaded raises a null-reference exception.
#include <string>

namespace OrvaneEngine::Connect
{
struct OrvaneAnalyticsSettings
{
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_initializeOnStartup();
    static void set_initializeOnStartup(bool value);
    static bool get_testMode();
    static void set_testMode(bool value);
    static std::string get_testEventUrl();
    static void set_testEventUrl(const std::string& url);
    static std::string get_testConfigUrl();
    static void set_testConfigUrl(const std::string& url);
    static void Register();
};

struct OrvanePurchasingSettings
{
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_testMode();
    static void set_testMode(bool value);
    static void Register();
};
} // namespace OrvaneEngine::Connect
