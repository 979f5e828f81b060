// Outside bytes as an LZ4 block: the decompressor must refuse or decode within the room it is
// given, and what the compressor writes must decode back to its input.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IDecompressor* s_Decompressor = CreateDecompressor(kCompressionLz4, kMemFile);
    static ICompressor* s_Compressor = CreateCompressor(kCompressionLz4, kMemFile);
    if (size == 0)
        return 0;
    // The first byte picks the room for the output.
    std::vector<uint8_t> out(size_t(data[0]) * 256 + 1);
    unsigned long sourceSize = size - 1;
    unsigned long outSize = out.size();
    if (s_Decompressor->DecompressMemory(data + 1, &sourceSize, out.data(), &outSize) && outSize > out.size())
        abort();

    std::vector<uint8_t> packed(s_Compressor->CalculateCompressedBufferSize(size));
    unsigned long packedSize = packed.size();
    if (!s_Compressor->CompressMemory(data, size, packed.data(), &packedSize, kCompressionLevelNormal))
        abort();
    std::vector<uint8_t> back(size);
    unsigned long backSize = back.size();
    if (!s_Decompressor->DecompressMemory(packed.data(), &packedSize, back.data(), &backSize) || backSize != size ||
        std::memcmp(back.data(), data, size) != 0)
        abort();
    return 0;
}
