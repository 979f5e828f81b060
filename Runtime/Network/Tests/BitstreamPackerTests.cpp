/*
 * Checks the packer that writes and reads values on a bit stream, either in full or as deltas
 * against a byte buffer holding the last state. With delta, a value costs one flag bit when it
 * matches the baseline and the flag plus its content when it does not, and the packer builds the
 * next baseline alongside. The tests therefore watch three things together: the bits used, the
 * HasChanged answer and the bytes of the new state. Writer and reader have to serialize the same
 * values in the same order, since neither the stream nor the state buffer names them.
 */
#include "Platform/Transport/BitStream.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkViewID.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace BitstreamPackerTests
{
namespace
{
// One delta write of a float against a baseline; answers the bits written and the new baseline.
struct FloatStep
{
    // 1 for the flag alone, 33 when the 32-bit float follows it.
    uint32_t bits;
    float baseline;
};

// The float is the sole value serialized, so the first four bytes of next are its new baseline and
// can be copied out. The packer fills next whether or not the value is sent, which is why the copy
// also works for a one-bit step.
FloatStep WriteFloat(float value, const std::vector<uint8_t>& previous, std::vector<uint8_t>& next)
{
    PeerKit::BitStream stream;
    next.clear();
    BitstreamPacker packer(stream, &next, previous.data(), static_cast<int>(previous.size()), false);
    packer.Serialize(value, 0.01f);
    float baseline = 0;
    std::memcpy(&baseline, next.data(), sizeof(float));
    return {stream.GetNumberOfBitsUsed(), baseline};
}
} // namespace

TEST(BitstreamPacker, AFloatDriftingBelowTheDifferenceIsSentOnceItsTotalDriftExceedsIt)
{
    // Four zero bytes are the baseline 0.0f.
    std::vector<uint8_t> previous(4, 0);
    std::vector<uint8_t> next;
    const float weights[] = {0.004f, 0.008f, 0.012f, 0.016f};
    // With a difference of 0.01, 0.004 and 0.008 lie too near 0 and cost the flag only. 0.012
    // exceeds it, so 1 + 32 bits go out and the baseline moves. 0.016 is then only 0.004 from
    // 0.012 and costs one bit again.
    const FloatStep expected[] = {{1, 0.0f}, {1, 0.0f}, {33, 0.012f}, {1, 0.012f}};
    for (size_t i = 0; i < 4; ++i)
    {
        const FloatStep step = WriteFloat(weights[i], previous, next);
        EXPECT_EQ(step.bits, expected[i].bits) << i;
        EXPECT_FLOAT_EQ(step.baseline, expected[i].baseline) << i;
        // What the packer stored becomes the next comparison. Were the unsent value stored instead
        // of the last sent one, steps of 0.004 would never add up to a send.
        previous = next;
    }
}

TEST(BitstreamPacker, WithoutABaselineEveryValueIsComparedAgainstZero)
{
    PeerKit::BitStream stream;
    std::vector<uint8_t> next;
    BitstreamPacker packer(stream, &next, nullptr, 0, false);
    float zero = 0;
    uint32_t none = 0;
    std::string empty;
    short small = 0;
    packer.Serialize(zero, 0.0f);
    packer.Serialize(none);
    packer.Serialize(empty);
    packer.Serialize(small);
    // Four values equal to zero or empty, one flag bit apiece.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 4u);
    EXPECT_FALSE(packer.HasChanged());
    // float 4 + u32 4 + string length 4 + short 2.
    EXPECT_EQ(next.size(), 14u);
    float one = 1;
    // The same packer goes on after the first four values; a difference of 0.0 lets any change
    // through, so 1 against 0 adds 33 bits.
    packer.Serialize(one, 0.0f);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 4u + 33u);
    EXPECT_TRUE(packer.HasChanged());
}

