#pragma once
// The post-processing of realtime GI's small albedo and emissive images before the kit samples
// them: covered texels grown outwards into the empty ones (alpha 0), optionally only within
// their own chart, then halved as often as the system's resolution asks; and the swizzle from
// alpha-first to alpha-last texels.
#include "Runtime/Math/Color.h"

#include <cstdint>

class ImageReference;

namespace gi
{
// One chart index per texel of an image of the same size; the data belongs to the caller.
struct ChartMask
{
    const uint32_t* values = nullptr;
    int width = 0;
    int height = 0;
};

// Halves the image in place: each 2 x 2 block's truncated mean lands at (x/2, y/2) with a row
// stride of stride/2. An odd last column or row is paired with itself.
void Downsample(ColorRGBA32* data, int width, int height, int stride);

// Fills one empty texel with the alpha-weighted colour and mean alpha of its covered neighbours
// (`offsets` relative to `centre`); left untouched without one. The masked form counts only
// neighbours whose chart (at the same offset from `centreChart`) is the centre's.
void Extrapolate(const ColorRGBA32* centre, ColorRGBA32* out, const int* offsets, int count);
void Extrapolate(const ColorRGBA32* centre, ColorRGBA32* out, const int* offsets, int count, const uint32_t* centreChart);

// One pass: covered texels copied, empty ones extrapolated from their neighbourhood; the two
// images are swapped afterwards so *source holds the result.
void Dilate(ColorRGBA32** source, ColorRGBA32** target, int width, int height, int stride, const ChartMask* mask);

// `passes` dilations then `steps` halvings of an RGBA32 image; out takes
// (width >> steps) x (height >> steps) texels (each step halves with integer division).
void DilateAndDownsample(const ImageReference& image, int passes, int steps, ColorRGBA32* out, const ChartMask* mask);

// (b0, b1, b2, b3) becomes (b1, b2, b3, b0) for every texel.
void Swizzle(ColorRGBA32* data, int width, int height);
} // namespace gi
