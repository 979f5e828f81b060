// Skeleton poses of the animation runtime beside their peers: local to global for trees of 30,
// 100 and 300 nodes in trs and affine form against Eigen and glm doing the same composition,
// a value-array blend against a plain weighted sum, and normalise against 1/std::sqrt.
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using math::float4;
using namespace torvik::skeleton;

// Times composing local transforms into global ones, through the runtime in trs and affine form
// and through Eigen and glm loops that start from the same local values. Tree builds parents,
// skeleton and poses from fixed seeds, so benchmarks with the same node count work on the same
// tree. The peer loops convert the local pose before timing and walk the nodes once, which needs
// each parent to stand before its children. Blend sets up value arrays for the library blend and
// the plain sum, and Vectors supplies both normalising loops.
std::vector<int32_t> TreeParents(int32_t n)
{
    std::mt19937 rng{uint32_t(n)};
    std::vector<int32_t> parents{-1};
    // The parent is one of up to four nodes just before i: node 1 can only get 0, node 10 gets one
    // of 6 to 9. So parents[i] < i holds for every node, and one forward pass finds each parent's
    // global already computed. The range changes with i, hence a new distribution per node.
    for (int32_t i = 1; i < n; ++i)
        parents.push_back(std::uniform_int_distribution<int32_t>(std::max(0, i - 4), i - 1)(rng));
    return parents;
}

struct Tree
{
    // The skeleton is built from parents, so parents must stay declared before built.
    explicit Tree(int32_t n) : parents(TreeParents(n)), built(parents), allocator(kMemAnimation)
    {
        local = CreateSkeletonPose<math::trsX>(built.skeleton, allocator);
        global = CreateSkeletonPose<math::trsX>(built.skeleton, allocator);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), s(0.8f, 1.2f);
        // Scales are positive and near 1, so no local transform collapses. The w of 2 keeps the
        // quaternion away from zero length before it is normalised.
        for (int32_t i = 0; i < n; ++i)
            local->m_X[i] = {float4{u(rng), u(rng), u(rng), 0}, math::normalize(float4{u(rng), u(rng), u(rng), 2}),
                             float4{s(rng), s(rng), s(rng), 1}};
    }
    // The poses go back to the allocator that made them, which is still alive here because members
    // are destroyed after this body. The pointers are owned, so a Tree should not be copied: both
    // copies would destroy the same poses.
    ~Tree()
    {
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
    }
    std::vector<int32_t> parents;
    torvik_testing::BuiltSkeleton built;
    torvik::memory::TorvikAllocator allocator;
    SkeletonPose* local;
    SkeletonPose* global;
};

void BM_LocalToGlobalTrs(benchmark::State& state)
{
    Tree tree(int32_t(state.range(0)));
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(tree.built.skeleton, tree.local, tree.global);
        benchmark::DoNotOptimize(tree.global->m_X.Get());
    }
    // An item is one node, so an iteration over 300 nodes counts as 300 and the rates of the three
    // sizes can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocalToGlobalTrs)->Arg(30)->Arg(100)->Arg(300);

