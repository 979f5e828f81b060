// The rich-text pieces the tips are written with: the colour wrappers of their lines, the line
// break, and the two guards every text from outside passes before it enters a rich body.
#pragma once

#include <string>
#include <string_view>

namespace VqGUI::ItemGui
{
// Each wrapper takes the line as {0}.
struct TipFormat
{
    static constexpr const char* highlightFormat = "<color=#FF3B30>{0}</color>";
    static constexpr const char* metFormat = "<color=#FFFFFF>{0}</color>";
    static constexpr const char* refineFormat = "<color=#4FC3F7>{0}</color>";
    static constexpr const char* bonusFormat = "<color=#66DD66>{0}</color>";
    static constexpr const char* wornFormat = "<color=#FFE14D>{0}</color>";
    static constexpr const char* wornOutFormat = "<color=#FF9933>{0}</color>";
    static constexpr const char* emptySocketFormat = "<color=#9E9E9E>{0}</color>";
    static constexpr const char* plainNameFormat = "<color=#E0E0E0>{0}</color>";
    static constexpr const char* lineBreak = "\n";
};

// The line in the wrapper (a format with one placeholder); no wrapper leaves it as it is.
std::string Wrap(const char* wrapper, const std::string& line);
// A name a player or the server chose: every tag opener becomes a look-alike so the name
// cannot colour or resize the text it is shown in, and bytes that are no UTF-8 become U+FFFD.
std::string PlainName(std::string_view name);
// Bytes that are no UTF-8 become U+FFFD; well-formed text is returned unchanged.
std::string ValidUtf8(std::string_view text);
// The default number format of the tips' decimal values (1.5, 2.5, 800).
std::string FloatText(float value);
} // namespace VqGUI::ItemGui
