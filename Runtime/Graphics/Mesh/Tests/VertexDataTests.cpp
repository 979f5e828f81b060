/*
 * Checks vertex data by working on raw bytes: stream layout, resizing, format conversion,
 * clearing, byte swapping, stored-data reading and masked copies, then the cache of vertex formats
 * and the default streams that fill in missing channels. Tests usually fill a VertexData or a
 * plain buffer with recognisable values, run one operation, and compare offsets, masks or bytes
 * with figures worked out by hand. The reading tests build their input with Stored and pass it
 * through Read, so they can hold records the writer would not produce. Two format tests change the
 * shared graphics caps and put the saved mask back at the end.
 */
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace VertexDataTesting
{
using serialize_test::ReadFromBytes;
using serialize_test::WriteToBytes;

// Turns a channel number into its mask bit, so c must be from 0 to 31. Channel 3 gives 0x08.
constexpr uint32_t Bit(int c)
{
    return 1u << c;
}

// add and remove are channel masks, not counts of vertices. Passing 0 for both changes the vertex
// count and keeps the channel set. A call that needs another stream layout has to pass remove
// explicitly, since streams comes after it.
void ResizeDefault(VertexData& data, uint32_t count, uint32_t add, uint32_t remove = 0,
                   const VertexStreamsLayout& streams = VertexLayouts::kVertexStreamsDefault,
                   const VertexChannelsLayout& layout = VertexLayouts::kVertexChannelsDefault)
{
    data.Resize(count, add, remove, streams, layout);
}

// Stored vertex data as the writer lays it out, with the records and bytes given.
dynamic_array<uint8_t> Stored(uint32_t mask, uint32_t count, const std::vector<ChannelInfo>& records,
                              const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    // Emits the least significant byte first whatever the host order, so 0x21 becomes 21 00 00 00.
    auto put32 = [&out](uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put32(mask);
    put32(count);
    // The number of records is written as given and need not match the mask. The reading tests
    // rely on this to store 0, 6, 7 or 8 records.
    put32(static_cast<uint32_t>(records.size()));
    for (const ChannelInfo& r : records)
    {
        // A record takes four single bytes in the order stream, offset, format, dimension, so
        // eight records take 32 bytes.
        out.push_back(r.stream);
        out.push_back(r.offset);
        out.push_back(r.format);
        out.push_back(r.dimension);
    }
    // This is the unpadded length. The padding added below is not counted in it.
    put32(static_cast<uint32_t>(bytes.size()));
    for (uint8_t b : bytes)
        out.push_back(b);
    // Pads the whole buffer to a multiple of four. What precedes the vertex bytes is already a
    // multiple of four long, so 5 vertex bytes get 3 zeros.
    while (out.size() % 4 != 0)
        out.push_back(0);
    return out;
}

void Read(VertexData& data, const dynamic_array<uint8_t>& bytes)
{
    ReadFromBytes<false>(bytes, data);
}
} // namespace VertexDataTesting

using namespace VertexDataTesting;

TEST(VertexDataLayout, TableOfLayouts)
{
    struct Case
    {
        const char* what;
        uint32_t count;
        uint32_t channels;
        VertexStreamsLayout streams;
        // Expected values for streams 0 and 1. A stream without channels is expected to have
        // stride 0 and offset 0, as in the default row.
        uint32_t stride0, offset0, stride1, offset1, dataSize;
    };
    // Position 12 bytes, normal 12 and uv0 8 make 32 bytes per vertex, so ten vertices take 320 in
    // one stream. Split, stream 0 takes 10 * 24 = 240, already a multiple of 16, so stream 1
    // starts right there. In the colour row 3 * 4 = 12 is rounded up to 16, and 16 + 3 * 8 = 40,
    // which shows that the end of the last stream is not rounded up.
    const uint32_t pnu = Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0);
    const Case cases[] = {
        {"default", 10, pnu, VertexLayouts::kVertexStreamsDefault, 32, 0, 0, 0, 320},
        {"hot-cold split", 10, pnu, VertexLayouts::kVertexStreamsSkinnedHotColdSplit, 24, 0, 8, 240, 320},
        {"colour then uv1 in stream 1", 3, Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord0),
         VertexStreamsLayout{{Bit(kShaderChannelColor), Bit(kShaderChannelTexCoord0), 0, 0}}, 4, 0, 8, 16, 40},
    };
    for (const Case& c : cases)
    {
        VertexDataInfo info;
        info.UpdateStreams(c.count, c.channels, 0, c.streams, VertexLayouts::kVertexChannelsDefault);
        EXPECT_EQ(info.GetStream(0).stride, c.stride0) << c.what;
        EXPECT_EQ(info.GetStream(0).offset, c.offset0) << c.what;
        EXPECT_EQ(info.GetStream(1).stride, c.stride1) << c.what;
        EXPECT_EQ(info.GetStream(1).offset, c.offset1) << c.what;
        EXPECT_EQ(info.GetDataSize(), c.dataSize) << c.what;
        EXPECT_EQ(info.GetChannelMask(), c.channels) << c.what;
    }
    VertexDataInfo info;
    info.UpdateStreams(10, pnu, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault);
    // 0x0B is 1 + 2 + 8: position is bit 0, normal bit 1 and uv0 bit 3. Bit 2 belongs to colour,
    // which is absent here.
    EXPECT_EQ(info.GetStream(0).channelMask, 0x0Bu);
    // Offsets within the vertex follow channel order without gaps: 0, then 12 after the position,
    // then 24 after the normal.
    EXPECT_EQ(info.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(info.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(info.GetChannel(kShaderChannelTexCoord0).offset, 24);
}

TEST(VertexDataBlock, EndsInSixteenZeroBytesAndIsAligned)
{
    VertexData data;
    ResizeDefault(data, 3, Bit(kShaderChannelVertex));
    // Stops the test on a null block, because the loop below reads through the pointer.
    ASSERT_NE(data.GetDataPtr(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
    // Three positions take 36 bytes, so the loop reads 52. The last 16 lie past GetDataSize, and
    // the block must really own them and hold zeros there.
    for (uint32_t i = 0; i < data.GetDataSize() + 16; ++i)
        EXPECT_EQ(data.GetDataPtr()[i], 0) << i;
}

TEST(VertexDataResize, KeepsDataOfChannelsInBothSetsAndZeroesTheRest)
{
    VertexData data;
    ResizeDefault(data, 4, Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal));
    // With position and normal the stride is 24 bytes, or six floats, so p[v * 6] is the x of
    // vertex v. The pointer belongs to the layout before the next resize and has to be fetched
    // again after it.
    float* p = reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelVertex));
    for (int v = 0; v < 4; ++v)
        p[v * 6] = static_cast<float>(v + 1);
    // Remove the normal and add uv0 in one call.
    ResizeDefault(data, 6, Bit(kShaderChannelTexCoord0), Bit(kShaderChannelNormal));
    EXPECT_EQ(data.GetChannelMask(), Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0));
    // Position 12 plus uv0 8. The stride shrinks from 24 to 20 while the count grows from 4 to 6,
    // so the kept positions have to move one by one and cannot be copied as a block.
    EXPECT_EQ(data.GetStream(0).stride, 20);
    for (int v = 0; v < 6; ++v)
    {
        float x;
        std::memcpy(&x, data.GetChannelDataPtr(kShaderChannelVertex) + v * 20, 4);
        // Vertices 0 to 3 keep the values 1 to 4. Vertices 4 and 5 are new and must read 0.
        EXPECT_EQ(x, v < 4 ? static_cast<float>(v + 1) : 0.0f) << v;
        float uv[2];
        std::memcpy(uv, data.GetChannelDataPtr(kShaderChannelTexCoord0) + v * 20, 8);
        // uv0 was not in the old set, so it must be zero for the old vertices too and not hold
        // leftovers of the removed normal.
        EXPECT_EQ(uv[0], 0.0f);
        EXPECT_EQ(uv[1], 0.0f);
    }
}

