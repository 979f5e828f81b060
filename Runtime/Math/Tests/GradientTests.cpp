/*
 * Pins down the gradient's fixed-point arithmetic, its handling of keys and its streamed form.
 * Float keys become bytes for channels and 16-bit words for times, sorted into eight slots; the
 * colour bytes and the alpha byte of a slot belong to separate key lists with their own times and
 * counts. Evaluation blends the surrounding pair of each list with a weight in 256ths. The merged,
 * precomputed form is then held to that evaluation as its reference, and some stream tests patch
 * written bytes at fixed offsets before reading them back.
 */
#include "Runtime/Math/Gradient.h"

#include "Runtime/Math/Tests/CurveTestKeys.h"
#include "Runtime/Math/Tests/CurveTestTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace GradientTests
{
namespace
{
using CurveTestKeys::kNaN;

using ColorKey = GradientNEW::ColorKey;
using AlphaKey = GradientNEW::AlphaKey;

ColorKey CK(float r, float g, float b, float time)
{
    return ColorKey{ColorRGBAf(r, g, b, 1.0f), time};
}

// Leaves the alpha keys of a new gradient alone, so results are opaque (alpha 255) unless a test
// sets alpha keys afterwards.
GradientNEW ColorGradient(std::initializer_list<ColorKey> keys)
{
    GradientNEW gradient;
    gradient.SetColorKeys(keys.begin(), static_cast<int>(keys.size()));
    return gradient;
}

void ExpectColor(const ColorRGBA32& expected, const ColorRGBA32& actual, const char* what = "")
{
    EXPECT_EQ(expected.r, actual.r) << what;
    EXPECT_EQ(expected.g, actual.g) << what;
    EXPECT_EQ(expected.b, actual.b) << what;
    EXPECT_EQ(expected.a, actual.a) << what;
}

// Compares all kMaxKeys slots and not just the counted ones, because the stream carries unused
// slots as well.
void ExpectSameGradient(const GradientNEW& a, const GradientNEW& b)
{
    EXPECT_EQ(a.GetNumColorKeys(), b.GetNumColorKeys());
    EXPECT_EQ(a.GetNumAlphaKeys(), b.GetNumAlphaKeys());
    for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
    {
        ExpectColor(a.GetKey(i), b.GetKey(i));
        EXPECT_EQ(a.GetColorTime(i), b.GetColorTime(i));
        EXPECT_EQ(a.GetAlphaTime(i), b.GetAlphaTime(i));
    }
}

// Byte offsets in the streamed form.
constexpr size_t kColorTimesOffset = 32;
// Eight 4-byte colours fill bytes 0 to 31, and eight 2-byte times fill 32 to 47, so alpha times
// start at 48. They end at 64, where the two count bytes follow.
constexpr size_t kAlphaTimesOffset = 48;
constexpr size_t kColorCountOffset = 64;
constexpr size_t kAlphaCountOffset = 65;
} // namespace

TEST(Gradient, NewGradientIsOpaqueWhiteEverywhere)
{
    const GradientNEW gradient;
    EXPECT_EQ(2, gradient.GetNumColorKeys());
    EXPECT_EQ(2, gradient.GetNumAlphaKeys());
    EXPECT_EQ(0, gradient.GetColorTime(0));
    EXPECT_EQ(65535, gradient.GetColorTime(1));
    EXPECT_EQ(65535, gradient.GetAlphaTime(1));
    // Slot 2 lies past both counts and is expected to be zero, not white.
    ExpectColor(ColorRGBA32(0, 0, 0, 0), gradient.GetKey(2));
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f, kNaN})
        ExpectColor(ColorRGBA32(255, 255, 255, 255), gradient.Evaluate(t));
}

