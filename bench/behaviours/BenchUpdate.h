#pragma once
// The scripted classes of the update benchmarks, one per execution-order key. Each overrides
// Update in another translation unit, so the virtual loop that is the baseline makes a real
// indirect call per object, as the engine's binding does, instead of an inlined increment.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace BehavioursBench
{
struct BenchUpdateBase : OrvaneEngine::MonoBehaviour
{
    virtual void Update();
    int frames = 0;
};
template<int Key>
struct BenchUpdate : BenchUpdateBase
{
    void Update() override;
};
extern template struct BenchUpdate<0>;
extern template struct BenchUpdate<1>;
extern template struct BenchUpdate<2>;
extern template struct BenchUpdate<3>;
} // namespace BehavioursBench
