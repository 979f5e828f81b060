#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/Lz4Compression.h"

#include <gtest/gtest.h>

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
} // namespace
