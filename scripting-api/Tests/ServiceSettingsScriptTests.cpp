// The ads, analytics, connect and purchasing settings as scripts reach them: by the names of
// their internal calls.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/OrvaneAds/OrvaneAdsSettings.h"
#include "Runtime/OrvaneAnalytics/OrvaneAnalyticsManager.h"
#include "Runtime/OrvaneConnect/OrvaneConnectSettings.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/OrvaneAdsManager.h"
#include "scripting-api/OrvaneAnalyticsManager.h"
#include "scripting-api/OrvaneConnectSettings.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ServiceSettingsScriptTesting
{
// Handed to the object model as its one registration callback, so it has to include the common
// test classes as well as the three settings classes.
void RegisterServiceClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_OrvaneAdsSettings();
    RegisterClass_OrvaneAnalyticsManager();
    RegisterClass_OrvaneConnectSettings();
}

// The internal call a script's member binds to, looked up with the signature the call site
// gives and called as the script would call it; a binding of another signature is a failure.
template<class Result, class... Args>
Result Call(const std::string& name, Args... args)
{
    // Args is deduced from the call unless written out, so the argument types must match the
    // binding exactly: 8 gives int and true gives bool. A null string needs its type spelled out,
    // since nullptr alone would not deduce MonoString*.
    auto* function = LookupInternalCall<Result(Args...)>(name.c_str());
    // Throwing fails just the running test with a readable name. An ASSERT could not be used, as
    // it returns void and this function returns Result.
    if (function == nullptr)
        throw std::runtime_error("no internal call " + name + " of this signature");
    return function(args...);
}

// Text results and arguments cross as script strings.
std::string TextOf(MonoString* text)
{
    // Holds the string while its text is copied out. Null gets a text of its own, so a test can
    // tell it from an empty string.
    const ScriptRef<MonoString> held(text);
    return held ? held->text : std::string("<null>");
}

// Covers the getters that take no argument and answer with text.
std::string CallText(const std::string& name)
{
    return TextOf(Call<MonoString*>(name));
}

// Returns the owning reference, so that Text("x").Get() inside an argument list stays alive until
// the call has finished.
ScriptRef<MonoString> Text(const char* text)
{
    return OrvaneEngine::NewScriptString(text);
}

// Each prefix is the full class name with the separator, and a test appends the member name. The
// analytics and purchasing settings sit in the Connect namespace, apart from the analytics
// manager.
const std::string kAds = "OrvaneEngine.Advertisements.OrvaneAdsManager::";
const std::string kAdsInternal = "OrvaneEngine.Advertisements.OrvaneAdsInternal::";
const std::string kAnalytics = "OrvaneEngine.Analytics.OrvaneAnalyticsManager::";
const std::string kAnalyticsSettings = "OrvaneEngine.Connect.OrvaneAnalyticsSettings::";
const std::string kPurchasing = "OrvaneEngine.Connect.OrvanePurchasingSettings::";

// Registers just the script classes whose internal calls are looked up here. Settings objects are
// not created in SetUp, so a test can also check what scripts see without them.
class ServiceSettingsScriptTest : public ScriptingTesting::ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        // The settings classes must be known to the object model before LoadAds or LoadConnect can
        // produce one.
        ObjectModelTesting::StartObjectModel(&RegisterServiceClasses);
        OrvaneEngine::Advertisements::OrvaneAdsManager::Register();
        OrvaneEngine::Advertisements::OrvaneAdsInternal::Register();
        OrvaneEngine::Analytics::OrvaneAnalyticsManager::Register();
        OrvaneEngine::Connect::OrvaneAnalyticsSettings::Register();
        OrvaneEngine::Connect::OrvanePurchasingSettings::Register();
    }
    void TearDown() override
    {
        // The context lets go of the settings before the object model they belong to is stopped.
        SetManagerPtrInContext(ManagerContext::kOrvaneAdsSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kOrvaneConnectSettings, nullptr);
        ObjectModelTesting::StopObjectModel();
        ScriptingTest::TearDown();
    }
    // Produces the settings and enters them in the manager context, where the script calls look
    // for them. The returned reference lets a test compare the native object with what a script
    // reads.
    OrvaneAdsSettings& LoadAds()
    {
        auto* settings = ObjectTransferTesting::Produce<OrvaneAdsSettings>();
        SetManagerPtrInContext(ManagerContext::kOrvaneAdsSettings, settings);
        return *settings;
    }
    OrvaneConnectSettings& LoadConnect()
    {
        auto* settings = ObjectTransferTesting::Produce<OrvaneConnectSettings>();
        SetManagerPtrInContext(ManagerContext::kOrvaneConnectSettings, settings);
        return *settings;
    }
};

