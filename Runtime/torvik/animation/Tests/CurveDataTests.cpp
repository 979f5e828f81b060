#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/Testing/ClipBuilder.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/animation/damp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace CurveDataTests
{
namespace
{
using namespace torvik::animation;
using torvik_testing::BuiltClip;
using torvik_testing::Segment;

// Owns a clip's memory and output for one test.
struct Instance
{
    Instance(const Clip& c, int32_t count) : clip(c), allocator(kMemAnimation)
    {
        memory = CreateClipMemory(&clip, count, allocator);
        output = CreateClipOutput(&clip, allocator);
    }
    ~Instance()
    {
        DestroyClipOutput(output, allocator);
        DestroyClipMemory(memory, allocator);
    }
    void Evaluate(float time)
    {
        const ClipInput input{time};
        EvaluateClip(&clip, &input, memory, output);
    }
    float At(uint32_t index, float time)
    {
        const ClipInput input{time};
        return EvaluateClipAtIndex(&clip, &input, memory, index);
    }

    const Clip& clip;
    torvik::memory::TorvikAllocator allocator;
    ClipMemory* memory;
    ClipOutput* output;
};

// Three streamed curves keyed at 0, 0.1, ..., 0.9 (one frame each), two dense curves, two
// constants.
void BuildMixed(BuiltClip& built)
{
    std::vector<Segment> segments;
    for (int f = 0; f < 10; ++f)
        for (uint32_t c = 0; c < 3; ++c)
            segments.push_back({c, f * 0.1f, {0.0f, 0.0f, float(c + 1), float(f)}});
    built.SetStream(torvik_testing::EncodeStream(segments), 3);
    built.BakeDense(2, 4, 10.0f, 0.0f, [](uint32_t c, int32_t f) { return float(c * 100 + f); });
    built.SetConstants({7.0f, 8.0f});
}
} // namespace

TEST(ClipCurves, AClipOfConstantsCopiesOnlyTheRequestedCount)
{
    BuiltClip built;
    built.SetConstants({1.0f, 2.0f, 3.0f});
    Instance instance(built.clip, 2);
    instance.output->m_Values[2] = -5.0f;
    instance.Evaluate(0.3f);
    EXPECT_EQ(instance.output->m_Values[0], 1.0f);
    EXPECT_EQ(instance.output->m_Values[1], 2.0f);
    EXPECT_EQ(instance.output->m_Values[2], -5.0f) << "constants past the count are not written";
    EXPECT_EQ(instance.At(2, 0.3f), 3.0f);
}

TEST(ClipCurves, MemoryForStreamedAndDenseOnlyStillAnswersConstantsByIndex)
{
    BuiltClip built;
    BuildMixed(built);
    Instance instance(built.clip, 5);
    EXPECT_EQ(instance.memory->m_ConstantClipValueCount, 0u);
    instance.output->m_Values[5] = -1.0f;
    instance.Evaluate(0.25f);
    EXPECT_EQ(instance.output->m_Values[5], -1.0f);
    EXPECT_EQ(instance.At(6, 0.25f), 8.0f);
    // Streamed curve 1 at 0.25 is in the segment keyed at 0.2: 2·0.05 + 2.
    EXPECT_NEAR(instance.output->m_Values[1], 2.1f, 1e-5f);
    // Dense curve 1 between frames 2 and 3: 102.5.
    EXPECT_NEAR(instance.output->m_Values[4], 102.5f, 1e-4f);
    EXPECT_NEAR(instance.At(4, 0.25f), 102.5f, 1e-4f);
}

// The count asked for must cover the streamed and dense curves and stay within the clip's: the
// constants copied out are the rest, so a shorter count would wrap to billions of them and a
// longer one would copy past the clip's constants.
TEST(ClipCurves, MemoryIsRefusedForACountOutsideTheSampledAndAllCurves)
{
    BuiltClip built;
    BuildMixed(built); // 3 streamed, 2 dense, 2 constant curves
    struct Row
    {
        int32_t count;
        bool made;
        uint32_t constants;
    } rows[] = {{5, true, 0}, {6, true, 1}, {7, true, 2}, {4, false, 0}, {0, false, 0}, {8, false, 0}, {-1, false, 0}};
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    for (const Row& row : rows)
    {
        CapturedLog log;
        ClipMemory* memory = CreateClipMemory(&built.clip, row.count, allocator);
        if (row.made)
        {
            ASSERT_NE(memory, nullptr) << row.count;
            EXPECT_EQ(memory->m_ConstantClipValueCount, row.constants) << row.count;
            EXPECT_EQ(log.Entries(), 0u) << row.count << ": " << log.Text();
        }
        else
        {
            EXPECT_EQ(memory, nullptr) << row.count;
            EXPECT_TRUE(log.Contains("The clip memory is refused: " + std::to_string(row.count) + " curves"))
                << row.count << ": " << log.Text();
        }
        DestroyClipMemory(memory, allocator);
    }
}

TEST(ClipCurves, SeeksReadOnlyTheFramesTheyPass)
{
    BuiltClip built;
    BuildMixed(built);
    Instance instance(built.clip, 7);
    StreamedClipMemory& cache = instance.memory->m_StreamedClipCache;
    struct Row
    {
        float time;
        int framesRead;
    };
    // Frames at 0, 0.1, ..., 0.9: the 0.5 seek reads 6, the 0.7 one the two after them, the
    // repeat none, and 0.2 replays the first three from the start.
    const Row rows[] = {{0.5f, 6}, {0.7f, 2}, {0.7f, 0}, {0.2f, 3}};
    uint32_t offset = 0;
    for (const Row& row : rows)
    {
        const bool back = row.time < cache.time;
        instance.Evaluate(row.time);
        const int read = torvik_testing::FramesBetween(built.stream, back ? 0 : offset, cache.readByteOffset);
        EXPECT_EQ(read, row.framesRead) << row.time;
        EXPECT_EQ(cache.time, row.time);
        offset = cache.readByteOffset;
    }
}

TEST(ClipCurves, ACurveSampledBeforeItsFirstKeyKeepsItsCacheEntry)
{
    BuiltClip built;
    built.SetStream(torvik_testing::EncodeStream({{0, 1.0f, {0, 0, 1, 5}}, {1, 0.0f, {0, 0, 0, 2}}}), 2);
    StreamedClipMemory memory;
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    CreateStreamedClipMemory(built.clip.m_StreamedClip, memory, allocator);
    EXPECT_EQ(memory.time, -std::numeric_limits<float>::infinity());
    float out[2];
    SampleClip(built.clip.m_StreamedClip, memory, 0.5f, out);
    EXPECT_EQ(out[0], 0.0f) << "zeros after creation";
    EXPECT_EQ(out[1], 2.0f);
    SampleClip(built.clip.m_StreamedClip, memory, 1.5f, out);
    EXPECT_EQ(out[0], 5.5f);
    // Back before any frame: nothing is replayed and the old key is evaluated at the new time.
    EXPECT_EQ(SampleClipAtIndex(built.clip.m_StreamedClip, memory, 0, -1.0f), 3.0f);
    EXPECT_EQ(memory.readByteOffset, 0u);
    DestroyStreamedClipMemory(memory, allocator);
}

// Curve counts below, at and past a group of four, with every remainder, and long enough for
// the groups evaluated while later ones are fetched. The sampler's lanes do the nested form's
// operations in its order, so its values equal the segments' own evaluation exactly; a lane
// that reads a neighbour's coefficient or time, or a remainder left unwritten, shows at once.
TEST(ClipCurves, StreamedSamplingAgreesWithTheSegmentsForwardAndAfterBackwardSeeks)
{
    for (const uint32_t curves : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 17u, 23u, 64u})
    {
        std::mt19937 rng(curves);
        const std::vector<Segment> segments = torvik_testing::RandomSegments(rng, curves, 10.0f);
        std::vector<std::vector<Segment>> byCurve(curves);
        for (const Segment& s : segments)
            byCurve[s.curve].push_back(s);
        BuiltClip built;
        built.SetStream(torvik_testing::EncodeStream(segments), curves);
        Instance instance(built.clip, int32_t(curves));
        // One value past the last curve shows a write beyond the clip's curves.
        std::vector<float> out(curves + 1, -7.0f);
        StreamedClipMemory& cache = instance.memory->m_StreamedClipCache;
        // Every curve is keyed at 0; earlier times keep whatever key a seek left (tested above).
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        float time = 0.0f;
        int backward = 0;
        for (int i = 0; i < 1000; ++i)
        {
            // Mostly forward playback, with a jump back every tenth step and now and then a
            // jump far ahead, past the clip's end too.
            const float before = time;
            if (i % 10 == 9)
                time = time * unit(rng);
            else if (i % 50 == 24)
                time = 10.5f * unit(rng);
            else
                time += 0.05f * unit(rng);
            backward += time < before;
            SampleClip(built.clip.m_StreamedClip, cache, time, out.data());
            for (uint32_t c = 0; c < curves; ++c)
                ASSERT_EQ(out[c], torvik_testing::EvaluateSegments(byCurve[c], c, time))
                    << curves << " curves, time " << time << ", curve " << c;
            ASSERT_EQ(out[curves], -7.0f) << curves << " curves, time " << time;
            // The whole-clip evaluation writes the same values in its output.
            instance.Evaluate(time);
            for (uint32_t c = 0; c < curves; ++c)
                ASSERT_EQ(instance.output->m_Values[c], out[c]) << curves << " curves, time " << time;
        }
        EXPECT_GE(backward, 90) << curves << " curves";
    }
}

