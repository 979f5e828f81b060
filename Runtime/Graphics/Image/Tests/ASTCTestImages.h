#pragma once
// Test helper: an RGBA pattern of any size compressed to ASTC by the packaged codec itself,
// so decoders can be checked against data a real encoder made.
#include "Runtime/Graphics/Image/ASTCCodec.h"

#include <astcenc.h>

#include <cstdint>
#include <vector>

namespace ASTCTestImages
{
// Smooth gradients in every channel (the pattern compresses closely), returned in `pixels`.
inline std::vector<uint8_t> Compress(int width, int height, int block, std::vector<uint8_t>& pixels)
{
    pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 10);
            p[2] = static_cast<uint8_t>((x + y) * 5);
            p[3] = static_cast<uint8_t>(255 - x * 4);
        }
    std::vector<uint8_t> blocks(CalculateASTCBlockBytes(width, height, block));
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FASTEST, 0, &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    void* slice = pixels.data();
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, &slice};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const bool ok =
        astcenc_compress_image(context, &image, &identity, blocks.data(), blocks.size(), 0) == ASTCENC_SUCCESS;
    astcenc_context_free(context);
    return ok ? blocks : std::vector<uint8_t>{};
}
} // namespace ASTCTestImages
