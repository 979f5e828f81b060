#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/StringCompressor.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace BitStreamTests
{
namespace
{
using PeerKit::BitStream;
using PeerKit::StringCompressor;

// One value written and read back: the writer, and a reader that answers whether it read the
// same value (and false when the read failed).
struct Field
{
    const char* name;
    std::function<void(BitStream&)> write;
    std::function<bool(BitStream&)> readBack;
};

template<class T>
Field Typed(const char* name, T value)
{
    return {name, [value](BitStream& s) { s.Write(value); },
            [value](BitStream& s)
            {
                T read{};
                return s.Read(read) && std::memcmp(&read, &value, sizeof(T)) == 0;
            }};
}

Field Bits(const char* name, uint64_t value, unsigned count)
{
    return {name, [=](BitStream& s) { s.WriteBitsValue(value, count); },
            [=](BitStream& s)
            {
                uint64_t read = 0;
                return s.ReadBitsValue(read, count) && read == value;
            }};
}

Field Raw(const char* name, std::string bytes)
{
    return {name, [bytes](BitStream& s) { s.Write(bytes.data(), bytes.size()); },
            [bytes](BitStream& s)
            {
                std::string read(bytes.size(), '?');
                return s.Read(read.data(), read.size()) && read == bytes;
            }};
}

Field Text(const char* name, std::string text, std::string expected)
{
    return {name, [text](BitStream& s) { StringCompressor::Instance()->EncodeString(text, 4096, &s); },
            [expected](BitStream& s)
            {
                std::string read = "untouched";
                return StringCompressor::Instance()->DecodeString(read, 4096, &s) && read == expected;
            }};
}

std::vector<Field> AllFields()
{
    const std::string long4095(4095, 'a');
    const std::string long4096(4096, 'b');
    std::string long4097(4096, 'c');
    const std::string cut4097 = long4097;
    long4097 += 'd';
    return {
        Bits("one bit", 1, 1),
        Bits("zero bit", 0, 1),
        Bits("3-bit field", 5, 3),
        Bits("14-bit field", 0x2ABC, 14),
        Bits("29-bit field", 0x1234567, 29),
        Bits("64-bit field", 0xFEDCBA9876543210ull, 64),
        Typed<uint16_t>("u16", 0xBEEF),
        Typed<uint32_t>("u32", 0xDEADBEEFu),
        Typed<uint64_t>("u64", 0x0123456789ABCDEFull),
        Typed<int32_t>("i32", -123456),
        Typed<float>("float", -1.5f),
        Typed<double>("double", 3.25),
        Typed<bool>("bool", true),
        Raw("raw bytes at an odd offset", std::string("\x01\x02\xFF\x80 raw", 8)),
        Text("empty string", "", ""),
        Text("4,095 characters", long4095, long4095),
        Text("4,096 characters", long4096, long4096),
        Text("4,097 characters, cut", long4097, cut4097),
    };
}

TEST(BitStream, TypedValuesGoOutInNetworkOrder)
{
    BitStream stream;
    stream.Write(static_cast<uint16_t>(0x0102));
    stream.Write(static_cast<uint32_t>(0x03040506));
    stream.Write(static_cast<uint64_t>(0x0708090A0B0C0D0Eull));
    stream.Write(1.0f); // 0x3F800000
    const uint8_t expected[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x3F, 0x80, 0x00, 0x00};
    ASSERT_EQ(stream.GetNumberOfBytesUsed(), sizeof(expected));
    EXPECT_EQ(std::memcmp(stream.GetData(), expected, sizeof(expected)), 0);
}

TEST(BitStream, BitsFillBytesFromTheTop)
{
    BitStream stream;
    stream.Write1();
    stream.Write0();
    stream.Write1();
    stream.WriteBitsValue(0x1F, 5);
    stream.Write1();
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 9u);
    EXPECT_EQ(stream.GetData()[0], 0xBF);
    EXPECT_EQ(stream.GetData()[1], 0x80);
}

// A stream written again from its start sends none of the earlier bytes' bits: a single bit
// clears the rest of its byte, whatever the earlier message left there.
TEST(BitStream, RewrittenBitsCarryNoEarlierBits)
{
    BitStream stream;
    stream.Write(uint32_t(0xFFFFFFFFu));
    stream.ResetWritePointer();
    stream.Write1();
    stream.Write0();
    stream.Write(true);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 3u);
    EXPECT_EQ(stream.GetData()[0], 0xA0);
    stream.ResetWritePointer();
    for (int i = 0; i < 8; ++i)
        stream.WriteBitsValue(i & 1, 1);
    stream.Write0();
    EXPECT_EQ(stream.GetData()[0], 0x55);
    EXPECT_EQ(stream.GetData()[1], 0x00);
}

