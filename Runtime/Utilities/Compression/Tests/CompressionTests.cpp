#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/Lz4Compression.h"
#include "tools/archive-fixtures/ArchiveFixtures.h"

#include <gtest/gtest.h>
#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct CompressionDeleter
{
    template<class T>
    void operator()(T* object) const
    {
        ORVANE_DELETE(object, kMemFile);
    }
};
using CompressorPtr = std::unique_ptr<ICompressor, CompressionDeleter>;
using DecompressorPtr = std::unique_ptr<IDecompressor, CompressionDeleter>;

std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
    {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

TEST(Compression, FactoriesAnswerOnlyForTheTypesTheyServe)
{
    struct Case
    {
        CompressionType type;
        bool compressor;
        CompressionType decompressorType; // kCompressionTypeCount: none
    };
    const Case cases[] = {
        {kCompressionNone, false, kCompressionTypeCount},
        {kCompressionLzma, false, kCompressionLzma},
        {kCompressionLz4, true, kCompressionLz4},
        {kCompressionLz4HC, false, kCompressionLz4},
        {kCompressionTypeCount, false, kCompressionTypeCount},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        CompressorPtr compressor(CreateCompressor(c.type, kMemFile));
        DecompressorPtr decompressor(CreateDecompressor(c.type, kMemFile));
        EXPECT_EQ(compressor != nullptr, c.compressor);
        if (c.decompressorType == kCompressionTypeCount)
            EXPECT_EQ(decompressor, nullptr);
        else if (decompressor != nullptr)
            EXPECT_EQ(decompressor->GetType(), c.decompressorType);
        else
            ADD_FAILURE() << "no decompressor";
    }
}

TEST(Compression, Lz4RoundTripAndIncompressibleInputThatDoesNotFit)
{
    CompressorPtr compressor(CreateCompressor(kCompressionLz4, kMemFile));
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLz4, kMemFile));
    std::vector<uint8_t> text(50000);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = uint8_t("archive blocks "[i % 15]);
    std::vector<uint8_t> packed(compressor->CalculateCompressedBufferSize(text.size()));
    unsigned long packedSize = packed.size();
    ASSERT_TRUE(
        compressor->CompressMemory(text.data(), text.size(), packed.data(), &packedSize, kCompressionLevelNormal));
    EXPECT_LT(packedSize, text.size());
    std::vector<uint8_t> unpacked(text.size());
    unsigned long sourceSize = packedSize, unpackedSize = unpacked.size();
    ASSERT_TRUE(decompressor->DecompressMemory(packed.data(), &sourceSize, unpacked.data(), &unpackedSize));
    EXPECT_EQ(sourceSize, packedSize);
    EXPECT_EQ(unpackedSize, text.size());
    EXPECT_EQ(unpacked, text);

    // Noise does not shrink: into a destination of its own size it fails.
    const std::vector<uint8_t> noise = NoiseBytes(4096, 7);
    std::vector<uint8_t> out(noise.size());
    unsigned long outSize = out.size();
    EXPECT_FALSE(compressor->CompressMemory(noise.data(), noise.size(), out.data(), &outSize, kCompressionLevelNormal));

    // Corrupt input is refused, never overrun.
    std::vector<uint8_t> corrupt = NoiseBytes(256, 3);
    unsigned long corruptSize = corrupt.size(), room = 64;
    std::vector<uint8_t> small(64);
    EXPECT_FALSE(decompressor->DecompressMemory(corrupt.data(), &corruptSize, small.data(), &room));
    EXPECT_FALSE(compressor->CompressStreamInit(nullptr, kCompressionLevelNormal));
    void* state = nullptr;
    EXPECT_FALSE(decompressor->DecompressStreamInit(&state));
}

