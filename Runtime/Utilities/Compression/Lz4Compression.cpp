/*
 * Adapts the LZ4 block functions to the compression interface: sizes are checked before they are
 * narrowed to LZ4's int, and its results become a success flag and a byte count.
 */
#include "Runtime/Utilities/Compression/Lz4Compression.h"

#include <lz4.h>

unsigned long Lz4Compressor::CalculateCompressedBufferSize(unsigned long sourceSize) const
{
    if (!Lz4Decompressor::ValidateBufferSize(sourceSize))
        return 0;
    return static_cast<unsigned long>(LZ4_compressBound(static_cast<int>(sourceSize)));
}

// The level has no name because it is not used: each level gives the same output.
bool Lz4Compressor::CompressMemory(const void* source, unsigned long sourceSize, void* destination,
                                   unsigned long* destinationSize, CompressionLevel) const
{
    if (!Lz4Decompressor::ValidateBufferSize(sourceSize) || !Lz4Decompressor::ValidateBufferSize(*destinationSize))
        return false;
    // Output that does not fit gives 0.
    const int written = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = written > 0 ? static_cast<unsigned long>(written) : 0;
    return written > 0;
}

bool Lz4Decompressor::DecompressMemory(const void* source, unsigned long* sourceSize, void* destination,
                                       unsigned long* destinationSize) const
{
    // The limit is one below the largest 32-bit int, so the casts below cannot turn a size
    // negative.
    if (*sourceSize > 2147483646ul || *destinationSize > 2147483646ul)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<unsigned long>(produced) : 0;
    // LZ4 returns a negative number for malformed input or too small a destination. That and a
    // result of 0 bytes both give false, with *destinationSize set to 0.
    return produced > 0;
}
