// 10,000 vertices (or matrix pairs) per iteration: each kernel beside the scalar loop it is
// tested against, run in the same program on the same data.
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinningNEON.h"
#include "Runtime/Graphics/Mesh/Tests/VertexKernelReference.h"
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Matrix4x4NEON.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 10000;
constexpr int kBones = 32;

// Values from -2 up to 2. The same seed gives the same data, which is how a kernel and its
// reference get equal inputs from separate calls.
std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::vector<float> out(count);
    for (float& f : out)
        f = value(random);
    return out;
}

std::vector<Matrix4x4f> RandomMatrices(size_t count, uint32_t seed)
{
    const std::vector<float> values = RandomFloats(count * 16, seed);
    std::vector<Matrix4x4f> out(count);
    // Each matrix takes 16 consecutive floats, 64 bytes. They are arbitrary numbers, not rotations
    // or valid poses.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(out[i].GetPtr(), values.data() + i * 16, 64);
    return out;
}

struct SkinData
{
    std::vector<Matrix4x4f> poses = RandomMatrices(kBones, 1);
    // Ten floats a vertex, the widest layout: position 3, normal 3, tangent 4. Narrower layouts
    // use only the front of both arrays, packed at their own vertex size.
    std::vector<float> in = RandomFloats(size_t(kVertices) * 10, 2);
    std::vector<float> out = std::vector<float>(size_t(kVertices) * 10);
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> two;
    std::vector<BoneInfluence> four;
    SkinData()
    {
        std::mt19937 random(3);
        one.resize(kVertices);
        two.resize(kVertices);
        four.resize(kVertices);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            // The remainder keeps the index within 0 to 31, inside the pose array.
            one[i] = static_cast<int32_t>(random() % kBones);
            for (int k = 0; k < 2; ++k)
                two[i].weight[k] = 0.5f, two[i].boneIndex[k] = static_cast<int32_t>(random() % kBones);
            for (int k = 0; k < 4; ++k)
                four[i].weight[k] = 0.25f, four[i].boneIndex[k] = static_cast<int32_t>(random() % kBones);
        }
    }
    // Untyped, because each bone count has its own influence type. Anything other than 1 or 2 gets
    // the four-bone array, so the count must match the kernel that reads it.
    const void* Influences(int bones) const
    {
        return bones == 1   ? static_cast<const void*>(one.data())
               : bones == 2 ? static_cast<const void*>(two.data())
                            : static_cast<const void*>(four.data());
    }
};

// Built on first use and shared by the kernel, reference and GPU benchmarks, so they skin the same
// vertices. The CPU runs overwrite the same out array.
SkinData& Skin()
{
    static SkinData data;
    return data;
}

