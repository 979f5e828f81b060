#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"

#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "Runtime/Input/KeyboardHost.h"

#include <atomic>

namespace
{
enum EventFlag
{
    kDisplaysUpdated,
    kAdBannerClicked,
    kAdBannerLoaded,
    kAdBannerFailedToLoad,
    kAdInterstitialLoaded,
    kAdInterstitialViewed,
    kAVCaptureAuth,
    kWillPause,
    kWillResume,
    kKeyboardShouldShow,
    kEventFlagCount,
};
// Atomic: camera authorisation answers raise their flag on the thread they arrive on.
std::atomic<bool> s_Flags[kEventFlagCount] = {};

// Clears the flag and answers whether it was set.
bool Take(EventFlag flag)
{
    return s_Flags[flag].exchange(false);
}

struct ScriptEvent
{
    EventFlag flag;
    const char* className;
    const char* methodName;
};
const ScriptEvent kScriptEvents[] = {
    {kDisplaysUpdated, "Display", "FireDisplaysUpdated"},
    {kAdBannerClicked, "ADBannerView", "FireBannerWasClicked"},
    {kAdBannerLoaded, "ADBannerView", "FireBannerWasLoaded"},
    {kAdBannerFailedToLoad, "ADBannerView", "FireBannerFailedToLoad"},
    {kAdInterstitialLoaded, "ADInterstitialAd", "FireInterstitialWasLoaded"},
    {kAdInterstitialViewed, "ADInterstitialAd", "FireInterstitialWasViewed"},
};
} // namespace

namespace iphone
{
void ShouldFireDisplaysUpdated()
{
    s_Flags[kDisplaysUpdated] = true;
}
void ShouldFireAdBannerWasClicked()
{
    s_Flags[kAdBannerClicked] = true;
}
void ShouldFireAdBannerWasLoaded()
{
    s_Flags[kAdBannerLoaded] = true;
}
void ShouldFireAdBannerFailedToLoad()
{
    s_Flags[kAdBannerFailedToLoad] = true;
}
void ShouldFireAdInterstitialWasLoaded()
{
    s_Flags[kAdInterstitialLoaded] = true;
}
void ShouldFireAdInterstitialWasViewed()
{
    s_Flags[kAdInterstitialViewed] = true;
}
void ShouldFireAVCaptureAuth()
{
    s_Flags[kAVCaptureAuth] = true;
}
void ShouldFireWillPause()
{
    s_Flags[kWillPause] = true;
}
void ShouldFireWillResume()
{
    s_Flags[kWillResume] = true;
}
void ShouldFireShowKeyboard()
{
    s_Flags[kKeyboardShouldShow] = true;
}

void DeliverPlatformEvents()
{
    PlayerEngine& engine = GetPlayerEngine();
    for (const ScriptEvent& event : kScriptEvents)
    {
        if (Take(event.flag))
            engine.InvokeStaticScriptMethod(event.className, event.methodName);
    }
    if (Take(kAVCaptureAuth))
        engine.FireAVCaptureAuth();
    if (Take(kWillPause))
        engine.SendPauseMessage(1);
    if (Take(kWillResume))
        engine.SendPauseMessage(0);
}

void DeliverOrvaneUIEvents()
{
    if (Take(kKeyboardShouldShow))
        GetKeyboardHost().Show();
}

void ResetPlatformEventsForTests()
{
    for (std::atomic<bool>& flag : s_Flags)
        flag = false;
}
} // namespace iphone
