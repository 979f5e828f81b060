// Each pair runs the same work through the GI foundations and through a plain baseline on the
// same data: DilateAndDownsample (2 passes, 2 halvings of 256 x 256) beside a 3 x 3
// alpha-weighted dilation loop and stbir_resize_uint8 halving, with memcpy of the bytes as the
// limit; CompareHashes of two 10,000-key sets differing in 10 keys beside std::sort and
// std::set_difference both ways, and the unchanged sets beside one 16-byte compare; the ambient
// probe's integration of six 128 x 128 float faces, and of six byte faces (an 8-bit target's
// read-back), each beside a plain weighted sum over the same texels.
#include "Runtime/GI/AmbientProbeBaker.h"
#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace
{
// Side of the square test image in texels. Two halvings take it from 256 to 128 to 64, so it has
// to stay a multiple of 4 for the kSide / 4 output buffers below to fit.
constexpr int kSide = 256;

// Charts of covered texels with gaps: about a third of the texels are empty (alpha 0).
std::vector<ColorRGBA32> ChartImage()
{
    std::vector<ColorRGBA32> texels(size_t(kSide) * kSide);
    // The seed is fixed, so the benchmarks that call this work on the same texels, run after run.
    std::mt19937 random(7);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // The pattern is made of blocks 9 texels wide and 7 high, and a block is empty when
            // its column plus its row divides by 3. Texel (0, 0) has sum 0 and is empty, (9, 0)
            // has sum 1 and is covered, (27, 0) has sum 3 and is empty again.
            const bool covered = ((x / 9 + y / 7) % 3) != 0;
            // Drawn for empty texels too, so the colour of a covered texel depends on its position
            // in the image and not on how many covered texels came before it.
            const uint32_t r = random();
            texels[size_t(y) * kSide + x] =
                covered ? ColorRGBA32(uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), 255) : ColorRGBA32(0, 0, 0, 0);
        }
    return texels;
}

void BM_DilateAndDownsample(benchmark::State& state)
{
    std::vector<ColorRGBA32> source = ChartImage();
    // Two halvings leave 64 x 64 = 4,096 texels. The buffer is allocated once, ahead of the loop,
    // to keep its allocation out of the timing.
    std::vector<ColorRGBA32> out(size_t(kSide / 4) * (kSide / 4));
    for (auto _ : state)
    {
        // The third argument is the row stride in bytes: 256 texels of 4 bytes, or 1,024.
        ImageReference image(kSide, kSide, kSide * 4, kTexFormatRGBA32, source.data());
        gi::DilateAndDownsample(image, 2, 2, out.data(), nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DilateAndDownsample);

// One pass of the plain dilation: each empty texel takes the alpha-weighted mean colour of its
// covered 3 x 3 neighbours (clamped at the borders) and their mean alpha.
void PlainDilate(const std::vector<ColorRGBA32>& in, std::vector<ColorRGBA32>& out)
{
    // The two vectors must be different and both hold kSide * kSide texels. Written in place, a
    // texel filled early in the pass would count as covered for its right and lower neighbours,
    // and the colour would spread further than one texel.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const ColorRGBA32 centre = in[size_t(y) * kSide + x];
            if (centre.a != 0)
            {
                out[size_t(y) * kSide + x] = centre;
                continue;
            }
            // The weighted sums cannot overflow: nine neighbours of at most 255 * 255 each come to
            // 585,225.
            uint32_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    // Clamping makes border texels count more than once. For the texel at (0, 0),
                    // the offsets dy = -1 and dy = 0 both land on row 0, so its right neighbour
                    // enters the sums twice.
                    const int sx = std::clamp(x + dx, 0, kSide - 1), sy = std::clamp(y + dy, 0, kSide - 1);
                    const ColorRGBA32 t = in[size_t(sy) * kSide + sx];
                    if (t.a == 0)
                        continue;
                    r += uint32_t(t.r) * t.a;
                    g += uint32_t(t.g) * t.a;
                    b += uint32_t(t.b) * t.a;
                    a += t.a;
                    ++n;
                }
            // Two covered neighbours with red 100 and 200 at alpha 255 give r = 76,500 and a =
            // 510, so red becomes 150 and alpha 510 / 2 = 255. With no covered neighbour a is 0,
            // and the texel is copied unchanged, which also avoids the division by zero.
            out[size_t(y) * kSide + x] =
                a == 0 ? centre : ColorRGBA32(uint8_t(r / a), uint8_t(g / a), uint8_t(b / a), uint8_t(a / n));
        }
}