TEST(ClipCurves, TheReaderStopsAtTheEndOfAStreamWithoutTerminator)
{
    BuiltClip built;
    built.SetStream(torvik_testing::EncodeStream({{0, 0.0f, {0, 0, 1, 0}}, {0, 1.0f, {0, 0, 0, 4}}}, false), 1);
    ASSERT_TRUE(ValidateClip(built.clip));
    Instance instance(built.clip, 1);
    instance.Evaluate(50.0f);
    EXPECT_EQ(instance.output->m_Values[0], 4.0f);
    EXPECT_EQ(instance.memory->m_StreamedClipCache.readByteOffset, built.stream.size() * 4);
    instance.Evaluate(60.0f);
    EXPECT_EQ(instance.output->m_Values[0], 4.0f);
}

TEST(ClipCurves, DenseSamplingAtTheEdges)
{
    const float rate = 10.0f, begin = 2.0f;
    struct Row
    {
        const char* name;
        int32_t frames;
        float time;
        float expected; // curve 0, frame f holds 10 + f · f
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {"one frame at any time", 1, 7.0f, 10.0f},
        {"one frame before the start", 1, -3.0f, 10.0f},
        {"half a frame past the last clamps to it", 4, begin + 3.5f / rate, 19.0f},
        {"between frames 1 and 2", 4, begin + 1.25f / rate, 11.0f + 3.0f * 0.25f},
        {"a quarter frame early extrapolates", 4, begin - 0.25f / rate, 10.0f + 1.0f * -0.25f},
        {"one and a half frames early gives frame 0", 4, begin - 1.5f / rate, 10.0f},
        {"long before the start gives frame 0", 4, -1e30f, 10.0f},
        {"long after the end gives the last frame", 4, 1e30f, 19.0f},
        {"a time that is not a number gives frame 0", 4, nan, 10.0f},
        {"an infinite time gives frame 0", 4, inf, 10.0f},
    };
    for (const Row& row : rows)
    {
        BuiltClip built;
        built.BakeDense(2, row.frames, rate, begin, [](uint32_t c, int32_t f) { return 10.0f + f * f + c * 100; });
        float out[2];
        SampleClip(built.clip.m_DenseClip, row.time, out);
        EXPECT_NEAR(out[0], row.expected, 1e-4f) << row.name;
        EXPECT_NEAR(SampleClipAtIndex(built.clip.m_DenseClip, 1, row.time), row.expected + 100.0f, 1e-3f) << row.name;
    }
}

