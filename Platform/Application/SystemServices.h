#pragma once
// The small system services an application reaches directly: opening URLs, the general
// pasteboard, alerts, battery level, screen brightness and the status bar. This host has no
// system to hand them to: URLs are recorded and never opened, alerts are written to standard
// error and recorded, the pasteboard lives in the process, the battery level comes from the
// device profile and the brightness is a stored value. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace SystemServices
{
// ---- URLs ----
// Whether a URL would open: never on this host. The question is recorded.
bool CanOpenURL(const std::string& url);
// Recorded, not opened; false.
bool OpenURL(const std::string& url);
// "can:URL" for each question, "open:URL" for each request, in order: the last
// kURLRecordLimit of them only, since a URL can carry a session token and the record would
// otherwise keep every one for the life of the process.
constexpr size_t kURLRecordLimit = 16;
std::vector<std::string> URLRecord();
void ClearURLRecord();

// ---- Pasteboard ----
void SetPasteboardString(const std::string& text);
const std::string& PasteboardString();

// ---- Alerts ----
struct Alert
{
    std::string title;
    std::string message;
    std::string cancelButton;
    std::vector<std::string> otherButtons;
};
// Returns at once; the alert stays "shown" until the tests look.
void ShowAlert(const Alert& alert);
const std::vector<Alert>& ShownAlerts();

// ---- Battery ----
void SetBatteryMonitoringEnabled(bool enabled);
bool BatteryMonitoringEnabled();
// 0 to 1, or -1 when unknown or while monitoring is off.
float BatteryLevel();

// ---- Screen brightness: 0 to 1, 0.5 at start ----
float ScreenBrightness();
// Values outside 0 to 1 are clamped, as the screen does.
void SetScreenBrightness(float level);

// ---- Status bar ----
// The application's direct switch; animation 0 none, 1 fade, 2 slide.
void SetStatusBarHidden(bool hidden, int animation);
bool StatusBarHidden();
int LastStatusBarAnimation();
// The root view controller's preference, asked whenever the system lays the status bar out
// again (an appearance update, a rotation); none leaves the last switch in force.
void SetStatusBarPreference(std::function<bool()> prefersHidden);
void SetNeedsStatusBarAppearanceUpdate();
// The interface rotates: the status bar follows the preference again.
void InterfaceDidRotate();

// Tests only: empty records, 0.5 brightness, status bar shown, no preference.
void ResetForTests();
} // namespace SystemServices
