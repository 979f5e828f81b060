/*
 * Spreads covered texels into empty ones, halves images and rotates channel order, all on 4-byte
 * texels. DilateAndDownsample copies the image into one of two packed buffers, lets Dilate
 * alternate between them, then has Downsample shrink the newest one in place before it is copied
 * out. Dilation treats alpha as coverage, with zero meaning empty, and runs first so that the
 * averaging mixes in fewer empty texels.
 */
#include "Runtime/GI/GITextureOperations.h"

#include "Runtime/Graphics/Image/ImageReference.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gi
{
// Averages 2x2 blocks in place and packs the result at half the stride. This works because the
// target index, (y / 2) * outStride + x / 2, is never beyond y * stride + x, which has been read
// by then. The shift truncates: 10, 11, 11 and 11 sum to 43 and give 10.
void Downsample(ColorRGBA32* data, int width, int height, int stride)
{
    const int outStride = stride / 2;
    for (int y = 0; y < height; y += 2)
    {
        // An odd last row or column reads itself again rather than past the image.
        const int y1 = y + 1 < height ? y + 1 : y;
        const ColorRGBA32* row0 = data + static_cast<intptr_t>(y) * stride;
        const ColorRGBA32* row1 = data + static_cast<intptr_t>(y1) * stride;
        ColorRGBA32* outRow = data + static_cast<intptr_t>(y / 2) * outStride;
        for (int x = 0; x < width; x += 2)
        {
            const int x1 = x + 1 < width ? x + 1 : x;
            const ColorRGBA32& a = row0[x];
            const ColorRGBA32& b = row0[x1];
            const ColorRGBA32& c = row1[x];
            const ColorRGBA32& d = row1[x1];
            outRow[x / 2] = ColorRGBA32(static_cast<uint8_t>((a.r + b.r + c.r + d.r) >> 2),
                                        static_cast<uint8_t>((a.g + b.g + c.g + d.g) >> 2),
                                        static_cast<uint8_t>((a.b + b.b + c.b + d.b) >> 2),
                                        static_cast<uint8_t>((a.a + b.a + c.a + d.a) >> 2));
        }
    }
}

namespace
{
// Weights colour by alpha, but averages alpha over the covered neighbours alone. With red 200 at
// alpha 255 and red 80 at alpha 51, the weights are 1 and 0.2: red is 216 / 1.2 = 180 and alpha
// 1.2 / 2 * 255 = 153, before the casts truncate. The masked form skips neighbours whose chart
// differs from the centre's.
template<bool kMasked>
void ExtrapolateImpl(const ColorRGBA32* centre, ColorRGBA32* out, const int* offsets, int count,
                     const uint32_t* centreChart)
{
    float alphaSum = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f, covered = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if constexpr (kMasked)
            if (centreChart[offsets[i]] != *centreChart)
                continue;
        const ColorRGBA32& n = centre[offsets[i]];
        const float a = static_cast<float>(n.a) / 255.0f;
        alphaSum += a;
        if (a > 0.0f)
        {
            red += static_cast<float>(n.r) / 255.0f * a;
            green += static_cast<float>(n.g) / 255.0f * a;
            blue += static_cast<float>(n.b) / 255.0f * a;
            covered += 1.0f;
        }
    }
    // The count moves in whole steps, so this means no covered neighbour. It keeps a zero alphaSum
    // away from the divisions, and out keeps what it held.
    if (covered <= 0.5f)
        return;
    out->r = static_cast<uint8_t>(red / alphaSum * 255.0f);
    out->g = static_cast<uint8_t>(green / alphaSum * 255.0f);
    out->b = static_cast<uint8_t>(blue / alphaSum * 255.0f);
    out->a = static_cast<uint8_t>(alphaSum / covered * 255.0f);
}
} // namespace

void Extrapolate(const ColorRGBA32* centre, ColorRGBA32* out, const int* offsets, int count)
{
    ExtrapolateImpl<false>(centre, out, offsets, count, nullptr);
}

