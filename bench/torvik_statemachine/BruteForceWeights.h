#pragma once
// The baseline both benchmarks compare against: gradient-band weights of a 2D freeform
// cartesian tree computed over all pairs, normalised.
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace TorvikBench
{
// The children of the benchmarks' tree on a 3 x 3 grid.
inline const Vector2f kGrid[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
inline std::vector<Vector2f> GridPositions()
{
    return std::vector<Vector2f>(std::begin(kGrid), std::end(kGrid));
}

// Points the parameters move through, so neither side sees one input only.
inline const float kPoints[8][2] = {{0.3f, 0.2f},  {-0.7f, 0.4f}, {0.9f, -0.9f},  {0.0f, 0.0f},
                                    {-0.2f, 0.8f}, {0.5f, 0.5f},  {-1.0f, -0.3f}, {0.1f, -0.6f}};

template<size_t N>
void BruteForceWeights(const Vector2f (&c)[N], float x, float y, float (&out)[N])
{
    float weights[N];
    float sum = 0.0f;
    for (size_t i = 0; i < N; ++i)
    {
        float h = 1.0f;
        for (size_t j = 0; j < N; ++j)
        {
            if (j == i)
                continue;
            const float vx = c[j].x - c[i].x, vy = c[j].y - c[i].y;
            h = std::min(h, 1.0f - ((x - c[i].x) * vx + (y - c[i].y) * vy) / (vx * vx + vy * vy));
        }
        weights[i] = std::max(0.0f, h);
        sum += weights[i];
    }
    for (size_t i = 0; i < N; ++i)
        out[i] = weights[i] / sum;
}
} // namespace TorvikBench
