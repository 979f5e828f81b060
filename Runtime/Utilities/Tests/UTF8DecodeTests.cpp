#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace UTF8DecodeTesting
{
namespace
{
TEST(UTF8Decode, WellFormedSequencesAndEveryMalformedByteAlone)
{
    struct Case
    {
        std::string text;
        std::u16string units;
    };
    const Case cases[] = {
        {"a\xC3\xA9", u"a\u00E9"},
        {"\xE3\x81\x82", u"\u3042"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},               // a surrogate pair
        {"\xC3", u"\uFFFD"},                               // cut off
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong: each byte alone
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xFF"
         "b",
         u"\uFFFD"
         "b"},
        {"", u""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UTF8ToUTF16Units(c.text), c.units) << c.text;
        EXPECT_EQ(UTF16UnitCount(c.text), c.units.size()) << c.text;
    }
}

// What a converter skips and a counter counts: a whole well-formed character, or one
// malformed byte, so the text after a bad byte is never swallowed.
TEST(UTF8Decode, SequenceLengthsAndCountsTakeAMalformedByteAlone)
{
    struct Case
    {
        std::string text;
        size_t firstLength;
        size_t codePoints;
    };
    const Case cases[] = {
        {"a", 1, 1},
        {"\xC3\xA9z", 2, 2},
        {"\xF0\x9F\x98\x80z", 4, 2},
        {"\x80z", 1, 2},                // a stray continuation byte
        {"\xE4z", 1, 2},                // a lead without its continuations
        {"\xE4\xB8", 1, 2},             // cut off at the end
        {"\xC0\xAFz", 1, 3},            // overlong
        {"\xED\xA0\x80", 1, 3},         // an encoded surrogate
        {"\xF8\x88\x80\x80\x80", 1, 5}, // a five-byte form
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UTF8SequenceLength(c.text.data(), c.text.data() + c.text.size()), c.firstLength) << c.text;
        EXPECT_EQ(UTF8CodePointCount(c.text), c.codePoints) << c.text;
    }
    EXPECT_EQ(UTF8CodePointCount(""), 0u);
}

TEST(UTF8Decode, UnicodeClassesDoNotDependOnTheProcessLocale)
{
    EXPECT_TRUE(IsUnicodeLetter(u'\u00C9'));
    EXPECT_TRUE(IsUnicodeLetter(u'\u0431'));
    EXPECT_TRUE(IsUnicodeLetter(u'\u30A2'));
    EXPECT_FALSE(IsUnicodeLetter(u'-'));
    EXPECT_FALSE(IsUnicodeLetter(u'\u0661'));
    EXPECT_FALSE(IsUnicodeLetter(0xD83D));
    EXPECT_TRUE(IsUnicodeDecimalDigit(u'7'));
    EXPECT_TRUE(IsUnicodeDecimalDigit(u'\u0669'));
    EXPECT_TRUE(IsUnicodeDecimalDigit(u'\uFF10'));
    EXPECT_FALSE(IsUnicodeDecimalDigit(u'\u066A'));
    EXPECT_FALSE(IsUnicodeDecimalDigit(u'a'));
    EXPECT_EQ(UnicodeToLower(u'\u00C9'), u'\u00E9');
    EXPECT_EQ(UnicodeToLower(u'\u0411'), u'\u0431');
    EXPECT_EQ(UnicodeToLower(u'Q'), u'q');
    EXPECT_EQ(UnicodeToLower(u'\u3042'), u'\u3042');
}
} // namespace
} // namespace UTF8DecodeTesting