TEST(VertexDataResize, TwoStreamDataMovesStreamOneToItsNewOffset)
{
    VertexData data;
    const VertexStreamsLayout split = VertexLayouts::kVertexStreamsSkinnedHotColdSplit;
    ResizeDefault(data, 2, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), 0, split);
    EXPECT_EQ(data.GetStream(1).offset, 32u); // 24 bytes aligned up to 16
    float* uv = reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelTexCoord0));
    // Stream 1 holds two floats per vertex, so uv[0] is the u of vertex 0 and uv[3] the v of
    // vertex 1. Together they catch a copy that moves just the first vertex.
    uv[0] = 0.5f;
    uv[3] = 0.75f;
    ResizeDefault(data, 5, 0, 0, split);
    EXPECT_EQ(data.GetStream(1).offset, 64u); // 60 bytes aligned up to 16
    const float* moved = reinterpret_cast<const float*>(data.GetChannelDataPtr(kShaderChannelTexCoord0));
    EXPECT_EQ(moved[0], 0.5f);
    EXPECT_EQ(moved[3], 0.75f);
    // Index 4 is the u of vertex 2, the first vertex added by the resize.
    EXPECT_EQ(moved[4], 0.0f);
}

TEST(VertexDataConversion, TableOfValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        int channel;
        ChannelFormatDimension from, to;
        // The tests compare raw bytes, so -0.0 and 0.0 count as different, and a float result has
        // to match to the last bit.
        std::vector<uint8_t> source; // one vertex
        std::vector<uint8_t> expected;
    };
    auto floats = [](std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    auto halves = [](std::initializer_list<uint16_t> values)
    {
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // Floats are clamped before scaling to bytes: 1.5 gives 255 and -0.2 gives 0, while NaN gives
    // 0. Halves round up: 0.5 * 255 = 127.5 gives 128, and 0.5 * 127 = 63.5 gives 64. Back to
    // float, 51 / 255 is 0.2. The half 0x0001 is the smallest subnormal, 2^-24. A missing fourth
    // component becomes 1 for the position but 0 for the colour.
    const Case cases[] = {
        {"float colour to bytes",
         kShaderChannelColor,
         {kChannelFormatFloat, 4},
         {kChannelFormatColor, 4},
         floats({1.5f, -0.2f, 0.5f, nan}),
         {255, 0, 128, 0}},
        {"float to signed bytes",
         kShaderChannelNormal,
         {kChannelFormatFloat, 3},
         {kChannelFormatByte, 3},
         floats({1.0f, -1.0f, 0.5f}),
         {127, static_cast<uint8_t>(-127), 64}},
        {"float x3 position to x4 gets w 1",
         kShaderChannelVertex,
         {kChannelFormatFloat, 3},
         {kChannelFormatFloat, 4},
         floats({1, 2, 3}),
         floats({1, 2, 3, 1})},
        {"float x3 colour to bytes x4 gets alpha 0",
         kShaderChannelColor,
         {kChannelFormatFloat, 3},
         {kChannelFormatColor, 4},
         floats({1, 1, 1}),
         {255, 255, 255, 0}},
        {"half subnormal, infinity, -0",
         kShaderChannelVertex,
         {kChannelFormatFloat16, 3},
         {kChannelFormatFloat, 3},
         halves({0x0001, 0x7C00, 0x8000}),
         floats({5.9604645e-08f, inf, -0.0f})},
        {"colour bytes to float",
         kShaderChannelColor,
         {kChannelFormatColor, 4},
         {kChannelFormatFloat, 4},
         {0, 51, 255, 255},
         floats({0.0f, 0.2f, 1.0f, 1.0f})},
        {"signed bytes to float",
         kShaderChannelNormal,
         {kChannelFormatByte, 3},
         {kChannelFormatFloat, 3},
         {127, static_cast<uint8_t>(-127), 0},
         floats({1.0f, -1.0f, 0.0f})},
        {"same format, larger destination zero-fills",
         kShaderChannelTexCoord0,
         {kChannelFormatFloat, 2},
         {kChannelFormatFloat, 3},
         floats({7, 8}),
         floats({7, 8, 0})},
    };
    for (const Case& c : cases)
    {
        // The destination starts as 0xAB, so a component that the copy leaves unwritten shows up
        // as a mismatch instead of passing as zero.
        std::vector<uint8_t> src = c.source, dst(c.expected.size(), 0xAB);
        VertexDataInfo from, to;
        // The infos describe the test's own vectors, so src and dst must outlive the copy and must
        // not be resized before it.
        from.SetAsSingleChannel(src.data(), 1, static_cast<ShaderChannel>(c.channel), c.from);
        to.SetAsSingleChannel(dst.data(), 1, static_cast<ShaderChannel>(c.channel), c.to);
        CopyVertexDataChannels(1, Bit(c.channel), from, to);
        EXPECT_EQ(dst, c.expected) << c.what;
    }
    // NaN keeps being NaN, sign from bit 15.
    uint16_t half = 0xFE00;
    // 0xFE00 has the sign bit set, all exponent bits set and a non-zero mantissa. NaN compares
    // unequal even to itself, so the result is checked with isnan and signbit rather than against
    // a value.
    float out = 0;
    VertexDataInfo from, to;
    from.SetAsSingleChannel(&half, 1, kShaderChannelTexCoord0, {kChannelFormatFloat16, 1});
    to.SetAsSingleChannel(&out, 1, kShaderChannelTexCoord0, {kChannelFormatFloat, 1});
    CopyVertexDataChannels(1, Bit(kShaderChannelTexCoord0), from, to);
    EXPECT_TRUE(std::isnan(out));
    EXPECT_TRUE(std::signbit(out));
}

TEST(VertexDataConversion, UnsupportedPairLogsAndLeavesTheChannel)
{
    CapturedLog log;
    // 0x3C00 is 1.0 as a half float. A conversion to colour bytes would write 255, so the 9 still
    // found below shows that nothing was written.
    uint16_t half[4] = {0x3C00, 0x3C00, 0x3C00, 0x3C00};
    uint8_t bytes[4] = {9, 9, 9, 9};
    VertexDataInfo from, to;
    from.SetAsSingleChannel(half, 1, kShaderChannelColor, {kChannelFormatFloat16, 4});
    to.SetAsSingleChannel(bytes, 1, kShaderChannelColor, {kChannelFormatColor, 4});
    CopyVertexDataChannels(1, Bit(kShaderChannelColor), from, to);
    // One message for the channel, not one per component.
    EXPECT_EQ(log.Count("Unsupported conversion of vertex formats"), 1u);
    EXPECT_EQ(bytes[0], 9);
}

TEST(VertexDataClear, ColourIsWhiteOthersZero)
{
    VertexData data;
    ResizeDefault(data, 3, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor));
    // Fills the data with a value that is neither 0 nor 0xFF, so both cleared and untouched bytes
    // can be told apart.
    std::memset(data.GetDataPtr(), 0x11, data.GetDataSize());
    ClearVertexDataChannels(1, 2, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor), data);
    const uint8_t* color = data.GetChannelDataPtr(kShaderChannelColor);
    // Position 12 plus colour 4 gives a stride of 16. Byte 0 is in vertex 0, which lies before the
    // cleared range and keeps 0x11. Byte 16 is in vertex 1, and 32 + 3 is the last colour byte of
    // vertex 2.
    EXPECT_EQ(color[0], 0x11);
    EXPECT_EQ(color[16], 0xFF);
    EXPECT_EQ(color[32 + 3], 0xFF);
    EXPECT_EQ(data.GetChannelDataPtr(kShaderChannelVertex)[16], 0);
}

