#pragma once
// OrvaneEngine.iOS.ADInterstitialAd: the system's full-screen ad over the shell's interstitial
// object (none where interstitials are unavailable), owned until its finaliser. Its events are
// static and delivered once per frame, like the banner's.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/ScriptEventList.h"

namespace OrvaneEngine::iOS
{
class ADInterstitialAd : public MonoObject
{
public:
    using InterstitialEvent = ScriptEventList<void()>;

    explicit ADInterstitialAd(bool autoReload = false);
    ~ADInterstitialAd() override;

    static bool get_isAvailable();
    bool get_loaded() const;
    // Shows a loaded ad; otherwise writes a log line and shows nothing.
    void Show();
    void ReloadAd();

    static InterstitialEvent& onInterstitialWasLoaded();
    static InterstitialEvent& onInterstitialWasViewed();
    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();

    static void ResetForTests();
    static void Register();

private:
    void* m_Interstitial;
};
} // namespace OrvaneEngine::iOS
