// The game code's face of its native platform plug-in: alert box, settings page, install link,
// clipboard, battery, status bar and screen brightness. The plug-in installs its functions at
// start; until then each call is written to the log and does nothing, except the battery and
// the brightness, which go to the plug-in's own functions.
#pragma once

#include <functional>
#include <string>

class PlatFormFunc
{
public:
    struct Natives
    {
        std::function<void()> openSystemSetDlg;
        std::function<void(const std::string& title, const std::string& text)> messageBox;
        std::function<void(const std::string& url)> installApk;
        std::function<void(const std::string& text)> copytoClipboard;
        std::function<float()> getBatteryQuantity;
        std::function<void(bool hidden)> setStatusBarHidden;
        std::function<float()> getBrightness;
        std::function<void(float level)> setBrightness;
    };
    // Missing members keep their log-only stand-ins.
    static void SetNatives(Natives natives);

    static void OpenSystemSetDlg();
    static void MessageBox(const std::string& title, const std::string& text);
    static void installApk(const std::string& url);
    static void CopytoClipboard(const std::string& text);
    // Without the plug-in's clipboard the host keeps the last copied text here.
    static std::string HostClipboardText();
    static float GetBatteryQuantity();
    static void HideStatusBar(bool hidden);
    // The screen's brightness, 0 to 1.
    static float GetBrightness();
    static void SetBrightness(float level);
    // Nothing on this platform.
    static void ShowToast(const std::string& text, int duration) {}
    static void Notices(const std::string& a, const std::string& b, const std::string& c) {}
    static std::string GetCacheDir() { return std::string(); }
    static std::string GetExternalCacheDir() { return std::string(); }
    static std::string GetFileDir() { return std::string(); }
    static std::string GetDeviceToken() { return std::string(); }
};
