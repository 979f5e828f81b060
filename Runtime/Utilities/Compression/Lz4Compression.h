#pragma once
// LZ4 block compression and decompression (raw blocks, no frame). High-compression data
// decodes with the same decompressor. Neither streams.
#include "Runtime/Utilities/Compression/Compression.h"

class Lz4Compressor : public ICompressor
{
public:
    CompressionType GetType() const override { return kCompressionLz4; }
    unsigned long CalculateCompressedBufferSize(unsigned long sourceSize) const override;
    // False when the output does not fit *destinationSize; the level is ignored.
    bool CompressMemory(const void* source, unsigned long sourceSize, void* destination, unsigned long* destinationSize,
                        CompressionLevel level) const override;
    bool CompressStreamInit(void**, CompressionLevel) const override { return false; }
    void CompressStreamDeinit(void*) const override {}
    bool CompressStream(void*, const void*, unsigned long*, void*, unsigned long*, bool) const override
    {
        return false;
    }
};

class Lz4Decompressor : public IDecompressor
{
public:
    CompressionType GetType() const override { return kCompressionLz4; }
    // *sourceSize is left as it is; true when some bytes were produced.
    bool DecompressMemory(const void* source, unsigned long* sourceSize, void* destination,
                          unsigned long* destinationSize) const override;
    bool DecompressStreamInit(void**) const override { return false; }
    void DecompressStreamDeinit(void*) const override {}
    bool DecompressStream(void*, const void*, unsigned long*, void*, unsigned long*, bool) const override
    {
        return false;
    }

    // The library's sizes are int.
    static bool ValidateBufferSize(unsigned long size) { return size < 2147483647ul; }
};