// A reset stream keeps its room and the old bytes in it: a value at any bit offset and of any
// width must still give the bytes that single bits would, with nothing of the old message after
// it in its last byte.
TEST(BitStream, AValueAtAnyOffsetOfAResetStreamMatchesItsBitsOneByOne)
{
    const uint64_t value = 0xD3A5C3B2F1E0974Bu;
    for (unsigned offset = 0; offset < 8; ++offset)
        for (unsigned count : {1u, 3u, 8u, 13u, 32u, 57u, 64u - offset})
        {
            BitStream written;
            for (int i = 0; i < 6; ++i)
                written.Write(uint64_t(~0ull));
            written.Reset();
            BitStream expected;
            for (unsigned i = 0; i < offset; ++i)
            {
                written.WriteBit(i % 2 == 0);
                expected.WriteBit(i % 2 == 0);
            }
            written.WriteBitsValue(value, count);
            for (unsigned i = count; i > 0; --i)
                expected.WriteBit(((value >> (i - 1)) & 1u) != 0);
            ASSERT_EQ(written.GetNumberOfBitsUsed(), offset + count);
            EXPECT_EQ(std::vector<uint8_t>(written.GetData(), written.GetData() + written.GetNumberOfBytesUsed()),
                      std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()))
                << "offset " << offset << " count " << count;
        }
}

// Every field after a 3-bit prefix, so that most land at odd bit offsets, then all in a row.
TEST(BitStream, EveryFieldReadsBackEqualAtAnyOffset)
{
    const std::vector<Field> fields = AllFields();
    for (const Field& field : fields)
    {
        BitStream stream;
        stream.WriteBitsValue(5, 3);
        field.write(stream);
        uint64_t prefix = 0;
        ASSERT_TRUE(stream.ReadBitsValue(prefix, 3));
        EXPECT_TRUE(field.readBack(stream)) << field.name;
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u) << field.name;
    }
    BitStream all;
    for (const Field& field : fields)
        field.write(all);
    for (const Field& field : fields)
        EXPECT_TRUE(field.readBack(all)) << field.name << " in sequence";
}

// A stream cut at every bit length: each read either succeeds with the true value or fails
// leaving its destination and the read position alone; once one fails, so do the later ones.
TEST(BitStream, EveryCutFailsCleanly)
{
    std::vector<Field> fields = AllFields();
    // The long strings make this quadratic; the short fields cover every kind.
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [](const Field& f) { return std::strstr(f.name, "characters") != nullptr; }),
                 fields.end());
    fields.push_back(Text("short string", "hello", "hello"));
    BitStream whole;
    for (const Field& field : fields)
        field.write(whole);
    const uint32_t totalBits = whole.GetNumberOfBitsUsed();
    for (uint32_t cut = 0; cut < totalBits; ++cut)
    {
        BitStream stream;
        stream.WriteBits(whole.GetData(), cut, false);
        ASSERT_EQ(stream.GetNumberOfBitsUsed(), cut);
        bool failed = false;
        for (const Field& field : fields)
        {
            const uint32_t before = stream.GetReadOffset();
            const bool ok = field.readBack(stream);
            if (!ok)
            {
                EXPECT_EQ(stream.GetReadOffset(), before) << field.name << " cut at " << cut;
                failed = true;
                break;
            }
        }
        EXPECT_TRUE(failed) << "cut at " << cut << " of " << totalBits << " read everything";
    }
}

TEST(BitStream, FailedReadsLeaveTheirValue)
{
    BitStream stream;
    stream.WriteBitsValue(3, 2);
    uint32_t value = 77;
    EXPECT_FALSE(stream.Read(value));
    EXPECT_EQ(value, 77u);
    std::string text = "kept";
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(text, 4096, &stream));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(stream.GetReadOffset(), 0u);

    // A length that claims more characters than are left is refused before anything is taken.
    BitStream lying;
    lying.Write(static_cast<uint16_t>(65535));
    lying.Write("abc", 3);
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(text, 4096, &lying));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(lying.GetReadOffset(), 0u);
}

TEST(BitStream, AppendingAStreamKeepsItsBits)
{
    BitStream inner;
    inner.WriteBitsValue(0x5, 3);
    inner.Write(static_cast<uint16_t>(0xABCD));
    BitStream outer;
    outer.Write1();
    outer.Write(inner);
    EXPECT_EQ(outer.GetNumberOfBitsUsed(), 20u);
    bool first = false;
    uint64_t three = 0;
    uint16_t word = 0;
    EXPECT_TRUE(outer.ReadBit(first));
    EXPECT_TRUE(outer.ReadBitsValue(three, 3));
    EXPECT_TRUE(outer.Read(word));
    EXPECT_TRUE(first);
    EXPECT_EQ(three, 5u);
    EXPECT_EQ(word, 0xABCD);
}

TEST(StringCompressor, BufferFormIsTerminatedAndCut)
{
    BitStream stream;
    StringCompressor::Instance()->EncodeString("network", 4096, &stream);
    char buffer[5];
    EXPECT_TRUE(StringCompressor::Instance()->DecodeString(buffer, sizeof(buffer), &stream));
    EXPECT_STREQ(buffer, "netw");
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}
} // namespace
} // namespace BitStreamTests
