#pragma once
// The small platform functions the game's scripts call by name: the system settings link, a
// system alert, the over-the-air install link, the clipboard, the battery level, the status
// bar and the screen brightness. A null text counts as empty. Main thread only.

extern "C"
{
    // False on this host: the settings page cannot be opened.
    bool _OpenSystemSetDlg();
    // One button, "确定"; returns at once.
    void _MessageBox(const char* title, const char* message);
    // Refused: an install link built from an unchecked address would let any script start
    // an application install. Logged; nothing is opened.
    void _installApk(const char* manifestURL);
    void _CopytoClipboard(const char* text);
    // 0 to 1, or negative when the level is unknown; switches battery monitoring on.
    float getBatteryQuantity();
    void SetStatusBarHidden(bool hidden);
    void setBrightness(float level);
    float getBrightness();
}
