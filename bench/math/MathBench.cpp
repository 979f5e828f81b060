// Our math kernels against GLM on identical inputs. Each benchmark runs over a batch of
// kCount inputs; items/s is per operation. Every result passes through DoNotOptimize so that
// each operation is measured as the engine calls it, one at a time: without that barrier
// the compiler may vectorise a header-only routine across loop iterations (it does so for
// GLM's affine inverse), which times four independent inversions per instruction instead of
// the routine.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <vector>

namespace
{
// Every input and output array has this length, and the loops index them without checks. At 64
// bytes a matrix, one array takes 16 KiB, so a multiply works over 48 KiB.
const int kCount = 256;

// A small generator with a fixed default seed, so each run and both libraries see the same
// numbers.
struct Lcg
{
    uint32_t state = 12345u;
    float Next(float lo, float hi)
    {
        // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. The low 8 bits,
        // the least random ones in such a generator, are then dropped; the remaining 24 fit a
        // float exactly and give a fraction in [0, 1). A state of 0x80000000 gives 8388608 /
        // 16777216 = 0.5, which Next(-10, 10) maps to 0.
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    }
};

Quaternionf RandomRotation(Lcg& rng)
{
    // Braces matter here: they fix the order of the four draws from left to right, while the
    // arguments of a call in parentheses may be evaluated in any order and could differ between
    // compilers.
    return Normalize(Quaternionf{rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1)});
}

// Affine TRS matrices: invertible, well conditioned, bottom row (0, 0, 0, 1).
std::vector<Matrix4x4f> MakeMatrices(uint32_t seed)
{
    Lcg rng;
    // The seed lets a benchmark take two different operands, while its GLM twin gets the same pair
    // by passing the same seeds.
    rng.state = seed;
    std::vector<Matrix4x4f> out(kCount);
    for (Matrix4x4f& m : out)
    {
        const Vector3f position{rng.Next(-10, 10), rng.Next(-10, 10), rng.Next(-10, 10)};
        const Quaternionf rotation = RandomRotation(rng);
        // No factor is near zero: the product of the three, which is the determinant of the
        // matrix, stays between 0.125 and 8, so the inverse benchmarks never meet a singular
        // input.
        const Vector3f scale{rng.Next(0.5f, 2), rng.Next(0.5f, 2), rng.Next(0.5f, 2)};
        m.SetTRS(position, rotation, scale);
    }
    return out;
}

std::vector<glm::mat4> ToGlm(const std::vector<Matrix4x4f>& in)
{
    // Both are column-major sixteen floats.
    std::vector<glm::mat4> out(in.size());
    // Copies 64 bytes per matrix, so it holds only while both types store their elements in the
    // same order.
    for (size_t i = 0; i < in.size(); ++i)
        std::memcpy(&out[i], in[i].m_Data, sizeof(glm::mat4));
    return out;
}

std::vector<Quaternionf> MakeQuaternions(uint32_t seed)
{
    Lcg rng;
    rng.state = seed;
    std::vector<Quaternionf> out(kCount);
    for (Quaternionf& q : out)
        q = RandomRotation(rng);
    return out;
}

std::vector<glm::quat> ToGlm(const std::vector<Quaternionf>& in)
{
    std::vector<glm::quat> out;
    // Goes component by component because this glm::quat constructor takes w first, and the order
    // in which GLM stores the four depends on its build settings. A memcpy like the one for
    // matrices could shuffle them.
    for (const Quaternionf& q : in)
        out.push_back(glm::quat(q.w, q.x, q.y, q.z));
    return out;
}

std::vector<Vector3f> MakeVectors()
{
    // Keeps the default seed, so the Orvane and GLM benchmarks receive the same vectors although
    // no seed is passed.
    Lcg rng;
    std::vector<Vector3f> out(kCount);
    for (Vector3f& v : out)
        v = Vector3f{rng.Next(-100, 100), rng.Next(-100, 100), rng.Next(-100, 100)};
    return out;
}

