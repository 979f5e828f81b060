// Realtime GI inputs: one bounce gathered over 64 systems' form factors by the kit against
// Eigen's row-major sparse matrix of the same form factors times the same radiosity; 10,000
// input points lit by 8 lights (4 point, 2 spot, 2 directional) through the kit's light
// function, its lights prepared once a tick, against a plain loop over the same lights with
// their checks and cone cosines done once outside it.
#include "Platform/GI/KitData.h"
#include "Platform/GI/Lights.h"
#include "Platform/GI/Systems.h"

#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int kSystems = 64;
constexpr int kClusters = 256;
// One iteration of either gather covers 64 * 256 * 24 = 393,216 form factors, the number both
// report as items.
constexpr int kFormFactorsPerCluster = 24;

// Holds the same random scene in two layouts, one for each side of the comparison. The four
// vectors run in parallel and are indexed by system.
struct BounceScene
{
    std::vector<std::vector<Enlighten::FormFactor>> formFactors;
    // Interleaved as red, green, blue per cluster, while radiosityColumns keeps one column per
    // channel, stored column after column as Eigen does by default.
    std::vector<std::vector<float>> radiosity;
    std::vector<Eigen::SparseMatrix<float, Eigen::RowMajor>> matrices;
    std::vector<Eigen::Matrix<float, Eigen::Dynamic, 3>> radiosityColumns;

    BounceScene()
    {
        std::mt19937 random(195);
        // Both ends of the integer range are included, hence kClusters - 1. An index of 256 would
        // read past the radiosity of the last cluster.
        std::uniform_int_distribution<uint32_t> cluster(0, kClusters - 1);
        // Each weight is below 1 / 24, so the 24 weights a cluster receives add up to less than 1
        // and a bounce cannot gain energy.
        std::uniform_real_distribution<float> weight(0.0f, 1.0f / kFormFactorsPerCluster);
        for (int s = 0; s < kSystems; ++s)
        {
            // The kit's form factors are sorted by receiving cluster, as the precompute writes them.
            std::vector<Enlighten::FormFactor> factors;
            // The outer loop runs over the receiving cluster, which is what produces the sorted
            // order.
            for (uint32_t to = 0; to < kClusters; ++to)
                for (int f = 0; f < kFormFactorsPerCluster; ++f)
                    factors.push_back({cluster(random), to, weight(random)});
            std::vector<float> light(size_t{kClusters} * 3);
            for (float& v : light)
                v = weight(random) * 40.0f;
            std::vector<Eigen::Triplet<float>> triplets;
            // The receiving cluster is the row and the sending cluster the column, so row i of the
            // product is the light gathered by cluster i.
            for (const Enlighten::FormFactor& f : factors)
                triplets.emplace_back(static_cast<int>(f.to), static_cast<int>(f.from), f.weight);
            Eigen::SparseMatrix<float, Eigen::RowMajor> matrix(kClusters, kClusters);
            // Setting from triplets adds up entries with the same row and column. When a cluster
            // draws the same sender twice, the matrix stores one coefficient with the summed
            // weight, so it can hold fewer than 256 * 24 entries for the same result up to
            // rounding.
            matrix.setFromTriplets(triplets.begin(), triplets.end());
            Eigen::Matrix<float, Eigen::Dynamic, 3> columns(kClusters, 3);
            for (int i = 0; i < kClusters; ++i)
                for (int k = 0; k < 3; ++k)
                    columns(i, k) = light[size_t(i) * 3 + size_t(k)];
            // The moves come last because the matrix and the columns are built from factors and
            // light, which are left without usable contents afterwards.
            formFactors.push_back(std::move(factors));
            radiosity.push_back(std::move(light));
            matrices.push_back(std::move(matrix));
            radiosityColumns.push_back(std::move(columns));
        }
    }
};

const BounceScene& Bounce()
{
    // Built on the first call and then shared, so both gathers read identical data. They call this
    // before their loops, which keeps the construction out of the timing.
    static const BounceScene scene;
    return scene;
}

