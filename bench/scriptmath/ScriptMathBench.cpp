// The script value types' hot operations against GLM over the same arrays of random data. Every
// result passes through DoNotOptimize, so each operation is timed as a script calls it, one at
// a time, and none is dropped or vectorised across iterations.
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

namespace
{
using OrvaneEngine::Matrix4x4;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;

// Inputs per batch. Every input array has this length, and RunBatch indexes them all with the same
// i.
const int kCount = 256;

// A linear congruential generator whose state wraps modulo 2^32. The same seed gives the same
// sequence, which is how the script and GLM forms of a benchmark get equal data without sharing
// arrays.
struct BenchRandom
{
    uint32_t state;
    float Next(float lo, float hi)
    {
        state = state * 1664525u + 1013904223u;
        // The high 24 bits convert to float exactly, so the fraction lies in [0, 1). With state >>
        // 8 equal to 8388608 the fraction is 0.5, and Next(-1, 1) returns 0.
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    }
};

// Draws four components in [-1, 1) for each rotation and divides them by their length, since a
// quaternion stands for a pure rotation only at unit length. For example (1, -1, 1, 1) has length
// 2 and becomes (0.5, -0.5, 0.5, 0.5).
std::vector<Quaternion> MakeRotations(uint32_t seed)
{
    BenchRandom rng{seed};
    std::vector<Quaternion> out(kCount);
    for (Quaternion& q : out)
    {
        // Declarators are evaluated from left to right, so the draws go to x, y, z and w in a
        // fixed order.
        const float x = rng.Next(-1, 1), y = rng.Next(-1, 1), z = rng.Next(-1, 1), w = rng.Next(-1, 1);
        const float n = std::sqrt(x * x + y * y + z * z + w * w);
        q = Quaternion(x / n, y / n, z / n, w / n);
    }
    return out;
}

std::vector<Vector3> MakeVectors(uint32_t seed, float lo, float hi)
{
    BenchRandom rng{seed};
    std::vector<Vector3> out(kCount);
    // A braced list evaluates its elements in order, so x, y and z take consecutive draws on every
    // compiler. Arguments in parentheses would not promise that.
    for (Vector3& v : out)
        v = Vector3{rng.Next(lo, hi), rng.Next(lo, hi), rng.Next(lo, hi)};
    return out;
}

// Interpolation weights in [0, 1), so the clamps in the Lerp and Slerp benchmarks cost time but
// change no value.
std::vector<float> MakeFractions(uint32_t seed)
{
    BenchRandom rng{seed};
    std::vector<float> out(kCount);
    for (float& t : out)
        t = rng.Next(0, 1);
    return out;
}

// Composes each matrix from a position, a unit rotation and a scale, with the seeds seed, seed + 1
// and seed + 2. The scale factors stay between 0.5 and 2, so no matrix collapses an axis.
std::vector<Matrix4x4> MakeMatrices(uint32_t seed)
{
    const auto p = MakeVectors(seed, -10, 10);
    const auto q = MakeRotations(seed + 1);
    const auto s = MakeVectors(seed + 2, 0.5f, 2);
    std::vector<Matrix4x4> out(kCount);
    for (int i = 0; i < kCount; ++i)
        out[i] = Matrix4x4::TRS(p[i], q[i], s[i]);
    return out;
}

glm::quat ToGlm(const Quaternion& q)
{
    // The GLM constructor takes w first, while the script type's constructor takes it last.
    return glm::quat(q.w, q.x, q.y, q.z);
}
glm::vec3 ToGlm(const Vector3& v)
{
    return glm::vec3(v.x, v.y, v.z);
}
glm::mat4 ToGlm(const Matrix4x4& m)
{
    // GLM indexes the column first and get_Item takes the row first, so the indices swap here. The
    // translation's x, at row 0 and column 3, lands in out[3][0].
    glm::mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c][r] = m.get_Item(r, c);
    return out;
}

// Overload resolution on In picks the ToGlm to use. Out appears only in the return type and cannot
// be deduced, so callers name both types.
template<class In, class Out>
std::vector<Out> Convert(const std::vector<In>& in)
{
    std::vector<Out> out;
    out.reserve(in.size());
    for (const In& value : in)
        out.push_back(ToGlm(value));
    return out;
}

