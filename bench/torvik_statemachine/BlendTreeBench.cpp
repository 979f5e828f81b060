// A 2D freeform cartesian blend tree of 9 clips, evaluated through the runtime, against a plain
// loop that computes the same 9 gradient-band weights over all pairs and writes them out.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include "bench/torvik_statemachine/BruteForceWeights.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace BlendTreeBench
{
namespace a = torvik::animation;

using TorvikBench::kPoints;

// Times evaluating a tree of nine leaves through the runtime, and computing nine weights for the
// same grid by brute force. The tree reads its two parameters by id from a value array, which each
// iteration refills before the call. Both loops step through the same eight points in the same
// order. The tree, values, output and workspace are allocated once, outside the timed loop.
void BM_EvaluateBlendTree2dFreeform9(benchmark::State& state)
{
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    torvik_testing::BlendNodeSpec root;
    root.type = a::kBlend2dFreeformCartesian;
    root.x = 1;
    root.y = 2;
    root.positions = TorvikBench::GridPositions();
    std::vector<torvik_testing::BlendNodeSpec> nodes = {root};
    for (uint32_t i = 0; i < 9; ++i)
    {
        // nodes holds a copy of root, so children have to be added to nodes[0]; going through the
        // index also stays valid when push_back moves the storage. Leaf i becomes node i + 1.
        nodes[0].children.push_back(i + 1);
        nodes.push_back(torvik_testing::LeafSpec(i));
    }
    a::BlendTreeConstant* tree = torvik_testing::BlendTreeBuilder::Tree(nodes, allocator);
    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, 2, allocator);
    // These ids must equal root.x and root.y, which is how the tree refers to its parameters.
    layout->m_ValueArray[0].m_ID = 1;
    layout->m_ValueArray[1].m_ID = 2;
    torvik::ValueArray* values = torvik::CreateValueArray(layout, allocator);
    a::BlendTreeInput input{layout, values};
    a::BlendTreeOutput* output = a::CreateBlendTreeOutput(tree->m_NodeCount, allocator);
    a::BlendTreeWorkspace* workspace = a::CreateBlendTreeWorkspace(tree->m_NodeCount, allocator);
    uint32_t step = 0;
    for (auto _ : state)
    {
        // The mask wraps the counter over the eight points, so step 9 uses point 1. It works
        // because eight is a power of two.
        values->m_FloatValues[0] = kPoints[step & 7][0];
        values->m_FloatValues[1] = kPoints[step & 7][1];
        ++step;
        a::EvaluateBlendTree(*tree, input, *output, *workspace, nullptr);
        benchmark::DoNotOptimize(output->m_Entries);
        benchmark::ClobberMemory();
    }
    a::DestroyBlendTreeWorkspace(workspace, allocator);
    a::DestroyBlendTreeOutput(output, allocator);
    // The values were created from the layout, so they are destroyed before it.
    torvik::DestroyValueArray(values, allocator);
    torvik::DestroyValueArrayConstant(layout, allocator);
    a::DestroyBlendTreeConstant(tree, allocator);
}
BENCHMARK(BM_EvaluateBlendTree2dFreeform9);

void BM_BruteForceWeights9(benchmark::State& state)
{
    float out[9];
    uint32_t step = 0;
    for (auto _ : state)
    {
        TorvikBench::BruteForceWeights(TorvikBench::kGrid, kPoints[step & 7][0], kPoints[step & 7][1], out);
        ++step;
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BruteForceWeights9);
} // namespace BlendTreeBench
