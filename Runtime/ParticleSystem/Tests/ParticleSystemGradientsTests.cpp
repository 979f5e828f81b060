/*
 * Checks how a particle colour setting with four modes is evaluated, optimised, written and read
 * by scripts, and stored. The tests build a MinMaxGradient by hand, set minMaxState and compare
 * results as 8-bit colours, so rounding is part of what they pin. In the two-value modes a weight
 * from 0 to 255 mixes the min side towards the max side through the packed Lerp, which has a test
 * of its own against a per-channel formula. The two small helper gradients supply keys whose
 * results are easy to work out by hand.
 */
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParticleSystemGradientsTests
{
namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

// Red at 0 to blue at 1, alpha 1 to 0.5.
GradientNEW RedToBlue()
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[2] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 1), 1.0f}};
    // Alpha has its own keys, apart from the colour keys. The 0.5 at time 1 becomes 0.5 * 255 =
    // 127.5, rounded to the byte 128 that later tests expect.
    const GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.0f}, {0.5f, 1.0f}};
    g.SetKeys(colors, 2, alphas, 2);
    return g;
}

// With a single key on each track the gradient gives c at any time. The alpha of c has to go
// through the alpha key, because the colour keys do not supply it.
GradientNEW Flat(const ColorRGBAf& c)
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[1] = {{c, 0.0f}};
    const GradientNEW::AlphaKey alphas[1] = {{c.a, 0.0f}};
    g.SetKeys(colors, 1, alphas, 1);
    return g;
}
} // namespace

TEST(MinMaxGradients, DefaultIsOpaqueWhiteForEveryTimeAndWeight)
{
    MinMaxGradient gradient;
    EXPECT_EQ(gradient.minMaxState, kGradientStateColor);
    EXPECT_EQ(gradient.GetEvalMode(), kGradientEvalGeneral);
    // Running all four states on one untouched object shows that both colours and both gradients
    // start as opaque white. Mixing white with white has a difference of 0 in each channel, so no
    // weight can shift it.
    for (int state = 0; state < 4; ++state)
    {
        gradient.minMaxState = int16_t(state);
        for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
            for (uint32_t w : {0u, 128u, 255u})
                EXPECT_EQ(Evaluate(gradient, t, w), kWhite) << state << " " << t << " " << w;
    }
}

TEST(MinMaxGradients, TwoColoursBlendByTheWeightInSteps)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kGradientStateTwoColors;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = kWhite;
    struct Case
    {
        // A channel is 0 + (255 * w >> 8). Weight 128 gives 32640 >> 8 = 127 and weight 255 gives
        // 65025 >> 8 = 254, so even the largest weight stops one step short of maxColor.
        uint32_t w;
        uint8_t channel;
    } cases[] = {{0, 0}, {128, 127}, {255, 254}};
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(gradient, 0.5f, c.w), ColorRGBA32(c.channel, c.channel, c.channel, c.channel)) << c.w;
}

