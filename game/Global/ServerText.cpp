#include "game/Global/ServerText.h"

#include "Runtime/Utilities/UTF8.h"

#include <algorithm>

namespace ServerText
{
namespace
{
constexpr char kZeroWidthSpace[] = "\xE2\x80\x8B";
constexpr char kEllipsis[] = "\xE2\x80\xA6";

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsDropped(char32_t c)
{
    return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

std::string Clean(std::string_view text, size_t maxCharacters, bool breakMarkup)
{
    std::string clean;
    clean.reserve(std::min(text.size(), maxCharacters * 4) + 8);
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    size_t shown = 0;
    while (cursor < end)
    {
        const char32_t c = DecodeUTF8(cursor, end);
        if (IsDropped(c))
            continue;
        if (shown == maxCharacters)
        {
            clean += kEllipsis;
            break;
        }
        AppendUtf8(clean, c);
        if (c == '<' && breakMarkup)
            clean += kZeroWidthSpace;
        ++shown;
    }
    return clean;
}
} // namespace

std::string Plain(std::string_view text, size_t maxCharacters)
{
    return Clean(text, maxCharacters, true);
}

std::string WellFormed(std::string_view text)
{
    return Clean(text, text.size(), false);
}
} // namespace ServerText
