/*
 * Rebuilds supplied text one code point at a time for display; both public functions share one
 * loop and differ only in the length limit and the treatment of '<'.
 */
#include "game/Global/ServerText.h"

#include "Runtime/Utilities/UTF8.h"

#include <algorithm>

namespace ServerText
{
namespace
{
constexpr char kZeroWidthSpace[] = "\xE2\x80\x8B";
constexpr char kEllipsis[] = "\xE2\x80\xA6";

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
        // Tested only when a further kept character turns up, so text of exactly maxCharacters
        // gets no ellipsis.
        if (shown == maxCharacters)
        {
            clean += kEllipsis;
            break;
        }
        AppendUTF8(clean, c);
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
    // A code point takes at least one byte, so this limit never cuts.
    return Clean(text, text.size(), false);
}
} // namespace ServerText