TEST(VertexDataSwap, FloatAndHalfComponentsAreByteReversed)
{
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    // Halves the size of uv0 to 4 bytes, so one vertex has all three component widths: 4-byte
    // floats, single bytes and 2-byte halves, 20 bytes in all.
    layout.channels[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    VertexData data;
    ResizeDefault(data, 1, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord0), 0,
                  VertexLayouts::kVertexStreamsDefault, layout);
    uint8_t* p = data.GetDataPtr();
    for (uint32_t i = 0; i < data.GetVertexSize(); ++i)
        p[i] = static_cast<uint8_t>(i);
    data.SwapEndianess();
    // The three floats are reversed in groups of four, the colour bytes 12 to 15 stay in place
    // because single bytes have no order, and the two halves are reversed in pairs.
    const std::vector<uint8_t> expected = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 12, 13, 14, 15, 17, 16, 19, 18};
    EXPECT_EQ(std::vector<uint8_t>(p, p + data.GetVertexSize()), expected);
}

TEST(VertexDataTransfer, WrittenDataReadsBackIdentically)
{
    VertexData data;
    ResizeDefault(data, 2, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor), 0,
                  VertexLayouts::kVertexStreamsSkinnedHotColdSplit);
    // Fills the whole block, including any gap between the streams, so the comparison at the end
    // covers the gap as well. The product wraps at 256 when cast to a byte.
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = static_cast<uint8_t>(i * 7);
    const dynamic_array<uint8_t> bytes = WriteToBytes(data);
    VertexData back;
    Read(back, bytes);
    EXPECT_EQ(back.GetChannelMask(), data.GetChannelMask());
    EXPECT_EQ(back.GetStream(1).offset, data.GetStream(1).offset);
    // Must hold before the memcmp, which reads GetDataSize bytes from both blocks.
    ASSERT_EQ(back.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(back.GetDataPtr(), data.GetDataPtr(), data.GetDataSize()), 0);
}

