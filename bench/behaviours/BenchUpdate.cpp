#include "bench/behaviours/BenchUpdate.h"

namespace BehavioursBench
{
void BenchUpdateBase::Update()
{
    ++frames;
}
template<int Key>
void BenchUpdate<Key>::Update()
{
    ++frames;
}
template struct BenchUpdate<0>;
template struct BenchUpdate<1>;
template struct BenchUpdate<2>;
template struct BenchUpdate<3>;
} // namespace BehavioursBench
