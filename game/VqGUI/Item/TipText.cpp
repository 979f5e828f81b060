/*
 * Prepares text for the tips: names are repaired to valid UTF-8 and stripped of tag openers, while
 * lines and numbers go through ZQ::Format. The functions share no state.
 */
#include "game/VqGUI/Item/TipText.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

namespace VqGUI::ItemGui
{
namespace
{
// U+2039, the single left-pointing angle quotation mark: reads like "<" and opens no tag.
constexpr const char* kTagOpenerLookAlike = "\xE2\x80\xB9";
} // namespace

// Without a wrapper the line is returned unchanged.
std::string Wrap(const char* wrapper, const std::string& line)
{
    if (wrapper == nullptr)
        return line;
    return ZQ::Format(wrapper, {OrvaneEngine::FormatArgument(line)});
}

std::string ValidUtf8(std::string_view text)
{
    if (IsWellFormedUTF8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    // Relies on DecodeUTF8 moving the cursor forward; otherwise the loop would not end.
    while (cursor < end)
        AppendUTF8(out, DecodeUTF8(cursor, end));
    return out;
}

std::string PlainName(std::string_view name)
{
    const std::string valid = ValidUtf8(name);
    std::string out;
    out.reserve(valid.size());
    // Going byte by byte is enough, because in valid UTF-8 the byte "<" never occurs inside a
    // longer character.
    for (const char c : valid)
    {
        if (c == '<')
            out += kTagOpenerLookAlike;
        else
            out += c;
    }
    return out;
}

std::string FloatText(float value)
{
    return ZQ::Format("{0}", {OrvaneEngine::FormatArgument(value)});
}
} // namespace VqGUI::ItemGui
