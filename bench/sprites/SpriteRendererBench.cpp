// 10,000 four-vertex sprites a frame: the renderer's job-batched path against the plain loop
// it parallelises, run in the same program on the same sprites.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "bench/common/CpuBufferGfxDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kSprites = 10000;
constexpr uint32_t kMask = (1u << 0) | (1u << 2) | (1u << 3);

struct SpriteScene
{
    CpuBufferGfxDevice device;
    Sprite* sprite = nullptr;
    std::vector<BatchInstanceData> instances;
    ChannelAssigns channels;

    SpriteScene()
    {
        InitializeObjectModel(nullptr);
        Prismel::CommonPropertyNames::StaticInitialize();
        SetGfxDevice(&device);
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(16, 16, kTexFormatRGBA32);
        sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->Initialize(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 16.0f, 0, kSpriteMeshTypeFullRect,
                           Vector4f(), false);
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        channels.Bind(0, 0);
        channels.Bind(2, 2);
        channels.Bind(3, 3);
        instances.resize(kSprites);
        for (int i = 0; i < kSprites; ++i)
        {
            Orvane::GameObject& go =
                CreateGameObjectWithHideFlags("sprite", true, 0, "Transform", "SpriteRenderer", nullptr);
            auto* renderer = go.QueryComponent<SpriteRenderer>();
            renderer->SetSprite(sprite);
            renderer->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
            instances[size_t(i)].renderer = renderer;
            instances[size_t(i)].matrix.SetTranslate(Vector3f(float(i % 100), float(i / 100), 0));
            instances[size_t(i)].nodeIndex = -1;
        }
    }
};

SpriteScene& Scene()
{
    static SpriteScene s_Scene;
    return s_Scene;
}

void BM_RenderMultiple(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    SetGfxDevice(&scene.device);
    DestroyJobSystem();
    CreateJobSystem(static_cast<int>(state.range(0)));
    RenderMultipleMeshData data;
    data.instances = scene.instances.data();
    data.instanceCount = kSprites;
    // Whether a worker took a share of each round: wall time alone cannot tell a round the
    // render thread ran by itself from a slow one on a busy host.
    const JobQueue& queue = GetJobQueue();
    int64_t sharedRounds = 0;
    uint64_t workerJobs = 0;
    for (auto _ : state)
    {
        const uint64_t before = queue.GetWorkerJobCount();
        scene.instances[0].renderer->RenderMultiple(data, scene.channels);
        scene.device.GetDynamicVBO().SwapBuffers(DynamicVBO::NextFrame() & 0xFFFF);
        const uint64_t ran = queue.GetWorkerJobCount() - before;
        sharedRounds += ran != 0 ? 1 : 0;
        workerJobs += ran;
    }
    DestroyJobSystem();
    CreateJobSystem();
    state.SetItemsProcessed(state.iterations() * kSprites);
    // Rounds in which the workers ran at least one job, and the jobs they ran a round.
    state.counters["shared"] = benchmark::Counter(double(sharedRounds), benchmark::Counter::kAvgIterations);
    state.counters["worker_jobs"] = benchmark::Counter(double(workerJobs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderMultiple)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TransformSpriteLoop(benchmark::State& state)
{
    // The same sprites, matrices and colour written by one thread into one buffer.
    SpriteScene& scene = Scene();
    const SharedSpriteRenderData& data = scene.sprite->GetRenderData().GetSharedData();
    std::vector<uint8_t> vertices(size_t(kSprites) * 4 * 24);
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    const ColorRGBA32 color = SpriteRenderer::ConvertColor(ColorRGBAf(1, 0.5f, 0.25f, 1), false);
    uint32_t word;
    std::memcpy(&word, &color, 4);
    for (auto _ : state)
    {
        uint8_t* v = vertices.data();
        uint16_t* ix = indices.data();
        for (int i = 0; i < kSprites; ++i)
            TransformSprite(v, ix, kMask, scene.instances[size_t(i)].matrix, data.vertices.data(), 4,
                            data.indices.data(), 6, word, uint32_t(i % 8192) * 4);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_TransformSpriteLoop)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOutput(benchmark::State& state)
{
    // The floor: the output's bytes copied once.
    const size_t bytes = size_t(kSprites) * (4 * 24 + 6 * 2);
    std::vector<uint8_t> source(bytes, 1), target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyOutput)->Unit(benchmark::kMicrosecond);
} // namespace
