#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(UTF16String, BuildsFromUtf8)
{
    struct Case
    {
        const char* utf8;
        std::vector<UTF16> units;
    };
    const Case cases[] = {
        {"A\xC3\xA9", {0x41, 0xE9}},           // two-byte character
        {"\xE2\x82\xAC", {0x20AC}},            // three-byte character
        {"\xF0\x9F\x98\x80!", {0xFFFD, 0x21}}, // beyond U+FFFF: one replacement unit
        {"ab\xE2\x82", {0x61, 0x62}},          // a sequence cut off at the end is dropped
        {"a\x80", {}},                         // illegal sequence: nothing
    };
    for (const Case& c : cases)
    {
        UTF16String s(c.utf8);
        ASSERT_EQ(s.length, static_cast<int>(c.units.size())) << c.utf8;
        EXPECT_TRUE(s.owns);
        EXPECT_EQ(std::vector<UTF16>(s.text, s.text + s.length), c.units) << c.utf8;
    }
}

TEST(UTF16String, EmptyTextOwnsNothing)
{
    UTF16String empty("");
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);
    UTF16String null(nullptr);
    EXPECT_EQ(null.length, 0);
}

TEST(UTF16String, CopiesOwnTheirBuffers)
{
    UTF16String original("\xC3\xA9t\xC3\xA9");
    UTF16String copy(original);
    ASSERT_TRUE(copy.owns);
    EXPECT_NE(copy.text, original.text);
    EXPECT_EQ(copy, original);

    UTF16String target("something longer");
    target.CopyString(original);
    EXPECT_EQ(target, original);
    target.CopyString(UTF16String(""));
    EXPECT_EQ(target.length, 0);
    EXPECT_EQ(target.text, nullptr);
    EXPECT_FALSE(target.owns);

    // Copying onto itself keeps the text (the source must not be freed first).
    const UTF16String& same = copy;
    copy = same;
    EXPECT_EQ(copy, original);
    EXPECT_NE(UTF16String("a"), UTF16String("b"));
}

TEST(UTF8, StrictAndLenientConversion)
{
    struct Case
    {
        const char* bytes;
        ConversionFlags flags;
        ConversionResult result;
        size_t consumed;
        std::vector<UTF16> units;
    };
    const Case cases[] = {
        {"ok", strictConversion, conversionOK, 2, {0x6F, 0x6B}},
        {"a\xED\xA0\x80", strictConversion, sourceIllegal, 1, {0x61}},     // surrogate code point
        {"a\xED\xA0\x80", lenientConversion, sourceIllegal, 1, {0x61}},    // ED A0 is not well formed
        {"\xC0\xAF", lenientConversion, sourceIllegal, 0, {}},             // overlong form
        {"\xF4\x90\x80\x80", lenientConversion, sourceIllegal, 0, {}},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", lenientConversion, sourceIllegal, 0, {}}, // five bytes
        {"x\xE2\x82", strictConversion, sourceExhausted, 1, {0x78}},
        {"\xEF\xBF\xBF", strictConversion, conversionOK, 3, {0xFFFF}},
        {"\xF0\x9F\x98\x80", lenientConversion, conversionOK, 4, {0xFFFD}}, // the basic plane only
        {"\xF0\x9F\x98\x80", lenientSurrogatePairs, conversionOK, 4, {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", lenientSurrogatePairs, conversionOK, 4, {0xDBFF, 0xDFFF}}, // U+10FFFF
        {"a\xC0\xAF", lenientSurrogatePairs, sourceIllegal, 1, {0x61}},
    };
    for (const Case& c : cases)
    {
        const size_t length = std::strlen(c.bytes);
        std::vector<UTF16> out(length + 1, 0xAAAA);
        const UTF8* source = reinterpret_cast<const UTF8*>(c.bytes);
        const UTF8* start = source;
        UTF16* target = out.data();
        EXPECT_EQ(ConvertUTF8toUTF16(&source, start + length, &target, out.data() + length, c.flags), c.result)
            << c.bytes;
        EXPECT_EQ(static_cast<size_t>(source - start), c.consumed) << c.bytes;
        EXPECT_EQ(std::vector<UTF16>(out.data(), target), c.units) << c.bytes;
    }
}

TEST(UTF8, AFullTargetStopsAtTheFirstByteOfTheSequenceThatDoesNotFit)
{
    const char* text = "a\xC3\xA9\xF0\x9F\x98\x80z"; // a, e-acute, U+1F600, z
    const UTF8* start = reinterpret_cast<const UTF8*>(text);
    const UTF8* end = start + std::strlen(text);
    for (ConversionFlags flags : {strictConversion, lenientConversion, lenientSurrogatePairs})
    {
        UTF16 out[3] = {0, 0, 0xAAAA};
        const UTF8* source = start;
        UTF16* target = out;
        EXPECT_EQ(ConvertUTF8toUTF16(&source, end, &target, out + 2, flags), targetExhausted);
        EXPECT_EQ(source - start, 3) << "stopped at U+1F600's first byte";
        EXPECT_EQ(target - out, 2);
        EXPECT_EQ(out[1], 0x00E9);
        EXPECT_EQ(out[2], 0xAAAA) << "nothing written past targetEnd";
    }
}

TEST(UTF8, LegalSequences)
{
    const UTF8 lone[] = {0x80};
    const UTF8 twoByte[] = {0xC3, 0xA9};
    const UTF8 badTrail[] = {0xE2, 0x82, 0x41};
    const UTF8 maxCode[] = {0xF4, 0x8F, 0xBF, 0xBF};
    EXPECT_FALSE(isLegalUTF8(lone, 1));
    EXPECT_TRUE(isLegalUTF8(twoByte, 2));
    EXPECT_FALSE(isLegalUTF8(badTrail, 3));
    EXPECT_TRUE(isLegalUTF8(maxCode, 4));
    EXPECT_FALSE(isLegalUTF8(twoByte, 0));
}
} // namespace
