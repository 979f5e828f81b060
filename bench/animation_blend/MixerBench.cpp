// The mixer and the layer mixer blending K inputs of V float values each, every input a node that
// writes its prepared values, against the memory-bandwidth floor: one fused loop that sums the
// same K weighted arrays into the output.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableEvaluation.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace AnimationBlendBench
{
namespace a = torvik::animation;

// An input: its values, all written.
class PreparedValues : public AnimationPlayable
{
public:
    // Only the pointer is kept, so the array must outlive the node. Blend owns the arrays and
    // destroys them after the graph.
    explicit PreparedValues(const torvik::ValueArray* values) : m_Values(values) {}
    void ProcessAnimation(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput&,
                          AnimationPlayableEvaluationOutput& output) override
    {
        // This copy runs for each input on every evaluation, so the graph rows pay for it, while
        // the fused loop reads the prepared arrays in place.
        torvik::ValueArrayCopy(m_Values, output.m_NodeState->m_Values);
        // The mask is set for the whole node state, so no value of this input counts as unwritten
        // when the mixer combines it.
        torvik::SetValueMask(output.m_NodeState->m_ValuesMask, true);
    }

private:
    const torvik::ValueArray* m_Values;
};

// Holds all that one row needs: the layout, the defaults, the output state, the graph and the raw
// arrays with their weights. The graph rows and the fused loop build it the same way, so they work
// on equal data.
struct Blend
{
    Blend(int inputs, int values, bool layers) : heap(kMemAnimation)
    {
        // The layout comes first because the defaults, the output state and every input array are
        // created from it.
        layout = torvik::CreateValueArrayConstant(torvik::kFloatType, uint32_t(values), heap);
        defaults = torvik::CreateValueArray(layout, heap);
        constant.m_ValuesConstant = layout;
        constant.m_DefaultValues = defaults;
        state = a::CreateAnimationNodeState(*layout, false, false, false, heap);
        if (layers)
            root = AnimationPlayable::Create<AnimationLayerMixerPlayable>(heap);
        else
            root = AnimationPlayable::Create<AnimationMixerPlayable>(heap);
        for (int k = 0; k < inputs; ++k)
        {
            torvik::ValueArray* v = torvik::CreateValueArray(layout, heap);
            // Values differ by input and by index: input 1 at index 500 holds 2 + 0.5 = 2.5.
            for (int i = 0; i < values; ++i)
                v->m_FloatValues.Get()[i] = float(k + 1) + float(i) * 0.001f;
            inputValues.push_back(v);
            // The weights add up to 0.9 whatever the input count (four inputs get 0.225 each),
            // which leaves 0.1 for the defaults.
            weights.push_back(0.9f / float(inputs));
            Playable::Connect(AnimationPlayable::Create<PreparedValues>(heap, v), root, 0, -1);
            // The weight is addressed by index k, so inputs have to be connected in the order of
            // their arrays and weights.
            root->SetInputWeight(k, weights.back());
        }
        // Runs once the graph is complete, since the recursive walk can reach only connected
        // nodes.
        root->AnimationPlayableAllocateRecursive(&constant);
    }
    ~Blend()
    {
        // Teardown goes from users to what they use: node resources, nodes, the input arrays the
        // nodes point to, then state and defaults, with the layout last.
        root->DeallocateResourcesRecursive();
        root->DestroyRecursive(heap);
        for (torvik::ValueArray* v : inputValues)
            torvik::DestroyValueArray(v, heap);
        a::DestroyAnimationNodeState(state, heap);
        torvik::DestroyValueArray(defaults, heap);
        torvik::DestroyValueArrayConstant(layout, heap);
    }

    // Declared first, so it is constructed before and destroyed after the other members; the
    // destructor body still needs it for each release.
    torvik::memory::TorvikAllocator heap;
    torvik::ValueArrayConstant* layout = nullptr;
    torvik::ValueArray* defaults = nullptr;
    AnimationPlayableEvaluationConstant constant;
    a::AnimationNodeState* state = nullptr;
    AnimationPlayable* root = nullptr;
    std::vector<torvik::ValueArray*> inputValues;
    std::vector<float> weights;
};

void Graph(benchmark::State& run, bool layers)
{
    Blend blend(int(run.range(0)), int(run.range(1)), layers);
    AnimationPlayableEvaluationInput input;
    AnimationPlayableEvaluationOutput output{blend.state};
    for (auto _ : run)
    {
        blend.root->ProcessAnimation(blend.constant, input, output);
        benchmark::DoNotOptimize(blend.state->m_Values->m_FloatValues.Get()[0]);
    }
}

void BM_Mixer(benchmark::State& run)
{
    Graph(run, false);
}

void BM_LayerMixer(benchmark::State& run)
{
    Graph(run, true);
}

// The floor: out = sum of w_k x in_k, with the defaults filling the remaining weight.
void BM_FusedWeightedSum(benchmark::State& run)
{
    Blend blend(int(run.range(0)), int(run.range(1)), false);
    const int values = int(run.range(1));
    float* out = blend.state->m_Values->m_FloatValues.Get();
    const float* defaults = blend.defaults->m_FloatValues.Get();
    for (auto _ : run)
    {
        // The total is summed again in each iteration, so its small cost is part of the measured
        // floor.
        float total = 0.0f;
        for (float w : blend.weights)
            total += w;
        for (int i = 0; i < values; ++i)
        {
            // With two inputs and i = 0 this gives 0.1 x default + 0.45 x 1 + 0.45 x 2, that is
            // 1.35 plus the default's share.
            float sum = (1.0f - total) * defaults[i];
            for (size_t k = 0; k < blend.inputValues.size(); ++k)
                sum += blend.weights[k] * blend.inputValues[k]->m_FloatValues.Get()[i];
            out[i] = sum;
        }
        benchmark::DoNotOptimize(out[0]);
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int k : {2, 4, 8})
        for (int v : {100, 1000})
            b->Args({k, v});
}

BENCHMARK(BM_Mixer)->Apply(Sizes);
BENCHMARK(BM_LayerMixer)->Apply(Sizes);
BENCHMARK(BM_FusedWeightedSum)->Apply(Sizes);
} // namespace AnimationBlendBench