// Runs op(i) for each of the kCount inputs, keeping every result live.
template<class Result, class Op>
void RunBatch(benchmark::State& state, Op op)
{
    // Allocated before the timed loop, so the batches reuse one buffer and no allocation is
    // measured.
    std::vector<Result> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            out[i] = op(i);
            benchmark::DoNotOptimize(out[i]);
        }
        benchmark::ClobberMemory();
    }
    // One iteration is 256 operations, so the items rate is per operation: 1,000 iterations count
    // as 256,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
} // namespace

// Each script benchmark has a GLM twin that builds its inputs from the same seeds and ranges.
// Change a seed or range in both, or the two rows no longer time the same work.
static void BM_QuaternionProduct_Script(benchmark::State& state)
{
    const auto a = MakeRotations(1), b = MakeRotations(2);
    RunBatch<Quaternion>(state, [&](int i) { return a[i] * b[i]; });
}
BENCHMARK(BM_QuaternionProduct_Script);

static void BM_QuaternionProduct_Glm(benchmark::State& state)
{
    // Converted before RunBatch starts its loop, so the cost of ToGlm stays out of the timing.
    const auto a = Convert<Quaternion, glm::quat>(MakeRotations(1)),
               b = Convert<Quaternion, glm::quat>(MakeRotations(2));
    RunBatch<glm::quat>(state, [&](int i) { return a[i] * b[i]; });
}
BENCHMARK(BM_QuaternionProduct_Glm);

static void BM_RotateVector_Script(benchmark::State& state)
{
    // Unit rotations applied to vectors with components between -100 and 100; the GLM twin repeats
    // seeds 3 and 4.
    const auto q = MakeRotations(3);
    const auto v = MakeVectors(4, -100, 100);
    RunBatch<Vector3>(state, [&](int i) { return q[i] * v[i]; });
}
BENCHMARK(BM_RotateVector_Script);

static void BM_RotateVector_Glm(benchmark::State& state)
{
    const auto q = Convert<Quaternion, glm::quat>(MakeRotations(3));
    const auto v = Convert<Vector3, glm::vec3>(MakeVectors(4, -100, 100));
    RunBatch<glm::vec3>(state, [&](int i) { return q[i] * v[i]; });
}
BENCHMARK(BM_RotateVector_Glm);

static void BM_MatrixProduct_Script(benchmark::State& state)
{
    // MakeMatrices uses three consecutive seeds, so a draws from 5 to 7 and b from 6 to 8. The
    // overlapping seeds feed different parts of the matrices.
    const auto a = MakeMatrices(5), b = MakeMatrices(6);
    RunBatch<Matrix4x4>(state, [&](int i) { return a[i] * b[i]; });
}
BENCHMARK(BM_MatrixProduct_Script);

static void BM_MatrixProduct_Glm(benchmark::State& state)
{
    const auto a = Convert<Matrix4x4, glm::mat4>(MakeMatrices(5)), b = Convert<Matrix4x4, glm::mat4>(MakeMatrices(6));
    RunBatch<glm::mat4>(state, [&](int i) { return a[i] * b[i]; });
}
BENCHMARK(BM_MatrixProduct_Glm);

static void BM_MultiplyPoint_Script(benchmark::State& state)
{
    const auto m = MakeMatrices(7);
    const auto v = MakeVectors(8, -100, 100);
    RunBatch<Vector3>(state, [&](int i) { return m[i].MultiplyPoint(v[i]); });
}
BENCHMARK(BM_MultiplyPoint_Script);

static void BM_MultiplyPoint_Glm(benchmark::State& state)
{
    const auto m = Convert<Matrix4x4, glm::mat4>(MakeMatrices(7));
    const auto v = Convert<Vector3, glm::vec3>(MakeVectors(8, -100, 100));
    RunBatch<glm::vec3>(state,
                        [&](int i)
                        {
                            // Setting w to 1 lets the translation column act on the point. These
                            // matrices are affine, so h.w comes out as 1 and the division below
                            // costs time without changing the result.
                            const glm::vec4 h = m[i] * glm::vec4(v[i], 1.0f);
                            return glm::vec3(h) * (1.0f / h.w);
                        });
}
BENCHMARK(BM_MultiplyPoint_Glm);