TEST(Gradient, EvaluateAtAndBetweenKeys)
{
    struct Case
    {
        GradientNEW gradient;
        float time;
        ColorRGBA32 expected;
    } cases[] = {
        // t = 32768, weight 128: a rising channel rounds down, a falling one moves by the rounded-up step.
        {ColorGradient({CK(0, 0, 0, 0), CK(1, 1, 1, 1)}), 0.5f, ColorRGBA32(127, 127, 127, 255)},
        {ColorGradient({CK(1, 1, 1, 0), CK(0, 0, 0, 1)}), 0.5f, ColorRGBA32(127, 127, 127, 255)},
        {ColorGradient({CK(0, 0, 0, 0), CK(1, 1, 1, 1)}), 0.0f, ColorRGBA32(0, 0, 0, 255)},
        {ColorGradient({CK(0, 0, 0, 0), CK(1, 1, 1, 1)}), 1.0f, ColorRGBA32(255, 255, 255, 255)},
        {ColorGradient({CK(1, 0, 0, 0), CK(0, 1, 0, 0.5f), CK(0, 0, 1, 1)}), 0.5f, ColorRGBA32(0, 255, 0, 255)},
        {ColorGradient({CK(1, 0, 0, 0), CK(0, 1, 0, 0.5f), CK(0, 0, 1, 1)}), 0.25f, ColorRGBA32(127, 127, 0, 255)},
        // t = 49151 in [32768, 65535]: weight 127.
        {ColorGradient({CK(1, 0, 0, 0), CK(0, 1, 0, 0.5f), CK(0, 0, 1, 1)}), 0.75f, ColorRGBA32(0, 128, 126, 255)},
        // Outside the key times the end keys hold.
        {ColorGradient({CK(1, 0, 0, 0.2f), CK(0, 0, 1, 0.6f)}), 0.1f, ColorRGBA32(255, 0, 0, 255)},
        {ColorGradient({CK(1, 0, 0, 0.2f), CK(0, 0, 1, 0.6f)}), 0.9f, ColorRGBA32(0, 0, 255, 255)},
        {ColorGradient({CK(1, 0, 0, 0.2f), CK(0, 0, 1, 0.6f)}), kNaN, ColorRGBA32(255, 0, 0, 255)},
        // Two keys at one time: no division by zero.
        {ColorGradient({CK(1, 0, 0, 0), CK(0, 1, 0, 0.5f), CK(0, 0, 1, 0.5f), CK(1, 1, 1, 1)}), 0.5f,
         ColorRGBA32(0, 255, 0, 255)},
    };
    // A time is scaled to 0..65535 and rounded: 0.5 gives 32767.5, hence 32768. The weight is the
    // rounded-down position between two keys in 256ths. For 0.75 that is 16383 * 256 / 32767 =
    // 127, so green falls from 255 by 127 to 128 while blue rises to 126.
    for (const Case& c : cases)
        ExpectColor(c.expected, c.gradient.Evaluate(c.time), std::to_string(c.time).c_str());
}

TEST(Gradient, AlphaKeysAreIndependentOfColourKeys)
{
    // Both lists share slots but not times: colour runs over the whole range, while alpha is 0
    // until 0.5 and reaches 1 at the end.
    GradientNEW gradient = ColorGradient({CK(0, 0, 0, 0), CK(1, 1, 1, 1)});
    const AlphaKey alpha[] = {{0.0f, 0.5f}, {1.0f, 1.0f}};
    gradient.SetAlphaKeys(alpha, 2);
    // t = 16384: colour weight 64 over [0, 1]; alpha still before its first key.
    ExpectColor(ColorRGBA32(63, 63, 63, 0), gradient.Evaluate(0.25f));
    // t = 49151: colour weight 191 over [0, 65535], alpha weight 127 over [32768, 65535].
    const ColorRGBA32 late = gradient.Evaluate(0.75f);
    // Both channels round down: 255 * 191 / 256 is 190.25, and 255 * 127 / 256 is 126.5.
    EXPECT_EQ(190, late.r);
    EXPECT_EQ(126, late.a);
    // The colour keys kept their bytes: alpha only touches the alpha byte of each slot.
    EXPECT_EQ(255, gradient.GetKey(1).r);
    EXPECT_EQ(0, gradient.GetKey(0).a);
}

