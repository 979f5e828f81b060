#pragma once
// Queries the input field makes on a text generator's line and character records, each read
// with its index checked, and the surrogate tests of its UTF-16 text.
#include "scripting-api/TextGenerator.h"

#include <algorithm>

namespace OrvaneEngine::UI::InputFieldLayout
{
inline bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
inline int LineCount(TextGenerator& gen)
{
    return static_cast<int>(gen.get_lines().size());
}
// The line record with the index clamped into the list, which must not be empty.
inline const UILineInfo& LineAt(TextGenerator& gen, int line)
{
    const std::vector<UILineInfo>& lines = gen.get_lines();
    return lines[static_cast<size_t>(std::clamp(line, 0, static_cast<int>(lines.size()) - 1))];
}
// A character record, or an empty one outside the list.
inline UICharInfo CharAt(TextGenerator& gen, int index)
{
    const std::vector<UICharInfo>& chars = gen.get_characters();
    if (index < 0 || index >= static_cast<int>(chars.size()))
        return UICharInfo{};
    return chars[static_cast<size_t>(index)];
}
// The first line whose next line starts after the position; else the last line.
inline int DetermineCharacterLine(int charPos, TextGenerator& gen)
{
    const int count = LineCount(gen);
    for (int i = 0; i < count - 1; ++i)
        if (gen.get_lines()[static_cast<size_t>(i + 1)].startCharIdx > charPos)
            return i;
    return std::max(0, count - 1);
}
inline int GetLineStartPosition(TextGenerator& gen, int line)
{
    return LineAt(gen, line).startCharIdx;
}
inline int GetLineEndPosition(TextGenerator& gen, int line)
{
    line = std::max(line, 0);
    if (line + 1 < LineCount(gen))
        return gen.get_lines()[static_cast<size_t>(line + 1)].startCharIdx - 1;
    return gen.get_characterCountVisible();
}
} // namespace OrvaneEngine::UI::InputFieldLayout