void KitGather(benchmark::State& state)
{
    const BounceScene& scene = Bounce();
    std::vector<float> gathered(size_t{kClusters} * 3);
    for (auto _ : state)
        for (int s = 0; s < kSystems; ++s)
        {
            // Every system reuses the one buffer, so it is cleared before each gather. The
            // clearing is part of the measured time.
            std::fill(gathered.begin(), gathered.end(), 0.0f);
            Enlighten::GatherBounce(scene.formFactors[size_t(s)].data(), scene.formFactors[size_t(s)].size(),
                                    scene.radiosity[size_t(s)].data(), gathered.data());
            benchmark::DoNotOptimize(gathered.data());
            // Makes the compiler treat the results as read, so the writes of one system cannot be
            // dropped because the next one overwrites them.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSystems * kClusters * kFormFactorsPerCluster);
}
BENCHMARK(KitGather)->Name("gi_inputs/bounce_gather_64_systems");

void EigenGather(benchmark::State& state)
{
    const BounceScene& scene = Bounce();
    Eigen::Matrix<float, Eigen::Dynamic, 3> gathered(kClusters, 3);
    for (auto _ : state)
        for (int s = 0; s < kSystems; ++s)
        {
            // Without noalias Eigen would evaluate the product into a temporary and then copy it.
            // It is allowed here because gathered is not an operand of the product. The assignment
            // replaces the old contents, so no clearing is needed.
            gathered.noalias() = scene.matrices[size_t(s)] * scene.radiosityColumns[size_t(s)];
            benchmark::DoNotOptimize(gathered.data());
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSystems * kClusters * kFormFactorsPerCluster);
}
BENCHMARK(EigenGather)->Name("gi_inputs/eigen_sparse_times_radiosity_64_systems");

// ---- Lighting input points ----

constexpr int kPoints = 10000;

struct PointScene
{
    std::vector<float> positions, normals;
    std::vector<Enlighten::KitLight> lights;

    // Fills everything from one seeded generator, so the order of the draws is part of the data:
    // moving or adding a draw changes all points and lights after it.
    PointScene() : positions(size_t{kPoints} * 3), normals(size_t{kPoints} * 3)
    {
        std::mt19937 random(1951);
        std::uniform_real_distribution<float> coordinate(-8.0f, 8.0f);
        std::uniform_real_distribution<float> axis(-1.0f, 1.0f);
        for (int i = 0; i < kPoints; ++i)
        {
            float n[3] = {axis(random), axis(random), axis(random)};
            // The small constant keeps the division defined if all three draws are zero. It leaves
            // the normals a hair shorter than 1.
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-6f;
            for (int k = 0; k < 3; ++k)
            {
                positions[size_t(i) * 3 + size_t(k)] = coordinate(random);
                normals[size_t(i) * 3 + size_t(k)] = n[k] / length;
            }
        }
        // Lights 0 to 3 are points, 4 and 5 are spots, 6 and 7 are directional. Position, colour
        // and direction are set up for each light whatever its type, so changing the type of one
        // does not shift the random values of the next.
        for (int l = 0; l < 8; ++l)
        {
            Enlighten::KitLight light;
            const float p[4] = {coordinate(random), coordinate(random), coordinate(random), 1.0f};
            const float c[4] = {0.5f + 0.1f * float(l), 0.8f, 1.0f - 0.1f * float(l), 1.0f};
            // The y component is fixed at -1, so the spot and directional lights all shine
            // downwards. The vector is not of unit length: it lies between 1 and about 1.73 long.
            const float d[4] = {axis(random), -1.0f, axis(random), 0.0f};
            if (l < 4)
            {
                light.type = Enlighten::LIGHT_TYPE_POINT;
                std::copy(p, p + 4, light.point.position);
                std::copy(c, c + 4, light.point.colour);
                light.point.range = 12.0f;
            }
            else if (l < 6)
            {
                light.type = Enlighten::LIGHT_TYPE_SPOT;
                std::copy(p, p + 4, light.spot.position);
                std::copy(c, c + 4, light.spot.colour);
                std::copy(d, d + 4, light.spot.direction);
                light.spot.range = 14.0f;
                light.spot.outerAngle = 1.4f;
                light.spot.innerAngle = 0.9f;
            }
            else
            {
                light.type = Enlighten::LIGHT_TYPE_DIRECTIONAL;
                std::copy(d, d + 4, light.directional.direction);
                std::copy(c, c + 4, light.directional.colour);
            }
            lights.push_back(light);
        }
    }
};

const PointScene& Points()
{
    static const PointScene scene;
    return scene;
}

void KitLightPoints(benchmark::State& state)
{
    const PointScene& scene = Points();
    std::vector<float> lit(size_t{kPoints} * 3);
    for (auto _ : state)
    {
        // As a solve tick does: the lights prepared once, then every point.
        std::vector<Enlighten::PreparedLight> prepared;
        for (const Enlighten::KitLight& light : scene.lights)
            prepared.push_back(Enlighten::PrepareLight(light));
        for (int i = 0; i < kPoints; ++i)
        {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (const Enlighten::PreparedLight& light : prepared)
            {
                float rgb[3];
                // The caller adds rgb without testing whether the light reaches the point, so all
                // three values have to be written by the call, zeros included.
                Enlighten::LightInputPoint(light, &scene.positions[size_t(i) * 3], &scene.normals[size_t(i) * 3], rgb);
                sum[0] += rgb[0];
                sum[1] += rgb[1];
                sum[2] += rgb[2];
            }
            std::copy(sum, sum + 3, &lit[size_t(i) * 3]);
        }
        benchmark::DoNotOptimize(lit.data());
        benchmark::ClobberMemory();
    }
    // The 8 is the number of lights built by PointScene; one item is one light applied to one
    // point.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints * 8);
}
BENCHMARK(KitLightPoints)->Name("gi_inputs/light_10000_points_8_lights");

// The baseline: the same lights with their directions normalised, colours clamped and cone
// cosines taken once, then one plain loop.
struct PlainLight
{
    int type;
    float position[3], direction[3], colour[3];
    float range, cosOuter, cosInner;
    const Enlighten::InputLightFalloffTable* falloff;
};

void PlainLightPoints(benchmark::State& state)
{
    const PointScene& scene = Points();
    std::vector<PlainLight> plain;
    // Iterates by reference, and has to: the falloff pointer stored below points into the light
    // itself. The lights belong to the static scene, so the pointer stays valid for the whole
    // benchmark.
    for (const Enlighten::KitLight& light : scene.lights)
    {
        PlainLight p{};
        p.type = light.type;
        const bool spot = light.type == Enlighten::LIGHT_TYPE_SPOT;
        const float* position = spot ? light.spot.position : light.point.position;
        const float* colour = light.type == Enlighten::LIGHT_TYPE_DIRECTIONAL ? light.directional.colour
                              : spot                                        ? light.spot.colour
                                                                            : light.point.colour;
        const float* direction = spot ? light.spot.direction : light.directional.direction;
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                       direction[2] * direction[2]);
        for (int k = 0; k < 3; ++k)
        {
            p.position[k] = position[k];
            p.colour[k] = std::max(0.0f, colour[k]);
            // A direction of zero length stays zero instead of being divided by zero.
            p.direction[k] = length > 0.0f ? direction[k] / length : 0.0f;
        }
        p.range = spot ? light.spot.range : light.point.range;
        // The angles span the whole cone, so half of each is taken. An outer angle of 1.4 gives
        // cos 0.7, about 0.765, and an inner angle of 0.9 gives cos 0.45, about 0.900.
        p.cosOuter = std::cos(light.spot.outerAngle * 0.5f);
        p.cosInner = std::cos(light.spot.innerAngle * 0.5f);
        p.falloff = spot ? &light.spot.falloff : &light.point.falloff;
        plain.push_back(p);
    }
    std::vector<float> lit(size_t{kPoints} * 3);
    for (auto _ : state)
    {
        for (int i = 0; i < kPoints; ++i)
        {
            const float* x = &scene.positions[size_t(i) * 3];
            const float* n = &scene.normals[size_t(i) * 3];
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (const PlainLight& light : plain)
            {
                float scale;
                if (light.type == Enlighten::LIGHT_TYPE_DIRECTIONAL)
                    scale = -(n[0] * light.direction[0] + n[1] * light.direction[1] + n[2] * light.direction[2]);
                else
                {
                    float l[3] = {light.position[0] - x[0], light.position[1] - x[1], light.position[2] - x[2]};
                    const float distance = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
                    // A point exactly at the light has no direction to it and is skipped. Written
                    // as a negated comparison, the test also catches NaN.
                    if (!(distance > 0.0f))
                        continue;
                    for (float& v : l)
                        v /= distance;
                    scale = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
                    // Surfaces facing away are dropped before the falloff lookup, which they do
                    // not need.
                    if (!(scale > 0.0f))
                        continue;
                    scale *= light.falloff->Evaluate(distance, light.range);
                    if (light.type == Enlighten::LIGHT_TYPE_SPOT)
                    {
                        // The vector l runs from the point to the light, against the direction of
                        // the light, so the sign is flipped. A point straight along the axis gets
                        // 1.
                        const float cosAxis =
                            -(l[0] * light.direction[0] + l[1] * light.direction[1] + l[2] * light.direction[2]);
                        if (!(cosAxis > light.cosOuter))
                            continue;
                        // Fades linearly in the cosine between the two cones: about 0.8326, midway
                        // between 0.765 and 0.900, gives 0.5. This branch is entered only with
                        // cosAxis above cosOuter and below cosInner, so the divisor is greater
                        // than zero.
                        if (cosAxis < light.cosInner)
                            scale *= (cosAxis - light.cosOuter) / (light.cosInner - light.cosOuter);
                    }
                }
                if (scale > 0.0f)
                    for (int k = 0; k < 3; ++k)
                        sum[k] += light.colour[k] * scale;
            }
            std::copy(sum, sum + 3, &lit[size_t(i) * 3]);
        }
        benchmark::DoNotOptimize(lit.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints * 8);
}
BENCHMARK(PlainLightPoints)->Name("gi_inputs/plain_loop_10000_points_8_lights");
} // namespace