TEST(VertexDataTransfer, RecordCountsFollowTheFourCases)
{
    struct Case
    {
        const char* what;
        uint32_t mask;
        size_t records;
        uint32_t expectedMask;
        bool unknown;
    };
    // 0x21 is bits 0 and 5, and becomes 0x81, bits 0 and 7. With six records the mask already has
    // bit 7 and comes out unchanged, although the tangent record still sits at index 5. Eight
    // records match the channel numbers directly. Seven is not a known count and leaves no
    // channels.
    const Case cases[] = {
        // Old bit 5 (tangent) moves to bit 7.
        {"none", 0x21, 0, 0x81, false},
        {"six", 0x85, 6, 0x85, false},
        {"eight", 0x05, 8, 0x05, false},
        {"seven", 0x05, 7, 0, true},
    };
    for (const Case& c : cases)
    {
        std::vector<ChannelInfo> records(c.records);
        if (c.records == 6)
        {
            // An offset of 99 does not fit these vertices, the largest being 32 bytes. The data
            // size is still expected to be that of the default layout, so the offsets in the
            // records must not count.
            records[0] = ChannelInfo{0, 99, kChannelFormatFloat, 3};
            records[2] = ChannelInfo{0, 99, kChannelFormatColor, 1}; // old colour: dimension 1
            records[5] = ChannelInfo{0, 99, kChannelFormatFloat, 4};
        }
        else if (c.records == 8)
        {
            records[0] = ChannelInfo{0, 99, kChannelFormatFloat, 3};
            records[2] = ChannelInfo{0, 99, kChannelFormatColor, 4};
        }
        // Works out how many bytes to store from the expected mask. For the seven-record case the
        // mask is 0, so the size is 0 and no vertex bytes are stored.
        VertexDataInfo expectedLayout;
        expectedLayout.UpdateStreams(1, c.expectedMask, 0, VertexLayouts::kVertexStreamsDefault,
                                     VertexLayouts::kVertexChannelsDefault);
        const uint32_t size = expectedLayout.GetDataSize();
        CapturedLog log;
        VertexData data;
        Read(data, Stored(c.mask, 1, records, std::vector<uint8_t>(size, 1)));
        EXPECT_EQ(data.GetChannelMask(), c.expectedMask) << c.what;
        EXPECT_EQ(data.GetDataSize(), size) << c.what;
        EXPECT_EQ(log.Contains("Unknown shader channel count"), c.unknown) << c.what;
        if (c.expectedMask & Bit(kShaderChannelColor))
        {
            // Matters most for the six-record case, where the record says dimension 1: it must be
            // read as four bytes, or the layout would be smaller than the stored data.
            EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4) << c.what;
        }
    }
}