void BM_PlainDilateAndStbirHalving(benchmark::State& state)
{
    // The source stays const and the passes go from source to a and from a to b, so each iteration
    // dilates the same undilated image.
    const std::vector<ColorRGBA32> source = ChartImage();
    std::vector<ColorRGBA32> a(source.size()), b(source.size());
    std::vector<ColorRGBA32> half(size_t(kSide / 2) * (kSide / 2)), quarter(size_t(kSide / 4) * (kSide / 4));
    for (auto _ : state)
    {
        PlainDilate(source, a);
        PlainDilate(a, b);
        // Strides are in bytes and shrink with the image: 1,024 for the full image, 512 (kSide *
        // 2) for the half and 256 (kSide) for the quarter. The last argument is the number of
        // channels.
        stbir_resize_uint8(reinterpret_cast<const unsigned char*>(b.data()), kSide, kSide, kSide * 4,
                           reinterpret_cast<unsigned char*>(half.data()), kSide / 2, kSide / 2, kSide * 2, 4);
        stbir_resize_uint8(reinterpret_cast<const unsigned char*>(half.data()), kSide / 2, kSide / 2, kSide * 2,
                           reinterpret_cast<unsigned char*>(quarter.data()), kSide / 4, kSide / 4, kSide, 4);
        benchmark::DoNotOptimize(quarter.data());
    }
}
BENCHMARK(BM_PlainDilateAndStbirHalving);

// Copies the full 256 x 256 image, 262,144 bytes, which a dilation has to read at least once.
void BM_ImageMemcpyLimit(benchmark::State& state)
{
    const std::vector<ColorRGBA32> source = ChartImage();
    std::vector<ColorRGBA32> copy(source.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), source.data(), source.size() * sizeof(ColorRGBA32));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_ImageMemcpyLimit);

constexpr int kKeys = 10000;
// Must divide kKeys, or be well below it, so that the replaced positions in MakeKeys are distinct.
constexpr int kChanged = 10;

// Two key sets: the wanted one has kChanged keys of the current one replaced by new ones.
void MakeKeys(std::vector<Hash128>& current, std::vector<Hash128>& wanted)
{
    // Fixed seed: the changed compare and the std::sort baseline get identical key sets. The
    // braces around each pair of draws fix their order from left to right, which function
    // arguments would not.
    std::mt19937_64 random(11);
    current.clear();
    for (int i = 0; i < kKeys; ++i)
        current.push_back(Hash128{random(), random()});
    wanted = current;
    // The step is 10,000 / 10 = 1,000, so positions 0, 1,000 and so on up to 9,000 are replaced.
    // Each replacement removes one current key and adds one new key, which makes 20 differences in
    // all.
    for (int i = 0; i < kChanged; ++i)
        wanted[size_t(i) * (kKeys / kChanged)] = Hash128{random(), random()};
    // Without the shuffle the two sets would agree position by position except at the replaced
    // keys, and the order alone would give most of the answer away.
    std::shuffle(wanted.begin(), wanted.end(), random);
}

void BM_CompareHashesChanged(benchmark::State& state)
{
    std::vector<Hash128> currentKeys, wantedKeys;
    MakeKeys(currentKeys, wantedKeys);
    for (auto _ : state)
    {
        // Filled unsorted each time, as a frame's collection fills them.
        state.PauseTiming();
        gi::SortedHashArray<Hash128> current, wanted;
        for (const Hash128& k : currentKeys)
            current.push_back(k);
        for (const Hash128& k : wantedKeys)
            wanted.push_back(k);
        gi::JobArray<Hash128, Hash128> result;
        state.ResumeTiming();
        const size_t count = gi::CompareHashes(current, wanted, result);
        benchmark::DoNotOptimize(count);
        // Added and removed keys are counted together, hence 2 * 10 = 20. A wrong result ends the
        // benchmark with an error rather than reporting a time for it.
        if (count != 2 * kChanged)
            state.SkipWithError("wrong difference count");
    }
}
BENCHMARK(BM_CompareHashesChanged);

