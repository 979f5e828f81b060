#pragma once
// The compression interface: the archive reader and creator ask the two factories for a
// compressor or decompressor of a compression type and use it through these operations.
// Memory operations take in/out sizes: available bytes on entry, consumed or produced bytes
// on return. A stream's state lives in an opaque object the stream operations create and end;
// the objects themselves hold no state and may serve several threads at once.
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionTypeCount = 4, // codes from here on have no decompressor
};

enum CompressionLevel : uint32_t
{
    kCompressionLevelNone = 0,
    kCompressionLevelFastest = 1,
    kCompressionLevelFast = 2,
    kCompressionLevelNormal = 3,
    kCompressionLevelHigh = 4,
    kCompressionLevelMaximum = 5,
};

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual CompressionType GetType() const = 0;
    virtual unsigned long CalculateCompressedBufferSize(unsigned long sourceSize) const = 0;
    virtual bool CompressMemory(const void* source, unsigned long sourceSize, void* destination,
                                unsigned long* destinationSize, CompressionLevel level) const = 0;
    virtual bool CompressStreamInit(void** state, CompressionLevel level) const = 0;
    virtual void CompressStreamDeinit(void* state) const = 0;
    virtual bool CompressStream(void* state, const void* source, unsigned long* sourceSize, void* destination,
                                unsigned long* destinationSize, bool finish) const = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual CompressionType GetType() const = 0;
    virtual bool DecompressMemory(const void* source, unsigned long* sourceSize, void* destination,
                                  unsigned long* destinationSize) const = 0;
    // Creates the state when *state is null, else restarts it.
    virtual bool DecompressStreamInit(void** state) const = 0;
    // After an init: the stream will be asked for at most `bytes` bytes, so state sized from
    // the stream's own header (LZMA's dictionary) need not be larger.
    virtual void LimitStreamOutput(void* state, uint64_t bytes) const
    {
        (void)state;
        (void)bytes;
    }
    virtual void DecompressStreamDeinit(void* state) const = 0;
    virtual bool DecompressStream(void* state, const void* source, unsigned long* sourceSize, void* destination,
                                  unsigned long* destinationSize, bool finish) const = 0;
};

// The most bytes `compressedSize` bytes of the type can decode to. A stored size beyond it is a
// claim no data can back: readers refuse it before they allocate for it. Stored (type none)
// data decodes to itself; an LZ4 byte yields at most 255 (a match-length byte); an LZMA byte
// about 7,100 (a longest repeat of the last distance, each of its bit decisions at the coder's
// most likely probability), taken as 16,384 to leave room.
uint64_t MaxDecompressedSize(CompressionType type, uint64_t compressedSize);

// Owned by the caller (ORVANE_DELETE under the same label); null for a type without one.
// Compressors exist for LZ4 only; decompressors for LZMA, LZ4 and LZ4 high compression.
ICompressor* CreateCompressor(CompressionType type, MemLabelIdentifier label);
IDecompressor* CreateDecompressor(CompressionType type, MemLabelIdentifier label);
