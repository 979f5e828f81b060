#include "game/ns/StringLogicalComparer.h"

#include <cwctype>

namespace ns
{
namespace
{
// Code points of a UTF-8 text; a byte that starts no valid sequence stands for itself.
std::u32string CodePoints(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; valid && k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out += valid ? code : static_cast<char32_t>(lead);
        i += valid ? static_cast<size_t>(length) : 1;
    }
    return out;
}

bool IsDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// ASCII letters by their class; beyond ASCII, letters are what the wide classification says
// (every code point of a script without case counts).
bool IsLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return std::iswalpha(static_cast<wint_t>(c)) != 0 || c >= 0x3400;
}

char32_t Lower(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + (U'a' - U'A');
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

int Sign(long value)
{
    return (value > 0) - (value < 0);
}
} // namespace

void StringLogicalComparer::ScanNumEnd(std::u32string_view s, size_t start, size_t& end, size_t& significantStart)
{
    end = start;
    while (end < s.size() && IsDigit(s[end]))
        ++end;
    significantStart = start;
    while (significantStart < end && s[significantStart] == U'0')
        ++significantStart;
}

int StringLogicalComparer::CompareNum(std::u32string_view s1, size_t& i1, std::u32string_view s2, size_t& i2)
{
    size_t end1 = 0, significant1 = 0, end2 = 0, significant2 = 0;
    ScanNumEnd(s1, i1, end1, significant1);
    ScanNumEnd(s2, i2, end2, significant2);
    const size_t start1 = i1, start2 = i2;
    i1 = end1 - 1;
    i2 = end2 - 1;
    const size_t length1 = end1 - significant1, length2 = end2 - significant2;
    if (length1 != length2)
        return length1 < length2 ? -1 : 1;
    for (size_t k = 0; k < length1; ++k)
    {
        if (s1[significant1 + k] != s2[significant2 + k])
            return s1[significant1 + k] < s2[significant2 + k] ? -1 : 1;
    }
    const size_t run1 = end1 - start1, run2 = end2 - start2;
    if (run1 == run2)
        return 0;
    // The same value: the run with more leading zeros first.
    return run1 > run2 ? -1 : 1;
}

int StringLogicalComparer::Compare(const std::string* text1, const std::string* text2)
{
    if (text1 == nullptr || text2 == nullptr)
        return text1 == text2 ? 0 : text1 == nullptr ? -1 : 1;
    if (text1->empty() || text2->empty())
        return text1->empty() == text2->empty() ? 0 : text1->empty() ? -1 : 1;
    const std::u32string s1 = CodePoints(*text1), s2 = CodePoints(*text2);
    const bool word1 = IsLetter(s1[0]) || IsDigit(s1[0]);
    const bool word2 = IsLetter(s2[0]) || IsDigit(s2[0]);
    if (word1 != word2)
        return word1 ? 1 : -1;
    size_t i1 = 0, i2 = 0;
    for (;;)
    {
        const char32_t c1 = s1[i1], c2 = s2[i2];
        const bool digit1 = IsDigit(c1), digit2 = IsDigit(c2);
        if (digit1 && digit2)
        {
            if (const int order = CompareNum(s1, i1, s2, i2); order != 0)
                return order;
        }
        else if (digit1 || digit2)
        {
            return digit1 ? -1 : 1;
        }
        else
        {
            const bool letter1 = IsLetter(c1), letter2 = IsLetter(c2);
            if (letter1 && letter2)
            {
                if (const int order = Sign(long(Lower(c1)) - long(Lower(c2))); order != 0)
                    return order;
            }
            else if (!letter1 && !letter2)
            {
                if (const int order = Sign(long(c1) - long(c2)); order != 0)
                    return order;
            }
            else
            {
                return letter2 ? -1 : 1;
            }
        }
        ++i1;
        ++i2;
        const bool end1 = i1 >= s1.size(), end2 = i2 >= s2.size();
        if (end1 || end2)
            return end1 == end2 ? 0 : end1 ? -1 : 1;
    }
}

int NumericComparer::Compare(const std::any& x, const std::any& y) const
{
    const auto* a = std::any_cast<std::string>(&x);
    const auto* b = std::any_cast<std::string>(&y);
    if (a == nullptr || b == nullptr)
        return -1;
    return StringLogicalComparer::Compare(a, b);
}
} // namespace ns