void BM_SortAndSetDifference(benchmark::State& state)
{
    std::vector<Hash128> currentKeys, wantedKeys;
    MakeKeys(currentKeys, wantedKeys);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The copies are made while the clock is stopped, because the sorts below reorder them in
        // place. The two result vectors start empty, so their growth is part of the measured time.
        std::vector<Hash128> current = currentKeys, wanted = wantedKeys, added, removed;
        state.ResumeTiming();
        std::sort(current.begin(), current.end());
        std::sort(wanted.begin(), wanted.end());
        // std::set_difference needs both ranges sorted by the same order, so it can only follow
        // the two sorts. Wanted minus current gives the 10 added keys, and the swapped call gives
        // the 10 removed ones.
        std::set_difference(wanted.begin(), wanted.end(), current.begin(), current.end(), std::back_inserter(added));
        std::set_difference(current.begin(), current.end(), wanted.begin(), wanted.end(),
                            std::back_inserter(removed));
        benchmark::DoNotOptimize(added.data());
        benchmark::DoNotOptimize(removed.data());
    }
}
BENCHMARK(BM_SortAndSetDifference);

void BM_CompareHashesUnchanged(benchmark::State& state)
{
    // MakeKeys always fills two sets; the second is not needed here, since both arrays are filled
    // from the same keys.
    std::vector<Hash128> keys, unused;
    MakeKeys(keys, unused);
    gi::SortedHashArray<Hash128> current, wanted;
    for (const Hash128& k : keys)
    {
        current.push_back(k);
        wanted.push_back(k);
    }
    // Sorting and computing the combined hashes happen before the loop, so the loop measures a
    // compare of arrays that are already prepared.
    current.sort();
    wanted.sort();
    (void)current.GetCombinedHash();
    (void)wanted.GetCombinedHash();
    for (auto _ : state)
    {
        gi::JobArray<Hash128, Hash128> result;
        benchmark::DoNotOptimize(gi::CompareHashes(current, wanted, result));
    }
}
BENCHMARK(BM_CompareHashesUnchanged);

void BM_Compare16BytesLimit(benchmark::State& state)
{
    // The two keys are equal, so the compare cannot stop at an early difference and has to cover
    // all 16 bytes.
    const Hash128 a(1, 2), b(1, 2);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(std::memcmp(&a, &b, sizeof(Hash128)) == 0);
    }
}
BENCHMARK(BM_Compare16BytesLimit);

constexpr int kFace = 128;

// Six float faces (A, R, G, B per texel) of a sky brighter above than below.
std::vector<std::vector<float>> Faces()
{
    std::vector<std::vector<float>> faces(6, std::vector<float>(size_t(kFace) * kFace * 4));
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < kFace * kFace; ++i)
        {
            // Red depends on the face alone and runs from 0.2 on face 0 to 0.7 on face 5. Blue
            // rises along each row from 0 to 127 / 128, and green and alpha are constant.
            float* t = &faces[size_t(f)][size_t(i) * 4];
            t[0] = 1.0f;
            t[1] = 0.2f + 0.1f * float(f);
            t[2] = 0.5f;
            t[3] = float(i % kFace) / float(kFace);
        }
    return faces;
}

// The float faces rounded to bytes, A, R, G, B per texel.
std::vector<std::vector<uint8_t>> ByteFaces()
{
    std::vector<std::vector<uint8_t>> bytes;
    for (const std::vector<float>& face : Faces())
    {
        std::vector<uint8_t> b(face.size());
        // The clamp keeps the product within 0 to 255 before the narrowing cast. std::lround
        // rounds halves away from zero, so 0.5 becomes 127.5 and then 128.
        for (size_t i = 0; i < face.size(); ++i)
            b[i] = uint8_t(std::lround(std::clamp(face[i], 0.0f, 1.0f) * 255.0f));
        bytes.push_back(std::move(b));
    }
    return bytes;
}

// Texel, kFormat and kMake have to agree: the element type sets the stride, the format tells the
// processor how to read the texels, and the function supplies faces of that element type.
template<class Texel, TextureFormat kFormat, std::vector<std::vector<Texel>> (*kMake)()>
void BM_AmbientFaceIntegration(benchmark::State& state)
{
    std::vector<std::vector<Texel>> faces = kMake();
    for (auto _ : state)
    {
        // The probe is made and zeroed inside the loop, so no iteration adds to the sum of an
        // earlier one.
        SphericalHarmonicsL2 probe;
        probe.SetZero();
        gi::CalculateAmbientFaceProcessor process(probe, 1.0f);
        for (int f = 0; f < 6; ++f)
        {
            // The stride follows the element size: 128 * 4 * 4 = 2,048 bytes for float faces and
            // 512 for byte faces.
            ImageReference image(kFace, kFace, kFace * 4 * int(sizeof(Texel)), kFormat, faces[size_t(f)].data());
            process(image, f, gi::kCubemapOrthoBases[f][0], gi::kCubemapOrthoBases[f][1],
                    gi::kCubemapOrthoBases[f][2]);
        }
        benchmark::DoNotOptimize(&probe);
    }
}
BENCHMARK(BM_AmbientFaceIntegration<float, kTexFormatARGBFloat, Faces>)
    ->Name("gi_foundations/BM_AmbientFaceIntegration");
