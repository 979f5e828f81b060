// The GI input images come from the GPU at any system resolution: dilation and downsampling
// run over any width and height from 0 to 300, 0 to 8 passes and steps, and a chart mask of
// random charts (or none). No size, pass or step count may read or write outside the image or
// the output.
// Input: width (2 bytes, mod 301), height (2 bytes, mod 301), passes and steps (one byte: low
// nibble mod 9, high nibble mod 9), a mask byte (0: none, else the number of charts), then
// texels and chart bytes, repeated as needed.
#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/Graphics/Image/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int width = (data[0] | (data[1] << 8)) % 301;
    const int height = (data[2] | (data[3] << 8)) % 301;
    const int passes = (data[4] & 15) % 9;
    const int steps = (data[4] >> 4) % 9;
    const int charts = data[5];
    const uint8_t* body = data + 6;
    const size_t bodySize = size - 6;
    auto byteAt = [body, bodySize](size_t i) { return bodySize == 0 ? uint8_t(0) : body[i % bodySize]; };

    Image image(width, height, kTexFormatRGBA32);
    std::vector<uint32_t> chartValues(static_cast<size_t>(width) * static_cast<size_t>(height));
    size_t cursor = 0;
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < width * 4; ++x)
            row[x] = byteAt(cursor++);
    }
    for (uint32_t& value : chartValues)
        value = charts != 0 ? byteAt(cursor++) % static_cast<uint32_t>(charts) : 0u;
    const gi::ChartMask mask{chartValues.data(), width, height};

    int outWidth = width, outHeight = height;
    for (int s = 0; s < steps && outWidth > 0 && outHeight > 0; ++s)
    {
        outWidth /= 2;
        outHeight /= 2;
    }
    // Exactly the texels the result fills, so an overrun shows.
    std::vector<ColorRGBA32> out(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight));
    gi::DilateAndDownsample(image, passes, steps, out.data(), charts != 0 ? &mask : nullptr);
    if (!out.empty())
        gi::Swizzle(out.data(), outWidth, outHeight);
    return 0;
}