TEST(Compression, LzmaStreamNeedsItsFivePropertyBytesFirst)
{
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLzma, kMemFile));
    void* state = nullptr;
    ASSERT_TRUE(decompressor->DecompressStreamInit(&state));
    const uint8_t properties[5] = {0x5D, 0x00, 0x00, 0x01, 0x00}; // lc=3 lp=0 pb=2, 64 KiB dictionary
    uint8_t out[16];
    unsigned long sourceSize = 4, outSize = sizeof(out);
    EXPECT_FALSE(decompressor->DecompressStream(state, properties, &sourceSize, out, &outSize, false));
    sourceSize = 5;
    outSize = sizeof(out);
    ASSERT_TRUE(decompressor->DecompressStream(state, properties, &sourceSize, out, &outSize, false));
    EXPECT_EQ(sourceSize, 5u);
    EXPECT_EQ(outSize, 0u);
    // Restarting a started state frees its tables and waits for properties again.
    ASSERT_TRUE(decompressor->DecompressStreamInit(&state));
    sourceSize = 4;
    EXPECT_FALSE(decompressor->DecompressStream(state, properties, &sourceSize, out, &outSize, false));
    decompressor->DecompressStreamDeinit(state);
    EXPECT_FALSE(decompressor->DecompressStream(nullptr, properties, &sourceSize, out, &outSize, false));
}

// Text with repeats (matches), noise (literals in every context) and a layout that repeats
// every 16 bytes (what the literal position bits are for).
std::vector<uint8_t> MixedBytes(size_t size)
{
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t> noise = NoiseBytes(size, 99);
    static const char kText[] = "the quick stored block of words, ";
    for (size_t i = 0; bytes.size() < size; ++i)
    {
        const size_t part = i % 3;
        for (size_t k = 0; k < 700 && bytes.size() < size; ++k)
            bytes.push_back(part == 0   ? uint8_t(kText[k % (sizeof(kText) - 1)])
                            : part == 1 ? noise[bytes.size()]
                                        : uint8_t((k % 16) * 16 + (noise[bytes.size()] & 3)));
    }
    return bytes;
}

void* LibraryAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}

void LibraryFree(void*, void* address)
{
    std::free(address);
}

struct LzmaResult
{
    bool ok = false;
    bool failed = false; // a fault in the data, not a stream that wants more input
    std::vector<uint8_t> bytes;
    unsigned long consumed = 0;
};

// The library's own one-call decode, which sets its whole probability table at the start.
LzmaResult LibraryDecode(const std::vector<uint8_t>& coded, size_t outputSize)
{
    ISzAlloc alloc = {&LibraryAlloc, &LibraryFree};
    LzmaResult result;
    result.bytes.resize(outputSize);
    SizeT produced = outputSize;
    SizeT consumed = coded.size() - LZMA_PROPS_SIZE;
    ELzmaStatus status;
    const SRes code = LzmaDecode(result.bytes.data(), &produced, coded.data() + LZMA_PROPS_SIZE, &consumed,
                                 coded.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc);
    result.ok = code == SZ_OK && status != LZMA_STATUS_NEEDS_MORE_INPUT;
    result.failed = code != SZ_OK;
    // What it made up to a fault is kept.
    result.bytes.resize(produced);
    result.consumed = result.ok ? consumed + LZMA_PROPS_SIZE : 0;
    return result;
}

LzmaResult WholeDecode(IDecompressor& decompressor, const std::vector<uint8_t>& coded, size_t outputSize)
{
    LzmaResult result;
    result.bytes.resize(outputSize);
    unsigned long consumed = coded.size(), produced = outputSize;
    result.ok = decompressor.DecompressMemory(coded.data(), &consumed, result.bytes.data(), &produced);
    result.bytes.resize(result.ok ? produced : 0);
    result.consumed = result.ok ? consumed : 0;
    return result;
}

// Fed in pieces of input and output whose sizes cycle through the given lists (never told
// that the input is all there); the bytes produced until the stream ends or fails.
std::vector<uint8_t> StreamDecode(IDecompressor& decompressor, void* state, const std::vector<uint8_t>& coded,
                                  size_t outputSize, const std::vector<size_t>& inPieces,
                                  const std::vector<size_t>& outPieces)
{
    std::vector<uint8_t> out(outputSize);
    size_t consumed = 0, produced = 0;
    for (size_t step = 0; produced < outputSize && step < 1000000; ++step)
    {
        unsigned long in = std::min(coded.size() - consumed, inPieces[step % inPieces.size()]);
        unsigned long made = std::min(outputSize - produced, outPieces[step % outPieces.size()]);
        if (!decompressor.DecompressStream(state, coded.data() + consumed, &in, out.data() + produced, &made, false))
            break;
        consumed += in;
        produced += made;
        if (in == 0 && made == 0)
            break;
    }
    out.resize(produced);
    return out;
}