TEST(Gradient, SetKeysConvertsAndClampsChannelsAndTimes)
{
    // The same value is used as red and as alpha, and the same time for both lists, so one row
    // checks both conversions. The fields byte and word are the expected stored results.
    struct Case
    {
        float value;
        float time;
        uint8_t byte;
        uint16_t word;
    } cases[] = {{0.5f, 0.5f, 128, 32768}, {1.2f, -0.5f, 255, 0},    {-0.1f, 1.5f, 0, 65535},
                 {kNaN, kNaN, 0, 0},       {1.0f, 1.0f, 255, 65535}, {0.003f, 0.00001f, 1, 1}};
    // Values are clamped to 0..1, scaled and rounded to nearest, with NaN becoming 0. For example
    // 0.003 * 255 = 0.765 is stored as 1, and 0.00001 * 65535 = 0.655 is also stored as 1.
    for (const Case& c : cases)
    {
        GradientNEW gradient;
        // A second key at the end keeps the tested key in slot 0 (sorting is stable).
        const ColorKey colors[] = {CK(c.value, 0, 0, c.time), CK(0, 0, 0, 2.0f)};
        // Time 2 clamps to 65535. The rows with times 1.5 and 1 therefore tie with this key, and
        // only a stable sort leaves the tested key in slot 0.
        const AlphaKey alphas[] = {{c.value, c.time}, {0.0f, 2.0f}};
        gradient.SetKeys(colors, 2, alphas, 2);
        EXPECT_EQ(c.byte, gradient.GetKey(0).r) << "value " << c.value;
        EXPECT_EQ(c.byte, gradient.GetKey(0).a) << "value " << c.value;
        EXPECT_EQ(c.word, gradient.GetColorTime(0)) << "time " << c.time;
        EXPECT_EQ(c.word, gradient.GetAlphaTime(0)) << "time " << c.time;
    }
}

TEST(Gradient, SetColorKeysSortsStablyAndKeepsAtMostEight)
{
    // The two keys at 0.2 differ only in colour, so the slots show whether equal times keep their
    // input order.
    GradientNEW sorted = ColorGradient({CK(1, 0, 0, 0.7f), CK(0, 1, 0, 0.2f), CK(0, 0, 1, 0.2f)});
    EXPECT_EQ(3, sorted.GetNumColorKeys());
    EXPECT_EQ(255, sorted.GetKey(0).g); // the second input
    EXPECT_EQ(255, sorted.GetKey(1).b); // the third
    EXPECT_EQ(255, sorted.GetKey(2).r);
    EXPECT_EQ(sorted.GetColorTime(0), sorted.GetColorTime(1));
    EXPECT_LT(sorted.GetColorTime(1), sorted.GetColorTime(2));

    // Nine keys, one more than fits, already in time order. The eighth is at 7/8, which is stored
    // as time 57343 and red 223 (0.875 * 255 = 223.1).
    std::vector<ColorKey> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(CK(i / 8.0f, 0, 0, i / 8.0f));
    GradientNEW eight;
    eight.SetColorKeys(nine.data(), 9);
    EXPECT_EQ(8, eight.GetNumColorKeys());
    EXPECT_EQ(57343, eight.GetColorTime(7));
    // The ninth key (red 255 at time 1) is ignored: the last kept key holds.
    EXPECT_EQ(223, eight.Evaluate(1.0f).r);

    // Alpha keys sort on their own; colour bytes stay in their slots.
    GradientNEW alpha = ColorGradient({CK(1, 0, 0, 0), CK(0, 0, 1, 1)});
    // Given in reverse time order, so sorting swaps the alpha values between slots 0 and 1. Red
    // must remain in slot 0 all the same.
    const AlphaKey alphas[] = {{1.0f, 0.9f}, {0.0f, 0.1f}};
    alpha.SetAlphaKeys(alphas, 2);
    EXPECT_EQ(0, alpha.GetKey(0).a);
    EXPECT_EQ(255, alpha.GetKey(1).a);
    EXPECT_EQ(255, alpha.GetKey(0).r);
}

