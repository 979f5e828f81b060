#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstring>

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

// The decoder's probability table holds 768 << (lc + lp) literal entries after a fixed part,
// and a stream start sets every entry: 6 MiB for lc 8 and lp 4, however few bytes the stream
// holds. Each literal reads the entries of one context only (its position's low lp bits and the
// byte before it), so for tables of more than the usual 8 contexts the contexts are set as the
// decode first reaches them, one symbol at a time, until the stream has produced a quarter as
// many bytes as there are contexts; the rest are then set at once and the decode runs at full
// speed. Tables of up to 8 contexts (about 16 KiB) are set whole at the start, by block copies
// instead of the library's entry-by-entry loop, which a stream of a few bytes spent most of
// its time in. The decoder's own numbers stay as they are: the bytes and results are those of
// the whole start.
constexpr uint32_t kLiteralsOffset = 1846; // entries before the first literal context
constexpr uint32_t kLiteralContextSize = 0x300;
constexpr uint32_t kMaxLiteralContexts = 1u << (8 + 4);
constexpr uint32_t kEagerLiteralContexts = 8; // lc + lp = 3: the usual properties, set whole
constexpr CLzmaProb kStartProbability = 1 << 10;
// Setting the rest of the table at once, after a quarter as many bytes out as there are
// contexts, costs about what the symbol-at-a-time steps before it did.
constexpr uint64_t kOutputPerContext = 4;

struct LazyLiterals
{
    bool active = false;
    uint32_t contexts = 0;
    uint64_t produced = 0;
    uint64_t set[kMaxLiteralContexts / 64] = {};
};

CLzmaProb* LiteralContext(CLzmaDec& decoder, uint32_t context)
{
    return decoder.probs + kLiteralsOffset + context * kLiteralContextSize;
}

// A few entries by hand, then block copies of what is set, doubling: a whole 6 MiB table is a
// handful of copies.
void SetProbabilities(CLzmaProb* probabilities, size_t count)
{
    const size_t first = std::min<size_t>(count, 64);
    std::fill_n(probabilities, first, kStartProbability);
    for (size_t done = first; done < count;)
    {
        const size_t step = std::min(done, count - done);
        std::memcpy(probabilities + done, probabilities, step * sizeof(CLzmaProb));
        done += step;
    }
}

// After LzmaDec_Init: takes over the state set-up the decoder would do on its first symbol.
void StartLiterals(CLzmaDec& decoder, LazyLiterals& lazy)
{
    lazy = LazyLiterals();
    const uint32_t contexts = 1u << (decoder.prop.lc + decoder.prop.lp);
    // Only for the table layout this decoder was built with.
    if (contexts > kMaxLiteralContexts || decoder.numProbs != kLiteralsOffset + contexts * kLiteralContextSize)
        return;
    if (contexts <= kEagerLiteralContexts)
        SetProbabilities(decoder.probs, decoder.numProbs);
    else
    {
        lazy.active = true;
        lazy.contexts = contexts;
        SetProbabilities(decoder.probs, kLiteralsOffset);
    }
    decoder.reps[0] = decoder.reps[1] = decoder.reps[2] = decoder.reps[3] = 1;
    decoder.state = 0;
    decoder.needInitState = 0;
}

void SetLiteralContext(CLzmaDec& decoder, LazyLiterals& lazy, uint32_t context)
{
    uint64_t& word = lazy.set[context / 64];
    const uint64_t bit = uint64_t(1) << (context % 64);
    if ((word & bit) == 0)
    {
        word |= bit;
        SetProbabilities(LiteralContext(decoder, context), kLiteralContextSize);
    }
}

// Every context not yet set, a run of them at a time.
void SetRemainingContexts(CLzmaDec& decoder, LazyLiterals& lazy)
{
    const auto isSet = [&](uint32_t context) { return (lazy.set[context / 64] >> (context % 64) & 1) != 0; };
    for (uint32_t context = 0; context < lazy.contexts;)
    {
        if (isSet(context))
        {
            ++context;
            continue;
        }
        uint32_t end = context + 1;
        while (end < lazy.contexts && !isSet(end))
            ++end;
        SetProbabilities(LiteralContext(decoder, context), size_t(end - context) * kLiteralContextSize);
        context = end;
    }
}

// The context the decoder's next literal reads, by the decoder's own rule.
uint32_t NextLiteralContext(const CLzmaDec& decoder)
{
    if (decoder.processedPos == 0 && decoder.checkDicSize == 0)
        return 0;
    const unsigned lc = decoder.prop.lc;
    const uint32_t lpMask = (1u << decoder.prop.lp) - 1;
    const Byte previous = decoder.dic[(decoder.dicPos == 0 ? decoder.dicBufSize : decoder.dicPos) - 1];
    return ((decoder.processedPos & lpMask) << lc) + (uint32_t(previous) >> (8 - lc));
}

