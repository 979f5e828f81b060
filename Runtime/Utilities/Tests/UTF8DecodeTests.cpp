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
        EXPECT_EQ(UTF8ToUTF16Units(c.text), c.units) << c.text;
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