TEST(Gradient, FewerThanTwoKeysBecomeAConstant)
{
    // The single colour is spread over two keys at times 0 and 65535, and its own time of 0.3 is
    // dropped. This keeps the count at two or more, so there is a pair to blend.
    GradientNEW red = ColorGradient({CK(1, 0, 0, 0.3f)});
    EXPECT_EQ(2, red.GetNumColorKeys());
    EXPECT_EQ(0, red.GetColorTime(0));
    EXPECT_EQ(65535, red.GetColorTime(1));
    for (float t : {0.0f, 0.3f, 1.0f})
        ExpectColor(ColorRGBA32(255, 0, 0, 255), red.Evaluate(t));

    GradientNEW gradient;
    const AlphaKey half[] = {{0.5f, 0.0f}, {1.0f, 1.0f}};
    gradient.SetAlphaKeys(half, 2);
    // With a count of 0 the null array must not be read. The alpha already in slot 0 (0.5, stored
    // as 128) is what becomes the constant.
    gradient.SetAlphaKeys(nullptr, 0);
    EXPECT_EQ(2, gradient.GetNumAlphaKeys());
    EXPECT_EQ(128, gradient.GetKey(1).a); // slot 0's alpha copied
    EXPECT_EQ(128, gradient.Evaluate(0.9f).a);
    // A negative count is handled like an empty list, even though the pointer is valid.
    gradient.SetAlphaKeys(half, -3);
    EXPECT_EQ(2, gradient.GetNumAlphaKeys());

    // No colour keys: slot 0's colour as it stood.
    GradientNEW none = ColorGradient({CK(0, 1, 0, 0), CK(0, 0, 1, 1)});
    // Green sits in slot 0 and blue in slot 1 beforehand. A result of green at time 1 shows that
    // slot 0 was copied over slot 1.
    none.SetColorKeys(nullptr, 0);
    ExpectColor(ColorRGBA32(0, 255, 0, 255), none.Evaluate(1.0f));
}

// Runs all 65536 byte pairs at each chosen weight, because a packed blend can go wrong by a carry
// or borrow between neighbouring channels for particular values only. Weight 0 must return the
// first colour and weight 256 exactly the second.
TEST(Gradient, PackedBlendIsThePerChannelFloorFormula)
{
    for (uint32_t w : {0u, 1u, 2u, 64u, 127u, 128u, 129u, 255u, 256u})
    {
        for (int c0 = 0; c0 < 256; ++c0)
        {
            for (int c1 = 0; c1 < 256; ++c1)
            {
                // Every lane sees both a rising and a falling pair across the two loops.
                const ColorRGBA32 a(c0, c1, c0, c1), b(c1, c0, c1, c0);
                const ColorRGBA32 r = BlendGradientColors(a, b, w);
                // The floor matters for falling pairs, since a plain cast rounds towards zero.
                // From 255 to 0 at weight 128 the step is -127.5; floor makes it -128 and the
                // result 127, where a cast would give 128.
                const int up = c0 + static_cast<int>(std::floor((c1 - c0) * static_cast<double>(w) / 256.0));
                const int down = c1 + static_cast<int>(std::floor((c0 - c1) * static_cast<double>(w) / 256.0));
                // FAIL leaves the test at the first mismatch. Separate expectations here could
                // print a message for each of the 589824 combinations.
                if (r.r != up || r.g != down || r.b != up || r.a != down)
                    FAIL() << "w " << w << " c0 " << c0 << " c1 " << c1 << ": " << int(r.r) << "," << int(r.g);
            }
        }
    }
}

