/*
 * Chooses by compression type the bound on decoded size and the object that does the work; the
 * caller must handle a null from either factory.
 */
#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Lz4Compression.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

uint64_t MaxDecompressedSize(CompressionType type, uint64_t compressedSize)
{
    // The slack covers each format's fixed parts (LZMA's property bytes, a last short run).
    constexpr uint64_t kLz4PerByte = 255, kLzmaPerByte = 16384, kSlack = 4096;
    constexpr uint64_t kLargest = ~uint64_t(0);
    switch (type)
    {
    case kCompressionNone:
        return compressedSize;
    case kCompressionLz4:
    case kCompressionLz4HC:
        // Compares by division first, because the product itself could wrap to a small bound. 100
        // bytes give 100 * 255 + 4096 = 29,596; a size too large for the sum gives the largest
        // value.
        return compressedSize > (kLargest - kSlack) / kLz4PerByte ? kLargest : compressedSize * kLz4PerByte + kSlack;
    case kCompressionLzma:
        return compressedSize > (kLargest - kSlack) / kLzmaPerByte ? kLargest : compressedSize * kLzmaPerByte + kSlack;
    default:
        // An unknown type has no known ratio, so this bound rules nothing out.
        return kLargest;
    }
}

ICompressor* CreateCompressor(CompressionType type, MemLabelIdentifier label)
{
    // No LZMA or LZ4 high-compression encoder is part of the engine.
    if (type == kCompressionLz4)
        return ORVANE_NEW(Lz4Compressor, label)();
    return nullptr;
}

IDecompressor* CreateDecompressor(CompressionType type, MemLabelIdentifier label)
{
    switch (type)
    {
    case kCompressionLzma:
        return ORVANE_NEW(LzmaDecompressor, label)();
    case kCompressionLz4:
    // Both LZ4 types share one block format and so one decompressor.
    case kCompressionLz4HC:
        return ORVANE_NEW(Lz4Decompressor, label)();
    default:
        return nullptr;
    }
}
