// DeformSkinnedMesh (through the vector kernels, and with the portable loops only) against the
// loop one would write first (blend the bone matrices, transform each channel), against the
// vector kernel called directly, and against memcpy of the stream. Args: bones per vertex, channels (1 = PN,
// 2 = PNT).
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/Skinning.h"
#include "Runtime/Math/Matrix4x4.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kVertices = 10000;
constexpr int kBones = 32;

struct Stream
{
    Stream(int bones, int channels) : bonesPerVertex(bones), tangents(channels == 2)
    {
        stride = tangents ? 40 : 24;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::uniform_int_distribution<int> b(0, kBones - 1);
        src.resize(size_t(kVertices) * stride / 4);
        dst.resize(src.size());
        for (float& f : src)
            f = d(rng);
        for (int i = 0; i < kBones; ++i)
        {
            Matrix4x4f m;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    m.Get(r, c) = d(rng);
            matrices.push_back(m);
        }
        skin1.resize(kVertices);
        skin2.resize(kVertices);
        skin4.resize(kVertices);
        for (int v = 0; v < kVertices; ++v)
        {
            skin1[size_t(v)] = b(rng);
            skin2[size_t(v)] = BoneInfluence2{{0.75f, 0.25f}, {b(rng), b(rng)}};
            skin4[size_t(v)] = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {b(rng), b(rng), b(rng), b(rng)}};
        }
    }
    const void* Influences() const
    {
        return bonesPerVertex == 1   ? static_cast<const void*>(skin1.data())
               : bonesPerVertex == 2 ? static_cast<const void*>(skin2.data())
                                     : static_cast<const void*>(skin4.data());
    }
    int bonesPerVertex;
    bool tangents;
    int stride;
    std::vector<float> src, dst;
    std::vector<Matrix4x4f> matrices;
    std::vector<int32_t> skin1;
    std::vector<BoneInfluence2> skin2;
    std::vector<BoneInfluence> skin4;
};

void SetLabels(benchmark::State& state, const Stream& s)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * s.stride * 2);
    state.SetLabel(std::to_string(s.bonesPerVertex) + (s.tangents ? " bones PNT" : " bones PN"));
}

void BM_DeformSkinnedMesh(benchmark::State& state)
{
    Stream s(int(state.range(0)), int(state.range(1)));
    SkinMeshInfo* info = SkinMeshInfo::Allocate(kBones, 0);
    std::memcpy(info->cachedPose, s.matrices.data(), sizeof(Matrix4x4f) * kBones);
    info->boneCount = kBones;
    info->bonesPerVertex = s.bonesPerVertex;
    info->compactSkin = s.Influences();
    info->inVertices = s.src.data();
    info->outVerticesCPU = s.dst.data();
    info->inStride = info->outStride = s.stride;
    info->normalOffset = 12;
    info->tangentOffset = s.tangents ? 24 : -1;
    info->skinNormals = true;
    info->skinTangents = s.tangents;
    info->vertexCount = kVertices;
    for (auto _ : state)
    {
        DeformSkinnedMesh(*info);
        benchmark::DoNotOptimize(s.dst.data());
        benchmark::ClobberMemory();
    }
    SkinMeshInfo::Deallocate(info);
    SetLabels(state, s);
}

// The same with the vector kernel table emptied, so every block takes the portable loops.
void BM_DeformSkinnedMeshPortable(benchmark::State& state)
{
    const SkinningVectorKernels installed = gSkinningVectorKernels;
    gSkinningVectorKernels = SkinningVectorKernels();
    BM_DeformSkinnedMesh(state);
    gSkinningVectorKernels = installed;
}

// The vector kernel DeformSkinnedMesh dispatches to, called directly: the dispatch's cost.
void BM_SkinKernelDirect(benchmark::State& state)
{
    Stream s(int(state.range(0)), int(state.range(1)));
    const int slot = s.bonesPerVertex == 1 ? 0 : s.bonesPerVertex == 2 ? 1 : 2;
    SkinVerticesPackedFunc* kernel =
        gSkinningVectorKernels.skin[slot][s.tangents ? kSkinPositionNormalTangent : kSkinPositionNormal];
    if (kernel == nullptr)
    {
        state.SkipWithError("this build keeps the portable loops only");
        return;
    }
    const float* end = s.src.data() + s.src.size();
    for (auto _ : state)
    {
        kernel(s.matrices.data(), s.src.data(), end, s.Influences(), s.dst.data());
        benchmark::DoNotOptimize(s.dst.data());
        benchmark::ClobberMemory();
    }
    SetLabels(state, s);
}

// The baseline: per vertex, the weighted sum of the bone matrices, then each channel.
void ScalarSkin(const Stream& s, float* out)
{
    const int words = s.stride / 4;
    for (int v = 0; v < kVertices; ++v)
    {
        float m[16] = {};
        auto add = [&](int bone, float w)
        {
            const float* p = s.matrices[size_t(bone)].GetPtr();
            for (int k = 0; k < 16; ++k)
                m[k] += w * p[k];
        };
        if (s.bonesPerVertex == 1)
            add(s.skin1[size_t(v)], 1.0f);
        else if (s.bonesPerVertex == 2)
            for (int k = 0; k < 2; ++k)
                add(s.skin2[size_t(v)].boneIndex[k], s.skin2[size_t(v)].weight[k]);
        else
            for (int k = 0; k < 4; ++k)
                add(s.skin4[size_t(v)].boneIndex[k], s.skin4[size_t(v)].weight[k]);
        const float* in = s.src.data() + size_t(v) * words;
        float* o = out + size_t(v) * words;
        for (int r = 0; r < 3; ++r)
            o[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
        for (int r = 0; r < 3; ++r)
            o[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
        if (s.tangents)
        {
            for (int r = 0; r < 3; ++r)
                o[6 + r] = m[r] * in[6] + m[4 + r] * in[7] + m[8 + r] * in[8];
            o[9] = in[9];
        }
    }
}

void BM_ScalarLoop(benchmark::State& state)
{
    Stream s(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
    {
        ScalarSkin(s, s.dst.data());
        benchmark::DoNotOptimize(s.dst.data());
        benchmark::ClobberMemory();
    }
    SetLabels(state, s);
}

void BM_Memcpy(benchmark::State& state)
{
    Stream s(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
    {
        std::memcpy(s.dst.data(), s.src.data(), s.src.size() * sizeof(float));
        benchmark::DoNotOptimize(s.dst.data());
        benchmark::ClobberMemory();
    }
    SetLabels(state, s);
}

void Layouts(benchmark::internal::Benchmark* b)
{
    for (int bones : {1, 2, 4})
        for (int channels : {1, 2})
            b->Args({bones, channels});
}
} // namespace

BENCHMARK(BM_DeformSkinnedMesh)->Apply(Layouts);
BENCHMARK(BM_DeformSkinnedMeshPortable)->Apply(Layouts);
BENCHMARK(BM_SkinKernelDirect)->Apply(Layouts);
BENCHMARK(BM_ScalarLoop)->Apply(Layouts);
BENCHMARK(BM_Memcpy)->Apply(Layouts);
