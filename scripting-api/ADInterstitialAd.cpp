/*
 * Drives a full-screen ad through the device host, using a handle made in the constructor and
 * given back in the destructor. Show goes ahead only once the host reports the ad loaded, while a
 * reload needs no more than a handle. Load and view notices reach handlers through two static
 * lists shared by all instances, which the Fire methods invoke and the managed class binds as
 * private statics.
 */
#include "scripting-api/ADInterstitialAd.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine::iOS
{
namespace
{
struct InterstitialEvents
{
    ADInterstitialAd::InterstitialEvent loaded;
    ADInterstitialAd::InterstitialEvent viewed;
};

// Built on the first call, so handlers can be added before any ad object exists.
InterstitialEvents& InterstitialEventsState()
{
    static InterstitialEvents events;
    return events;
}
} // namespace

ADInterstitialAd::ADInterstitialAd(bool autoReload) : m_Interstitial(GetDeviceHost().CreateInterstitial(autoReload)) {}

ADInterstitialAd::~ADInterstitialAd()
{
    // The handle is null where the host created nothing, and then there is nothing to destroy.
    if (m_Interstitial != nullptr)
        GetDeviceHost().DestroyInterstitial(m_Interstitial);
}

bool ADInterstitialAd::get_isAvailable()
{
    return GetDeviceHost().IsInterstitialAvailable();
}

bool ADInterstitialAd::get_loaded() const
{
    // False for a missing handle as well as for an ad still loading, and Show relies on both
    // meanings.
    return m_Interstitial != nullptr && GetDeviceHost().IsInterstitialLoaded(m_Interstitial);
}

void ADInterstitialAd::Show()
{
    // Passing this test also proves the handle is not null, so the host call below needs no check
    // of its own.
    if (!get_loaded())
    {
        LogString("ADInterstitialAd is not loaded; nothing is shown.");
        return;
    }
    GetDeviceHost().ShowInterstitial(m_Interstitial);
}

void ADInterstitialAd::ReloadAd()
{
    // Without a handle this does nothing and, unlike Show, logs nothing.
    if (m_Interstitial != nullptr)
        GetDeviceHost().ReloadInterstitial(m_Interstitial);
}

ADInterstitialAd::InterstitialEvent& ADInterstitialAd::onInterstitialWasLoaded()
{
    return InterstitialEventsState().loaded;
}

ADInterstitialAd::InterstitialEvent& ADInterstitialAd::onInterstitialWasViewed()
{
    return InterstitialEventsState().viewed;
}

void ADInterstitialAd::FireInterstitialWasLoaded()
{
    InterstitialEventsState().loaded.Invoke();
}

void ADInterstitialAd::FireInterstitialWasViewed()
{
    InterstitialEventsState().viewed.Invoke();
}

void ADInterstitialAd::ResetForTests()
{
    // Empties both lists in place, so references handed out before remain valid.
    InterstitialEventsState() = InterstitialEvents();
}

void ADInterstitialAd::Register()
{
    constexpr uint32_t kPrivateStatic = METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC;
    EngineClassBuilder("OrvaneEngine.iOS", "ADInterstitialAd")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .AlsoCppType<ADInterstitialAd>()
        .Method<&FireInterstitialWasLoaded>("FireInterstitialWasLoaded", kPrivateStatic)
        .Method<&FireInterstitialWasViewed>("FireInterstitialWasViewed", kPrivateStatic);
}
} // namespace OrvaneEngine::iOS