TEST_F(ServiceSettingsScriptTest, TheAdsManagerReadsAndChangesTheAdsSettings)
{
    OrvaneAdsSettings& settings = LoadAds();
    EXPECT_FALSE(Call<bool>(kAds + "get_enabled"));
    EXPECT_TRUE(Call<bool>(kAds + "get_initializeOnStartup"));
    EXPECT_FALSE(Call<bool>(kAds + "get_testMode"));
    // New settings have all 32 platform bits set, and the lowest and highest bit are among those
    // tried.
    for (int platform : {0, 8, 11, 31})
        EXPECT_TRUE(Call<bool>(kAds + "IsPlatformEnabled", platform)) << platform;
    // These lie outside the 32 bits of the mask and count as disabled. They must be turned away
    // before any shift, since shifting a 32-bit value by such an amount is undefined.
    for (int platform : {-1, 32, 40})
        EXPECT_FALSE(Call<bool>(kAds + "IsPlatformEnabled", platform)) << platform;

    Call<void>(kAds + "set_enabled", true);
    Call<void>(kAds + "set_initializeOnStartup", false);
    Call<void>(kAds + "set_testMode", true);
    // Written through the script calls and read from the native object, which shows that both use
    // the same settings.
    EXPECT_TRUE(settings.IsEnabled());
    EXPECT_FALSE(settings.GetInitializeOnStartup());
    EXPECT_TRUE(OrvaneEngine::Advertisements::OrvaneAdsManager::get_testMode());

    // Turning platform 8 off clears bit 8 and leaves 0xFFFFFEFF. The same call for platform 3
    // changes nothing, so bit 3 stays set.
    Call<void>(kAds + "SetPlatformEnabled", 8, false);
    Call<void>(kAds + "SetPlatformEnabled", 3, false);
    EXPECT_EQ(settings.GetEnabledPlatforms(), 0xFFFFFFFFu & ~(1u << 8));
    EXPECT_FALSE(Call<bool>(kAds + "IsPlatformEnabled", 8));
    EXPECT_TRUE(Call<bool>(kAds + "IsPlatformEnabled", 3));

    // Platform 8 has a game id of its own, so the text set here can be read back.
    Call<void, int, MonoString*>(kAds + "SetGameId", 8, Text("ios-123").Get());
    EXPECT_EQ(TextOf(Call<MonoString*, int>(kAds + "GetGameId", 8)), "ios-123");
    // Opened before the calls for platform 2, which log an error each for setting and getting. The
    // getter then answers a fixed text instead of null.
    CapturedLog log;
    Call<void, int, MonoString*>(kAds + "SetGameId", 2, Text("other").Get());
    EXPECT_EQ(TextOf(Call<MonoString*, int>(kAds + "GetGameId", 2)), "Invalid Game Id");
    // A null game id reads as the empty text.
    Call<void, int, MonoString*>(kAds + "SetGameId", 8, nullptr);
    EXPECT_EQ(TextOf(Call<MonoString*, int>(kAds + "GetGameId", 8)), "");
    EXPECT_TRUE(log.Contains("Error: Trying to set gameId on unsupported platform"));
    EXPECT_TRUE(log.Contains("Error: Trying to get gameId on unsupported platform"));
}

TEST_F(ServiceSettingsScriptTest, SettingsThatAreNotLoadedRaiseInsteadOfCrashing)
{
    // LoadAds is not called in this test, so the context holds no ads settings. The lambda needs
    // no capture, because the name prefixes have namespace scope.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([] { Call<bool>(kAds + "get_enabled"); }),
              "NullReferenceException: The ads settings are not loaded");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([] { Call<void>(kPurchasing + "set_enabled", true); }),
              "NullReferenceException: The connect settings are not loaded");
    // The analytics answers need no settings: without ads there is no advertising identifier.
    EXPECT_EQ(CallText(kAnalytics + "get_orvaneAdsId"), "");
    EXPECT_FALSE(Call<bool>(kAnalytics + "get_orvaneAdsTrackingEnabled"));
}

