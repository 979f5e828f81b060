#pragma once
// Eigen's quaternion product rate, the baseline of the rows that are counted in quaternion
// products and rotations: 100 dependent products per iteration.
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

inline void RunEigenQuaternionProduct100(benchmark::State& state)
{
    Eigen::Quaternionf q(0.9f, 0.1f, 0.2f, 0.3f), r(0.8f, -0.2f, 0.1f, 0.4f);
    q.normalize();
    r.normalize();
    for (auto _ : state)
    {
        Eigen::Quaternionf x = q;
        for (int i = 0; i < 100; ++i)
            x = x * r;
        benchmark::DoNotOptimize(x);
    }
}
