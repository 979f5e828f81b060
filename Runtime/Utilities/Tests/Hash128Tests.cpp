/*
 * Pins down the text forms and parsing of two 128-bit identifiers, Hash128 and OrvaneGUID, which
 * differ in digit order and strictness. Hash128 writes its bytes in memory order and its parser
 * accepts anything, filling gaps with zero. OrvaneGUID writes each word from the lowest nibble up,
 * and its parser refuses whatever is not exactly 32 hex digits. Ordering, chained hashing into a
 * Hash128 and the generation of new identifiers are covered as well.
 */
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace
{
TEST(Hash128, TextIsTheBytesInMemoryOrder)
{
    // On a little-endian machine 0x12345678 lies in memory as 78 56 34 12, which is the order the
    // text shows.
    Hash128 hash(0x12345678u, 0u, 0u, 0xAABBCCDDu);
    const std::string text = Hash128ToString(hash);
    EXPECT_EQ(text, "78563412"
                    "00000000"
                    "00000000"
                    "ddccbbaa");
    EXPECT_EQ(Hash128ToString(0x12345678u, 0u, 0u, 0xAABBCCDDu), text);
    EXPECT_EQ(Hash128ToString(Hash128()), std::string(32, '0'));
}

TEST(Hash128, ParseReadsPairsAndNeverFails)
{
    struct Case
    {
        std::string text;
        std::string expected; // the text form of the result
    };
    const std::string full = "00112233445566778899aabbccddeeff";
    // Digits are taken two at a time, each pair giving one byte. In "zz1g" the pair "zz" gives 00
    // and "1g" gives 10; the lone "7" forms no pair and adds nothing.
    const Case cases[] = {
        {full, full},
        {"00112233445566778899AABBCCDDEEFF", full},
        {full.substr(0, 31), full.substr(0, 30) + "00"}, // 15 bytes read
        {full + "12345678", full},                       // 16 bytes read, the rest ignored
        {"zz1g", "0010" + std::string(28, '0')},         // non-hex counts as 0
        {"", std::string(32, '0')},
        {"7", std::string(32, '0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash128ToString(StringToHash128(c.text)), c.expected) << c.text;
    EXPECT_FALSE(StringToHash128(nullptr).IsValid());
    EXPECT_EQ(StringToHash128("ff00", 2), Hash128(0xFFu, 0u, 0u, 0u)); // length limits the read
}

TEST(Hash128, TextRoundTrips)
{
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(99);
    for (int i = 0; i < 100; ++i)
    {
        Hash128 hash{random(), random()};
        EXPECT_EQ(StringToHash128(Hash128ToString(hash)), hash);
    }
}

TEST(Hash128, OrderComparesFirstWordThenSecondUnsigned)
{
    EXPECT_TRUE(Hash128(1, 0xFFFFFFFFFFFFFFFFull) < Hash128(2, 0));
    // Tells unsigned from signed comparison: read as signed, 0x8000000000000000 would be negative
    // and sort before 1.
    EXPECT_TRUE(Hash128(5, 1) < Hash128(5, 0x8000000000000000ull));
    EXPECT_FALSE(Hash128(5, 1) < Hash128(5, 1));
    Hash128 h(3, 4);
    h.Reset();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h, Hash128());
}

TEST(Hash128, ChainedSpookyFillsBothWords)
{
    Hash128 hash;
    const char a[] = "first";
    // The two words are seeds on entry and results on return. Both start at zero here, and `again`
    // must start the same way to reach an equal hash.
    SpookyHash::Hash128(a, sizeof(a), &hash.hashData.u64[0], &hash.hashData.u64[1]);
    EXPECT_TRUE(hash.IsValid());
    Hash128 again;
    SpookyHash::Hash128(a, sizeof(a), &again.hashData.u64[0], &again.hashData.u64[1]);
    EXPECT_EQ(hash, again);
}

TEST(OrvaneGUID, TextWritesEachWordFromItsLowestNibble)
{
    OrvaneGUID guid(0x12345678u, 0xABCDEF01u, 0u, 0xFu);
    // The first word 0x12345678 becomes "87654321", its nibbles reversed, where Hash128 would
    // write "78563412".
    EXPECT_EQ(GUIDToString(guid), "8765432110fedcba00000000f0000000");
    char buffer[33];
    buffer[32] = '#';
    GUIDToString(guid, buffer);
    EXPECT_EQ(buffer[32], '#'); // exactly 32 characters, no terminator
}

TEST(OrvaneGUID, ParseRoundTripsAndRefusesMalformedText)
{
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i)
    {
        const uint32_t words[4] = {uint32_t(random()), uint32_t(random()), uint32_t(random()), uint32_t(random())};
        OrvaneGUID guid(words[0], words[1], words[2], words[3]);
        const std::string text = GUIDToString(guid);
        OrvaneGUID parsed;
        // The parser takes an explicit length and does not need to find a terminator.
        ASSERT_TRUE(StringToGUID(text.c_str(), text.size(), parsed));
        EXPECT_EQ(parsed, guid);
    }
    OrvaneGUID upper;
    ASSERT_TRUE(StringToGUID("8765432110FEDCBA00000000F0000000", 32, upper));
    EXPECT_EQ(upper, OrvaneGUID(0x12345678u, 0xABCDEF01u, 0u, 0xFu));

    const std::string good = "8765432110fedcba00000000f0000000";
    const std::string bad[] = {"",
                               good.substr(0, 31),
                               good + "0",
                               "8765432110fedcba00000000f000000g",
                               "-765432110fedcba00000000f0000000",
                               " 765432110fedcba00000000f0000000"};
    for (const std::string& text : bad)
    {
        // Starts with non-zero words so that the IsValid check below proves a failed parse clears
        // the output instead of leaving the old value.
        OrvaneGUID parsed(1, 2, 3, 4);
        EXPECT_FALSE(StringToGUID(text.c_str(), text.size(), parsed)) << text;
        EXPECT_FALSE(parsed.IsValid()) << text;
    }
    OrvaneGUID parsed;
    EXPECT_FALSE(StringToGUID(nullptr, 32, parsed));
    // An embedded NUL is not a digit.
    std::string withNul = good;
    // The length stays 32, so the text can be refused only for its content, not for being short.
    withNul[5] = '\0';
    EXPECT_FALSE(StringToGUID(withNul.data(), withNul.size(), parsed));
}

TEST(OrvaneGUID, InitMakesDistinctVersion4Identifiers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
    {
        OrvaneGUID guid;
        guid.Init();
        ASSERT_TRUE(guid.IsValid());
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(guid.data);
        // The high nibble of byte 6 holds the version, 4, and the top two bits of byte 8 hold the
        // variant, binary 10, as the UUID standard lays them out.
        EXPECT_EQ(bytes[6] >> 4, 4);
        EXPECT_EQ(bytes[8] >> 6, 2);
        // insert reports false in `second` when the text is already in the set, which would mean a
        // repeated identifier.
        EXPECT_TRUE(seen.insert(GUIDToString(guid)).second);
    }
}
} // namespace
