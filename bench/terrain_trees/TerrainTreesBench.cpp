// The tree hot paths beside the plain work they are measured by: one wind step (transitions, the
// curve samples and the shader table) beside a loop that only samples the same curves at the same
// strength; and the binary partition of 100,000 legacy trees, reported on its own.
#include "Runtime/Terrain/SpeedTreeWind.h"
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
// The 37 curves a step samples: 10 oscillation curves and 27 others.
int CurvesOf(SpeedTreeWind::SParams& p, float* curves[37])
{
    int n = 0;
    for (auto& curve : p.m_afOscillation)
        curves[n++] = curve;
    curves[n++] = p.m_afGlobalDistance;
    curves[n++] = p.m_afGlobalDirectionAdherence;
    for (auto& level : p.m_sBranch)
    {
        curves[n++] = level.m_afDistance;
        curves[n++] = level.m_afDirectionAdherence;
        curves[n++] = level.m_afWhip;
    }
    for (auto& group : p.m_sLeaf)
    {
        curves[n++] = group.m_afRippleDistance;
        curves[n++] = group.m_afTumbleFlip;
        curves[n++] = group.m_afTumbleTwist;
        curves[n++] = group.m_afTumbleDirectionAdherence;
        curves[n++] = group.m_afTwitchThrow;
    }
    curves[n++] = p.m_afFrondRippleDistance;
    return n;
}

SpeedTreeWind MakeWind()
{
    SpeedTreeWind wind;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float* curves[37];
    const int n = CurvesOf(wind.m_sParams, curves);
    for (int c = 0; c < n; ++c)
        for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
            curves[c][k] = 0.1f + unit(random);
    wind.m_fMaxBranchLevel1Length = 2.0f;
    return wind;
}

// Every step is inside a transition: a new request every 64 steps.
void BM_WindAdvance(benchmark::State& state)
{
    SpeedTreeWind wind = MakeWind();
    double time = 0.0;
    int step = 0;
    for (auto _ : state)
    {
        if ((step++ & 63) == 0)
        {
            const float a = 0.1f * float(step >> 6);
            wind.SetDirectionAndStrength(
                Vector4f(std::cos(a), 0.0f, std::sin(a), 0.3f + 0.5f * std::fabs(std::sin(a))));
        }
        time += 1.0 / 60.0;
        wind.Advance(true, time);
        benchmark::DoNotOptimize(wind.GetShaderTable());
    }
}
BENCHMARK(BM_WindAdvance);

// The curves a step samples (10 oscillation curves and 27 others) at a strength that moves the same
// way, into a plain array.
void BM_WindAdvanceBaseline(benchmark::State& state)
{
    SpeedTreeWind wind = MakeWind();
    float* curves[37];
    const int n = CurvesOf(wind.m_sParams, curves);
    float out[37];
    int step = 0;
    for (auto _ : state)
    {
        const float w = 0.3f + 0.5f * std::fabs(std::sin(0.1f * float(step++ >> 6)));
        const float x = 9.0f * w;
        const int i = static_cast<int>(x);
        const float f = x - float(i);
        for (int c = 0; c < n; ++c)
            out[c] = curves[c][i] * (1.0f - f) + curves[c][i + 1] * f;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WindAdvanceBaseline);

void BM_TreeBinaryTreeBuild(benchmark::State& state)
{
    TreeBinaryTreeBuilder::Prototypes prototypes;
    prototypes.push_back(std::make_unique<TreeDatabase::Prototype>());
    prototypes.back()->kind = TreeDatabase::Prototype::kMeshTree;
    prototypes.back()->bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    dynamic_array<TreeInstance> trees;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 100000; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f(unit(random), 0.0f, unit(random));
        tree.widthScale = tree.heightScale = 0.5f + unit(random);
        trees.push_back(tree);
    }
    for (auto _ : state)
    {
        auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, Vector3f(0, 0, 0), Vector3f(2000, 100, 2000), 500);
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_TreeBinaryTreeBuild)->Unit(benchmark::kMillisecond);
} // namespace