// Streams whose properties ask for literal tables from 1 to 4,096 contexts decode to what was
// coded, in one call and streamed in pieces, through a state that restarts between streams.
TEST(Compression, LzmaDecodesEveryLiteralTableSizeAsCoded)
{
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLzma, kMemFile));
    const std::vector<uint8_t> plain = MixedBytes(24 * 1024);
    struct Properties
    {
        int lc, lp, pb;
    };
    const Properties table[] = {{3, 0, 2}, {0, 0, 0}, {4, 0, 2}, {0, 4, 0}, {2, 2, 1}, {8, 0, 2}, {8, 4, 0}, {3, 0, 2}};
    void* state = nullptr;
    ASSERT_TRUE(decompressor->DecompressStreamInit(&state));
    for (const Properties& p : table)
    {
        SCOPED_TRACE(testing::Message() << "lc " << p.lc << " lp " << p.lp << " pb " << p.pb);
        const std::vector<uint8_t> coded =
            ArchiveFixtures::LzmaEncodeWith(plain.data(), plain.size(), p.lc, p.lp, p.pb);
        ASSERT_GT(coded.size(), size_t(LZMA_PROPS_SIZE));
        ASSERT_EQ(coded[0], p.lc + 9 * (p.lp + 5 * p.pb));
        const LzmaResult whole = WholeDecode(*decompressor, coded, plain.size());
        ASSERT_TRUE(whole.ok);
        EXPECT_TRUE(whole.bytes == plain);
        EXPECT_EQ(whole.consumed, coded.size());
        ASSERT_TRUE(decompressor->DecompressStreamInit(&state));
        EXPECT_TRUE(StreamDecode(*decompressor, state, coded, plain.size(), {777, 1, 64}, {5000, 1, 3, 300}) == plain);
        // Output a byte at a time across the point where the table is set whole.
        ASSERT_TRUE(decompressor->DecompressStreamInit(&state));
        EXPECT_TRUE(StreamDecode(*decompressor, state, coded, plain.size(), {5}, {1}) == plain);
    }
    decompressor->DecompressStreamDeinit(state);
}

// A few bytes decode to exactly what the library's own decode makes of them, however they are
// fed: with the largest literal table (lc 8, lp 4: 6 MiB of probabilities, set as reached), the
// usual one (lc 3, set whole at the start) and the smallest.
TEST(Compression, ATinyStreamDecodesAsTheLibraryDoesWhateverItsLiteralTable)
{
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLzma, kMemFile));
    const uint8_t propertyBytes[] = {8 + 9 * 4, 3 + 9 * (0 + 5 * 2), 0, 2 + 9 * 1};
    for (uint32_t seed = 1; seed <= 24 * 4; ++seed)
    {
        const uint8_t properties = propertyBytes[seed % 4];
        SCOPED_TRACE(testing::Message() << "seed " << seed << " properties " << int(properties));
        std::vector<uint8_t> coded = {properties, 0x00, 0x10, 0x00, 0x00, 0x00};
        const std::vector<uint8_t> noise = NoiseBytes(4 + seed % 13, seed);
        coded.insert(coded.end(), noise.begin(), noise.end());
        const size_t outputSize = 1 << 16;
        const LzmaResult library = LibraryDecode(coded, outputSize);
        const LzmaResult ours = WholeDecode(*decompressor, coded, outputSize);
        ASSERT_EQ(ours.ok, library.ok);
        if (library.ok)
        {
            EXPECT_TRUE(ours.bytes == library.bytes);
            EXPECT_EQ(ours.consumed, library.consumed);
        }
        void* state = nullptr;
        ASSERT_TRUE(decompressor->DecompressStreamInit(&state));
        const std::vector<uint8_t> streamed = StreamDecode(*decompressor, state, coded, outputSize, {6, 1}, {1, 7});
        decompressor->DecompressStreamDeinit(state);
        // A stream stops at the first fault; what it produced is the library's start.
        ASSERT_LE(streamed.size(), library.bytes.size());
        EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(), library.bytes.begin()));
        if (!library.failed)
        {
            EXPECT_EQ(streamed.size(), library.bytes.size());
        }
    }
}
} // namespace
