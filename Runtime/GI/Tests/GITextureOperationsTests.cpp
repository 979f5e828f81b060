// The GI image post-processing: the truncating 2 x 2 mean, the alpha-weighted extrapolation of
// an empty texel, chart-masked dilation, growth by one texel per pass, the swizzle, and odd or
// one-texel-wide images against a reference that clamps its coordinates.
#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/Graphics/Image/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace GITextureOperationsTests
{
// Checks the image operations against small hand-worked cases and against slow reference versions
// written out plainly below. The references work on tightly packed texel vectors, and MakeImage()
// turns such a vector into the Image that the tested call takes. DilateAndDownsample() is expected
// to run its dilation passes first and its halving steps after them, and the randomised test
// imitates that order, including which buffer each pass writes to. Results are compared byte for
// byte, so the references must truncate in the same places as the tested code.
bool Same(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The 2 x 2 mean with coordinates clamped into the image.
std::vector<ColorRGBA32> ReferenceDownsample(const std::vector<ColorRGBA32>& in, int width, int height)
{
    // Integer halving drops an odd last row or column: a width of 5 gives 2 texels, made from
    // columns 0 to 3. A side of 1 gives an empty result.
    std::vector<ColorRGBA32> out(static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2));
    auto at = [&](int x, int y) { return in[static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)]; };
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
        {
            // The channels are bytes but add up as int, so a sum of up to 4 * 255 = 1020 does not
            // wrap before the shift divides it by 4.
            const ColorRGBA32 a = at(2 * x, 2 * y), b = at(2 * x + 1, 2 * y), c = at(2 * x, 2 * y + 1),
                              d = at(2 * x + 1, 2 * y + 1);
            out[static_cast<size_t>(y) * (width / 2) + x] =
                ColorRGBA32(uint8_t((a.r + b.r + c.r + d.r) >> 2), uint8_t((a.g + b.g + c.g + d.g) >> 2),
                            uint8_t((a.b + b.b + c.b + d.b) >> 2), uint8_t((a.a + b.a + c.a + d.a) >> 2));
        }
    return out;
}

// One dilation pass over the neighbours inside the image, in row order, into `target`: an empty
// texel without covered neighbours keeps what the target held.
std::vector<ColorRGBA32> ReferenceDilate(const std::vector<ColorRGBA32>& in, int width, int height,
                                         const std::vector<uint32_t>* charts,
                                         std::vector<ColorRGBA32> target = std::vector<ColorRGBA32>())
{
    // Without a target the pass starts from zero-filled texels. With one, its old content shows
    // through wherever nothing is written below.
    std::vector<ColorRGBA32> out = target.empty() ? std::vector<ColorRGBA32>(in.size()) : target;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (in[i].a != 0)
            {
                out[i] = in[i];
                continue;
            }
            float alpha = 0, r = 0, g = 0, b = 0, n = 0;
            // The centre is visited as well, but it is empty here, so its alpha of 0 adds nothing.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t j = static_cast<size_t>(ny) * width + nx;
                    // A neighbour counts only when its chart equals that of the texel being
                    // filled, so colour does not cross a chart border even between adjacent
                    // texels.
                    if (charts != nullptr && (*charts)[j] != (*charts)[i])
                        continue;
                    const float a = in[j].a / 255.0f;
                    alpha += a;
                    if (a > 0)
                    {
                        r += in[j].r / 255.0f * a;
                        g += in[j].g / 255.0f * a;
                        b += in[j].b / 255.0f * a;
                        n += 1;
                    }
                }
            // Colour is divided by the summed alpha, but alpha by the number of covered
            // neighbours. Alphas 255 and 51 sum to 1.2: red 255 beside red 0 gives 1 / 1.2 * 255 =
            // 212, and alpha gives 1.2 / 2 * 255 = 153.
            if (n > 0.5f)
                out[i] = ColorRGBA32(uint8_t(r / alpha * 255.0f), uint8_t(g / alpha * 255.0f),
                                     uint8_t(b / alpha * 255.0f), uint8_t(alpha / n * 255.0f));
        }
    return out;
}

// Copies row by row through GetRowPtr(), so the image's row stride need not equal width * 4.
Image MakeImage(const std::vector<ColorRGBA32>& texels, int width, int height)
{
    Image image(width, height, kTexFormatRGBA32);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), texels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
    return image;
}