TEST(Gradient, InitializeOptimizedMergesKeyTimes)
{
    // The default alpha keys at 0 and 65535 coincide with the outer colour keys, so five key times
    // in all shrink to three.
    GradientNEW gradient = ColorGradient({CK(0, 0, 0, 0), CK(1, 0, 0, 0.5f), CK(1, 1, 1, 1)});
    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    ASSERT_EQ(3u, optimized.mergedCount);
    EXPECT_EQ(0u, optimized.mergedTimes[0]);
    EXPECT_EQ(32768u, optimized.mergedTimes[1]);
    EXPECT_EQ(65535u, optimized.mergedTimes[2]);
    // Entry k scales the interval that ends at time k: 16777216 divided by its length in whole
    // numbers, plus 1. Lengths 32768 and 32767 both divide to 512, hence 513 twice.
    EXPECT_EQ(513u, optimized.stepScales[1]);
    EXPECT_EQ(513u, optimized.stepScales[2]);
    ExpectColor(ColorRGBA32(255, 0, 0, 255), optimized.mergedColors[1]);

    // Colour keys at 0.2 and 0.8, alpha keys at 0.5 and 0.8: duplicates removed, then sorted.
    GradientNEW mixed = ColorGradient({CK(1, 0, 0, 0.2f), CK(0, 0, 1, 0.8f)});
    // The alpha time 0.5 falls between the colour keys, so its merged colour has to be blended
    // from them, while 0.8 occurs in both lists.
    const AlphaKey alphas[] = {{0.0f, 0.5f}, {1.0f, 0.8f}};
    mixed.SetAlphaKeys(alphas, 2);
    mixed.InitializeOptimized(optimized);
    ASSERT_EQ(3u, optimized.mergedCount);
    EXPECT_EQ(13107u, optimized.mergedTimes[0]);
    EXPECT_EQ(32768u, optimized.mergedTimes[1]);
    EXPECT_EQ(52428u, optimized.mergedTimes[2]);
    EXPECT_EQ(16777216u / (32768u - 13107u) + 1u, optimized.stepScales[1]);
    // Dividing by 65535 undoes the time conversion, so Evaluate lands on the merged time itself
    // and the colours must match exactly.
    for (uint32_t k = 0; k < optimized.mergedCount; ++k)
        ExpectColor(mixed.Evaluate(optimized.mergedTimes[k] / 65535.0f), optimized.mergedColors[k]);

    // A run of equal times: the time moved into a freed place is itself a duplicate.
    GradientNEW repeated = ColorGradient({CK(0, 0, 0, 0), CK(1, 1, 1, 0.5f)});
    // Both alpha keys sit at time 0, which with the first colour key makes three equal times.
    // Together with 32768 only two distinct times remain.
    const AlphaKey early[] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    repeated.SetAlphaKeys(early, 2);
    repeated.InitializeOptimized(optimized);
    ASSERT_EQ(2u, optimized.mergedCount);
    EXPECT_EQ(0u, optimized.mergedTimes[0]);
    EXPECT_EQ(32768u, optimized.mergedTimes[1]);
}