TEST(VertexDataTransfer, RefusedStoredDataIsEmptyWithOneError)
{
    struct Case
    {
        const char* what;
        ChannelInfo record;
        uint32_t count;
        // Added to the 24 bytes that two float x3 positions need. The last case stores 28, so a
        // surplus is refused as well as a shortage.
        int32_t byteDelta;
    };
    const Case cases[] = {
        {"stream above 3", ChannelInfo{4, 0, kChannelFormatFloat, 3}, 2, 0},
        {"format above 4", ChannelInfo{0, 0, 5, 3}, 2, 0},
        {"dimension above 4", ChannelInfo{0, 0, kChannelFormatFloat, 5}, 2, 0},
        {"count times stride overflows", ChannelInfo{0, 0, kChannelFormatFloat, 4}, 0x20000000u, 0},
        {"byte count differs from the layout", ChannelInfo{0, 0, kChannelFormatFloat, 3}, 2, 4},
    };
    for (const Case& c : cases)
    {
        // The mask passed below is 1, so record 0 describes the one channel in use.
        std::vector<ChannelInfo> records(8);
        records[0] = c.record;
        // The overflow case stores just 8 bytes, since its real size could not be allocated here.
        const uint32_t bytes = c.count <= 2 ? 24 + c.byteDelta : 8;
        CapturedLog log;
        VertexData data;
        Read(data, Stored(1, c.count, records, std::vector<uint8_t>(bytes, 3)));
        // A refusal must leave count, mask and pointer all empty, not a half-read state such as a
        // count without data.
        EXPECT_EQ(data.GetVertexCount(), 0u) << c.what;
        EXPECT_EQ(data.GetChannelMask(), 0u) << c.what;
        EXPECT_EQ(data.GetDataPtr(), nullptr) << c.what;
        EXPECT_EQ(log.Count("Vertex data refused"), 1u) << c.what << log.Text();
    }
}

