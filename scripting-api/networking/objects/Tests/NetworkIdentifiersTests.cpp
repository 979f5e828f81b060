// The three identifiers: decimal text, equality by type and value, and the asset id's hex text.
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

namespace NetworkIdentifiersTests
{
namespace
{
using OrvaneEngine::Networking::NetworkHash128;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkSceneId;

TEST(NetworkIdentifiers, InstanceAndSceneIds)
{
    EXPECT_TRUE(NetworkInstanceId(0).IsEmpty());
    EXPECT_TRUE(NetworkInstanceId::zeroId.IsEmpty());
    EXPECT_FALSE(NetworkSceneId(1).IsEmpty());
    EXPECT_EQ(NetworkInstanceId(4294967295u).ToString(), "4294967295");
    EXPECT_EQ(NetworkInstanceId::allOnesId.get_Value(), 4294967295u);
    EXPECT_EQ(NetworkSceneId(4294967295u).ToString(), "4294967295");
    // The hash code is the value's bits read as a signed int, so the largest id, all bits set,
    // gives -1.
    EXPECT_EQ(NetworkInstanceId(4294967295u).GetHashCode(), -1);
    // The same number in the other id type is not equal, in either direction, so a scene id cannot
    // stand in for an instance id.
    EXPECT_FALSE(NetworkInstanceId(5).Equals(NetworkSceneId(5)));
    EXPECT_FALSE(NetworkSceneId(5).Equals(NetworkInstanceId(5)));
    EXPECT_TRUE(NetworkInstanceId(5).Equals(NetworkInstanceId(5)));
    EXPECT_FALSE(NetworkInstanceId(5).Equals(NetworkInstanceId(6)));
    EXPECT_FALSE(NetworkInstanceId(5).Equals(nullptr));
    EXPECT_FALSE(NetworkInstanceId(5).Equals(5u)) << "a plain number is another type";
    EXPECT_TRUE(NetworkInstanceId(5) == NetworkInstanceId(5));
    EXPECT_TRUE(NetworkSceneId(5) != NetworkSceneId(6));
}

// The other fifteen bytes stay zero; byte15 is written last in the text, so this is what a short
// hex text parses to.
NetworkHash128 WithLastByte(uint8_t value)
{
    NetworkHash128 hash;
    hash.byte15 = value;
    return hash;
}

TEST(NetworkIdentifiers, HashParsesHexRightAligned)
{
    EXPECT_EQ(NetworkHash128::Parse("ff"), WithLastByte(255));
    EXPECT_EQ(NetworkHash128::Parse("FF"), WithLastByte(255));
    // A character that is not hex counts as 0 and raises nothing, so "zz" gives the all-zero hash,
    // which IsValid tells apart.
    EXPECT_EQ(NetworkHash128::Parse("zz"), NetworkHash128());
    EXPECT_FALSE(NetworkHash128::Parse("zz").IsValid());
    // An odd length is filled with zeros on the left: "1" reads as 01 in the last byte, not as 10.
    EXPECT_EQ(NetworkHash128::Parse("1"), WithLastByte(1));
    EXPECT_EQ(NetworkHash128::Parse(""), NetworkHash128());

    // Of a longer text only the first 32 characters count.
    const NetworkHash128 first = NetworkHash128::Parse("0102030405060708090a0b0c0d0e0f10ffffffff");
    // The text has 40 characters, and the eight f's at its end are dropped, so byte15 is 0x10 and
    // not 0xff.
    EXPECT_EQ(first.byte0, 0x01);
    EXPECT_EQ(first.byte9, 0x0a);
    EXPECT_EQ(first.byte15, 0x10);
    EXPECT_EQ(first.ToString(), "0102030405060708090a0b0c0d0e0f10");
    // Characters are counted as script strings count them: one for a two-byte character.
    EXPECT_EQ(NetworkHash128::Parse("\xc3\xa9"
                                    "f"),
              WithLastByte(15));

    EXPECT_EQ(NetworkHash128::HexToNumber(u'9'), 9);
    EXPECT_EQ(NetworkHash128::HexToNumber(u'a'), 10);
    EXPECT_EQ(NetworkHash128::HexToNumber(u'F'), 15);
    EXPECT_EQ(NetworkHash128::HexToNumber(u'g'), 0);
    EXPECT_EQ(NetworkHash128::HexToNumber(u'\u0661'), 0) << "other scripts' digits are not hex";
}

TEST(NetworkIdentifiers, HashTextReadsBack)
{
    // A fixed seed gives the same 200 hashes on each run, so a failure can be repeated.
    std::mt19937 random(213);
    std::unordered_set<NetworkHash128> seen;
    for (int i = 0; i < 200; ++i)
    {
        NetworkHash128 hash;
        for (size_t b = 0; b < 16; ++b)
            hash.Byte(b) = static_cast<uint8_t>(random());
        const std::string text = hash.ToString();
        // Two digits per byte, leading zeros kept; without them the shorter text would be read
        // right-aligned into the wrong bytes.
        ASSERT_EQ(text.size(), 32u);
        ASSERT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        ASSERT_EQ(NetworkHash128::Parse(text), hash) << text;
        seen.insert(hash);
    }
    // No two came out equal, so the set's hash and equality kept all of them apart.
    EXPECT_EQ(seen.size(), 200u);
    NetworkHash128 first;
    first.byte0 = 0xab;
    EXPECT_EQ(first.ToString(), "ab000000000000000000000000000000") << "byte0 first";
}

TEST(NetworkIdentifiers, HashValidityAndItsMapHash)
{
    NetworkHash128 hash = WithLastByte(1);
    EXPECT_TRUE(hash.IsValid());
    hash.Reset();
    EXPECT_FALSE(hash.IsValid());
    EXPECT_EQ(hash, NetworkHash128());
    // Each byte moves the map's hash.
    const size_t zero = std::hash<NetworkHash128>()(NetworkHash128());
    for (size_t b = 0; b < 16; ++b)
    {
        NetworkHash128 one;
        one.Byte(b) = 1;
        // One non-zero byte at whichever position is enough to make the hash valid.
        EXPECT_TRUE(one.IsValid()) << b;
        EXPECT_NE(std::hash<NetworkHash128>()(one), zero) << b;
    }
}
} // namespace
} // namespace NetworkIdentifiersTests
