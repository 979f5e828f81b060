// ETC2 blocks come from bundles: any sizes, source lengths and block bits decode inside the
// destination and never read past the source.
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int variant = data[0] % 3;
    const int width = data[1] % 41, height = data[2] % 41;
    const int dstWidth = data[3] % 41, dstHeight = data[4] % 41;
    data += 5;
    size -= 5;
    // The source is copied so that a read past its end is a read past a heap block.
    std::vector<uint8_t> source(data, data + size);
    std::vector<uint8_t> destination(static_cast<size_t>(dstWidth) * dstHeight * 4 + 1, 0xA5);
    uint8_t* out = destination.data();
    const uint8_t* in = source.empty() ? nullptr : source.data();
    if (variant == 0)
        DecompressETC2_RGB8(out, in, source.size(), width, height, dstWidth, dstHeight);
    else if (variant == 1)
        DecompressETC2_RGB8_A1(out, in, source.size(), width, height, dstWidth, dstHeight);
    else
        DecompressETC2_RGBA8(out, in, source.size(), width, height, dstWidth, dstHeight);
    if (destination.back() != 0xA5)
        __builtin_trap();
    // An RGB8 image is opaque wherever it was written.
    if (variant == 0)
        for (size_t i = 0; i + 1 < destination.size(); i += 4)
            if (destination[i + 3] != 255 && destination[i + 3] != 0xA5)
                __builtin_trap();
    return 0;
}
