// The novel reader's five reading settings of the current login account: brightness, page
// and font colours, font size and whether chapters download over Wi-Fi only. Held for the run
// (Singleton<NovelSettingMgr>) and kept in a small XML file in the account's novel folder; the
// reader loads them each time it opens, so an account change shows at the next opening.
// Changes made in the settings panel are announced as event 91 with their SettingType.
#pragma once

#include "scripting-api/Color.h"

#include <cstdint>
#include <string>

namespace AppLogic::Novel
{
// The argument of event 91; All is only passed in direct calls.
enum class SettingType : int32_t
{
    All = 0,
    Brightness = 1,
    ThemeAndFontColor = 2,
    FontSize = 3,
    DownloadMode = 4,
};

class NovelSettingMgr
{
public:
    float get_BrightPercent() const { return m_BrightPercent; }
    void set_BrightPercent(float value) { m_BrightPercent = value; }
    const OrvaneEngine::Color& get_ThemeColor() const { return m_ThemeColor; }
    void set_ThemeColor(const OrvaneEngine::Color& value) { m_ThemeColor = value; }
    const OrvaneEngine::Color& get_FontColor() const { return m_FontColor; }
    void set_FontColor(const OrvaneEngine::Color& value)
    {
        m_FontColor = value;
        m_FontColorText.clear();
    }
    int32_t get_FontSize() const { return m_FontSize; }
    void set_FontSize(int32_t value) { m_FontSize = value; }
    bool get_DownLoadWifiOnly() const { return m_DownLoadWifiOnly; }
    void set_DownLoadWifiOnly(bool value) { m_DownLoadWifiOnly = value; }

    // Empty when the account has no safe folder name: its settings then stay in memory.
    std::string GetFilePath() const;
    // False when there is no file, or one that cannot be read whole (the values stay); true
    // for a file read, and for a complete file of another kind (the values stay too).
    bool LoadFromFile();
    void SaveToFile() const;
    // The font colour as eight hexadecimal digits, RRGGBBAA, each channel clamped to 0..255.
    const std::string& GetFontColorStr();
    // The text of a colour as the file holds it: "r,g,b,a".
    static std::string ColorText(const OrvaneEngine::Color& color);
    static OrvaneEngine::Color ParseColor(const std::string& text);

    static constexpr float kDefaultBright = 0.5f;
    static constexpr int32_t kDefaultFontSize = 32;

private:
    float m_BrightPercent = kDefaultBright;
    OrvaneEngine::Color m_ThemeColor{0.0f, 0.0f, 1.0f, 1.0f};
    OrvaneEngine::Color m_FontColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_FontSize = kDefaultFontSize;
    bool m_DownLoadWifiOnly = true;
    std::string m_FontColorText;
};
} // namespace AppLogic::Novel
