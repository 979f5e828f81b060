#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Lz4Compression.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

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
    case kCompressionLz4HC:
        return ORVANE_NEW(Lz4Decompressor, label)();
    default:
        return nullptr;
    }
}