TEST(GITextureOperations, DownsampleTruncatesTheMeanAndAFourByFourGivesTwoByTwo)
{
    ColorRGBA32 block[4] = {ColorRGBA32(1, 0, 0, 255), ColorRGBA32(2, 0, 0, 255), ColorRGBA32(3, 0, 0, 255),
                            ColorRGBA32(4, 0, 0, 255)};
    // Works in place: the mean lands in the first texel of the block. Red is (1 + 2 + 3 + 4) / 4 =
    // 2.5, cut to 2.
    gi::Downsample(block, 2, 2, 2);
    EXPECT_EQ(block[0].r, 2);
    EXPECT_EQ(block[0].a, 255);

    std::vector<ColorRGBA32> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[i] = ColorRGBA32(uint8_t(i * 10), uint8_t(i), 0, 255);
    const Image image = MakeImage(texels, 4, 4);
    std::vector<ColorRGBA32> out(4);
    // No dilation pass and one halving step, so the result is the plain 2 x 2 mean.
    gi::DilateAndDownsample(image, 0, 1, out.data(), nullptr);
    const std::vector<ColorRGBA32> expected = ReferenceDownsample(texels, 4, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(out[i], expected[i])) << i;
    EXPECT_EQ(out[0].r, (0 + 10 + 40 + 50) >> 2);
}

TEST(GITextureOperations, ExtrapolationWeighsColourByAlphaAndAveragesAlphaOverCoveredNeighbours)
{
    struct Case
    {
        const char* name;
        std::vector<ColorRGBA32> neighbours;
        ColorRGBA32 expected;
    } cases[] = {
        {"one neighbour at half alpha", {ColorRGBA32(200, 10, 0, 128)}, ColorRGBA32(200, 10, 0, 128)},
        {"two neighbours", {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 0, 51)}, ColorRGBA32(212, 0, 0, 153)},
        {"none covered: untouched", {ColorRGBA32(90, 90, 90, 0)}, ColorRGBA32(7, 7, 7, 7)},
    };
    for (const Case& c : cases)
    {
        // Texel 0 is the empty centre, the neighbours follow it.
        std::vector<ColorRGBA32> texels{ColorRGBA32(0, 0, 0, 0)};
        texels.insert(texels.end(), c.neighbours.begin(), c.neighbours.end());
        std::vector<int> offsets;
        // The offsets are counted in texels from the centre pointer. The centre's own offset 0 is
        // in the list, and being empty it must not affect the result.
        for (int i = 0; i < static_cast<int>(texels.size()); ++i)
            offsets.push_back(i);
        // The sevens mark an output that was not written: the case without covered neighbours
        // expects to find them unchanged.
        ColorRGBA32 out(7, 7, 7, 7);
        gi::Extrapolate(texels.data(), &out, offsets.data(), static_cast<int>(offsets.size()));
        EXPECT_TRUE(Same(out, c.expected)) << c.name << ": " << int(out.r) << " " << int(out.a);
    }
}

TEST(GITextureOperations, DilationKeepsCoveredTexelsGrowsOnePerPassAndStaysInsideItsChart)
{
    // Fully covered: unchanged.
    std::vector<ColorRGBA32> full(25, ColorRGBA32(10, 20, 30, 40));
    std::vector<ColorRGBA32> out(25);
    gi::DilateAndDownsample(MakeImage(full, 5, 5), 3, 0, out.data(), nullptr);
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(Same(out[i], full[i])) << i;

    // An isolated texel in a 9 x 9 image covers 5 x 5 after two passes.
    std::vector<ColorRGBA32> dot(81);
    // Row 4, column 4 is the exact middle, so the growth has room on each side and does not touch
    // the border.
    dot[4 * 9 + 4] = ColorRGBA32(255, 128, 0, 255);
    out.assign(81, ColorRGBA32());
    gi::DilateAndDownsample(MakeImage(dot, 9, 9), 2, 0, out.data(), nullptr);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // Each pass adds one texel in all eight directions, so two passes reach columns and
            // rows 4 - 2 = 2 to 4 + 2 = 6.
            const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 6;
            EXPECT_EQ(out[y * 9 + x].a != 0, inside) << x << "," << y;
            if (inside)
            {
                // The colour must not fade as it spreads: averaging covered neighbours that all
                // hold red 255 at full alpha gives 255 again.
                EXPECT_EQ(out[y * 9 + x].r, 255) << x << "," << y;
            }
        }

    // Left half chart 1 (covered only at its edge), right half chart 2: no bleeding across.
    std::vector<ColorRGBA32> halves(16);
    std::vector<uint32_t> charts(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Columns 0 and 1 form chart 1, columns 2 and 3 chart 2. Only column 1 is covered, and
            // it touches both an empty column of its own chart and one of the other.
            charts[y * 4 + x] = x < 2 ? 1u : 2u;
            if (x == 1)
                halves[y * 4 + x] = ColorRGBA32(50, 60, 70, 255);
        }
    const gi::ChartMask mask{charts.data(), 4, 4};
    out.assign(16, ColorRGBA32());
    gi::DilateAndDownsample(MakeImage(halves, 4, 4), 1, 0, out.data(), &mask);
    for (int y = 0; y < 4; ++y)
    {
        // Column 0 gets full alpha although most of its neighbours are empty, because the mean
        // runs over the covered ones alone. Column 2 is just as close to column 1, so only the
        // mask keeps it empty.
        EXPECT_EQ(out[y * 4 + 0].a, 255) << "own chart grows";
        EXPECT_EQ(out[y * 4 + 2].a, 0) << "the other chart stays empty";
    }
    // Index 2 is row 0, column 2. The reference has to respect charts as well, since the
    // randomised test relies on it.
    EXPECT_TRUE(ReferenceDilate(halves, 4, 4, &charts)[2].a == 0);
}

