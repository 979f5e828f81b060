/*
 * Checks the byte-level helpers below the messages: the XOR cipher, the packet exceptions, the GB
 * and UTF-8 conversion and the packer for short strings. The cipher key is shared by all callers,
 * so a test that changes it has to put the default back. The packer writes a count byte and then a
 * length byte and the bytes of each text; a second packer reads that layout back, which ties
 * AddStr, GetBuf, SetBuf and GetStr together.
 */
#include "game/Network/PacketException.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/Network/XorCrypto.h"

#include <gtest/gtest.h>

using namespace Network;
using SPacket::XorCrypto;

TEST(XorCrypto, RoundTripAndKeyRestartsEveryCall)
{
    std::vector<uint8_t> data(40);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> original = data;
    XorCrypto::XorEncrypt(data.data(), 40);
    EXPECT_NE(data, original);
    EXPECT_EQ(data[0], original[0] ^ static_cast<uint8_t>(XorCrypto::kDefaultKey[0]));
    XorCrypto::XorDecrypt(data.data(), 20);
    // Bytes 20 to 39 were encrypted with the key running on from position 20, so restarting at 0
    // does not restore them. The check below needs a key whose period does not divide 20.
    XorCrypto::XorDecrypt(data.data() + 20, 20); // the second call starts at key position 0 again
    EXPECT_NE(data, original);

    XorCrypto::SetKey("k");
    std::vector<uint8_t> two = {1, 2};
    XorCrypto::XorEncrypt(two.data(), 2);
    // A one-character key repeats for every byte: 'k' is 107, so 1 becomes 106 and 2 becomes 105.
    EXPECT_EQ(two, (std::vector<uint8_t>{1 ^ 'k', 2 ^ 'k'}));
    XorCrypto::SetKey(XorCrypto::kDefaultKey);
}

TEST(PacketException, FactoriesPrefixTheirKind)
{
    EXPECT_NE(std::string(SPacket::PacketException::PacketReadError("id 5").what()).find("id 5"), std::string::npos);
    // Both get the same text, so the difference can only come from the kind.
    EXPECT_STRNE(SPacket::PacketException::PacketCreateError("x").what(),
                 SPacket::PacketException::PacketExecuteError("x").what());
}

TEST(StringEncodingConvert, GbTexts)
{
    // "中文" in GB: D6 D0 CE C4.
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";
    // Each of the two characters takes three bytes in UTF-8 and two in GB.
    EXPECT_EQ(StringEncodingConvert::ConvertToGb(chinese), (std::vector<uint8_t>{0xD6, 0xD0, 0xCE, 0xC4}));
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::vector<uint8_t>{0xD6, 0xD0, 0xCE, 0xC4}), chinese);
    // Conversion ends at the first zero byte, so the 0x43 behind it is dropped.
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::vector<uint8_t>{0x41, 0x42, 0x00, 0x43}), "AB");
    EXPECT_EQ(StringEncodingConvert::GetUniStr(nullptr, 4), "");
    // The explicit length keeps the zero inside the string; the conversion is what cuts there.
    // This overload reads UTF-8, while the vector one reads GB.
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::string("ab\0cd", 5)), "ab");
    // A character GB lacks is replaced, the rest kept (U+1F600).
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::string("a\xF0\x9F\x98\x80z")), "a?z");
    // A malformed UTF-8 byte is replaced alone: the text after it is kept.
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::string("a\xE4z")), "a?z");
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::string("a\x80z")), "a?z");
    // A three-byte character cut after two bytes gives one replacement per leftover byte, not one
    // for the whole.
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::string("a\xE4\xB8")), "a??");
    // UTF-8 output can hold U+FFFD (EF BF BD), so that is used here in place of the question mark.
    EXPECT_EQ(StringEncodingConvert::ConvertToUTF8("a\xE4z"), "a\xEF\xBF\xBDz");
    // Truncated GB at the end does not overrun.
    EXPECT_EQ(StringEncodingConvert::GetUniStr(std::vector<uint8_t>{0x41, 0xD6}), "A?");
    EXPECT_EQ(StringEncodingConvert::ConvertToUTF8(chinese), chinese);
    // 1000 and 1001 are the two sides of the lower bound.
    EXPECT_FALSE(MessageIDCheck::IsStructMsg(1000));
    EXPECT_TRUE(MessageIDCheck::IsStructMsg(1001));
}

TEST(NetStringPacker, PackingTable)
{
    struct Case
    {
        size_t bufferLength;
        std::vector<uint8_t> expected;
        size_t position;
    };
    // With room, the block takes 1 + 2 + 3 = 6 bytes. In a buffer of exactly 6 the second text is
    // left out, the count drops to 1 and the position stops at 3.
    const Case cases[] = {
        {16, {2, 1, 'a', 2, 'b', 'c'}, 6}, {6, {1, 1, 'a'}, 3}, // the second string would end on the last byte
    };
    for (const Case& c : cases)
    {
        NetStringPacker packer;
        packer.AddStr("a");
        packer.AddStr("bc");
        std::vector<uint8_t> buffer(c.bufferLength, 0);
        size_t position = 0;
        ASSERT_TRUE(packer.GetBuf(buffer.data(), buffer.size(), position));
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.expected.size()), c.expected);
    }
    NetStringPacker empty;
    size_t position = 0;
    uint8_t one[4];
    EXPECT_FALSE(empty.GetBuf(one, 4, position));
    EXPECT_EQ(empty.GetStr(0), "");
}

TEST(NetStringPacker, RoundTripWithGbAndTooLongTexts)
{
    NetStringPacker packer;
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";
    packer.AddStr(chinese);
    packer.AddStr(std::string(256, 'x')); // does not fit a length byte: left out
    // The cast picks the pointer overload. A null pointer adds no entry, so five AddStr calls
    // leave three texts.
    packer.AddStr(static_cast<const std::string*>(nullptr));
    packer.AddStr("");
    packer.AddStr("end");
    std::vector<uint8_t> buffer(64, 0);
    // Packing starts behind two bytes, and position is moved to the end of the block; SetBuf
    // therefore gets offset 2 and length position - 2.
    size_t position = 2;
    ASSERT_TRUE(packer.GetBuf(buffer.data(), buffer.size(), position));
    NetStringPacker back;
    // Must vanish: SetBuf replaces what the packer held.
    back.AddStr("stale");
    back.SetBuf(buffer.data(), buffer.size(), 2, position - 2);
    ASSERT_EQ(back.GetStringAmount(), 3u);
    EXPECT_EQ(back.GetStr(0), chinese);
    EXPECT_EQ(back.GetStr(1), "");
    EXPECT_EQ(back.GetStr(2), "end");
    EXPECT_EQ(back.GetStr(3), "");
}

TEST(NetStringPacker, UnpackStopsAtTheEndOfTheBuffer)
{
    // The count promises three texts, but the second claims 5 bytes with only 2 left, so reading
    // stops after "a".
    const std::vector<uint8_t> buffer = {3, 1, 'a', 5, 'b', 'c'};
    NetStringPacker packer;
    packer.SetBuf(buffer.data(), buffer.size(), 0, buffer.size());
    ASSERT_EQ(packer.GetStringAmount(), 1u);
    EXPECT_EQ(packer.GetStr(0), "a");
    NetStringPacker untouched;
    // With length 0 not even the count byte is read.
    untouched.SetBuf(buffer.data(), buffer.size(), 0, 0);
    EXPECT_EQ(untouched.GetStringAmount(), 0u);
}
