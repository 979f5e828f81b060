#include "game/AppLogic/Novel/NovelSetting.h"

#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelFiles.h"
#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/Global/FileUtils.h"
#include "game/XMLParse/XMLTag.h"

#include <strings.h>

#include <cmath>

namespace AppLogic::Novel
{
namespace
{
constexpr size_t kMaxSettingBytes = 64 * 1024;

int ChannelByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}
} // namespace

std::string NovelSettingMgr::GetFilePath() const
{
    const std::string folder = NovelData::AccountFolder();
    return folder.empty() ? std::string() : folder + Names::kSep + Names::kSettingFile;
}

std::string NovelSettingMgr::ColorText(const OrvaneEngine::Color& color)
{
    const std::string separator(1, Names::kColorSeparator);
    return Files::FloatText(color.r) + separator + Files::FloatText(color.g) + separator + Files::FloatText(color.b) +
           separator + Files::FloatText(color.a);
}

OrvaneEngine::Color NovelSettingMgr::ParseColor(const std::string& text)
{
    std::string parts[4];
    size_t count = 0;
    size_t start = 0;
    while (count < 4)
    {
        const size_t end = text.find(Names::kColorSeparator, start);
        parts[count++] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (size_t i = count; i < 4; ++i)
        parts[i] = Names::kDefaultChannel;
    return OrvaneEngine::Color(Files::ParseFloat(parts[0]), Files::ParseFloat(parts[1]), Files::ParseFloat(parts[2]),
                               Files::ParseFloat(parts[3]));
}

bool NovelSettingMgr::LoadFromFile()
{
    const std::string path = GetFilePath();
    if (path.empty() || !FileUtils::IsFileExist(path))
        return false;
    const std::optional<std::string> text = Files::ReadBounded(path, kMaxSettingBytes);
    if (!text)
        return false;
    const XMLParse::XMLTagPtr root = Files::ParseComplete(*text);
    if (!root)
        return false;
    if (strcasecmp(root->name.c_str(), Names::kSettingRoot) != 0)
        return true;
    if (const std::optional<std::string> value = Files::ChildText(*root, Names::kSettingBrightness))
        m_BrightPercent = Files::ParseFloat(*value);
    if (const std::optional<std::string> value = Files::ChildText(*root, Names::kSettingTheme))
        m_ThemeColor = ParseColor(*value);
    if (const std::optional<std::string> value = Files::ChildText(*root, Names::kSettingFont))
        set_FontColor(ParseColor(*value));
    if (const std::optional<std::string> value = Files::ChildText(*root, Names::kSettingFontSize))
        m_FontSize = Json::ParseI32(*value);
    if (const std::optional<std::string> value = Files::ChildText(*root, Names::kSettingWifiOnly))
        m_DownLoadWifiOnly = Json::ParseI32(*value) == 1;
    return true;
}

void NovelSettingMgr::SaveToFile() const
{
    const std::string path = GetFilePath();
    if (path.empty())
        return;
    XMLParse::XMLTag root(Names::kSettingRoot);
    root.AddChild(Names::kSettingBrightness, Files::FloatText(m_BrightPercent));
    root.AddChild(Names::kSettingTheme, ColorText(m_ThemeColor));
    root.AddChild(Names::kSettingFont, ColorText(m_FontColor));
    root.AddChild(Names::kSettingFontSize, std::to_string(m_FontSize));
    root.AddChild(Names::kSettingWifiOnly, m_DownLoadWifiOnly ? "1" : "0");
    FileUtils::CheckTargetPath(path);
    FileUtils::WriteStringToFile(path, root.ToString());
}

const std::string& NovelSettingMgr::GetFontColorStr()
{
    if (!m_FontColorText.empty())
        return m_FontColorText;
    static const char* const kHex = "0123456789ABCDEF";
    for (const float channel : {m_FontColor.r, m_FontColor.g, m_FontColor.b, m_FontColor.a})
    {
        const int value = ChannelByte(channel);
        m_FontColorText.push_back(kHex[value >> 4]);
        m_FontColorText.push_back(kHex[value & 15]);
    }
    return m_FontColorText;
}
} // namespace AppLogic::Novel