// LzmaDec_DecodeToDic, with the literal contexts set as they are reached.
SRes DecodeToDictionary(CLzmaDec& decoder, LazyLiterals& lazy, SizeT limit, const Byte* source, SizeT* sourceSize,
                        ELzmaFinishMode finish, ELzmaStatus* status)
{
    if (!lazy.active)
        return LzmaDec_DecodeToDic(&decoder, limit, source, sourceSize, finish, status);
    SizeT left = *sourceSize;
    *sourceSize = 0;
    for (;;)
    {
        if (lazy.produced * kOutputPerContext >= lazy.contexts)
        {
            SetRemainingContexts(decoder, lazy);
            lazy.active = false;
            SizeT consumed = left;
            const SRes result = LzmaDec_DecodeToDic(&decoder, limit, source, &consumed, finish, status);
            *sourceSize += consumed;
            return result;
        }
        SetLiteralContext(decoder, lazy, NextLiteralContext(decoder));
        // One symbol a call: the decoder stops once a byte is out (a longer match keeps its rest).
        const SizeT before = decoder.dicPos;
        const bool last = before + 1 >= limit;
        SizeT consumed = left;
        const SRes result = LzmaDec_DecodeToDic(&decoder, last ? limit : before + 1, source, &consumed,
                                                last ? finish : LZMA_FINISH_ANY, status);
        source += consumed;
        left -= consumed;
        *sourceSize += consumed;
        lazy.produced += decoder.dicPos - before;
        if (result != SZ_OK || last || decoder.dicPos == before || *status == LZMA_STATUS_NEEDS_MORE_INPUT ||
            *status == LZMA_STATUS_FINISHED_WITH_MARK)
            return result;
    }
}

// LzmaDec_DecodeToBuf over DecodeToDictionary: the dictionary is a ring the output is copied from.
SRes DecodeToBuffer(CLzmaDec& decoder, LazyLiterals& lazy, Byte* destination, SizeT* destinationSize,
                    const Byte* source, SizeT* sourceSize, ELzmaFinishMode finish, ELzmaStatus* status)
{
    SizeT outLeft = *destinationSize;
    SizeT inLeft = *sourceSize;
    *sourceSize = *destinationSize = 0;
    for (;;)
    {
        if (decoder.dicPos == decoder.dicBufSize)
            decoder.dicPos = 0;
        const SizeT start = decoder.dicPos;
        const bool fits = outLeft <= decoder.dicBufSize - start;
        SizeT consumed = inLeft;
        const SRes result = DecodeToDictionary(decoder, lazy, fits ? start + outLeft : decoder.dicBufSize, source,
                                               &consumed, fits ? finish : LZMA_FINISH_ANY, status);
        source += consumed;
        inLeft -= consumed;
        *sourceSize += consumed;
        const SizeT produced = decoder.dicPos - start;
        std::memcpy(destination, decoder.dic + start, produced);
        destination += produced;
        outLeft -= produced;
        *destinationSize += produced;
        if (result != SZ_OK)
            return result;
        if (produced == 0 || outLeft == 0)
            return SZ_OK;
    }
}

struct LzmaStreamState
{
    CLzmaDec decoder;
    LazyLiterals literals;
    bool constructed = false; // the decoder's table and dictionary, kept for the next stream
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
    // What LzmaDecode does, with the output as the dictionary.
    if (inLength < 5)
        return false;
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    if (LzmaDec_AllocateProbs(&decoder, bytes, LZMA_PROPS_SIZE, &g_LzmaEngineAlloc) != SZ_OK)
        return false;
    decoder.dic = static_cast<Byte*>(destination);
    decoder.dicBufSize = *destinationSize;
    LzmaDec_Init(&decoder);
    LazyLiterals literals;
    StartLiterals(decoder, literals);
    ELzmaStatus status;
    const SRes result = DecodeToDictionary(decoder, literals, *destinationSize, bytes + LZMA_PROPS_SIZE, &inLength,
                                           LZMA_FINISH_ANY, &status);
    const SizeT produced = decoder.dicPos;
    LzmaDec_FreeProbs(&decoder, &g_LzmaEngineAlloc);
    if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
        return false;
    *sourceSize = inLength + LZMA_PROPS_SIZE;
    *destinationSize = produced;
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
    // A restart keeps the table and dictionary: the next stream reuses them when its
    // properties ask for the same sizes.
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
    if (stream->constructed)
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
        if (!stream->constructed)
        {
            LzmaDec_Construct(&stream->decoder);
            stream->constructed = true;
        }
        if (LzmaDec_Allocate(&stream->decoder, properties, LZMA_PROPS_SIZE, &g_LzmaEngineAlloc) != SZ_OK)
            return false;
        LzmaDec_Init(&stream->decoder);
        StartLiterals(stream->decoder, stream->literals);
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
        const SRes result =
            DecodeToBuffer(stream->decoder, stream->literals, output + produced, &outLength, input + consumed,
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