TEST(Gradient, OptimizedEvaluationFollowsTheGradient)
{
    // The fixed seed gives the same engine sequence on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int g = 0; g < 20; ++g)
    {
        std::vector<ColorKey> colors;
        std::vector<AlphaKey> alphas;
        // Colour keys number 2 to 8 and alpha keys 2 to 6 as g advances, which takes in the full
        // colour list.
        for (int i = 0; i < 2 + g % 7; ++i)
        {
            // The draws go into named locals because the order in which function arguments are
            // evaluated is unspecified. With several draws inside the call, compilers could build
            // different gradients from one seed.
            const float r = unit(rng);
            const float gr = unit(rng);
            const float b = unit(rng);
            colors.push_back(CK(r, gr, b, unit(rng)));
        }
        // Two draws in one expression are fine here, since a braced list is evaluated from left to
        // right.
        for (int i = 0; i < 2 + g % 5; ++i)
            alphas.push_back(AlphaKey{unit(rng), unit(rng)});
        GradientNEW gradient;
        gradient.SetKeys(colors.data(), static_cast<int>(colors.size()), alphas.data(),
                         static_cast<int>(alphas.size()));
        OptimizedGradient optimized;
        gradient.InitializeOptimized(optimized);
        // Eight colour and eight alpha times are the most that can be merged, so 16 bounds the
        // list.
        ASSERT_LE(optimized.mergedCount, 16u);
        for (int i = 0; i <= 1000; ++i)
        {
            const float t = i / 1000.0f;
            const ColorRGBA32 exact = gradient.Evaluate(t), fast = optimized.Evaluate(t);
            // The merged form starts from colours already rounded to bytes, so exact equality is
            // not demanded. Each channel may differ by up to 2 of 255.
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(int(exact[c]) - int(fast[c])), 2) << "gradient " << g << " t=" << t << " c" << c;
        }
    }
}

// --- serialised form -------------------------------------------------------------------------

TEST(Gradient, TransferDescribesAllSlotsThenAligns)
{
    using curve_test::RecordedField;
    GradientNEW gradient;
    curve_test::RecordingTransfer recorder;
    gradient.Transfer(recorder);
    // The order and the names belong to the expectation: all colours, then colour times, then
    // alpha times, then the counts. A new gradient uses two keys per list, yet all eight slots
    // must be described.
    std::vector<RecordedField> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back({"key" + std::to_string(i), "ColorRGBA", 1});
    for (int i = 0; i < 8; ++i)
        expected.push_back({"ctime" + std::to_string(i), "UInt16", 1});
    for (int i = 0; i < 8; ++i)
        expected.push_back({"atime" + std::to_string(i), "UInt16", 1});
    expected.push_back({"m_NumColorKeys", "UInt8", 1});
    expected.push_back({"m_NumAlphaKeys", "UInt8", 1});
    EXPECT_EQ(expected, recorder.fields);
    // Alignment is requested once, after the last count, which pads the 66 bytes of data to 68.
    EXPECT_EQ(std::vector<std::string>{"m_NumAlphaKeys"}, recorder.alignedAfter);
}

TEST(Gradient, StreamIs68BytesAndRoundTrips)
{
    GradientNEW gradient = ColorGradient({CK(1, 0, 0, 0.1f), CK(0, 0.5f, 0, 0.4f), CK(0, 0, 1, 0.9f)});
    const AlphaKey alphas[] = {{0.25f, 0.0f}, {0.75f, 0.6f}, {1.0f, 1.0f}};
    gradient.SetAlphaKeys(alphas, 3);
    curve_test::StreamWriter writer;
    gradient.Transfer(writer);
    ASSERT_EQ(68u, writer.bytes.size());
    // Colour words in r, g, b, a order; two zero bytes of alignment at the end.
    EXPECT_EQ(255, writer.bytes[0]);
    // The fourth byte is the alpha of slot 0: 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_EQ(64, writer.bytes[3]);
    EXPECT_EQ(3, writer.bytes[kColorCountOffset]);
    EXPECT_EQ(3, writer.bytes[kAlphaCountOffset]);
    EXPECT_EQ(0, writer.bytes[66]);
    EXPECT_EQ(0, writer.bytes[67]);

    GradientNEW read;
    curve_test::StreamReader reader(writer.bytes.data(), writer.bytes.size());
    read.Transfer(reader);
    ASSERT_FALSE(reader.Failed());
    // The position includes the two padding bytes, so whatever follows a gradient in a stream
    // would be read from the right place.
    EXPECT_EQ(68u, reader.Position());
    ExpectSameGradient(gradient, read);
}