TEST(VertexDataCopy, MaskedCopyKeepsStreamsAndBytes)
{
    VertexData data;
    ResizeDefault(data, 3, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), 0,
                  VertexLayouts::kVertexStreamsSkinnedHotColdSplit);
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = static_cast<uint8_t>(i);
    VertexData copy(data, data.GetChannelMask());
    EXPECT_EQ(copy.GetDataSize(), data.GetDataSize());
    // Positions take 36 bytes and stream 1 starts at 48, so this also compares the 12 gap bytes
    // between the streams.
    EXPECT_EQ(std::memcmp(copy.GetDataPtr(), data.GetDataPtr(), data.GetDataSize()), 0);
    VertexData positions(data, Bit(kShaderChannelVertex));
    EXPECT_EQ(positions.GetChannelMask(), Bit(kShaderChannelVertex));
    // In the split layout the position is alone in stream 0 here, so its 3 * 12 = 36 bytes are
    // contiguous in the source and can be compared directly with the copy.
    EXPECT_EQ(std::memcmp(positions.GetDataPtr(), data.GetDataPtr(), 36), 0);
}

// ---- Vertex-format cache ----

TEST(MeshVertexFormat, OneFormatPerLayoutNumberedInOrder)
{
    MeshVertexFormatManager manager;
    VertexChannelsInfo a, b;
    BuildSingleStreamChannelInfo(Bit(kShaderChannelVertex), VertexLayouts::kVertexChannelsDefault, a);
    BuildSingleStreamChannelInfo(Bit(kShaderChannelVertex) | Bit(kShaderChannelColor),
                                 VertexLayouts::kVertexChannelsDefault, b);
    MeshVertexFormat* first = manager.GetMeshVertexFormat(a);
    // The same layout must return the same pointer, so formats can be compared by address.
    EXPECT_EQ(manager.GetMeshVertexFormat(a), first);
    MeshVertexFormat* second = manager.GetMeshVertexFormat(b);
    // The repeated request for a in between must not use up a number, or the difference would be
    // 2.
    EXPECT_EQ(second->GetID(), first->GetID() + 1);
    // Asking by mask builds the same layout as b and must find its entry instead of adding
    // another.
    EXPECT_EQ(manager.GetDefault(Bit(kShaderChannelVertex) | Bit(kShaderChannelColor)), second);
    EXPECT_EQ(second->GetChannelMask(), 0x05u);
    EXPECT_EQ(second->GetUsedStreamCount(), 1);
}