// The frame pair and blend are modff's split of the frame position, clamped at both ends: the
// times inside the frames take a shorter road than those outside, and both must give modff's
// parts to the bit, the sign of a zero fraction included (a negative whole frame gives -0).
TEST(ClipCurves, DenseFramesAndBlendAreTheSplitOfTheFramePosition)
{
    const int32_t frames = 7;
    BuiltClip built;
    built.BakeDense(1, frames, 1.0f, 0.0f, [](uint32_t, int32_t f) { return float(f); });
    const DenseClip& dense = built.clip.m_DenseClip;
    std::vector<float> positions = {-0.0f, 0.0f, -1.0f, -2.0f, -3.0f, -1.5f, -0.25f, -2.5f,    5.0f,
                                    6.0f,  6.5f, 7.0f,  7.25f, 8.0f,  1e9f,  -1e9f,  3.0e-39f, -3.0e-39f};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> anyPosition(-4.0f, float(frames) + 2.0f);
    for (int i = 0; i < 2000; ++i)
        positions.push_back(anyPosition(rng));
    for (float x : positions)
    {
        float whole;
        const float fraction = std::modf(x, &whole);
        const int32_t i = int32_t(std::clamp(whole, -2.0f, float(frames)));
        const int32_t left = std::clamp(i, 0, frames - 1), right = std::clamp(i + 1, 0, frames - 1);
        const float *l, *r;
        float blend;
        PrepareBlendValues(dense, x, l, r, blend);
        EXPECT_EQ(l, built.samples.data() + left) << x;
        EXPECT_EQ(r, built.samples.data() + right) << x;
        EXPECT_EQ(blend, fraction) << x;
        EXPECT_EQ(std::signbit(blend), std::signbit(fraction)) << x;
    }
}

