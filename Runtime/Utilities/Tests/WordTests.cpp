/*
 * Checks the text helpers by running tables of inputs and printing the input that fails. The
 * helpers work on bytes and change or ignore case for ASCII letters only, so the bytes of other
 * UTF-8 characters stay as they are. The number parsers report no error: they read what they can
 * from the front and give 0 when there is nothing to read. The tests share no state and can run in
 * any order.
 */
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reduces a comparison result to -1, 0 or 1, so the tables need not list exact differences. For 31
// it computes 1 - 0 = 1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(Word, ComparisonSigns)
{
    struct Case
    {
        const char* a;
        const char* b;
        int strCmpSign;
        int strICmpSign;
    };
    const Case cases[] = {
        {"Assets", "aSSETS", -1, 0},
        {"a", "b", -1, -1},
        {"a", "B", 1, -1}, // 0x61 against 0x42; without case a < b
        {"abc", "ab", 1, 1},
        {"", "", 0, 0},
        {"\xC3\xA9", "\xC3\x89", 1, 1}, // bytes above 127 keep their case
        {"\x80", "a", 1, 1},            // compared as unsigned bytes
        {"[", "a", -1, -1},             // '[' is not a letter: 0x5B against 0x61
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Sign(StrCmp(c.a, c.b)), c.strCmpSign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(StrICmp(c.a, c.b)), c.strICmpSign) << c.a << " / " << c.b;
    }
    // The result is the difference of the first unequal bytes, here 31, and not merely a sign.
    EXPECT_EQ(StrCmp("a", "B"), 0x61 - 0x42);
}