TEST(BitstreamPacker, BoolsCostOneBitWithOrWithoutDelta)
{
    for (const bool delta : {false, true})
    {
        PeerKit::BitStream stream;
        std::vector<uint8_t> next;
        // A bool takes one byte in the state buffer, and 1 is the baseline for true.
        const std::vector<uint8_t> previous{1};
        BitstreamPacker packer =
            delta ? BitstreamPacker(stream, &next, previous.data(), 1, false) : BitstreamPacker(stream, false);
        bool value = true;
        packer.Serialize(value);
        // With delta no flag precedes the bool: its single bit is the value itself, so a change
        // costs no more than a repeat.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
        // Equal to the baseline: no change with delta.
        EXPECT_EQ(packer.HasChanged(), !delta);
    }
}

TEST(BitstreamPacker, AnEqualStringCostsOneBitAndAnEmptyOneAfterTextTheFlagAndItsLength)
{
    std::vector<uint8_t> first;
    {
        PeerKit::BitStream stream;
        BitstreamPacker packer(stream, &first, nullptr, 0, false);
        std::string text = "hello";
        packer.Serialize(text);
    }
    PeerKit::BitStream same;
    std::vector<uint8_t> next;
    {
        BitstreamPacker packer(same, &next, first.data(), static_cast<int>(first.size()), false);
        std::string text = "hello";
        packer.Serialize(text);
        EXPECT_FALSE(packer.HasChanged());
    }
    EXPECT_EQ(same.GetNumberOfBitsUsed(), 1u);
    // The unchanged string is still carried into the new state, or the next update would have
    // nothing to compare with.
    EXPECT_EQ(next, first);
    PeerKit::BitStream emptied;
    BitstreamPacker packer(emptied, &next, first.data(), static_cast<int>(first.size()), false);
    std::string empty;
    packer.Serialize(empty);
    EXPECT_TRUE(packer.HasChanged());
    // A set flag and a 16-bit length of 0. The length is 16 bits on the stream, though it takes
    // four bytes in the state buffer.
    EXPECT_EQ(emptied.GetNumberOfBitsUsed(), 1u + 16u);
}

TEST(BitstreamPacker, AStreamEndingEarlyKeepsTheBaselineForTheRestAndClearsOk)
{
    // The baseline: 5 and 7; the stream carries a changed first value only.
    std::vector<uint8_t> baseline;
    {
        PeerKit::BitStream stream;
        BitstreamPacker packer(stream, &baseline, nullptr, 0, false);
        uint32_t a = 5, b = 7;
        packer.Serialize(a);
        packer.Serialize(b);
    }
    PeerKit::BitStream stream;
    // Written by hand: the flag set, then 9 in 32 bits, and no flag at all for the second value.
    stream.Write1();
    stream.Write(static_cast<uint32_t>(9));
    std::vector<uint8_t> next(baseline.size(), 0);
    BitstreamPacker reader(stream, &next, baseline.data(), static_cast<int>(baseline.size()), true);
    uint32_t a = 0, b = 0;
    reader.Serialize(a);
    EXPECT_TRUE(reader.IsOk());
    reader.Serialize(b);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(a, 9u);
    // The 7 can only come from the baseline, as b started at 0.
    EXPECT_EQ(b, 7u);
}

