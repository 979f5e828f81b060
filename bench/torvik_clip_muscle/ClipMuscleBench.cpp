// A humanoid clip's frame: GetHumanPose's gather of the 155 channels against a raw gather of 155
// floats through the same index table, EvaluateClipMuscle on a clip that animates every channel
// (and the whole frame with sampling), and ValuesFromClip over 500 bound values against a plain
// indexed copy loop.
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/animation/avatar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using namespace torvik::animation;
using torvik_testing::GenericClipBuilder;
using torvik_testing::MuscleClipBuilder;
using torvik_testing::MusclePlayer;

// Every channel animated by a dense curve; quaternion w channels near 1.
void BuildFullClip(MuscleClipBuilder& b)
{
    for (int32_t k = 0; k < kClipMuscleChannelCount; ++k)
    {
        const std::string name = GetMuscleClipChannelName(k);
        const bool w = name.size() > 2 && name.compare(name.size() - 2, 2, ".w") == 0 && k < kMuscleChannel;
        const float phase = 0.1f * float(k);
        b.Channel(name, [w, phase](float t) { return w ? 1.0f : 0.2f * std::sin(6.2831853f * t + phase); });
    }
    b.Build();
}

void BM_GetHumanPose(benchmark::State& state)
{
    MuscleClipBuilder b;
    BuildFullClip(b);
    const std::vector<float> values = b.Sample(0.37f);
    torvik::human::HumanPose pose;
    for (auto _ : state)
    {
        GetHumanPose(*b.constant, values.data(), pose);
        benchmark::DoNotOptimize(pose);
    }
}
BENCHMARK(BM_GetHumanPose);

// The baseline: the same 155 values through the same table into a flat array.
void BM_RawGather155(benchmark::State& state)
{
    MuscleClipBuilder b;
    BuildFullClip(b);
    const std::vector<float> values = b.Sample(0.37f);
    const int32_t* index = b.constant->m_IndexArray;
    float out[kClipMuscleChannelCount];
    for (auto _ : state)
    {
        for (int32_t k = 0; k < kClipMuscleChannelCount; ++k)
            out[k] = index[k] != -1 ? values[size_t(index[k])] : 0.0f;
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawGather155);

// EvaluateClipMuscle alone, on sampled values, per frame of a looping clip.
void BM_EvaluateClipMuscle(benchmark::State& state)
{
    MuscleClipBuilder b;
    BuildFullClip(b);
    MusclePlayer player(*b.constant);
    const std::vector<float> values = b.Sample(0.37f);
    const ClipMuscleInput input{0.37f, 0.35f, 3, 0.8f, 1.0f, false, 0.0f};
    for (auto _ : state)
    {
        EvaluateClipMuscle(*b.constant, input, values.data(), player.motion, player.pose, *player.memory);
        benchmark::DoNotOptimize(player.pose);
    }
}
BENCHMARK(BM_EvaluateClipMuscle);

// The clip playable's whole frame: clip time, previous transforms, sampling, evaluation.
void BM_MuscleClipFrame(benchmark::State& state)
{
    MuscleClipBuilder b;
    BuildFullClip(b);
    MusclePlayer player(*b.constant);
    float time = 0.0f;
    for (auto _ : state)
    {
        const float previous = time;
        time += 1.0f / 60.0f;
        player.Step(previous, time, false, 3, 0.8f);
        benchmark::DoNotOptimize(player.pose);
    }
}
BENCHMARK(BM_MuscleClipFrame);

// 500 values: 100 positions, 100 quaternions, 100 scales and 200 floats.
struct GenericSet
{
    GenericSet() : allocator(kMemAnimation)
    {
        const auto c = [](float v) { return [v](float) { return v; }; };
        for (int i = 0; i < 100; ++i)
        {
            builder.Position({c(float(i)), c(1.0f), c(2.0f)});
            builder.Quaternion({c(0.0f), c(0.0f), c(0.0f), c(1.0f)});
            builder.Scale({c(1.0f), c(1.0f), c(1.0f)});
            builder.Float(c(float(i)));
            builder.Float(c(float(-i)));
        }
        builder.Build();
        defaults = torvik::CreateValueArray(&builder.layout, allocator);
        out = torvik::CreateValueArray(&builder.layout, allocator);
        mask = torvik::CreateValueArrayMask(&builder.layout, allocator);
        values = builder.curves.Sample(0.0f);
        output.m_Values = values.data();
    }
    ~GenericSet()
    {
        torvik::DestroyValueArray(defaults, allocator);
        torvik::DestroyValueArray(out, allocator);
        torvik::DestroyValueArrayMask(mask, allocator);
    }
    GenericClipBuilder builder;
    torvik::memory::TorvikAllocator allocator;
    torvik::ValueArray* defaults;
    torvik::ValueArray* out;
    torvik::ValueArrayMask* mask;
    std::vector<float> values;
    ClipOutput output;
};

void BM_ValuesFromClip500(benchmark::State& state)
{
    GenericSet g;
    for (auto _ : state)
    {
        ValuesFromClip(*g.defaults, *g.builder.curves.constant, g.output, g.builder.bindings, 4, *g.out, *g.mask,
                       false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValuesFromClip500);

// The baseline: each value's components copied through its first curve index, no defaults,
// no flags.
void BM_IndexedCopy500(benchmark::State& state)
{
    GenericSet g;
    const ClipBindings& b = g.builder.bindings;
    torvik::ValueArray& out = *g.out;
    const float* c = g.values.data();
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < out.m_PositionCount; ++i)
        {
            const int32_t k = b.m_PositionIndex[i];
            out.m_PositionValues[i] = math::float4(c[k], c[k + 1], c[k + 2], 0.0f);
        }
        for (uint32_t i = 0; i < out.m_QuaternionCount; ++i)
            out.m_QuaternionValues[i] = math::float4::load(c + b.m_QuaternionIndex[i]);
        for (uint32_t i = 0; i < out.m_ScaleCount; ++i)
        {
            const int32_t k = b.m_ScaleIndex[i];
            out.m_ScaleValues[i] = math::float4(c[k], c[k + 1], c[k + 2], 1.0f);
        }
        for (uint32_t i = 0; i < out.m_FloatCount; ++i)
            out.m_FloatValues[i] = c[b.m_FloatIndex[i]];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IndexedCopy500);
} // namespace