// Arguments: bones (1, 2, 4), layout (0 position, 1 with normal, 2 with normal and tangent).
void BM_SkinKernel(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    const int layout = static_cast<int>(state.range(1));
    SkinData& data = Skin();
    const int floats = SkinVertexFloats(layout > 0, layout == 2);
    // Looked up once, before the loop, so the selection is not timed.
    const SkinKernel kernel = GetSkinKernelNEON(bones, layout > 0, layout == 2);
    for (auto _ : state)
    {
        // The second and third arguments are the begin and end of the input. The end depends on
        // the layout: 10,000 vertices times the floats of one vertex.
        kernel(data.poses.data(), data.in.data(), data.in.data() + size_t(kVertices) * floats, data.Influences(bones),
               data.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_SkinReference(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    const int layout = static_cast<int>(state.range(1));
    SkinData& data = Skin();
    const int floats = SkinVertexFloats(layout > 0, layout == 2);
    for (auto _ : state)
    {
        // The overload follows the influence type, so the choice has to be written out. It is made
        // once per 10,000 vertices and hardly weighs on the time.
        if (bones == 1)
            vertexref::Skin(data.poses.data(), data.in.data(), kVertices, floats, data.one.data(), data.out.data());
        else if (bones == 2)
            vertexref::Skin(data.poses.data(), data.in.data(), kVertices, floats, data.two.data(), data.out.data());
        else
            vertexref::Skin(data.poses.data(), data.in.data(), kVertices, floats, data.four.data(), data.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// Three bone counts by three layouts give nine rows. Both benchmarks apply the same list, so each
// kernel row has its reference row.
void SkinArguments(benchmark::internal::Benchmark* b)
{
    for (int bones : {1, 2, 4})
        for (int layout : {0, 1, 2})
            b->Args({bones, layout});
}
BENCHMARK(BM_SkinKernel)->Apply(SkinArguments);
BENCHMARK(BM_SkinReference)->Apply(SkinArguments);

// ---- Strided XYZNT with 3 copied words, and XYZNT sprites ----

constexpr uint32_t kStride = 24 + 12 + 16; // position, normal, 3 words, tangent
// One fixed matrix for the strided and sprite benchmarks, made on the first call.
const Matrix4x4f& Transform()
{
    static const Matrix4x4f m = RandomMatrices(1, 9)[0];
    return m;
}

void BM_StridedXYZNT3Kernel(benchmark::State& state)
{
    const std::vector<float> in = RandomFloats(size_t(kVertices) * kStride / 4, 4);
    std::vector<uint8_t> out(size_t(kVertices) * (24 + 12 + 16));
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(in.data());
    for (auto _ : state)
    {
        // Index 3 picks the variant for three copied words. Those start at byte 24, after position
        // and normal, and the tangent follows them at 24 + 12 = 36.
        TransformNEON::TransformXYZNT[3](begin, begin + size_t(kVertices) * kStride, begin + 24, Transform(),
                                         out.data(), static_cast<int>(kStride), begin + 36);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_StridedXYZNT3Kernel);

void BM_StridedXYZNT3Reference(benchmark::State& state)
{
    // The same seed as in the kernel's benchmark, so both transform identical vertices.
    const std::vector<float> in = RandomFloats(size_t(kVertices) * kStride / 4, 4);
    std::vector<uint8_t> out(size_t(kVertices) * (24 + 12 + 16));
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(in.data());
    for (auto _ : state)
    {
        vertexref::TransformStrided(2, 3, begin, kVertices, begin + 24, Transform(), out.data(), kStride, begin + 36);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_StridedXYZNT3Reference);

void BM_SpriteXYZNTKernel(benchmark::State& state)
{
    const std::vector<float> in = RandomFloats(size_t(kVertices) * 5, 5);
    // Each sprite vertex grows from 5 floats, 20 bytes, to 52 bytes, so the output needs its own
    // size.
    std::vector<uint8_t> out(size_t(kVertices) * 52);
    for (auto _ : state)
    {
        s_TransformSpriteVertices_XYZNT_NEON(in.data(), in.data() + size_t(kVertices) * 5, Transform(), out.data(),
                                             0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SpriteXYZNTKernel);

void BM_SpriteXYZNTReference(benchmark::State& state)
{
    const std::vector<float> in = RandomFloats(size_t(kVertices) * 5, 5);
    std::vector<uint8_t> out(size_t(kVertices) * 52);
    for (auto _ : state)
    {
        vertexref::TransformSprite(2, reinterpret_cast<const uint8_t*>(in.data()), kVertices, Transform(), out.data(),
                                   0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SpriteXYZNTReference);

// ---- 10,000 matrix products ----

struct MatrixPairs
{
    // Each benchmark makes its own pairs, but the fixed seeds 6 and 7 give all of them the same
    // matrices.
    std::vector<Matrix4x4f> a = RandomMatrices(kVertices, 6);
    std::vector<Matrix4x4f> b = RandomMatrices(kVertices, 7);
    std::vector<Matrix4x4f> out = std::vector<Matrix4x4f>(kVertices);
};

void BM_MultiplyMatrixArrayKernel(benchmark::State& state)
{
    MatrixPairs pairs;
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4_NEON(pairs.a.data(), pairs.b.data(), pairs.out.data(), kVertices);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MultiplyMatrixArrayKernel);

void BM_MultiplyMatricesEngineSSELoop(benchmark::State& state)
{
    MatrixPairs pairs;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kVertices; ++i)
            MultiplyMatrices4x4(&pairs.a[i], &pairs.b[i], &pairs.out[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MultiplyMatricesEngineSSELoop);

void BM_MultiplyMatricesGLM(benchmark::State& state)
{
    MatrixPairs pairs;
    // Copied into GLM's own type before the loop, so the conversion is not timed.
    std::vector<glm::mat4> a(kVertices), b(kVertices), out(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        a[i] = glm::make_mat4(pairs.a[i].GetPtr());
        b[i] = glm::make_mat4(pairs.b[i].GetPtr());
    }
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kVertices; ++i)
            out[i] = a[i] * b[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MultiplyMatricesGLM);

// ---- The same 4-bone skin (position, normal, tangent) by transform feedback on Mesa ----

struct GpuSkinScene : GlesBenchDevice
{
    // Handles stay null until they are created, so a benchmark that stops halfway leaves a state
    // the destructor can handle.
    GfxBuffer* source = nullptr;
    GfxBuffer* skin = nullptr;
    GfxBuffer* output = nullptr;
    GPUSkinPoseBuffer* pose = nullptr;
    // Runs before the base class is destroyed, while the device that must delete these objects
    // still exists. Without a device nothing was created.
    ~GpuSkinScene()
    {
        if (!device)
            return;
        for (GfxBuffer* buffer : {source, skin, output})
            if (buffer)
                device->DeleteBuffer(buffer);
        if (pose)
            device->DeleteGPUSkinPoseBuffer(pose);
    }
};

void BM_SkinOnGPU4BonesTangents(benchmark::State& state)
{
    GpuSkinScene scene;
    if (!scene.OpenGlesDevice(16, 16))
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    GfxDeviceGLES& device = *scene.device;
    scene.pose = device.CreateGPUSkinPoseBuffer();
    if (!scene.pose)
    {
        state.SkipWithError("no transform feedback");
        return;
    }
    SkinData& data = Skin();
    // Poses and vertex data are uploaded once, ahead of the loop, so the row leaves the transfers
    // out.
    device.UpdateSkinPoseBuffer(scene.pose, data.poses.data(), kBones);
    // 40 bytes are the ten floats of position, normal and tangent, and also the stride set on the
    // stream below.
    const size_t vertexBytes = size_t(kVertices) * 40;
    scene.source = device.CreateVertexBuffer();
    device.UpdateBuffer(scene.source, kGfxBufferModeImmutable, kGfxBufferLabelDefault, vertexBytes, data.in.data(), 0);
    scene.skin = device.CreateVertexBuffer();
    // The same four-bone influences that the CPU rows read, so the results can be compared with
    // their widest layout.
    device.UpdateBuffer(scene.skin, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                        data.four.size() * sizeof(BoneInfluence), data.four.data(), 0);
    scene.output = device.CreateVertexBuffer();
    // Given a size but no data, since the skinning itself fills it.
    device.UpdateBuffer(scene.output, kGfxBufferModeStreamOutput, kGfxBufferLabelDefault, vertexBytes, nullptr, 0);
    VertexStreamSource stream;
    stream.buffer = scene.source;
    stream.stride = 40;
    const uint32_t channels = TransformFeedbackSkinning::kChannelPosition | TransformFeedbackSkinning::kChannelNormal |
                              TransformFeedbackSkinning::kChannelTangent;
    for (auto _ : state)
    {
        device.SkinOnGPU(stream, scene.skin, scene.pose, scene.output, static_cast<int>(kVertices), 4, channels, true);
        // Inside the timed loop, so the row covers this call as well and not just the issuing of
        // the skinning.
        device.FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinOnGPU4BonesTangents)->Unit(benchmark::kMicrosecond);
} // namespace