static void BM_Normalize_Script(benchmark::State& state)
{
    const auto v = MakeVectors(9, -100, 100);
    RunBatch<Vector3>(state, [&](int i) { return Vector3::Normalize(v[i]); });
}
BENCHMARK(BM_Normalize_Script);

static void BM_Normalize_Glm(benchmark::State& state)
{
    const auto v = Convert<Vector3, glm::vec3>(MakeVectors(9, -100, 100));
    // GLM scales by the inverse square root of the vector's dot product with itself and does not
    // test for zero length.
    RunBatch<glm::vec3>(state, [&](int i) { return glm::normalize(v[i]); });
}
BENCHMARK(BM_Normalize_Glm);

static void BM_Lerp_Script(benchmark::State& state)
{
    const auto a = MakeVectors(10, -100, 100), b = MakeVectors(11, -100, 100);
    const auto t = MakeFractions(12);
    RunBatch<Vector3>(state, [&](int i) { return Vector3::Lerp(a[i], b[i], t[i]); });
}
BENCHMARK(BM_Lerp_Script);

static void BM_Lerp_Glm(benchmark::State& state)
{
    const auto a = Convert<Vector3, glm::vec3>(MakeVectors(10, -100, 100));
    const auto b = Convert<Vector3, glm::vec3>(MakeVectors(11, -100, 100));
    const auto t = MakeFractions(12);
    // Clamped like the script form.
    RunBatch<glm::vec3>(state, [&](int i) { return glm::mix(a[i], b[i], glm::clamp(t[i], 0.0f, 1.0f)); });
}
BENCHMARK(BM_Lerp_Glm);

static void BM_Slerp_Script(benchmark::State& state)
{
    // The two sets are independent, so pairs occur with both signs of the dot product.
    const auto a = MakeRotations(13), b = MakeRotations(14);
    const auto t = MakeFractions(15);
    RunBatch<Quaternion>(state, [&](int i) { return Quaternion::Slerp(a[i], b[i], t[i]); });
}
BENCHMARK(BM_Slerp_Script);

static void BM_Slerp_Glm(benchmark::State& state)
{
    const auto a = Convert<Quaternion, glm::quat>(MakeRotations(13));
    const auto b = Convert<Quaternion, glm::quat>(MakeRotations(14));
    const auto t = MakeFractions(15);
    // GLM negates one end when the dot product is negative, to take the shorter arc, and falls
    // back to a linear mix when the two are almost equal.
    RunBatch<glm::quat>(state, [&](int i) { return glm::slerp(a[i], b[i], glm::clamp(t[i], 0.0f, 1.0f)); });
}
BENCHMARK(BM_Slerp_Glm);

static void BM_TRS_Script(benchmark::State& state)
{
    // The same ranges as the parts of MakeMatrices, but made here so that only the composition is
    // timed.
    const auto p = MakeVectors(16, -10, 10);
    const auto q = MakeRotations(17);
    const auto s = MakeVectors(18, 0.5f, 2);
    RunBatch<Matrix4x4>(state, [&](int i) { return Matrix4x4::TRS(p[i], q[i], s[i]); });
}
BENCHMARK(BM_TRS_Script);

static void BM_TRS_Glm(benchmark::State& state)
{
    const auto p = Convert<Vector3, glm::vec3>(MakeVectors(16, -10, 10));
    const auto q = Convert<Quaternion, glm::quat>(MakeRotations(17));
    const auto s = Convert<Vector3, glm::vec3>(MakeVectors(18, 0.5f, 2));
    // Translation times rotation times scale means that a point is scaled first and moved last.
    // With scale 2, no rotation and position 10, a coordinate of 1 becomes 12; scaling after the
    // move would give 22.
    RunBatch<glm::mat4>(state, [&](int i)
                        { return glm::scale(glm::translate(glm::mat4(1.0f), p[i]) * glm::mat4_cast(q[i]), s[i]); });
}
BENCHMARK(BM_TRS_Glm);
