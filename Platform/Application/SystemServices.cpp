/*
 * Keeps what the application asked of the system in one process-wide State, which the public
 * functions reach through Get(). Setters write a field and the matching getters read it back; the
 * battery level alone comes from the device facts, and only while monitoring is on. The status
 * bar's hidden flag has two writers, the direct switch and the stored preference, and the one that
 * ran last decides. No lock guards the state.
 */
#include "Platform/Application/SystemServices.h"

#include "Platform/Application/DeviceProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace SystemServices
{
namespace
{
struct State
{
    std::vector<std::string> urls;
    std::string pasteboard;
    std::vector<Alert> alerts;
    bool batteryMonitoring = false;
    float brightness = 0.5f;
    bool statusBarHidden = false;
    int statusBarAnimation = 0;
    std::function<bool()> statusBarPreference;
};

State& Get()
{
    static State state;
    return state;
}

void ApplyPreference()
{
    State& state = Get();
    // Calling an empty std::function would throw, hence the test.
    if (state.statusBarPreference)
        state.statusBarHidden = state.statusBarPreference();
}
} // namespace

namespace
{
void RecordURL(std::string entry)
{
    std::vector<std::string>& urls = Get().urls;
    // Makes room for the new entry: with 16 held, 16 - 16 + 1 = 1 oldest entry goes and the push
    // brings the count back to 16.
    if (urls.size() >= kURLRecordLimit)
        urls.erase(urls.begin(), urls.begin() + ptrdiff_t(urls.size() - kURLRecordLimit + 1));
    urls.push_back(std::move(entry));
}
} // namespace

bool CanOpenURL(const std::string& url)
{
    RecordURL("can:" + url);
    return false;
}

bool OpenURL(const std::string& url)
{
    RecordURL("open:" + url);
    return false;
}

std::vector<std::string> URLRecord()
{
    return Get().urls;
}

void ClearURLRecord()
{
    Get().urls.clear();
}

void SetPasteboardString(const std::string& text)
{
    Get().pasteboard = text;
}

const std::string& PasteboardString()
{
    return Get().pasteboard;
}

void ShowAlert(const Alert& alert)
{
    std::fprintf(stderr, "alert: %s: %s [%s]\n", alert.title.c_str(), alert.message.c_str(),
                 alert.cancelButton.c_str());
    Get().alerts.push_back(alert);
}

const std::vector<Alert>& ShownAlerts()
{
    // The live list, not a copy: a later ShowAlert can move its elements.
    return Get().alerts;
}

void SetBatteryMonitoringEnabled(bool enabled)
{
    Get().batteryMonitoring = enabled;
}

bool BatteryMonitoringEnabled()
{
    return Get().batteryMonitoring;
}

float BatteryLevel()
{
    return Get().batteryMonitoring ? GetDeviceFacts().batteryLevel : -1.0f;
}

float ScreenBrightness()
{
    return Get().brightness;
}

void SetScreenBrightness(float level)
{
    // std::clamp would hand a NaN back, since both its comparisons are false; the old level stays
    // instead.
    if (std::isnan(level))
        return;
    Get().brightness = std::clamp(level, 0.0f, 1.0f);
}

void SetStatusBarHidden(bool hidden, int animation)
{
    State& state = Get();
    state.statusBarHidden = hidden;
    state.statusBarAnimation = animation;
}

bool StatusBarHidden()
{
    return Get().statusBarHidden;
}

int LastStatusBarAnimation()
{
    return Get().statusBarAnimation;
}

void SetStatusBarPreference(std::function<bool()> prefersHidden)
{
    // Only stored here: the hidden flag changes at the next appearance update or rotation.
    Get().statusBarPreference = std::move(prefersHidden);
}

void SetNeedsStatusBarAppearanceUpdate()
{
    ApplyPreference();
}

void InterfaceDidRotate()
{
    ApplyPreference();
}

void ResetForTests()
{
    Get() = State();
}
} // namespace SystemServices
