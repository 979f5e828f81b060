#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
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

// A move hands an owned buffer over and leaves the source empty, so the buffer is freed once;
// a borrowed buffer is copied, as a copy would: the result owns its text and the source still
// borrows the same units.
TEST(UTF16String, MovesHandOverOwnedBuffersAndCopyBorrowedOnes)
{
    const UTF16 units[] = {0x62, 0x6F, 0x72};
    enum class Into
    {
        Constructed,
        AssignedOverEmpty,
        AssignedOverOwned,
    };
    for (Into into : {Into::Constructed, Into::AssignedOverEmpty, Into::AssignedOverOwned})
        for (bool owned : {true, false})
        {
            UTF16String source;
            if (owned)
                source.CopyString(UTF16String("bor"));
            else
            {
                source.text = units;
                source.length = 3;
            }
            const UTF16* before = source.text;
            std::optional<UTF16String> made;
            if (into == Into::Constructed)
                made.emplace(std::move(source));
            else
            {
                made.emplace();
                if (into == Into::AssignedOverOwned)
                    *made = UTF16String("some text"); // freed by the assignment below
                *made = std::move(source);
            }
            const UTF16String& target = *made;
            const std::string where = std::string(owned ? "owned" : "borrowed") + " into " +
                                      (into == Into::Constructed         ? "a new string"
                                       : into == Into::AssignedOverEmpty ? "an empty string"
                                                                         : "an owning string");
            ASSERT_EQ(target.length, 3) << where;
            EXPECT_EQ(std::vector<UTF16>(target.text, target.text + 3), std::vector<UTF16>(units, units + 3)) << where;
            EXPECT_TRUE(target.owns) << where;
            if (owned)
            {
                EXPECT_EQ(target.text, before) << where;
                EXPECT_EQ(source.text, nullptr) << where;
                EXPECT_EQ(source.length, 0) << where;
                EXPECT_FALSE(source.owns) << where;
            }
            else
            {
                EXPECT_NE(target.text, units) << where;
                EXPECT_EQ(source.text, units) << where;
                EXPECT_EQ(source.length, 3) << where;
                EXPECT_FALSE(source.owns) << where;
            }
        }

    UTF16String self("keep");
    UTF16String& alias = self;
    self = std::move(alias);
    EXPECT_EQ(self, UTF16String("keep"));
    EXPECT_TRUE(self.owns);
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

// ASCII runs go over sixteen bytes (or eight units) at a time: one character of each width
// placed at every position around those steps, in texts of every length up to three steps,
// converts both ways as the character by character encoding has it; and a target with room
// for part of a step fills up to its end and stops there.
TEST(UTF8, EachCharacterConvertsBothWaysWhereverItSitsInAnAsciiRun)
{
    struct Special
    {
        const char* utf8;
        std::vector<UTF16> units;   // what encodes to those bytes
        std::vector<UTF16> decoded; // what the text string makes of them: one unit a character
    };
    const Special specials[] = {
        {"\x7F", {0x7F}, {0x7F}},
        {"\xC2\x80", {0x80}, {0x80}},
        {"\xC3\xA9", {0xE9}, {0xE9}},
        {"\xC4\x80", {0x100}, {0x100}},
        {"\xE2\x82\xAC", {0x20AC}, {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, {0xFFFD}},
    };
    for (const Special& special : specials)
        for (size_t length = 1; length <= 48; ++length)
            for (size_t at = 0; at < length; ++at)
            {
                std::string utf8;
                std::vector<UTF16> units, decodedUnits;
                for (size_t i = 0; i < length; ++i)
                {
                    if (i == at)
                    {
                        utf8 += special.utf8;
                        units.insert(units.end(), special.units.begin(), special.units.end());
                        decodedUnits.insert(decodedUnits.end(), special.decoded.begin(), special.decoded.end());
                        continue;
                    }
                    const char c = static_cast<char>('!' + (i * 7) % 90);
                    utf8 += c;
                    units.push_back(static_cast<UTF16>(c));
                    decodedUnits.push_back(static_cast<UTF16>(c));
                }
                const UTF16String decoded(utf8.c_str());
                EXPECT_EQ(std::vector<UTF16>(decoded.text, decoded.text + decoded.length), decodedUnits)
                    << special.utf8 << " at " << at << " of " << length;
                EXPECT_EQ(UTF16UnitsToUTF8(std::u16string(units.begin(), units.end())), utf8)
                    << special.utf8 << " at " << at << " of " << length;
            }

    const std::string ascii(40, 'q');
    for (size_t room : {15, 16, 17, 33})
    {
        std::vector<UTF16> out(room + 1, 0xAAAA);
        const UTF8* start = reinterpret_cast<const UTF8*>(ascii.data());
        const UTF8* source = start;
        UTF16* target = out.data();
        EXPECT_EQ(ConvertUTF8toUTF16(&source, start + ascii.size(), &target, out.data() + room, lenientConversion),
                  targetExhausted)
            << room;
        EXPECT_EQ(static_cast<size_t>(source - start), room);
        EXPECT_EQ(static_cast<size_t>(target - out.data()), room);
        EXPECT_EQ(out[room - 1], UTF16('q')) << room;
        EXPECT_EQ(out[room], 0xAAAA) << "nothing written past targetEnd, room " << room;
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