TEST(ClipCurves, DamperSteps)
{
    struct Row
    {
        float dampTime, start, target, dt, expected;
    };
    const Row rows[] = {{0.0f, 1.0f, 5.0f, 0.1f, 5.0f},
                        {-1.0f, 1.0f, 5.0f, 0.1f, 5.0f},
                        {0.1f, 1.0f, 5.0f, 0.1f, 3.0f},
                        {0.1f, 1.0f, 5.0f, -0.1f, 3.0f},
                        {0.3f, 0.0f, 4.0f, 0.1f, 1.0f}};
    for (const Row& row : rows)
    {
        torvik::dynamics::ScalDamp damp{row.dampTime, row.start};
        damp.Evaluate(row.target, row.dt);
        EXPECT_NEAR(damp.m_Value, row.expected, 1e-6f) << row.dampTime << " " << row.dt;
    }
}

TEST(ClipCurves, EmptyOutputsAndNullRecords)
{
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    ClipOutput* output = CreateClipOutput(0, allocator);
    EXPECT_EQ(output->m_Values, nullptr);
    DestroyClipOutput(output, allocator);
    DestroyClipOutput(nullptr, allocator);
    DestroyClipMemory(nullptr, allocator);
    BuiltClip empty;
    ClipMemory* memory = CreateClipMemory(&empty.clip, 0, allocator);
    EXPECT_EQ(memory->m_StreamedClipCache.caches, nullptr);
    DestroyClipMemory(memory, allocator);
}

TEST(ClipCurves, ValidationNamesTheFirstFault)
{
    using torvik_testing::Malformation;
    struct Row
    {
        const char* name;
        std::function<void(BuiltClip&)> change;
        const char* fault; // null: valid
    };
    const auto malform = [](Malformation m) { return [m](BuiltClip& b) { torvik_testing::Malform(b, m); }; };
    const auto setTime = [](size_t word, float t)
    { return [word, t](BuiltClip& b) { std::memcpy(&b.stream[word], &t, sizeof(t)); }; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {"a clip built in code", [](BuiltClip&) {}, nullptr},
        {"no terminator", malform(Malformation::kNoTerminator), nullptr},
        {"curve index S", malform(Malformation::kCurveIndexPastCount),
         "a streamed key names a curve the clip does not have"},
        {"key count past the end", malform(Malformation::kKeyCountPastEnd),
         "a streamed frame's keys run past the end of the data"},
        {"half a frame header", [](BuiltClip& b) { b.clip.m_StreamedClip.dataSize += 1, b.stream.push_back(0); },
         "a streamed frame runs past the end of the data"},
        {"a time that is not a number", setTime(0, nan), "a streamed frame's time is not a number"},
        {"times that go back", setTime(17, -1.0f), "the streamed frames' times do not ascend"},
        {"F = 0", malform(Malformation::kNoDenseFrames), "the dense curves have no frame"},
        {"a short sample array", malform(Malformation::kShortSampleArray),
         "the dense sample array does not hold a value per frame and curve"},
        {"a zero sample rate", [](BuiltClip& b) { b.clip.m_DenseClip.m_SampleRate = 0.0f; },
         "the dense sample rate is not a positive number"},
        {"an infinite sample rate",
         [](BuiltClip& b) { b.clip.m_DenseClip.m_SampleRate = std::numeric_limits<float>::infinity(); },
         "the dense sample rate is not a positive number"},
        {"constants without values", [](BuiltClip& b) { b.clip.m_ConstantClip.data.Set(nullptr); },
         "the constant curves have no values"},
        {"dense curves with a size but no samples", [](BuiltClip& b) { b.clip.m_DenseClip.m_SampleArray.Set(nullptr); },
         "the dense curves have no samples"},
        {"a streamed size but no data", [](BuiltClip& b) { b.clip.m_StreamedClip.data.Set(nullptr); },
         "the streamed curves have a size but no data"},
        // A loaded clip named 117 million streamed curves over a few bytes: 2.3 GB of cache.
        {"streamed curves past the limit",
         [](BuiltClip& b) { b.clip.m_StreamedClip.curveCount = kMaxClipCurveCount - 3; },
         "the clip has too many curves"},
        {"curves up to the limit", [](BuiltClip& b) { b.clip.m_StreamedClip.curveCount = kMaxClipCurveCount - 4; },
         nullptr},
    };
    for (const Row& row : rows)
    {
        BuiltClip built;
        BuildMixed(built);
        row.change(built);
        const char* fault = FindClipFault(built.clip);
        CapturedLog log;
        const bool valid = ValidateClip(built.clip);
        if (row.fault == nullptr)
        {
            EXPECT_EQ(fault, nullptr) << row.name << ": " << fault;
            EXPECT_TRUE(valid) << row.name;
            EXPECT_EQ(log.Entries(), 0u) << row.name;
        }
        else
        {
            EXPECT_STREQ(fault, row.fault) << row.name;
            EXPECT_FALSE(valid) << row.name;
            EXPECT_TRUE(log.Contains(row.fault)) << row.name << ": " << log.Text();
        }
    }
}