TEST_F(ServiceSettingsScriptTest, AnalyticsAnswersFollowTheAdsSwitch)
{
    OrvaneAdsSettings& ads = LoadAds();
    // The answers must be the same with the switch off and on, so the loop value is streamed to
    // show which pass failed.
    for (bool enabled : {false, true})
    {
        ads.SetEnabled(enabled);
        // This device has no advertising identifier, so even with ads on it reads as empty.
        EXPECT_EQ(CallText(kAnalytics + "get_orvaneAdsId"), "") << enabled;
        EXPECT_FALSE(Call<bool>(kAnalytics + "get_orvaneAdsTrackingEnabled")) << enabled;
    }
    // The leading colons pick the native manager over the script class of the same name. The
    // native id may be null, which a script then reads as an empty string.
    const char* device = ::OrvaneAnalyticsManager::GetDeviceUniqueIdentifier();
    EXPECT_EQ(CallText(kAnalytics + "get_deviceUniqueIdentifier"), device != nullptr ? device : "");

    // The ads bridge is inert in this build.
    EXPECT_FALSE((Call<bool, MonoString*>(kAdsInternal + "CanShowAds", Text("zone").Get())));
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // argument.
    EXPECT_FALSE((Call<bool, MonoString*, MonoString*, MonoString*>(kAdsInternal + "Show", Text("zone").Get(),
                                                                    Text("reward").Get(), nullptr)));
    // There is no result to compare; the line passes if the name is bound with this signature and
    // the call returns.
    Call<void, int>(kAdsInternal + "SetLogLevel", 1);
}

TEST_F(ServiceSettingsScriptTest, TheConnectRecordsReadAndChangeTheirOwnFields)
{
    OrvaneConnectSettings& connect = LoadConnect();
    // The defaults are checked first, so that the later reads prove a change.
    EXPECT_FALSE(Call<bool>(kAnalyticsSettings + "get_enabled"));
    EXPECT_TRUE(Call<bool>(kAnalyticsSettings + "get_initializeOnStartup"));
    EXPECT_FALSE(Call<bool>(kAnalyticsSettings + "get_testMode"));
    EXPECT_EQ(CallText(kAnalyticsSettings + "get_testEventUrl"), "");
    Call<void>(kAnalyticsSettings + "set_enabled", true);
    Call<void>(kAnalyticsSettings + "set_testMode", true);
    Call<void, MonoString*>(kAnalyticsSettings + "set_testEventUrl", Text("https://events.invalid/").Get());
    Call<void, MonoString*>(kAnalyticsSettings + "set_testConfigUrl", Text("https://config.invalid/").Get());
    // Read from the native record, while the config URL below is read back through its own script
    // getter, so both directions are covered.
    EXPECT_TRUE(connect.GetAnalyticsSettings().m_Enabled);
    EXPECT_EQ(connect.GetAnalyticsSettings().m_TestEventUrl, "https://events.invalid/");
    EXPECT_EQ(CallText(kAnalyticsSettings + "get_testConfigUrl"), "https://config.invalid/");
    EXPECT_FALSE(connect.GetPurchasingSettings().m_Enabled) << "the records are separate";

    EXPECT_FALSE(Call<bool>(kPurchasing + "get_enabled"));
    Call<void>(kPurchasing + "set_enabled", true);
    Call<void>(kPurchasing + "set_testMode", true);
    EXPECT_TRUE(connect.GetPurchasingSettings().m_Enabled);
    // Goes through the C++ class directly rather than the bound name, and must see the value the
    // bound setter wrote.
    EXPECT_TRUE(OrvaneEngine::Connect::OrvanePurchasingSettings::get_testMode());

    // A reset of the settings puts the analytics flags back and keeps the test URLs.
    connect.Reset();
    // The flag was set to true above, so false here can only come from the reset.
    EXPECT_FALSE(Call<bool>(kAnalyticsSettings + "get_enabled"));
    EXPECT_EQ(CallText(kAnalyticsSettings + "get_testEventUrl"), "https://events.invalid/");
}
} // namespace ServiceSettingsScriptTesting