TEST(GITextureOperations, OddAndOneWideImagesMatchAClampingReference)
{
    // The fixed seed makes the images the same on each run, so a reported size, pass count and
    // texel can be reproduced.
    std::mt19937 random(207);
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 9}, {5, 5}, {9, 4}, {13, 11}, {16, 16}, {3, 130}};
    for (const auto& size : sizes)
    {
        const int w = size[0], h = size[1];
        std::vector<ColorRGBA32> texels(static_cast<size_t>(w) * h);
        std::vector<uint32_t> charts(texels.size());
        for (size_t i = 0; i < texels.size(); ++i)
        {
            const bool covered = random() % 3 == 0;
            // The braces matter: they evaluate the random() calls from left to right, which
            // parentheses would not guarantee. Empty texels keep random colours under alpha 0, so
            // a colour wrongly taken from an uncovered texel shows up.
            texels[i] = ColorRGBA32{uint8_t(random()), uint8_t(random()), uint8_t(random()),
                                    covered ? uint8_t(1 + random() % 255) : uint8_t(0)};
            charts[i] = random() % 2;
        }
        for (bool masked : {false, true})
            for (int passes = 0; passes <= 2; ++passes)
                for (int steps = 0; steps <= 2; ++steps)
                {
                    // Two buffers, the second zero-filled, swapped after each pass.
                    std::vector<ColorRGBA32> expected = texels;
                    std::vector<ColorRGBA32> other(texels.size());
                    for (int p = 0; p < passes; ++p)
                    {
                        // The pass writes over what the other buffer held before. An empty texel
                        // with no covered neighbour in either pass becomes zero in pass 1, then
                        // gets its original colour back in pass 2, whose target is the source
                        // image.
                        std::vector<ColorRGBA32> next =
                            ReferenceDilate(expected, w, h, masked ? &charts : nullptr, other);
                        // The input must be saved before expected is replaced, because it is the
                        // target of the next pass.
                        other = expected;
                        expected = next;
                    }
                    int ew = w, eh = h;
                    // Halving stops once a side is gone: 1 x 7 becomes 0 x 3 after one step, and
                    // the second step is skipped.
                    for (int s = 0; s < steps && ew > 0 && eh > 0; ++s)
                    {
                        expected = ReferenceDownsample(expected, ew, eh);
                        ew /= 2;
                        eh /= 2;
                    }
                    // At least one texel is allocated, so that the call gets a real pointer even
                    // when the expected image is empty. The fill of 1, 2, 3, 4 makes texels that
                    // were not written stand out.
                    std::vector<ColorRGBA32> out(std::max<size_t>(1, expected.size()), ColorRGBA32(1, 2, 3, 4));
                    const gi::ChartMask mask{charts.data(), w, h};
                    gi::DilateAndDownsample(MakeImage(texels, w, h), passes, steps, out.data(),
                                            masked ? &mask : nullptr);
                    // For an empty result nothing is compared, but the call above has still run
                    // with that size.
                    for (size_t i = 0; i < expected.size(); ++i)
                        ASSERT_TRUE(Same(out[i], expected[i]))
                            << w << "x" << h << " masked " << masked << " passes " << passes << " steps " << steps
                            << " texel " << i;
                }
    }
}

TEST(GITextureOperations, SwizzleTurnsAlphaFirstIntoAlphaLast)
{
    ColorRGBA32 texels[2] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(200, 10, 20, 30)};
    gi::Swizzle(texels, 2, 1);
    EXPECT_TRUE(Same(texels[0], ColorRGBA32(2, 3, 4, 1)));
    EXPECT_TRUE(Same(texels[1], ColorRGBA32(10, 20, 30, 200)));
    // 5 x 7 texels: a whole vector body and a tail; each texel's bytes distinct.
    std::vector<ColorRGBA32> image(35);
    // With i up to 34 the four channels cover 0 to 34, 64 to 98, 128 to 162 and 192 to 226. These
    // ranges do not overlap, so a byte moved to a wrong channel or texel cannot match by chance.
    // Texel 3 goes from 3, 67, 131, 195 to 67, 131, 195, 3.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(i + 64), static_cast<uint8_t>(i + 128),
                               static_cast<uint8_t>(i + 192));
    gi::Swizzle(image.data(), 5, 7);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_TRUE(Same(image[i], ColorRGBA32(static_cast<uint8_t>(i + 64), static_cast<uint8_t>(i + 128),
                                               static_cast<uint8_t>(i + 192), static_cast<uint8_t>(i))))
            << i;
}
} // namespace GITextureOperationsTests