void Extrapolate(const ColorRGBA32* centre, ColorRGBA32* out, const int* offsets, int count, const uint32_t* centreChart)
{
    ExtrapolateImpl<true>(centre, out, offsets, count, centreChart);
}

// Reads only the source and writes only the target, so one pass grows coverage by one texel at
// most; the two buffers must not overlap. The pointers are swapped at the end, leaving *source on
// the new image.
void Dilate(ColorRGBA32** source, ColorRGBA32** target, int width, int height, int stride, const ChartMask* mask)
{
    ColorRGBA32* src = *source;
    ColorRGBA32* dst = *target;
    const int s = stride;
    int offsets[9];
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const intptr_t index = static_cast<intptr_t>(y) * s + x;
            if (src[index].a != 0)
            {
                dst[index] = src[index];
                continue;
            }
            // The neighbourhood inside the image; for images at least 2 wide and high these
            // are exactly the interior, edge and corner sets.
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
            {
                if (y + dy < 0 || y + dy >= height)
                    continue;
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < width)
                        offsets[count++] = dy * s + dx;
            }
            // The mask is indexed with the image's stride, so its rows must be just as long.
            if (mask != nullptr)
                Extrapolate(src + index, dst + index, offsets, count, mask->values + index);
            else
                Extrapolate(src + index, dst + index, offsets, count);
        }
    }
    *source = dst;
    *target = src;
}

// Sizes round down at each step: 10 by 6 with two steps becomes 5 by 3, then 2 by 1, so out
// receives 2 texels, packed without row padding.
void DilateAndDownsample(const ImageReference& image, int passes, int steps, ColorRGBA32* out, const ChartMask* mask)
{
    int width = image.GetWidth();
    int height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Small images stay on the stack.
    ColorRGBA32 small[2][125];
    std::vector<ColorRGBA32> heap;
    ColorRGBA32* first = small[0];
    ColorRGBA32* second = small[1];
    if (texels >= 125)
    {
        heap.assign(texels * 2, ColorRGBA32());
        first = heap.data();
        second = heap.data() + texels;
    }
    // Copying row by row drops the image's own row pitch, so the stride equals the width from here
    // on.
    for (int y = 0; y < height; ++y)
        std::memcpy(first + static_cast<size_t>(y) * width, image.GetRowPtr(y), static_cast<size_t>(width) * 4);
    // The mask must cover the image for the chart lookups to stay inside it.
    const ChartMask* usedMask =
        mask != nullptr && mask->values != nullptr && mask->width == width && mask->height == height ? mask : nullptr;
    for (int pass = 0; pass < passes; ++pass)
        Dilate(&first, &second, width, height, width, usedMask);
    int stride = width;
    for (int step = 0; step < steps && width > 0 && height > 0; ++step)
    {
        // Downsample packs its output at half the stride, rounded down, so the stride must be
        // halved along with the width for the next step and the final copy.
        Downsample(first, width, height, stride);
        width /= 2;
        height /= 2;
        stride /= 2;
    }
    // Halved to nothing: the caller's output may be empty (and its pointer null).
    if (width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * width, first + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
}

// Moves the first byte of each texel to the end, turning ARGB byte order into RGBA. On a
// little-endian host the bytes 11 22 33 44 (hex) load as 0x44332211, rotate to 0x11443322 and are
// stored as 22 33 44 11.
void Swizzle(ColorRGBA32* data, int width, int height)
{
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if constexpr (std::endian::native == std::endian::little)
    {
        // Every albedo read-back passes here: on little-endian hosts (b1, b2, b3, b0) is one
        // rotation of the texel's word, which vectorises into a shift pair and an or.
        auto* bytes = reinterpret_cast<unsigned char*>(data);
        for (size_t i = 0; i < texels; ++i)
        {
            uint32_t word;
            std::memcpy(&word, bytes + i * 4, 4);
            word = std::rotr(word, 8);
            std::memcpy(bytes + i * 4, &word, 4);
        }
        return;
    }
    for (size_t i = 0; i < texels; ++i)
    {
        const ColorRGBA32 t = data[i];
        data[i] = ColorRGBA32(t.g, t.b, t.a, t.r);
    }
}
} // namespace gi