BENCHMARK(BM_AmbientFaceIntegration<uint8_t, kTexFormatARGB32, ByteFaces>)
    ->Name("gi_foundations/BM_AmbientFaceIntegrationBytes");

// The same directions, solid-angle weights and nine basis values per texel, summed into plain
// arrays and normalised once per face.
// Byte channels are scaled to 0..1 as they are summed.
inline float ChannelValue(float v)
{
    return v;
}
// Overloading on the texel type lets one template sum both kinds of face. A byte of 51 gives 0.2,
// and 255 gives 1.
inline float ChannelValue(uint8_t v)
{
    return float(v) / 255.0f;
}

template<class Texel, std::vector<std::vector<Texel>> (*kMake)()>
void BM_PlainWeightedSum(benchmark::State& state)
{
    std::vector<std::vector<Texel>> faces = kMake();
    for (auto _ : state)
    {
        float sh[3][9] = {};
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f& right = gi::kCubemapOrthoBases[f][0];
            const Vector3f& up = gi::kCubemapOrthoBases[f][1];
            const Vector3f& forward = gi::kCubemapOrthoBases[f][2];
            // Kept per face, because the normalisation below uses the weight sum of this face
            // alone.
            float local[3][9] = {};
            float weightSum = 0.0f;
            for (int y = 0; y < kFace; ++y)
                for (int x = 0; x < kFace; ++x)
                {
                    // Maps texel centres to the open range -1 to 1: column 0 gives -0.9921875 and
                    // column 127 gives 0.9921875. The face plane lies at distance 1 along forward.
                    const float s = (2.0f * float(x) + 1.0f) / float(kFace) - 1.0f;
                    const float t = (2.0f * float(y) + 1.0f) / float(kFace) - 1.0f;
                    Vector3f d = right * s + up * t + forward;
                    d = d * (1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
                    const float q = 1.0f + s * s + t * t;
                    // The solid angle of a texel falls with the cube of its distance from the
                    // centre of the cube. The weight is 4 in the middle of the face and about 0.77
                    // towards a corner, where q nears 3.
                    const float w = 4.0f / (q * std::sqrt(q));
                    const float basis[9] = {0.282095f,
                                            -0.488603f * d.y,
                                            0.488603f * d.z,
                                            -0.488603f * d.x,
                                            1.092548f * d.x * d.y,
                                            -1.092548f * d.y * d.z,
                                            0.946175f * (d.z * d.z - 1.0f / 3.0f),
                                            -1.092548f * d.x * d.z,
                                            0.546274f * (d.x * d.x - d.y * d.y)};
                    // Alpha comes first in each texel, so the colour channels are read from
                    // texel[1] to texel[3].
                    const Texel* texel = &faces[size_t(f)][(size_t(y) * kFace + x) * 4];
                    for (int c = 0; c < 3; ++c)
                        for (int k = 0; k < 9; ++k)
                            local[c][k] += ChannelValue(texel[1 + c]) * w * basis[k];
                    weightSum += w;
                }
            // Scales the weights of a face to add up to 4 pi / 6, so six faces cover the whole
            // sphere. The constant 4 in w cancels here. A channel that is 1 everywhere would end
            // with 0.282095 * 4 pi, about 3.545, in its first coefficient.
            const float norm = 4.0f * 3.14159265f / (6.0f * weightSum);
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 9; ++k)
                    sh[c][k] += local[c][k] * norm;
        }
        benchmark::DoNotOptimize(sh);
    }
}
BENCHMARK(BM_PlainWeightedSum<float, Faces>)->Name("gi_foundations/BM_PlainWeightedSum");
BENCHMARK(BM_PlainWeightedSum<uint8_t, ByteFaces>)->Name("gi_foundations/BM_PlainWeightedSumBytes");
} // namespace