TEST(Word, PrefixesAndSuffixes)
{
    EXPECT_TRUE(BeginsWith("Assets/a", "Assets"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_FALSE(BeginsWith("Assets", "assets"));
    EXPECT_FALSE(BeginsWith("ab", "abc"));

    // Lengths are passed in, so the match covers the last 4 of 8 characters, starting at offset 4.
    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("file.png", 8, ".PNG", 4));
    EXPECT_FALSE(EndsWith("ng", 2, ".png", 4)); // shorter text
    EXPECT_TRUE(EndsWithCaseInsensitive("file.png", 8, ".PNG", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("ng", 2, ".PNG", 4));
    EXPECT_TRUE(EndsWith(std::string("x"), std::string("")));
}

TEST(Word, CaseConversionTouchesOnlyAsciiLetters)
{
    // The characters @, [, ` and { sit directly beside the ranges A-Z and a-z, so a range test
    // that is off by one would change them.
    EXPECT_EQ(ToUpper(std::string("abz AZ [`{@ \xC3\xA9")), "ABZ AZ [`{@ \xC3\xA9");
    std::string text = "ABZ az [`{@ \xC3\x89";
    ToLowerInplace(text);
    EXPECT_EQ(text, "abz az [`{@ \xC3\x89");
    // A string's every byte, past an embedded zero too.
    std::string withZero("Q\0RS", 4);
    ToLowerInplace(withZero);
    // The explicit length keeps the zero inside the expected string, which would otherwise end
    // after the q.
    EXPECT_EQ(withZero, std::string("q\0rs", 4));
    char buffer[] = "MiXeD";
    ToLowerInplace(buffer);
    EXPECT_STREQ(buffer, "mixed");
}

TEST(Word, StringToIntReadsLikeAtolWithoutOverflow)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // In "- 5" the blank after the sign ends the number, so the result is 0. Values out of range
    // stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"42", 42},
        {"  \t\n-17xyz", -17},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

TEST(Word, SimpleStringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        // Characters consumed, a lone sign included, so a count above 0 does not prove that a
        // number was read.
        int used;
    };
    const Case cases[] = {
        {"-12.5e3", -12.5f, 5},                                     // no exponent
        {"3.", 3.0f, 2},                                            // the dot counts as used
        {"+.25", 0.25f, 4},     {"7abc", 7.0f, 1}, {" 1", 0.0f, 0}, // no leading blanks
        {"", 0.0f, 0},          {"-", 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that a call which leaves it unset fails even where 0 is expected.
        int used = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_FLOAT_EQ(SimpleStringToFloat("0.1"), 0.1f);
}

TEST(Word, HexRoundTripAndLenientDigits)
{
    const unsigned char bytes[] = {0x00, 0x7F, 0xA5, 0xFF};
    EXPECT_EQ(BytesToHexString(bytes, 4), "007fa5ff");

    // One byte more than the 8 digits written, so the '#' in the last place shows where writing
    // stopped.
    char out[9];
    std::memset(out, '#', sizeof(out));
    BytesToHexString(bytes, 4, out);
    EXPECT_EQ(std::string(out, 8), "007fa5ff");
    EXPECT_EQ(out[8], '#'); // no terminator

    unsigned char back[4] = {};
    // The 4 counts output bytes, so 8 digits are read, in either case.
    HexStringToBytes("007FA5ff", 4, back);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);

    // Not validated: 'g' reads as the letter after 'f'.
    unsigned char odd = 0;
    HexStringToBytes("1g", 1, &odd);
    // The '1' contributes 0x10 and the 'g' counts as 16, which is added and carries into the high
    // digit: 0x20.
    EXPECT_EQ(odd, 0x10 + 16);
}

TEST(Word, JoiningAndTrimming)
{
    EXPECT_EQ(Append("ab", "cd"), "abcd");
    EXPECT_EQ(Append(std::string("ab"), ""), "ab");
    EXPECT_EQ(ConcatWithSeparator("", ", ", "b"), "b");
    EXPECT_EQ(ConcatWithSeparator("a", ", ", ""), "a");
    EXPECT_EQ(ConcatWithSeparator("a", ", ", "b"), "a, b");
    EXPECT_EQ(ConcatWithSeparator("a", '/', "b"), "a/b");

    EXPECT_EQ(Trim("  a b \t", " \t"), "a b");
    EXPECT_EQ(Trim("xxyxx", "x"), "y");
    EXPECT_EQ(Trim("xxxx", "x"), "");
    EXPECT_EQ(Trim("", "x"), "");
}

TEST(Word, Split)
{
    struct Case
    {
        std::string text;
        int maxParts;
        std::vector<std::string> parts;
    };
    // Empty parts are dropped, and a limit of 0 or below means no limit. With a limit, the last
    // part takes the remaining text unsplit: "a,b,c,d" with 3 gives "a", "b" and "c,d".
    const Case cases[] = {
        {",a,,b,", 0, {"a", "b"}},
        {",a,,b,", 2, {"a", ",b,"}}, // the rest starts at the second comma
        {",a,,b,", 1, {",a,,b,"}},
        {",a,,b,", -3, {"a", "b"}},
        {"a,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,", 2, {"a"}}, // nothing after the last separator
        {"", 0, {}},
        {",,,", 0, {}},
        {"abc", 5, {"abc"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> parts;
        Split(c.text, ',', parts, c.maxParts);
        EXPECT_EQ(parts, c.parts) << "'" << c.text << "' max " << c.maxParts;
    }
}

TEST(Word, NumericVersion)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    };
    // The hex digits are two for the major, one each for minor, patch and release kind, and three
    // for the build. So 4.1.2b3 packs as 04, 1, 2, 6, 003. The kinds a, b, f and p become 4, 6, 8
    // and A, which makes them sort in that order. Decimal digits are stored as hex digits, so
    // major 10 is 0x10, and "7.2" without a suffix gets kind 8 and build 0.
    const Case cases[] = {
        {"4.1.2b3", 0x04126003},
        {"7.2", 0x07208000},
        {"2.6.1f3", 0x02618003},
        {"5.3.4p12", 0x0534A012},
        {"10.0.0a105", 0x10004105},
        {"5.0.0x1", 0x05000001},    // unknown release letter
        {"5.0.0f1234", 0x05008123}, // only three build digits
        {"7.", 0x07000000},         // minor at the end: the rest is 0
        {"7.1.", 0x07100000},
        {"3", 0x03008000},
        {"19", 0x01000000}, // '9' never makes a two-digit major: it is read as the release kind
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumericVersion(c.text), c.value) << c.text << std::hex << " got 0x" << GetNumericVersion(c.text);

    // Packed values order like the versions they stand for.
    EXPECT_GT(GetNumericVersion("2.6.1f4"), GetNumericVersion("2.6.1f3"));
}
} // namespace