std::vector<float> MakeFractions()
{
    Lcg rng;
    std::vector<float> out(kCount);
    // Interpolation weights for Slerp, one per pair of quaternions, from 0 up to but not including
    // 1.
    for (float& t : out)
        t = rng.Next(0, 1);
    return out;
}

void Finish(benchmark::State& state)
{
    // Each iteration runs the whole batch, so 1000 iterations count as 256000 operations. A
    // benchmark that did another number of operations per iteration could not use this.
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
} // namespace

// ---- 4x4 multiply -----------------------------------------------------------------------

static void BM_Multiply4x4_Orvane(benchmark::State& state)
{
    auto a = MakeMatrices(1), b = MakeMatrices(2);
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            MultiplyMatrices4x4(&a[i], &b[i], &out[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        // Exposes the array's address, so that ClobberMemory then forces the compiler to treat all
        // the stored results as read and keep the writes.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_Multiply4x4_Orvane);

static void BM_Multiply4x4_Glm(benchmark::State& state)
{
    // Generation and conversion happen before the loop, so the timed part holds GLM's work alone.
    // Seeds 1 and 2 match the Orvane version.
    auto a = ToGlm(MakeMatrices(1)), b = ToGlm(MakeMatrices(2));
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            out[i] = a[i] * b[i];
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_Multiply4x4_Glm);

// ---- Inverse ----------------------------------------------------------------------------

static void BM_InverseFull_Orvane(benchmark::State& state)
{
    auto a = MakeMatrices(3);
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            InvertMatrix4x4_Full(a[i].GetPtr(), out[i].GetPtr());
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_InverseFull_Orvane);

static void BM_InverseFull_Glm(benchmark::State& state)
{
    auto a = ToGlm(MakeMatrices(3));
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // The general inverse: it makes no use of the (0, 0, 0, 1) bottom row that these
            // inputs happen to have.
            out[i] = glm::inverse(a[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_InverseFull_Glm);

static void BM_InverseAffine_Orvane(benchmark::State& state)
{
    auto a = MakeMatrices(4);
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            InvertMatrix4x4_General3D(a[i].GetPtr(), out[i].GetPtr());
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_InverseAffine_Orvane);

static void BM_InverseAffine_Glm(benchmark::State& state)
{
    auto a = ToGlm(MakeMatrices(4));
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // Assumes a bottom row of (0, 0, 0, 1), which MakeMatrices guarantees; for a
            // projection matrix the result would be wrong.
            out[i] = glm::affineInverse(a[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_InverseAffine_Glm);

// ---- Quaternion slerp -------------------------------------------------------------------

static void BM_Slerp_Orvane(benchmark::State& state)
{
    auto a = MakeQuaternions(5), b = MakeQuaternions(6);
    auto t = MakeFractions();
    std::vector<Quaternionf> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            out[i] = Slerp(a[i], b[i], t[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_Slerp_Orvane);

static void BM_Slerp_Glm(benchmark::State& state)
{
    auto a = ToGlm(MakeQuaternions(5)), b = ToGlm(MakeQuaternions(6));
    auto t = MakeFractions();
    std::vector<glm::quat> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // glm::slerp negates one end when the dot product is negative, to take the shorter
            // arc, and turns to linear interpolation when the two almost coincide. Random pairs
            // bring both signs.
            out[i] = glm::slerp(a[i], b[i], t[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_Slerp_Glm);

// ---- Vector normalise -------------------------------------------------------------------

static void BM_Normalize_Orvane(benchmark::State& state)
{
    auto v = MakeVectors();
    std::vector<Vector3f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            out[i] = Normalize(v[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_Normalize_Orvane);

static void BM_Normalize_Glm(benchmark::State& state)
{
    std::vector<glm::vec3> v;
    // The vector returned by MakeVectors lives until the loop ends, so iterating over the
    // temporary is valid. The order is kept, so element i is the same input as in the Orvane
    // version.
    for (const Vector3f& x : MakeVectors())
        v.push_back(glm::vec3(x.x, x.y, x.z));
    std::vector<glm::vec3> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // glm::normalize has no test for zero length and would produce NaN for a zero vector.
            out[i] = glm::normalize(v[i]);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_Normalize_Glm);