// A clip built in code whose curve counts have nothing behind them: loading refuses it, and
// evaluating it anyway reads nothing (the sanitizers watch) and gives zero for the missing part
// while the parts that have data still evaluate.
TEST(ClipCurves, CutShortClipsEvaluateTheMissingPartAsZero)
{
    struct Row
    {
        const char* name;
        std::function<void(BuiltClip&)> cut;
        uint32_t first, last; // the curves that read as zero, [first, last)
    };
    const Row rows[] = {
        {"dense curves without frames or samples",
         [](BuiltClip& b)
         {
             b.clip.m_DenseClip.m_FrameCount = 0;
             b.clip.m_DenseClip.m_SampleArraySize = 0;
             b.clip.m_DenseClip.m_SampleArray.Set(nullptr);
         },
         3, 5},
        {"F = 0", [](BuiltClip& b) { torvik_testing::Malform(b, torvik_testing::Malformation::kNoDenseFrames); }, 3, 5},
        {"dense curves with a size but no samples", [](BuiltClip& b) { b.clip.m_DenseClip.m_SampleArray.Set(nullptr); },
         3, 5},
        {"a short sample array",
         [](BuiltClip& b) { torvik_testing::Malform(b, torvik_testing::Malformation::kShortSampleArray); }, 3, 5},
        {"a streamed size but no data", [](BuiltClip& b) { b.clip.m_StreamedClip.data.Set(nullptr); }, 0, 3},
        {"constants without values", [](BuiltClip& b) { b.clip.m_ConstantClip.data.Set(nullptr); }, 5, 7},
    };
    BuiltClip whole;
    BuildMixed(whole);
    Instance reference(whole.clip, 7);
    reference.Evaluate(0.25f);
    for (const Row& row : rows)
    {
        BuiltClip built;
        BuildMixed(built);
        row.cut(built);
        ASSERT_NE(FindClipFault(built.clip), nullptr) << row.name << " must be refused at load";
        Instance instance(built.clip, 7);
        for (uint32_t i = 0; i < 7; ++i)
            instance.output->m_Values[i] = -9.0f;
        instance.Evaluate(0.25f);
        for (uint32_t i = 0; i < 7; ++i)
        {
            const bool cut = i >= row.first && i < row.last;
            const float expected = cut ? 0.0f : reference.output->m_Values[i];
            EXPECT_EQ(instance.output->m_Values[i], expected) << row.name << ", curve " << i;
            EXPECT_EQ(instance.At(i, 0.25f), expected) << row.name << ", curve " << i << " by index";
        }
    }
}
} // namespace CurveDataTests