// Random value sequences through writer and reader, many updates in a row: both ends must hold
// byte-equal state buffers and the reader the writer's values (floats within their difference).
TEST(BitstreamPacker, SeededRoundTripsKeepBothEndsStateBuffersEqual)
{
    // The fixed seed makes a failing update come back in the next run.
    std::mt19937 random(212);
    // Four possible draws make repeats frequent, so over 200 updates both the unchanged and the
    // changed path are taken for the values.
    std::uniform_int_distribution<int> small(0, 3);
    std::vector<uint8_t> sent;
    std::vector<uint8_t> received;
    for (int update = 0; update < 200; ++update)
    {
        float f = static_cast<float>(small(random)) * 0.5f;
        bool flag = small(random) == 0;
        uint8_t byte = static_cast<uint8_t>(small(random));
        short s = static_cast<short>(small(random) - 1);
        // Up to 210000, which no longer fits 16 bits.
        uint32_t u = static_cast<uint32_t>(small(random)) * 70000u;
        NetworkViewID id;
        if (small(random) == 0)
            id.SetSceneID(static_cast<uint32_t>(small(random)));
        else
            id.SetAllocatedID(static_cast<uint32_t>(small(random)) * 9000u);
        std::string text(static_cast<size_t>(small(random)), 'x');

        PeerKit::BitStream stream;
        std::vector<uint8_t> nextSent;
        BitstreamPacker writer(stream, &nextSent, sent.data(), static_cast<int>(sent.size()), false);
        writer.Serialize(f, 0.1f);
        writer.Serialize(flag);
        writer.Serialize(byte);
        writer.Serialize(s);
        writer.Serialize(u);
        writer.Serialize(id);
        writer.Serialize(text);

        // The reader's variables start at values the writer did not choose, so one that the reader
        // leaves untouched shows up as a mismatch.
        float rf = -1;
        bool rflag = !flag;
        uint8_t rbyte = 99;
        short rs = 99;
        uint32_t ru = 99;
        NetworkViewID rid;
        std::string rtext = "stale";
        std::vector<uint8_t> nextReceived(received.size(), 0);
        // The reader compares against its own received state, not the writer's; the two buffers
        // meet only through the stream.
        BitstreamPacker reader(stream, &nextReceived, received.data(), static_cast<int>(received.size()), true);
        reader.Serialize(rf, 0.1f);
        reader.Serialize(rflag);
        reader.Serialize(rbyte);
        reader.Serialize(rs);
        reader.Serialize(ru);
        reader.Serialize(rid);
        reader.Serialize(rtext);
        // nextReceived starts at the previous state's size. When the text got shorter the new
        // state ends earlier, and the left-over tail has to go before the buffers are compared.
        reader.TrimNewState();
        ASSERT_TRUE(reader.IsOk()) << update;
        EXPECT_NEAR(rf, f, 0.1f) << update;
        EXPECT_EQ(rflag, flag) << update;
        EXPECT_EQ(rbyte, byte) << update;
        EXPECT_EQ(rs, s) << update;
        EXPECT_EQ(ru, u) << update;
        EXPECT_EQ(rid, id) << update;
        EXPECT_EQ(rtext, text) << update;
        // Fatal, because a difference here would be the baseline of the following updates and
        // spoil them all.
        ASSERT_EQ(nextSent, nextReceived) << update;
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u) << update;
        // This update's states become the baselines of the next one.
        sent.swap(nextSent);
        received.swap(nextReceived);
    }
}

TEST(BitstreamPacker, WithoutDeltaValuesGoInFullAndAShortReadClearsOk)
{
    PeerKit::BitStream stream;
    BitstreamPacker writer(stream, false);
    float f = 2.5f;
    uint32_t u = 3;
    std::string text = "abc";
    char raw[3] = {'r', 'a', 'w'};
    writer.Serialize(f, 1.0f);
    writer.Serialize(u);
    writer.Serialize(text);
    writer.Serialize(raw, 3);
    // Float, integer, 16-bit length, three characters and three raw bytes, with no flags between
    // them. The raw bytes carry no length, so the reader must ask for the same 3.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u + 32u + 16u + 24u + 24u);
    BitstreamPacker reader(stream, true);
    float rf = 0;
    uint32_t ru = 0;
    std::string rtext;
    char rraw[3] = {};
    reader.Serialize(rf, 1.0f);
    reader.Serialize(ru);
    reader.Serialize(rtext);
    reader.Serialize(rraw, 3);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(rf, 2.5f);
    EXPECT_EQ(ru, 3u);
    EXPECT_EQ(rtext, "abc");
    EXPECT_EQ(std::string(rraw, 3), "raw");
    reader.Serialize(ru);
    EXPECT_FALSE(reader.IsOk());
    // The failed read leaves the variable as it was.
    EXPECT_EQ(ru, 3u);
}
} // namespace BitstreamPackerTests
