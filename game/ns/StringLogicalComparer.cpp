/*
 * Orders strings so that digit runs compare by numeric value, letters without regard to case and
 * other characters by code unit. Compare walks both strings in step and hands over to CompareNum
 * where both have a digit. "file2" comes before "file10", because the run "2" has fewer
 * significant digits than "10".
 */
#include "game/ns/StringLogicalComparer.h"

#include "Runtime/Utilities/UTF8.h"

namespace ns
{
namespace
{
bool IsDigit(char16_t c)
{
    return IsUnicodeDecimalDigit(c);
}

bool IsLetter(char16_t c)
{
    return IsUnicodeLetter(c);
}

char16_t Lower(char16_t c)
{
    return UnicodeToLower(c);
}

int Sign(long value)
{
    return (value > 0) - (value < 0);
}
} // namespace

void StringLogicalComparer::ScanNumEnd(std::u16string_view s, size_t start, size_t& end, size_t& significantStart)
{
    end = start;
    while (end < s.size() && IsDigit(s[end]))
        ++end;
    // A run of zeros alone leaves significantStart at end, so it has no significant digits.
    significantStart = start;
    while (significantStart < end && s[significantStart] == U'0')
        ++significantStart;
}

int StringLogicalComparer::CompareNum(std::u16string_view s1, size_t& i1, std::u16string_view s2, size_t& i2)
{
    size_t end1 = 0, significant1 = 0, end2 = 0, significant2 = 0;
    ScanNumEnd(s1, i1, end1, significant1);
    ScanNumEnd(s2, i2, end2, significant2);
    const size_t start1 = i1, start2 = i2;
    // The indexes stop on the last digit because Compare's loop steps past it. Both have to point
    // at a digit on entry, or end1 - 1 would fall before the start.
    i1 = end1 - 1;
    i2 = end2 - 1;
    const size_t length1 = end1 - significant1, length2 = end2 - significant2;
    // Without leading zeros the longer run is the larger number, so no value is computed and no
    // length can overflow.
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
    // Null comes before any string, and an empty string before any other text.
    if (text1 == nullptr || text2 == nullptr)
        return text1 == text2 ? 0 : text1 == nullptr ? -1 : 1;
    if (text1->empty() || text2->empty())
        return text1->empty() == text2->empty() ? 0 : text1->empty() ? -1 : 1;
    // Walked by UTF-16 unit, the order and classes the comparison is defined in.
    const std::u16string s1 = UTF8ToUTF16Units(*text1), s2 = UTF8ToUTF16Units(*text2);
    // The first character alone follows this rule: letters and digits come after everything else,
    // so "-" precedes "1".
    const bool word1 = IsLetter(s1[0]) || IsDigit(s1[0]);
    const bool word2 = IsLetter(s2[0]) || IsDigit(s2[0]);
    if (word1 != word2)
        return word1 ? 1 : -1;
    size_t i1 = 0, i2 = 0;
    for (;;)
    {
        const char16_t c1 = s1[i1], c2 = s2[i2];
        const bool digit1 = IsDigit(c1), digit2 = IsDigit(c2);
        if (digit1 && digit2)
        {
            if (const int order = CompareNum(s1, i1, s2, i2); order != 0)
                return order;
        }
        else if (digit1 || digit2)
        {
            // Past the first character a digit comes before anything else, so "a1" precedes "a-".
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
                // Other characters come before letters.
                return letter2 ? -1 : 1;
            }
        }
        ++i1;
        ++i2;
        const bool end1 = i1 >= s1.size(), end2 = i2 >= s2.size();
        // When one string is used up, the shorter comes first.
        if (end1 || end2)
            return end1 == end2 ? 0 : end1 ? -1 : 1;
    }
}

int NumericComparer::Compare(const std::any& x, const std::any& y) const
{
    // The pointer form of any_cast yields null for another type instead of throwing.
    const auto* a = std::any_cast<std::string>(&x);
    const auto* b = std::any_cast<std::string>(&y);
    if (a == nullptr || b == nullptr)
        return -1;
    return StringLogicalComparer::Compare(a, b);
}
} // namespace ns
