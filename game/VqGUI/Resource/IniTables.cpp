/*
 * Builds section and key names from numbers and looks them up in a parsed table that the caller
 * owns. Emotion frames take two steps, the count and then one key per frame, and bad entries are
 * logged.
 */
#include "game/VqGUI/Resource/IniTables.h"

#include "game/Global/GameLog.h"
#include "game/Global/IniParser.h"

#include <charconv>

namespace VqGUI::Resource
{
std::optional<std::string> LookUpModelName(const IniParser& table, const std::string& identifier)
{
    return table.GetSetting(kModelSection, identifier);
}

std::optional<std::string> LookUpTitle(const IniParser& table, int titleSet, int rank)
{
    return table.GetSetting(kTitleSectionPrefix + std::to_string(titleSet), std::to_string(rank));
}

bool IsPlainSpriteName(const std::string& name)
{
    // A name may hold single dots, as in "a.b", but ".." is refused anywhere, even in "x..y". A
    // null character is looked for because a std::string can carry one, and it would end the path
    // early for code reading it as a C string.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<std::string> LookUpEmotionFrames(const IniParser& table, int emotion)
{
    const std::string section = kEmotionSectionPrefix + std::to_string(emotion);
    std::vector<std::string> frames;
    const std::optional<std::string> countText = table.GetSetting(section, kEmotionCountKey);
    if (!countText)
        return frames;
    int count = 0;
    const char* begin = countText->data();
    const char* end = begin + countText->size();
    const auto [stop, error] = std::from_chars(begin, end, count);
    // from_chars stops at the first character that does not fit: "3x" gives 3 without an error but
    // leaves stop before end, so the whole text must be used up.
    if (error != std::errc() || stop != end || count < 0)
    {
        GameLog(GameLogLevel::Warning, "Emotion " + std::to_string(emotion) + ": the frame count \"" + *countText +
                                           "\" is not a count; no frames");
        return frames;
    }
    if (count > kMaxEmotionFrames)
    {
        GameLog(GameLogLevel::Warning, "Emotion " + std::to_string(emotion) + ": " + std::to_string(count) +
                                           " frames clamped to " + std::to_string(kMaxEmotionFrames));
        count = kMaxEmotionFrames;
    }
    for (int i = 0; i < count; ++i)
    {
        const std::optional<std::string> name = table.GetSetting(section, kEmotionFrameKeyPrefix + std::to_string(i));
        if (!name || !IsPlainSpriteName(*name))
        {
            GameLog(GameLogLevel::Warning,
                    "Emotion " + std::to_string(emotion) + ": frame " + std::to_string(i) + " refused (no plain name)");
            // Later names move up: with Frame0 refused and Frame1 good, the result holds one name,
            // at index 0.
            continue;
        }
        frames.push_back(*name);
    }
    return frames;
}
} // namespace VqGUI::Resource
