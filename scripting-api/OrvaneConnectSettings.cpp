/*
 * Gives scripts and native callers one route to the analytics and purchasing settings held by the
 * runtime. Each call goes through a file-local function that fetches the current record, raises if
 * there is none, and then reads a field or calls the record's setter. The struct methods forward
 * to those functions, and the two Register methods bind the same functions as internal calls, so
 * both kinds of caller get the same checks and effects. No settings state is kept here.
 */
#include "scripting-api/OrvaneConnectSettings.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/OrvaneConnect/OrvaneConnectSettings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/ScriptString.h"

namespace
{
::OrvaneAnalyticsSettings& AnalyticsSettingsOrRaise()
{
    ::OrvaneAnalyticsSettings* settings = GetOrvaneAnalyticsSettings();
    // A missing record becomes a script exception here. The code counts on RaiseNullException not
    // returning, because the pointer is dereferenced straight afterwards.
    if (settings == nullptr)
        Scripting::RaiseNullException("The connect settings are not loaded");
    return *settings;
}

::OrvanePurchasingSettings& PurchasingSettingsOrRaise()
{
    ::OrvanePurchasingSettings* settings = GetOrvanePurchasingSettings();
    // The purchasing record is fetched and tested separately from the analytics one, and again on
    // every call, so no pointer outlives the call that asked for it.
    if (settings == nullptr)
        Scripting::RaiseNullException("The connect settings are not loaded");
    return *settings;
}

bool OrvaneAnalyticsSettings_get_enabled()
{
    return AnalyticsSettingsOrRaise().m_Enabled;
}

// Goes through SetEnabled instead of assigning m_Enabled, so the record's own setter logic runs
// for script changes too. The other setters do likewise, while the getters read the fields
// directly.
void OrvaneAnalyticsSettings_set_enabled(bool value)
{
    AnalyticsSettingsOrRaise().SetEnabled(value);
}

bool OrvaneAnalyticsSettings_get_initializeOnStartup()
{
    return AnalyticsSettingsOrRaise().m_InitializeOnStartup;
}

void OrvaneAnalyticsSettings_set_initializeOnStartup(bool value)
{
    AnalyticsSettingsOrRaise().SetInitializeOnStartup(value);
}

bool OrvaneAnalyticsSettings_get_testMode()
{
    return AnalyticsSettingsOrRaise().m_TestMode;
}

void OrvaneAnalyticsSettings_set_testMode(bool value)
{
    AnalyticsSettingsOrRaise().SetTestMode(value);
}

// Returned by value: the caller holds its own copy, which later changes to the setting do not
// touch.
std::string OrvaneAnalyticsSettings_get_testEventUrl()
{
    return AnalyticsSettingsOrRaise().m_TestEventUrl;
}

// The text is handed on as given. An empty or malformed URL is not rejected at this level.
void OrvaneAnalyticsSettings_set_testEventUrl(const std::string& url)
{
    AnalyticsSettingsOrRaise().SetTestEventUrl(url);
}

std::string OrvaneAnalyticsSettings_get_testConfigUrl()
{
    return AnalyticsSettingsOrRaise().m_TestConfigUrl;
}

void OrvaneAnalyticsSettings_set_testConfigUrl(const std::string& url)
{
    AnalyticsSettingsOrRaise().SetTestConfigUrl(url);
}

// Reads the purchasing record's own flag. It is independent of the analytics flag of the same
// name, so switching one leaves the other alone.
bool OrvanePurchasingSettings_get_enabled()
{
    return PurchasingSettingsOrRaise().m_Enabled;
}

void OrvanePurchasingSettings_set_enabled(bool value)
{
    PurchasingSettingsOrRaise().SetEnabled(value);
}

bool OrvanePurchasingSettings_get_testMode()
{
    return PurchasingSettingsOrRaise().m_TestMode;
}

void OrvanePurchasingSettings_set_testMode(bool value)
{
    PurchasingSettingsOrRaise().SetTestMode(value);
}
} // namespace

