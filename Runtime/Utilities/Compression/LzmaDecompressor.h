#pragma once
// LZMA decoding of "5 property bytes + coded data" (no stored length), in one call or as a
// stream decoded front to back. The decoder allocates through the engine allocator.
#include "Runtime/Utilities/Compression/Compression.h"

class LzmaDecompressor : public IDecompressor
{
public:
    // A stream allocates its dictionary whole; downloaded data may not ask for more.
    static constexpr uint32_t kMaxStreamDictionarySize = 128u * 1024 * 1024;

    CompressionType GetType() const override { return kCompressionLzma; }
    // Accepts a stream without end mark: callers compare the produced size with the one
    // they expect. *sourceSize = bytes consumed including the 5 property bytes.
    bool DecompressMemory(const void* source, unsigned long* sourceSize, void* destination,
                          unsigned long* destinationSize) const override;
    bool DecompressStreamInit(void** state) const override;
    void DecompressStreamDeinit(void* state) const override;
    // The dictionary is then at most the limit (raised to the format's smallest, 4 KiB).
    void LimitStreamOutput(void* state, uint64_t bytes) const override;
    // The first call needs the 5 property bytes (counted as consumed).
    bool DecompressStream(void* state, const void* source, unsigned long* sourceSize, void* destination,
                          unsigned long* destinationSize, bool finish) const override;
};
