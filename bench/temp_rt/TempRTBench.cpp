// The temporary render-texture pool on Mesa's OpenGL ES device. Each iteration asks for one of
// 32 sizes in turn and hands it back; the pool holds all 32 free, so every request is served
// from the free list. The baseline makes the same render texture from code, creates its
// surfaces on the device and destroys it, which is what a caller without the pool would do.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kPoolSize = 32;

struct Scene : GlesBenchDevice
{
    bool ok = false;
    Scene()
    {
        static bool started = []
        {
            InitializeObjectModel(nullptr);
            return true;
        }();
        (void)started;
        if (!OpenGlesDevice(64, 64))
            return;
        RenderTextureMap::Initialize();
        RenderBufferManager::InitRenderBufferManager();
        ok = true;
    }
    ~Scene()
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderTextureMap::Cleanup();
    }
    static int Side(int i) { return 64 + 8 * (i % kPoolSize); }
};

void BM_TempBufferFromPool(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* warm[kPoolSize];
    for (int i = 0; i < kPoolSize; ++i)
        warm[i] = pool.GetTempBuffer(Scene::Side(i), Scene::Side(i), kDepthFormat24, kRTFormatARGB32, 0,
                                     kRTReadWriteLinear, 1);
    for (RenderTexture* texture : warm)
        pool.ReleaseTempBuffer(texture);
    int i = 0;
    for (auto _ : state)
    {
        const int side = Scene::Side(i++);
        RenderTexture* texture =
            pool.GetTempBuffer(side, side, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        benchmark::DoNotOptimize(texture);
        pool.ReleaseTempBuffer(texture);
    }
    if (pool.GetCreatedCount() != kPoolSize)
        state.SkipWithError("the pool made textures during the run");
}
BENCHMARK(BM_TempBufferFromPool);

void BM_RenderTextureCreatedEachTime(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    int i = 0;
    for (auto _ : state)
    {
        const int side = Scene::Side(i++);
        auto* texture =
            static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetWidth(side);
        texture->SetHeight(side);
        texture->SetColorFormat(kRTFormatARGB32);
        texture->SetDepthFormat(kDepthFormat24);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->Create();
        benchmark::DoNotOptimize(texture);
        DestroySingleObject(texture);
    }
}
BENCHMARK(BM_RenderTextureCreatedEachTime);
} // namespace