namespace OrvaneEngine::Connect
{
// Inside this namespace the plain name OrvaneAnalyticsSettings means this script-facing struct.
// The runtime record needs the leading :: used in the helpers above.
bool OrvaneAnalyticsSettings::get_enabled()
{
    return OrvaneAnalyticsSettings_get_enabled();
}

void OrvaneAnalyticsSettings::set_enabled(bool value)
{
    OrvaneAnalyticsSettings_set_enabled(value);
}

bool OrvaneAnalyticsSettings::get_initializeOnStartup()
{
    return OrvaneAnalyticsSettings_get_initializeOnStartup();
}

void OrvaneAnalyticsSettings::set_initializeOnStartup(bool value)
{
    OrvaneAnalyticsSettings_set_initializeOnStartup(value);
}

bool OrvaneAnalyticsSettings::get_testMode()
{
    return OrvaneAnalyticsSettings_get_testMode();
}

void OrvaneAnalyticsSettings::set_testMode(bool value)
{
    OrvaneAnalyticsSettings_set_testMode(value);
}

std::string OrvaneAnalyticsSettings::get_testEventUrl()
{
    return OrvaneAnalyticsSettings_get_testEventUrl();
}

void OrvaneAnalyticsSettings::set_testEventUrl(const std::string& url)
{
    OrvaneAnalyticsSettings_set_testEventUrl(url);
}

std::string OrvaneAnalyticsSettings::get_testConfigUrl()
{
    return OrvaneAnalyticsSettings_get_testConfigUrl();
}

void OrvaneAnalyticsSettings::set_testConfigUrl(const std::string& url)
{
    OrvaneAnalyticsSettings_set_testConfigUrl(url);
}

void OrvaneAnalyticsSettings::Register()
{
    // The bool functions are bound directly, while those that take or return std::string are
    // wrapped in ScriptStringNative. A new string property needs the same wrapper, and its bound
    // name must match the script side's declaration.
    InternalCallBinder<void>("OrvaneEngine.Connect.OrvaneAnalyticsSettings")
        .Static<&OrvaneAnalyticsSettings_get_enabled>("get_enabled")
        .Static<&OrvaneAnalyticsSettings_set_enabled>("set_enabled")
        .Static<&OrvaneAnalyticsSettings_get_initializeOnStartup>("get_initializeOnStartup")
        .Static<&OrvaneAnalyticsSettings_set_initializeOnStartup>("set_initializeOnStartup")
        .Static<&OrvaneAnalyticsSettings_get_testMode>("get_testMode")
        .Static<&OrvaneAnalyticsSettings_set_testMode>("set_testMode")
        .Static<ScriptStringNative<&OrvaneAnalyticsSettings_get_testEventUrl>>("get_testEventUrl")
        .Static<ScriptStringNative<&OrvaneAnalyticsSettings_set_testEventUrl>>("set_testEventUrl")
        .Static<ScriptStringNative<&OrvaneAnalyticsSettings_get_testConfigUrl>>("get_testConfigUrl")
        .Static<ScriptStringNative<&OrvaneAnalyticsSettings_set_testConfigUrl>>("set_testConfigUrl");
}

bool OrvanePurchasingSettings::get_enabled()
{
    return OrvanePurchasingSettings_get_enabled();
}

void OrvanePurchasingSettings::set_enabled(bool value)
{
    OrvanePurchasingSettings_set_enabled(value);
}

bool OrvanePurchasingSettings::get_testMode()
{
    return OrvanePurchasingSettings_get_testMode();
}

void OrvanePurchasingSettings::set_testMode(bool value)
{
    OrvanePurchasingSettings_set_testMode(value);
}

// Binds under the purchasing class's own name, so the short names get_enabled and get_testMode can
// be used again without clashing with the analytics ones.
void OrvanePurchasingSettings::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Connect.OrvanePurchasingSettings")
        .Static<&OrvanePurchasingSettings_get_enabled>("get_enabled")
        .Static<&OrvanePurchasingSettings_set_enabled>("set_enabled")
        .Static<&OrvanePurchasingSettings_get_testMode>("get_testMode")
        .Static<&OrvanePurchasingSettings_set_testMode>("set_testMode");
}
} // namespace OrvaneEngine::Connect