void BM_LocalToGlobalAffine(benchmark::State& state)
{
    Tree tree(int32_t(state.range(0)));
    SkeletonPoseAffine* local = CreateSkeletonPose<math::affineX>(tree.built.skeleton, tree.allocator);
    SkeletonPoseAffine* global = CreateSkeletonPose<math::affineX>(tree.built.skeleton, tree.allocator);
    // The change from trs to affine form happens once before timing, which leaves only the
    // composition in the measured loop.
    SkeletonPoseCopy(tree.local, local);
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(tree.built.skeleton, local, global);
        benchmark::DoNotOptimize(global->m_X.Get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Tree's destructor releases only its own two poses, so these have to be destroyed here, while
    // tree.allocator still exists.
    DestroySkeletonPose(local, tree.allocator);
    DestroySkeletonPose(global, tree.allocator);
}
BENCHMARK(BM_LocalToGlobalAffine)->Arg(30)->Arg(100)->Arg(300);

// Translation, rotation and scale stay separate, so the loop using this composes the parts one by
// one as a trs pose does, not as a matrix product.
struct EigenTrs
{
    Eigen::Vector3f t;
    Eigen::Quaternionf q;
    Eigen::Vector3f s;
};

void BM_EigenTrsBaseline(benchmark::State& state)
{
    Tree tree(int32_t(state.range(0)));
    const size_t n = tree.parents.size();
    std::vector<EigenTrs> local(n), global(n);
    for (size_t i = 0; i < n; ++i)
    {
        const math::trsX& x = tree.local->m_X[i];
        // Eigen's quaternion constructor takes w first, although its coefficients are stored with
        // w last.
        local[i] = {{x.t.x(), x.t.y(), x.t.z()}, {x.q.w(), x.q.x(), x.q.y(), x.q.z()}, {x.s.x(), x.s.y(), x.s.z()}};
    }
    for (auto _ : state)
    {
        // The root has no parent, so its global is its local. The loop must start at 1, because
        // the root's parent of -1 cast to size_t would be a huge index.
        global[0] = local[0];
        for (size_t i = 1; i < n; ++i)
        {
            const EigenTrs& p = global[size_t(tree.parents[i])];
            // The child's offset is scaled by the parent, then rotated, then moved: with a parent
            // at (1, 0, 0), scale 2 and no rotation, a child at (0, 3, 0) lands at (1, 6, 0).
            // Normalising keeps rounding errors in the rotation from building up along a chain.
            global[i] = {p.t + p.q * p.s.cwiseProduct(local[i].t), (p.q * local[i].q).normalized(),
                         p.s.cwiseProduct(local[i].s)};
        }
        benchmark::DoNotOptimize(global.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EigenTrsBaseline)->Arg(30)->Arg(100)->Arg(300);

void BM_EigenAffineBaseline(benchmark::State& state)
{
    Tree tree(int32_t(state.range(0)));
    const size_t n = tree.parents.size();
    std::vector<Eigen::Affine3f> local(n), global(n);
    for (size_t i = 0; i < n; ++i)
    {
        const math::trsX& x = tree.local->m_X[i];
        // The product applies to a point from right to left: scale, then rotation, then
        // translation, the order the trs loops use as well.
        local[i] = Eigen::Translation3f(x.t.x(), x.t.y(), x.t.z()) *
                   Eigen::Quaternionf(x.q.w(), x.q.x(), x.q.y(), x.q.z()) * Eigen::Scaling(x.s.x(), x.s.y(), x.s.z());
    }
    for (auto _ : state)
    {
        global[0] = local[0];
        // The matrix product keeps the shear that appears when a non-uniform scale is followed by
        // a child's rotation; a separate scale per axis cannot hold it. There is no rotation to
        // normalise here.
        for (size_t i = 1; i < n; ++i)
            global[i] = global[size_t(tree.parents[i])] * local[i];
        benchmark::DoNotOptimize(global.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EigenAffineBaseline)->Arg(30)->Arg(100)->Arg(300);

struct GlmTrs
{
    glm::vec3 t;
    glm::quat q;
    glm::vec3 s;
};

void BM_GlmTrsBaseline(benchmark::State& state)
{
    Tree tree(int32_t(state.range(0)));
    const size_t n = tree.parents.size();
    std::vector<GlmTrs> local(n), global(n);
    for (size_t i = 0; i < n; ++i)
    {
        const math::trsX& x = tree.local->m_X[i];
        // The quaternion is given w first here too, so the order differs from the x, y, z order of
        // the vectors beside it.
        local[i] = {
            {x.t.x(), x.t.y(), x.t.z()}, glm::quat(x.q.w(), x.q.x(), x.q.y(), x.q.z()), {x.s.x(), x.s.y(), x.s.z()}};
    }
    for (auto _ : state)
    {
        global[0] = local[0];
        for (size_t i = 1; i < n; ++i)
        {
            const GlmTrs& p = global[size_t(tree.parents[i])];
            // Multiplying two glm vectors works per component, so p.s scales each axis of the
            // child's offset before p.q rotates it.
            global[i] = {p.t + p.q * (p.s * local[i].t), glm::normalize(p.q * local[i].q), p.s * local[i].s};
        }
        benchmark::DoNotOptimize(global.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlmTrsBaseline)->Arg(30)->Arg(100)->Arg(300);

void BM_GlmAffineBaseline(benchmark::State& state)
{
    Tree tree(int32_t(state.range(0)));
    const size_t n = tree.parents.size();
    std::vector<glm::mat4> local(n), global(n);
    for (size_t i = 0; i < n; ++i)
    {
        const math::affineX a = math::trsToAffine(tree.local->m_X[i]);
        // glm matrices are indexed by column, so each axis goes into a column with a last
        // component of 0 and the translation into column 3 with 1. That gives a bottom row of 0 0
        // 0 1, which the mat4 products preserve while also computing it.
        for (int k = 0; k < 3; ++k)
            local[i][k] = glm::vec4(a.m[k].x(), a.m[k].y(), a.m[k].z(), 0.0f);
        local[i][3] = glm::vec4(a.t.x(), a.t.y(), a.t.z(), 1.0f);
    }
    for (auto _ : state)
    {
        global[0] = local[0];
        for (size_t i = 1; i < n; ++i)
            global[i] = global[size_t(tree.parents[i])] * local[i];
        benchmark::DoNotOptimize(global.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlmAffineBaseline)->Arg(30)->Arg(100)->Arg(300);

// A layout of 256 floats, 64 positions and 64 quaternions.
struct Blend
{
    Blend() : allocator(kMemAnimation)
    {
        std::vector<uint32_t> types(256, torvik::kFloatType);
        types.insert(types.end(), 64, torvik::kPositionType);
        types.insert(types.end(), 64, torvik::kQuaternionType);
        layout = torvik::CreateValueArrayConstant(torvik::kLastType, uint32_t(types.size()), allocator);
        uint32_t next[16] = {};
        // Each entry gets a running index within its own type: entry 255 is float 255, entry 256
        // is position 0 and entry 320 is quaternion 0. next is indexed by the type's value, so the
        // types used here must stay below 16. The arrays are created only after the layout is
        // filled.
        for (size_t i = 0; i < types.size(); ++i)
            layout->m_ValueArray[i] = {uint32_t(i), 0, types[i], next[types[i]]++};
        out = torvik::CreateValueArray(layout, allocator);
        in = torvik::CreateValueArray(layout, allocator);
        outMask = torvik::CreateValueArrayMask(layout, allocator);
        inMask = torvik::CreateValueArrayMask(layout, allocator);
        weights = torvik::CreateValueArrayWeight(layout, allocator);
        // The input mask is switched on for the whole layout, so no entry is left out of the blend
        // by its input.
        torvik::SetValueMask(inMask, true);
        for (uint32_t i = 0; i < in->m_FloatCount; ++i)
            in->m_FloatValues[i] = float(i);
    }
    // Everything made from the layout is destroyed before the layout itself.
    ~Blend()
    {
        torvik::DestroyValueArrayWeight(weights, allocator);
        torvik::DestroyValueArrayMask(inMask, allocator);
        torvik::DestroyValueArrayMask(outMask, allocator);
        torvik::DestroyValueArray(in, allocator);
        torvik::DestroyValueArray(out, allocator);
        torvik::DestroyValueArrayConstant(layout, allocator);
    }
    torvik::memory::TorvikAllocator allocator;
    torvik::ValueArrayConstant* layout;
    torvik::ValueArray *out, *in;
    torvik::ValueArrayMask *outMask, *inMask;
    torvik::ValueArrayWeight* weights;
};

void BM_ValueArrayBlend(benchmark::State& state)
{
    Blend b;
    for (auto _ : state)
    {
        // The same input is blended four times at 0.25, for a total weight of 1. The output mask
        // is begun again in every iteration, so that no iteration continues the previous blend.
        torvik::ValueArrayBlendBegin(b.outMask);
        for (int k = 0; k < 4; ++k)
            torvik::ValueArrayBlendNode(b.out, b.weights, b.outMask, b.in, b.inMask, 0.25f);
        benchmark::DoNotOptimize(b.out->m_FloatValues.Get());
    }
}
BENCHMARK(BM_ValueArrayBlend);

// The same four inputs as a plain weighted sum over the same arrays.
void BM_WeightedSumBaseline(benchmark::State& state)
{
    Blend b;
    float* out = b.out->m_FloatValues.Get();
    const float* in = b.in->m_FloatValues.Get();
    // The loops below treat the 64 positions as 256 floats, and the quaternions likewise. This
    // holds only while each is stored as four packed floats.
    float* outV = reinterpret_cast<float*>(b.out->m_PositionValues.Get());
    const float* inV = reinterpret_cast<const float*>(b.in->m_PositionValues.Get());
    float* outQ = reinterpret_cast<float*>(b.out->m_QuaternionValues.Get());
    const float* inQ = reinterpret_cast<const float*>(b.in->m_QuaternionValues.Get());
    for (auto _ : state)
    {
        // Without clearing, the sums would grow from one iteration to the next. With it, in[8] = 8
        // adds 2 four times and out[8] ends at 8 each time.
        std::fill(out, out + 256, 0.0f);
        std::fill(outV, outV + 256, 0.0f);
        std::fill(outQ, outQ + 256, 0.0f);
        for (int k = 0; k < 4; ++k)
        {
            for (int i = 0; i < 256; ++i)
                out[i] += 0.25f * in[i];
            for (int i = 0; i < 256; ++i)
                outV[i] += 0.25f * inV[i];
            // Quaternions are added component by component like the other values, with neither
            // sign matching nor normalising.
            for (int i = 0; i < 256; ++i)
                outQ[i] += 0.25f * inQ[i];
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WeightedSumBaseline);

// The fixed seed gives both normalising benchmarks the same 1024 vectors.
std::vector<float4> Vectors()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::vector<float4> v(1024);
    for (float4& x : v)
        x = float4{u(rng), u(rng), u(rng), u(rng)};
    return v;
}

void BM_Normalise(benchmark::State& state)
{
    std::vector<float4> v = Vectors(), out(v.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < v.size(); ++i)
            out[i] = math::normalize(v[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(v.size()));
}
BENCHMARK(BM_Normalise);

void BM_InverseSqrtBaseline(benchmark::State& state)
{
    std::vector<float4> v = Vectors();
    // The vectors are unpacked into plain floats before timing, four per vector, so the loop below
    // works on scalars with no vector type involved.
    std::vector<float> in(v.size() * 4), out(v.size() * 4);
    for (size_t i = 0; i < v.size(); ++i)
        v[i].store(&in[i * 4]);
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); i += 4)
        {
            // d is the squared length, and one reciprocal root serves all four components: (1, 1,
            // 1, 1) gives d = 4, r = 0.5 and a result of 0.5 in each.
            const float d = in[i] * in[i] + in[i + 1] * in[i + 1] + in[i + 2] * in[i + 2] + in[i + 3] * in[i + 3];
            const float r = 1.0f / std::sqrt(d);
            for (int k = 0; k < 4; ++k)
                out[i + size_t(k)] = in[i + size_t(k)] * r;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Vectors are counted, not floats, so the rate is in the same unit as that of BM_Normalise.
    state.SetItemsProcessed(state.iterations() * int64_t(v.size()));
}
BENCHMARK(BM_InverseSqrtBaseline);
} // namespace
