/*
 * Turns an HTML colour string into four bytes, either by looking up a name in a fixed table or by
 * reading hexadecimal digits after a '#'. The first character decides the route, and a text that
 * starts with '#' is never tried as a name. Digits are gathered into a local colour that is copied
 * to out only once the whole text has been accepted.
 */
#include "Runtime/Math/ColorUtility.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Word.h"

#include <cstddef>

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Tried in this order.
const NamedColor kNamedColors[] = {
    {"red", ColorRGBA32(255, 0, 0, 255)},           {"cyan", ColorRGBA32(0, 255, 255, 255)},
    {"blue", ColorRGBA32(0, 0, 255, 255)},          {"darkblue", ColorRGBA32(0, 0, 160, 255)},
    {"lightblue", ColorRGBA32(173, 216, 230, 255)}, {"purple", ColorRGBA32(128, 0, 128, 255)},
    {"yellow", ColorRGBA32(255, 255, 0, 255)},      {"lime", ColorRGBA32(0, 255, 0, 255)},
    {"fuchsia", ColorRGBA32(255, 0, 255, 255)},     {"white", ColorRGBA32(255, 255, 255, 255)},
    {"silver", ColorRGBA32(192, 192, 192, 255)},    {"grey", ColorRGBA32(128, 128, 128, 255)},
    {"black", ColorRGBA32(0, 0, 0, 255)},           {"orange", ColorRGBA32(255, 165, 0, 255)},
    {"brown", ColorRGBA32(165, 42, 42, 255)},       {"maroon", ColorRGBA32(128, 0, 0, 255)},
    {"green", ColorRGBA32(0, 128, 0, 255)},         {"olive", ColorRGBA32(128, 128, 0, 255)},
    {"navy", ColorRGBA32(0, 0, 128, 255)},          {"teal", ColorRGBA32(0, 128, 128, 255)},
    {"aqua", ColorRGBA32(0, 255, 255, 255)},        {"magenta", ColorRGBA32(255, 0, 255, 255)},
};

// ASCII case-insensitive equality of the whole text with a lowercase name; an embedded NUL in
// the text never matches.
bool EqualsIgnoringCase(const std::string& text, const char* lowerName)
{
    size_t i = 0;
    for (; lowerName[i] != '\0'; ++i)
    {
        // The size test must come first, because the name can be longer than the text.
        if (i >= text.size() || ToLower(text[i]) != lowerName[i])
            return false;
    }
    // The name has ended here; the text must end too, or "redder" would match "red".
    return i == text.size();
}

} // namespace

bool TryParseHtmlColor(const std::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    // Empty text goes to the name search, where it matches nothing and gives false.
    if (text.empty() || text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (EqualsIgnoringCase(text, named.name))
            {
                out = named.color;
                return true;
            }
        }
        return false;
    }

    const size_t length = text.size();
    // The length counts the '#', so 9 means eight digits, which is all the digits array can hold.
    if (length > 9)
        return false;
    int digits[8];
    for (size_t i = 1; i < length; ++i)
    {
        digits[i - 1] = HexDigitValue(text[i]);
        if (digits[i - 1] < 0)
            return false;
    }

    // Alpha stays 255 in the forms that carry no alpha digits.
    ColorRGBA32 color(255, 255, 255, 255);
    if (length == 4 || length == 5)
    {
        // Short form: each digit doubled, so F0A means FF00AA.
        for (size_t i = 0; i + 1 < length; ++i)
            color[static_cast<int>(i)] = static_cast<uint8_t>(digits[i] * 16 + digits[i]);
    }
    else if (length == 7 || length == 9)
    {
        // Pairs of digits form one byte: "80" gives 8 * 16 + 0 = 128. Length 7 fills three
        // components and length 9 fills four.
        for (size_t i = 0; 2 * i + 1 < length; ++i)
            color[static_cast<int>(i)] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    else
    {
        // Other lengths end here, including a lone '#', for which the digit loop never ran.
        return false;
    }
    out = color;
    return true;
}
