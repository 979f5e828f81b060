// The QR screen's per-frame texture work on a 640 x 480 RGBA32 frame, on Mesa's software
// rasteriser: pixels set and uploaded (SetPixels32 + Apply) against glTexSubImage2D of the same
// bytes, pixels read (GetPixels32) against memcpy, and the target read into a texture
// (ReadPixels) against glReadPixels into memory.
#include "Platform/GLES/GlesContext.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/BenchDisplayHost.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Measures texture upload and readback through the engine and through bare GL or memcpy, on
// buffers held by one Scene type so that both sides move the same amount of data. Scene brings up
// the context, the device and two textures in that order, and takes them down in reverse. The bare
// GL runs change state behind the device's back and invalidate its cached state when they finish.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// 307,200 pixels, or 1,228,800 bytes at four bytes each.
constexpr size_t kPixels = size_t(kWidth) * kHeight;

struct Scene
{
    std::unique_ptr<GlesContext> gl;
    std::unique_ptr<BenchDisplayHost> host;
    std::unique_ptr<GfxDeviceGLES> device;
    Texture2D* texture = nullptr;
    Texture2D* target = nullptr;
    std::vector<ColorRGBA32> frame = std::vector<ColorRGBA32>(kPixels);
    std::vector<ColorRGBA32> out = std::vector<ColorRGBA32>(kPixels);
    // Set last, so it stays false when the constructor returns early, in which case both textures
    // are still null.
    bool ok = false;

    Scene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        // The object model is set up once per process, however many scenes are built and even if
        // an earlier one got no context.
        static bool s_ObjectModel = false;
        if (!s_ObjectModel)
            InitializeObjectModel([] {});
        s_ObjectModel = true;
        gl = GlesContext::Create(3);
        // The order matters: the null test guards the rest, and the context must be current before
        // any framebuffer can be created in it.
        if (!gl || !GlesContext::SetCurrent(gl.get()) || !gl->CreateDefaultFramebuffer(kWidth, kHeight))
            return;
        host = std::make_unique<BenchDisplayHost>(gl.get());
        device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        // Both globals hold a plain pointer to a device owned by this scene, so the destructor has
        // to clear them before it frees the device.
        SetRealGfxDevice(device.get());
        SetGfxDevice(device.get());
        if (!device->Init(kGfxLevelES3))
            return;
        // The first two components are the low and the next byte of the index: pixel 1000 gives
        // 232 and 3, as 3 * 256 + 232 = 1000. The pattern repeats after 65,536 pixels.
        for (size_t i = 0; i < kPixels; ++i)
            frame[i] = ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7, 255);
        texture = Make(kTexFormatRGBA32);
        target = Make(kTexFormatARGB32);
        // This first upload gives the texture its GL storage, which glTexSubImage2D can update but
        // not create.
        texture->SetPixels32(0, frame.data(), static_cast<int>(kPixels));
        texture->Apply(false, false);
        ok = texture->IsUploaded();
    }
    // The caller owns the returned object and must hand it to DestroySingleObject.
    static Texture2D* Make(TextureFormat format)
    {
        auto* made = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        made->InitTexture(kWidth, kHeight, format, 0, 1, 1);
        return made;
    }
    // Textures go while the device is still registered, and the device goes while its context is
    // still current. The context itself is freed last, by the member's own destructor. The null
    // tests cover a constructor that stopped halfway.
    ~Scene()
    {
        if (texture)
            DestroySingleObject(texture);
        if (target)
            DestroySingleObject(target);
        if (device)
        {
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            device.reset();
        }
        host.reset();
        GlesContext::SetCurrent(nullptr);
    }
};

void BM_SetPixels32AndApply(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    for (auto _ : state)
    {
        scene.texture->SetPixels32(0, scene.frame.data(), static_cast<int>(kPixels));
        scene.texture->Apply(false, false);
        // GL may queue the upload and return, so glFinish brings the rasteriser's work into the
        // measured time. The raw upload below waits in the same way.
        scene.device->GetApi().glFinish();
    }
}
BENCHMARK(BM_SetPixels32AndApply)->Unit(benchmark::kMillisecond);

void BM_RawTexSubImage2D(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    ApiGLES& gl = scene.device->GetApi();
    // On this device the native pointer is the GL texture name, looked up once so that the loop
    // times GL calls alone.
    const uint32_t name = static_cast<uint32_t>(scene.device->GetNativeTexturePointer(scene.texture->GetTextureID()));
    for (auto _ : state)
    {
        gl.glBindTexture(GL_TEXTURE_2D, name);
        // Rows are tightly packed. At 640 * 4 = 2560 bytes they would also suit an alignment of 4,
        // but a value of 1 holds for any width.
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, scene.frame.data());
        gl.glFinish();
    }
    // The binding and the unpack alignment were changed without the device knowing. Without this,
    // a later benchmark could skip a call because the cached state looks current.
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawTexSubImage2D)->Unit(benchmark::kMillisecond);

void BM_GetPixels32(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    for (auto _ : state)
    {
        scene.texture->GetPixels32(0, scene.out.data(), static_cast<int>(kPixels));
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_GetPixels32)->Unit(benchmark::kMicrosecond);

void BM_RawMemcpy(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    const uint8_t* source = scene.texture->GetPixelData().data();
    for (auto _ : state)
    {
        // Reads the texture's CPU copy, so no GL work is involved.
        std::memcpy(scene.out.data(), source, kPixels * 4);
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_RawMemcpy)->Unit(benchmark::kMicrosecond);

void BM_ReadPixels(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    for (auto _ : state)
    {
        // Covers the whole framebuffer. No Apply follows, so the result is not sent back to the
        // GPU by this loop.
        scene.target->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
        benchmark::DoNotOptimize(scene.target->GetPixelData().data());
    }
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

void BM_RawReadPixels(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    ApiGLES& gl = scene.device->GetApi();
    // The context's own framebuffer has to be bound by name, since the device may have left
    // another one bound.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene.gl->GetDefaultFramebuffer());
    for (auto _ : state)
    {
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // A read into client memory returns only once the pixels are there, so no glFinish is
        // needed.
        gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, scene.out.data());
        benchmark::DoNotOptimize(scene.out.data());
    }
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawReadPixels)->Unit(benchmark::kMillisecond);
} // namespace
