// Outside bytes as LZMA data (5 property bytes, then coded data): decoded in one call, and as a
// stream fed in pieces whose sizes the input picks. Both must stay within their buffers and
// agree on the bytes they produce, and the one call must match the library's own decode.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"

#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace LzmaFuzz
{
void* LzmaReferenceAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}

void LzmaReferenceFree(void*, void* address)
{
    std::free(address);
}

ISzAlloc s_LzmaReferenceAlloc = {&LzmaReferenceAlloc, &LzmaReferenceFree};
} // namespace LzmaFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LzmaFuzz;
    static IDecompressor* s_Decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    if (size < 2)
        return 0;
    const uint8_t pieceSeed = data[0];
    const uint8_t* source = data + 1;
    const size_t sourceLength = size - 1;
    // Property bytes choose the dictionary; keep it small so a case never asks for gigabytes.
    if (sourceLength >= 5 &&
        (source[1] | (source[2] << 8) | (source[3] << 16) | (uint32_t(source[4]) << 24)) > (1u << 24))
        return 0;
    // The first property byte's literal context and position bits size the probability table
    // (768 << (lc + lp) entries, 6 MiB at 12). The decoder sets the contexts a stream reaches,
    // the same code for every size above 3, but a stream that fills this output sets the whole
    // table: beyond 6 together each input would spend its time there.
    const int contextBits = sourceLength >= 1 && source[0] < 9 * 5 * 5 ? (source[0] % 9) + (source[0] / 9) % 5 : 0;
    if (contextBits > 6)
        return 0;

    // Made once: a fresh 64 KiB pair each input is a large allocation (mapped and faulted in
    // page by page under the sanitizer). Zeroed each input so no byte of an earlier one is read.
    static std::vector<uint8_t> whole(1 << 16);
    static std::vector<uint8_t> streamed(whole.size());
    std::fill(whole.begin(), whole.end(), uint8_t(0));
    std::fill(streamed.begin(), streamed.end(), uint8_t(0));
    unsigned long wholeSource = sourceLength;
    unsigned long wholeSize = whole.size();
    const bool wholeOk = s_Decompressor->DecompressMemory(source, &wholeSource, whole.data(), &wholeSize);
    if (wholeOk && (wholeSize > whole.size() || wholeSource > sourceLength))
        abort();
    // The library's own one-call decode sets the whole table at the start: what it makes is
    // what ours must make (for tables small enough to set up each input; ours sets tables of
    // more than 8 contexts as the decode reaches them).
    if (sourceLength >= LZMA_PROPS_SIZE && contextBits <= 4)
    {
        static std::vector<uint8_t> reference(whole.size());
        SizeT referenceSize = reference.size();
        SizeT referenceSource = sourceLength - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        const SRes result = LzmaDecode(reference.data(), &referenceSize, source + LZMA_PROPS_SIZE, &referenceSource,
                                       source, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &s_LzmaReferenceAlloc);
        const bool referenceOk = result == SZ_OK && status != LZMA_STATUS_NEEDS_MORE_INPUT;
        if (referenceOk != wholeOk ||
            (wholeOk && (referenceSize != wholeSize || referenceSource + LZMA_PROPS_SIZE != wholeSource ||
                         std::memcmp(reference.data(), whole.data(), wholeSize) != 0)))
            abort();
    }

    void* state = nullptr;
    if (!s_Decompressor->DecompressStreamInit(&state))
        abort();
    size_t consumed = 0, produced = 0;
    uint32_t piece = pieceSeed;
    bool streamOk = true;
    for (int steps = 0; steps < 4096 && produced < streamed.size(); ++steps)
    {
        piece = piece * 1103515245u + 12345u;
        unsigned long in = std::min<size_t>(sourceLength - consumed, 1 + (piece >> 16) % 700);
        unsigned long out = std::min<size_t>(streamed.size() - produced, 1 + (piece >> 8) % 9000);
        const bool finish = consumed + in == sourceLength;
        if (!s_Decompressor->DecompressStream(state, in ? source + consumed : nullptr, &in, streamed.data() + produced,
                                              &out, finish))
        {
            streamOk = false;
            break;
        }
        if (in > sourceLength - consumed || out > streamed.size() - produced)
            abort();
        consumed += in;
        produced += out;
        if (in == 0 && out == 0)
            break;
    }
    s_Decompressor->DecompressStreamDeinit(state);
    // Whatever both produced must agree.
    if (wholeOk && streamOk && std::memcmp(whole.data(), streamed.data(), std::min<size_t>(produced, wholeSize)) != 0)
        abort();
    return 0;
}