TEST(Gradient, ReadingValidatesAndClampsKeyCounts)
{
    // The stored fields are the raw count bytes put into the stream; colors and alphas are the
    // counts expected after reading.
    struct Case
    {
        uint8_t storedColors;
        uint8_t storedAlphas;
        int colors;
        int alphas;
    } cases[] = {{0, 1, 2, 2}, {1, 0, 2, 2}, {5, 8, 5, 8}, {9, 200, 8, 8}, {255, 3, 8, 3}};
    // Counts below 2 become 2 and counts above 8 become 8, each list on its own. In the row {255,
    // 3} the colours are cut to 8 while the alpha count stays 3.
    for (const Case& c : cases)
    {
        GradientNEW source = ColorGradient({CK(1, 0, 0, 0.1f), CK(0, 1, 0, 0.9f)});
        curve_test::StreamWriter writer;
        source.Transfer(writer);
        writer.bytes[kColorCountOffset] = c.storedColors;
        writer.bytes[kAlphaCountOffset] = c.storedAlphas;

        GradientNEW read;
        curve_test::StreamReader reader(writer.bytes.data(), writer.bytes.size());
        read.Transfer(reader);
        EXPECT_EQ(c.colors, read.GetNumColorKeys()) << int(c.storedColors);
        EXPECT_EQ(c.alphas, read.GetNumAlphaKeys()) << int(c.storedAlphas);
        if (c.storedColors < 2)
        {
            EXPECT_EQ(0, read.GetColorTime(0));
            EXPECT_EQ(65535, read.GetColorTime(1));
            // Slot 1 held green in the stream. Pure red at 0.7 shows that the repair copies slot
            // 0's colour as well as resetting the times.
            ExpectColor(ColorRGBA32(255, 0, 0, 255), read.Evaluate(0.7f));
        }
        // Larger counts bring in slots the source never filled, so there is no meaningful colour
        // to compare. These calls only have to run and return.
        for (float t : {0.0f, 0.5f, 1.0f})
            read.Evaluate(t);
        OptimizedGradient optimized;
        read.InitializeOptimized(optimized);
        EXPECT_LE(optimized.mergedCount, 16u);
    }
}

TEST(Gradient, UnsortedReadTimesStayUnsortedAndEvaluateSafely)
{
    GradientNEW source = ColorGradient({CK(1, 0, 0, 0.1f), CK(0, 1, 0, 0.5f), CK(0, 0, 1, 0.9f)});
    curve_test::StreamWriter writer;
    source.Transfer(writer);
    // The order is deliberately not ascending, which the key setters would have sorted away. Only
    // patching the stream gets such times into a gradient.
    const uint16_t times[3] = {60000, 1000, 30000};
    std::memcpy(writer.bytes.data() + kColorTimesOffset, times, sizeof(times));
    // Leaves out the last 2 bytes, so just 60000 and 1000 are written as alpha times, matching the
    // count of 2 set below.
    std::memcpy(writer.bytes.data() + kAlphaTimesOffset, times, sizeof(times) - 2);
    writer.bytes[kAlphaCountOffset] = 2;

    GradientNEW read;
    curve_test::StreamReader reader(writer.bytes.data(), writer.bytes.size());
    read.Transfer(reader);
    // Reading keeps the stored order and does not sort, so evaluation and merging must cope with a
    // later key that has a smaller time.
    EXPECT_EQ(60000, read.GetColorTime(0));
    EXPECT_EQ(1000, read.GetColorTime(1));
    // Wrong, but defined: no read outside the slots and no undefined arithmetic.
    for (int i = 0; i <= 100; ++i)
        read.Evaluate(i / 100.0f);
    OptimizedGradient optimized;
    read.InitializeOptimized(optimized);
    for (int i = 0; i <= 100; ++i)
        optimized.Evaluate(i / 100.0f);
}
} // namespace GradientTests
