// The message buffer's growth rule, its reads at the end, the frame length and writes at an
// offset, and which array a writer or reader works on.
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

#include <gtest/gtest.h>

namespace NetBufferTests
{
namespace
{
using OrvaneEngine::Networking::ByteArray;
using OrvaneEngine::Networking::MakeByteArray;
using OrvaneEngine::Networking::NetBuffer;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkWriter;

// The check is position + count >= length. After 63 writes the end is 63 < 64, but the 64th gives
// 63 + 1 = 64, so the array grows to 64 * 1.5 = 96 although the byte would have fitted.
TEST(NetBuffer, GrowsByHalfWhenAWriteWouldReachTheEnd)
{
    NetBuffer buffer;
    ASSERT_EQ(buffer.Length(), 64u);
    for (int i = 0; i < 63; ++i)
        buffer.WriteByte(static_cast<uint8_t>(i));
    EXPECT_EQ(buffer.Length(), 64u) << "63 bytes still end before the array's end";
    // Holding the old array keeps it alive, so the new one cannot land at the same address and
    // make the comparison below meaningless.
    const ByteArray before = buffer.Array();
    buffer.WriteByte(63);
    EXPECT_EQ(buffer.Length(), 96u) << "the 64th byte ends exactly at the end: it grows";
    EXPECT_NE(buffer.Array(), before) << "growth moves to a new array";
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ((*buffer.Array())[i], i) << "the old bytes are copied";
    EXPECT_EQ(buffer.get_Position(), 64u);
}

TEST(NetBuffer, GrowthRepeatsTheFactorInFloat)
{
    // 100 reserving 200 at position 0: 150 is not enough, 225 is.
    NetBuffer hundred(MakeByteArray(100));
    hundred.WriteCheckForSpace(200);
    EXPECT_EQ(hundred.Length(), 225u);
    EXPECT_EQ(hundred.get_Position(), 0u) << "growth does not move the position";

    NetBuffer once(MakeByteArray(100));
    // One step is enough here: 100 becomes 150, which is past 120.
    once.WriteCheckForSpace(120);
    EXPECT_EQ(once.Length(), 150u);
    NetBuffer enough(MakeByteArray(100));
    // 99 is still below 100, so nothing grows; a reservation of 100 would.
    enough.WriteCheckForSpace(99);
    EXPECT_EQ(enough.Length(), 100u);
}

// The factor alone cannot enlarge these sizes, since 0 * 1.5 is 0 and 1 * 1.5 cuts to 1, so growth
// needs a floor of 64 to make progress.
TEST(NetBuffer, TinyCallerArraysGrowToTheInitialSize)
{
    for (size_t size : {size_t{0}, size_t{1}})
    {
        SCOPED_TRACE(size);
        NetBuffer buffer(MakeByteArray(size));
        buffer.WriteByte(7);
        EXPECT_EQ(buffer.Length(), 64u);
        EXPECT_EQ((*buffer.Array())[0], 7);
    }
    NetworkWriter writer(MakeByteArray(1));
    writer.Write(static_cast<uint32_t>(0x01020304));
    EXPECT_EQ(writer.get_Position(), 4);
    EXPECT_EQ(writer.AsArray()->size(), 64u);
}

TEST(NetBuffer, ReadingAtTheEndRaisesAndKeepsThePosition)
{
    NetBuffer buffer(std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(buffer.ReadByte(), 5);
    EXPECT_EQ(buffer.ReadByte(), 6);
    try
    {
        buffer.ReadByte();
        FAIL() << "no error";
    }
    catch (const System::IndexOutOfRangeException& error)
    {
        // The error text carries the array size and the position, which is what a handler's author
        // needs to find a short body.
        EXPECT_NE(error.GetMessage().find("sz:2 pos:2"), std::string::npos) << error.GetMessage();
    }
    EXPECT_EQ(buffer.get_Position(), 2u);

    buffer.SeekZero();
    uint8_t two[2] = {};
    // The length is checked before anything is copied, so asking for 3 bytes cannot overrun the
    // two-byte destination.
    EXPECT_THROW(buffer.ReadBytes(two, 3), System::IndexOutOfRangeException);
    EXPECT_EQ(buffer.get_Position(), 0u) << "a short ReadBytes copies nothing and keeps the position";
    char16_t chars[2] = {};
    // Each byte is widened to one 16-bit character. Getting 5 first also shows that the failed
    // read consumed nothing.
    buffer.ReadChars(chars, 2);
    EXPECT_EQ(chars[0], u'\x05');
    EXPECT_EQ(chars[1], u'\x06');
}

// The stored length is the position less the 4-byte header, low byte first: 260 - 4 = 256 gives
// 0x00, 0x01.
TEST(NetBuffer, FinishMessageStoresTheBodyLength)
{
    struct Row
    {
        uint32_t position;
        uint8_t low, high;
    };
    for (const Row& row : {Row{4, 0x00, 0x00}, Row{260, 0x00, 0x01}, Row{5, 0x01, 0x00}})
    {
        SCOPED_TRACE(row.position);
        NetBuffer buffer;
        // The fill is 0xaa despite the variable's name, so a 0x00 found in the length bytes must
        // have been stored by FinishMessage.
        const std::vector<uint8_t> zeros(row.position, 0xaa);
        // Written in pieces of at most 100 bytes, 260 being 100 + 100 + 60, so the buffer grows
        // along the way.
        for (uint32_t written = 0; written < row.position; written += 100)
            buffer.WriteBytes(zeros, static_cast<uint16_t>(std::min<uint32_t>(100, row.position - written)));
        buffer.FinishMessage();
        EXPECT_EQ((*buffer.Array())[0], row.low);
        EXPECT_EQ((*buffer.Array())[1], row.high);
    }
}

TEST(NetBuffer, WriteBytesAtOffsetMovesThePositionOnlyForward)
{
    const std::vector<uint8_t> source = {7, 8, 9, 10};
    NetBuffer later;
    for (int i = 0; i < 10; ++i)
        later.WriteByte(1);
    // The write covers indexes 2 to 4 and ends at 5, behind the position, so the position stays at
    // 10 and later bytes are kept.
    later.WriteBytesAtOffset(source, 2, 3);
    EXPECT_EQ(later.get_Position(), 10u);
    const std::vector<uint8_t> expected = {1, 1, 7, 8, 9, 1, 1, 1, 1, 1};
    EXPECT_EQ(std::vector<uint8_t>(later.Array()->begin(), later.Array()->begin() + 10), expected);

    NetBuffer fresh;
    // Here the end, 2 + 3 = 5, lies ahead of position 0, so the position moves to it.
    fresh.WriteBytesAtOffset(source, 2, 3);
    EXPECT_EQ(fresh.get_Position(), 5u);
    EXPECT_EQ((*fresh.Array())[4], 9);

    // A target beyond the array grows it first, whatever the 16-bit sum of offset and count.
    NetBuffer far;
    // 65535 + 4 is 65539, but in 16 bits it would wrap to 3 and seem to fit the 64-byte array, so
    // the sum has to be made in a wider type.
    far.WriteBytesAtOffset(source, 65535, 4);
    EXPECT_EQ(far.get_Position(), 65539u);
    EXPECT_EQ((*far.Array())[65538], 10);
    EXPECT_THROW(far.WriteBytesAtOffset(source, 0, 5), System::IndexOutOfRangeException)
        << "a source shorter than the count";
}

TEST(NetBuffer, AWriterUsesTheCallersArrayUntilItGrows)
{
    const ByteArray callers = MakeByteArray(8);
    NetworkWriter writer(callers);
    writer.Write(static_cast<uint16_t>(0x0201));
    EXPECT_EQ((*callers)[0], 1);
    EXPECT_EQ((*callers)[1], 2);
    EXPECT_EQ(writer.AsArray(), callers);
    // Position 2 plus 8 bytes is 10, past the array's 8, so the writer moves to an array of its
    // own.
    writer.Write(static_cast<uint64_t>(0x0807060504030201ull));
    EXPECT_NE(writer.AsArray(), callers) << "10 bytes do not fit 8";
    // Going back to the start makes the next byte land at index 0, where it would show in the
    // caller's array if the two were still shared.
    writer.SeekZero();
    writer.Write(static_cast<uint8_t>(0xee));
    EXPECT_EQ((*callers)[0], 1) << "after growth the caller's array is left alone";

    // A reader made from the writer sees its whole array, capacity included.
    NetworkReader reader(writer);
    EXPECT_EQ(reader.Remaining(), writer.AsArray()->size());
    // The segment and ToArray stop at the position, now 1 after the seek and one byte, while the
    // reader above takes the full capacity.
    EXPECT_EQ(writer.AsArraySegment().count, 1u);
    EXPECT_EQ(writer.ToArray()->size(), 1u);
    EXPECT_THROW(NetBuffer{ByteArray()}, System::NullReferenceException);
}
} // namespace
} // namespace NetBufferTests