TEST(MinMaxGradients, GradientStatesClampTimeAndBlendBothGradients)
{
    MinMaxGradient gradient;
    gradient.maxGradient = RedToBlue();
    // Green on the min side would show up in the single-gradient checks if that mode mixed it in.
    gradient.minGradient = Flat(ColorRGBAf(0, 1, 0, 1));
    gradient.minMaxState = kGradientStateGradient;
    EXPECT_EQ(gradient.GetEvalMode(), kGradientEvalGradient);
    // Time -3 gives the key at 0 and time 9 below gives the key at 1. The weight of 77 has no
    // effect while a single gradient is in use.
    EXPECT_EQ(Evaluate(gradient, -3.0f, 77), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(Evaluate(gradient, 0.0f, 77), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(Evaluate(gradient, 1.0f, 77), ColorRGBA32(0, 0, 255, 128));
    EXPECT_EQ(Evaluate(gradient, 9.0f, 77), ColorRGBA32(0, 0, 255, 128));

    gradient.minMaxState = kGradientStateTwoGradients;
    EXPECT_EQ(gradient.GetEvalMode(), kGradientEvalTwoGradients);
    for (float t : {0.0f, 0.4f, 1.0f})
        for (uint32_t w : {0u, 100u, 255u})
        {
            // The min gradient is the first operand, so weight 0 yields min and larger weights
            // move towards max.
            const ColorRGBA32 expected = Lerp(gradient.minGradient.Evaluate(t), gradient.maxGradient.Evaluate(t), w);
            EXPECT_EQ(Evaluate(gradient, t, w), expected);
            EXPECT_EQ(EvaluateRandomGradient(gradient, t, w), expected);
        }
    // A literal colour backs up the computed ones: weight 0 at time 0 must be the green of min,
    // not the red of max.
    EXPECT_EQ(Evaluate(gradient, 0.0f, 0), ColorRGBA32(0, 255, 0, 255));
}

TEST(MinMaxGradients, OptimisedFormsMatchTheGradientsAndMinIsBuiltOnlyInStateThree)
{
    MinMaxGradient gradient;
    gradient.maxGradient = RedToBlue();
    gradient.minGradient = Flat(ColorRGBAf(0, 1, 0, 1));
    OptimizedMinMaxGradient optimized;
    Flat(ColorRGBAf(1, 1, 0, 1)).InitializeOptimized(optimized.min); // a marker
    gradient.minMaxState = kGradientStateGradient;
    gradient.InitializeOptimized(optimized);
    // Still the yellow marker, so building in the single-gradient state left the min part alone. A
    // caller must not read min after such a build.
    EXPECT_EQ(optimized.min.Evaluate(0.5f), ColorRGBA32(255, 255, 0, 255));
    gradient.minMaxState = kGradientStateTwoGradients;
    gradient.InitializeOptimized(optimized);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        // After the build in the two-gradient state, max must match its source exactly.
        // EvaluateRandom also needs the new green min: at time 1 and weight 200 the old yellow
        // would leave 55 in red instead of 0.
        EXPECT_EQ(optimized.EvaluateMax(t), gradient.maxGradient.Evaluate(t)) << t;
        EXPECT_EQ(optimized.EvaluateRandom(t, 200), EvaluateRandomGradient(gradient, t, 200)) << t;
    }
}

TEST(MinMaxGradients, PackedLerpEqualsThePerChannelFormula)
{
    // The fixed seed makes a failing pair come up again on the next run.
    Rand rand(110);
    for (int i = 0; i < 1000000; ++i)
    {
        const ColorRGBA32 a(rand.Get());
        const ColorRGBA32 b(rand.Get());
        const uint32_t w = rand.Get() & 0xFF;
        const ColorRGBA32 packed = Lerp(a, b, w);
        for (int c = 0; c < 4; ++c)
        {
            // The signed shift rounds down, so falling channels step further than truncation would
            // take them. From 10 to 5 at weight 128: -640 >> 8 = -3, giving 7 rather than 8.
            const int expected = (a[c] + (((int(b[c]) - int(a[c])) * int(w)) >> 8)) & 0xFF;
            if (packed[c] != expected)
            {
                // Stops at the first mismatch, since a broken Lerp could otherwise log a failure
                // for millions of channels.
                ADD_FAILURE() << "a " << a.GetUInt32() << " b " << b.GetUInt32() << " w " << w << " channel " << c;
                return;
            }
        }
    }
}

TEST(MinMaxGradients, ScriptWritesChangeOnlyTheirModesFields)
{
    MinMaxGradient gradient;
    gradient.maxGradient = RedToBlue();
    // A copy taken before any write, to compare with after the two-colour write.
    const GradientNEW before = gradient.maxGradient;

    MonoMinMaxGradient in;
    in.minMaxState = kGradientStateTwoColors;
    in.minColor = ColorRGBAf(0, 0.5f, 1, 1);
    in.maxColor = ColorRGBAf(1, 0, 0, 0.5f);
    WriteMinMaxGradient(in, gradient);
    EXPECT_EQ(gradient.minMaxState, kGradientStateTwoColors);
    // Float channels are rounded to the nearest byte: 0.5 becomes 128.
    EXPECT_EQ(gradient.minColor, ColorRGBA32(0, 128, 255, 255));
    EXPECT_EQ(gradient.maxColor, ColorRGBA32(255, 0, 0, 128));
    EXPECT_EQ(gradient.maxGradient.Evaluate(0.5f), before.Evaluate(0.5f));

    GradientNEW scriptGradient = Flat(ColorRGBAf(0, 1, 1, 1));
    in = MonoMinMaxGradient();
    in.minMaxState = kGradientStateGradient;
    // The script struct holds a plain pointer, so scriptGradient must outlive the write.
    in.maxGradient = &scriptGradient;
    WriteMinMaxGradient(in, gradient);
    EXPECT_EQ(gradient.minColor, ColorRGBA32(0, 128, 255, 255)); // kept
    EXPECT_EQ(Evaluate(gradient, 0.5f, 0), ColorRGBA32(0, 255, 255, 255));

    // A missing script gradient keeps the old one.
    in.maxGradient = nullptr;
    WriteMinMaxGradient(in, gradient);
    EXPECT_EQ(Evaluate(gradient, 0.5f, 0), ColorRGBA32(0, 255, 255, 255));

    in = MonoMinMaxGradient();
    in.minMaxState = kGradientStateColor;
    // Bad channels are brought into range one by one: not-a-number becomes 0, 2.0 is clamped to
    // 255, and 0.2 gives 51.
    in.maxColor = ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 2.0f, 0.2f, 1.0f);
    WriteMinMaxGradient(in, gradient);
    EXPECT_EQ(gradient.maxColor, ColorRGBA32(0, 255, 51, 255));
}