TEST(MeshVertexFormat, MissingChannelsReuseTheLastUvOrBindTheDefaultStreams)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared with other tests, so the old mask is put back at the end. The checks in
    // between are EXPECT, which carry on after a failure, so the restoring line is still reached.
    const uint32_t saved = caps.defaultStreamChannels;
    // The OpenGL ES devices' must-bind set: normal, colour, tangent.
    caps.defaultStreamChannels = Bit(kShaderChannelNormal) | Bit(kShaderChannelColor) | Bit(kShaderChannelTangent);
    VertexChannelsInfo layout;
    BuildSingleStreamChannelInfo(Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0),
                                 VertexLayouts::kVertexChannelsDefault, layout);
    MeshVertexFormat format(1, layout);
    int streams = 0;
    const uint32_t required = Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelColor) |
                              Bit(kShaderChannelTexCoord0) | Bit(kShaderChannelTexCoord1) | Bit(kShaderChannelTangent);
    const VertexChannelsInfo out = format.BuildDeclarationChannels(required, nullptr, streams);
    // uv1 is missing and takes over the whole four-byte record of uv0, so both read the same
    // stream, offset, format and dimension.
    EXPECT_EQ(std::memcmp(&out.channels[kShaderChannelTexCoord1], &layout.channels[kShaderChannelTexCoord0], 4), 0);
    // Normal and tangent share the kind-1 stream (first taken: 1), colour the kind-0 stream (2).
    EXPECT_EQ(out.channels[kShaderChannelNormal].stream, 1);
    // Normal and tangent are told apart by offset within one shared stream: 0 and 4.
    EXPECT_EQ(out.channels[kShaderChannelNormal].offset, 0);
    EXPECT_EQ(out.channels[kShaderChannelTangent].stream, 1);
    EXPECT_EQ(out.channels[kShaderChannelTangent].offset, 4);
    EXPECT_EQ(out.channels[kShaderChannelColor].stream, 2);
    EXPECT_EQ(out.channels[kShaderChannelColor].format, kChannelFormatColor);
    // The mesh's own stream 0 plus the two default streams.
    EXPECT_EQ(streams, 3);
    caps.defaultStreamChannels = saved;
}

TEST(MeshVertexFormat, ADrawNeedingAFifthStreamIsRefused)
{
    GfxDeviceNull device;
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t saved = caps.defaultStreamChannels;
    // Normal and colour come from two different default streams, so a mesh with just positions
    // needs two more.
    caps.defaultStreamChannels = Bit(kShaderChannelNormal) | Bit(kShaderChannelColor);
    MeshBuffers buffers;
    buffers.vertexStreamCount = 3;
    CapturedLog log;
    // 3 + 2 is 5, over the limit of four. The count must stay 3, so a refused draw does not leave
    // one default stream added.
    EXPECT_FALSE(AddDefaultStreamsToMeshBuffers(device, buffers, 4, 0xFF, Bit(kShaderChannelVertex)));
    EXPECT_EQ(buffers.vertexStreamCount, 3);
    EXPECT_EQ(log.Count("more than four vertex streams"), 1u);
    // 2 + 2 is exactly four and must still be accepted.
    buffers.vertexStreamCount = 2;
    EXPECT_TRUE(AddDefaultStreamsToMeshBuffers(device, buffers, 4, 0xFF, Bit(kShaderChannelVertex)));
    EXPECT_EQ(buffers.vertexStreamCount, 4);
    // The first added stream lands at index 2. Its stride of 8 fits the normal at offset 0 and the
    // tangent at offset 4 in the test above.
    EXPECT_EQ(buffers.vertexStreams[2].stride, 8u);
    caps.defaultStreamChannels = saved;
}
