#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <lzma/LzmaDec.h>

namespace
{
void* LzmaSzAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : ORVANE_MALLOC_ALIGNED(kMemFile, size, 16);
}

void LzmaSzFree(void*, void* address)
{
    if (address != nullptr)
        ORVANE_FREE(kMemFile, address);
}

ISzAlloc g_LzmaEngineAlloc = {&LzmaSzAlloc, &LzmaSzFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool started = false;
    uint64_t outputLimit = ~uint64_t(0);
};
} // namespace

bool LzmaDecompressor::DecompressMemory(const void* source, unsigned long* sourceSize, void* destination,
                                        unsigned long* destinationSize) const
{
    if (*sourceSize < LZMA_PROPS_SIZE)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT inLength = *sourceSize - LZMA_PROPS_SIZE;
    SizeT outLength = *destinationSize;
    ELzmaStatus status;
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &outLength, bytes + LZMA_PROPS_SIZE, &inLength,
                                   bytes, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &g_LzmaEngineAlloc);
    if (result != SZ_OK)
        return false;
    *sourceSize = inLength + LZMA_PROPS_SIZE;
    *destinationSize = outLength;
    return true;
}

bool LzmaDecompressor::DecompressStreamInit(void** state) const
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(*state);
    if (stream == nullptr)
    {
        stream = ORVANE_NEW(LzmaStreamState, kMemFile)();
        *state = stream;
    }
    else if (stream->started)
    {
        LzmaDec_Free(&stream->decoder, &g_LzmaEngineAlloc);
    }
    LzmaDec_Construct(&stream->decoder);
    stream->started = false;
    stream->outputLimit = ~uint64_t(0);
    return true;
}

void LzmaDecompressor::LimitStreamOutput(void* state, uint64_t bytes) const
{
    if (LzmaStreamState* stream = static_cast<LzmaStreamState*>(state))
        stream->outputLimit = bytes;
}

void LzmaDecompressor::DecompressStreamDeinit(void* state) const
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return;
    if (stream->started)
        LzmaDec_Free(&stream->decoder, &g_LzmaEngineAlloc);
    ORVANE_DELETE(stream, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, unsigned long* sourceSize, void* destination,
                                        unsigned long* destinationSize, bool finish) const
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return false;
    // The decoder does pointer arithmetic on its input even when it is empty: never hand it null.
    static const Byte s_NoInput = 0;
    const Byte* input = source != nullptr ? static_cast<const Byte*>(source) : &s_NoInput;
    const unsigned long inputSize = source != nullptr ? *sourceSize : 0;
    unsigned long consumed = 0;
    if (!stream->started)
    {
        if (inputSize < LZMA_PROPS_SIZE)
            return false;
        // The dictionary is allocated whole from a size the outside data states.
        uint32_t dictionary =
            uint32_t(input[1]) | uint32_t(input[2]) << 8 | uint32_t(input[3]) << 16 | uint32_t(input[4]) << 24;
        if (dictionary > kMaxStreamDictionarySize)
            return false;
        // A stream that will produce fewer bytes than its dictionary never looks back further
        // than it has produced: a dictionary of its output's size decodes it the same, and a
        // small stream claiming a large dictionary costs no more than its output.
        if (stream->outputLimit < dictionary)
            dictionary = uint32_t(stream->outputLimit); // the decoder raises it to its smallest
        Byte properties[LZMA_PROPS_SIZE] = {input[0], Byte(dictionary), Byte(dictionary >> 8), Byte(dictionary >> 16),
                                            Byte(dictionary >> 24)};
        LzmaDec_Construct(&stream->decoder);
        if (LzmaDec_Allocate(&stream->decoder, properties, LZMA_PROPS_SIZE, &g_LzmaEngineAlloc) != SZ_OK)
            return false;
        LzmaDec_Init(&stream->decoder);
        stream->started = true;
        consumed = LZMA_PROPS_SIZE;
    }
    Byte* output = static_cast<Byte*>(destination);
    unsigned long produced = 0;
    while (produced < *destinationSize)
    {
        SizeT inLength = inputSize - consumed;
        SizeT outLength = *destinationSize - produced;
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToBuf(&stream->decoder, output + produced, &outLength, input + consumed,
                                                &inLength, finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        if (result != SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        if (inLength == 0 && outLength == 0)
            break; // no progress: guards against a spin on a decoder that waits for input
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