TEST(MinMaxGradients, ScriptReadsGiveColoursAndRefuseGradientModes)
{
    MinMaxGradient gradient;
    gradient.minColor = ColorRGBA32(51, 102, 153, 204);
    gradient.maxColor = ColorRGBA32(255, 0, 0, 255);
    MonoMinMaxGradient out;
    gradient.minMaxState = kGradientStateTwoColors;
    ReadMinMaxGradient(gradient, out);
    EXPECT_EQ(out.minMaxState, kGradientStateTwoColors);
    // 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(out.minColor.g, 0.4f);
    EXPECT_FLOAT_EQ(out.maxColor.r, 1.0f);

    // A fresh result object, so colours from the read before cannot satisfy the checks.
    out = MonoMinMaxGradient();
    gradient.minMaxState = kGradientStateColor;
    ReadMinMaxGradient(gradient, out);
    EXPECT_FLOAT_EQ(out.maxColor.r, 1.0f);
    EXPECT_EQ(out.minColor.g, 0.0f); // not filled in state 0

    for (int16_t state : {int16_t(kGradientStateGradient), int16_t(kGradientStateTwoGradients)})
    {
        // A new log for each state, so that the message from the first cannot pass for the second.
        CapturedLog log;
        out = MonoMinMaxGradient();
        gradient.minMaxState = state;
        ReadMinMaxGradient(gradient, out);
        EXPECT_TRUE(
            log.Contains("Reading particle gradients from script is unsupported unless they are in constant mode"));
        // The mode is still reported although the colours stay at their defaults. The source has
        // red 255, so a copied colour would fail the next check.
        EXPECT_EQ(out.minMaxState, state);
        EXPECT_EQ(out.maxColor.r, 0.0f);
    }
}

TEST(MinMaxGradients, StoredFormRoundTripsThroughEveryRead)
{
    MinMaxGradient source;
    source.maxGradient = RedToBlue();
    source.minColor = ColorRGBA32(1, 2, 3, 4);
    source.maxColor = ColorRGBA32(5, 6, 7, 8);
    source.minMaxState = kGradientStateTwoGradients;
    TypeTree tree;
    serialize_test::GenerateTree(source, tree);
    std::vector<std::string> names;
    // Walks the direct children in stored order. Names, types and order together describe the
    // layout that existing data relies on, so a renamed or moved field fails here.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, (std::vector<std::string>{"maxGradient:GradientNEW", "minGradient:GradientNEW",
                                               "minColor:ColorRGBA", "maxColor:ColorRGBA", "minMaxState:SInt16"}));
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(source);
    MinMaxGradient streamed, safe;
    // The streamed read returns how many bytes it used. Equality with the whole size means that
    // nothing was left over or skipped at the end.
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    serialize_test::SafeReadFromBytes(tree, bytes, safe);
    for (const MinMaxGradient* read : {&streamed, &safe})
    {
        EXPECT_EQ(read->minMaxState, kGradientStateTwoGradients);
        EXPECT_EQ(read->minColor, source.minColor);
        EXPECT_EQ(read->maxColor, source.maxColor);
        // Weight 90 mixes both gradients, so this compares the keys of min and max in one go.
        EXPECT_EQ(Evaluate(*read, 0.7f, 90), Evaluate(source, 0.7f, 90));
    }
}
} // namespace ParticleSystemGradientsTests
