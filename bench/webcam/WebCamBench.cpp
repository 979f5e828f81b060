// A 1280 x 720 camera frame on its way to a reader. The CPU path: a delivered frame taken by
// the camera texture's Update and read back as RGBA32 (the copy out of the frame, rows
// reversed, and the BGRA to RGBA conversion), against a memcpy of the frame's bytes. The GPU
// path: the video texture cache putting a frame of the last one's size into its texture,
// against a raw glTexSubImage2D of the same bytes into a texture of the same context.
#include "Classes/Orvane/CVTextureCache.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/GLES/GlesContext.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/Testing/CameraTestState.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/BenchDisplayHost.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::shared_ptr<CaptureFrame> MakeFrame()
{
    auto frame = std::make_shared<CaptureFrame>();
    frame->width = kWidth;
    frame->height = kHeight;
    frame->bytesPerRow = kWidth * 4;
    frame->pixels.resize(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < frame->pixels.size(); ++i)
        frame->pixels[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return frame;
}

void RegisterCameraClasses()
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
}

// A camera texture with its capture open on the synthetic camera, never started: the frames
// are the benchmark's. No graphics device: the CPU path alone.
WebCamTexture* Camera()
{
    static WebCamTexture* s_Camera = []() -> WebCamTexture*
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterCameraClasses);
        CameraTestState::Start();
        CameraConfig config;
        config.scanV4L2 = false;
        CameraDevices::Configure(config);
        WebCamTexture* camera = WebCamTexture::CreateForScript("", kWidth, kHeight, 30);
        camera->Create();
        return camera->IsRunning() ? camera : nullptr;
    }();
    return s_Camera;
}

// The argument is the read's format: 4 RGBA32 (the goal's), 14 BGRA32 (a plain copy: the floor
// of the two passes), 5 ARGB32 (what the QR decode takes).
void BM_WebCamUpdateAndGetPixels(benchmark::State& state)
{
    WebCamTexture* camera = Camera();
    if (camera == nullptr)
    {
        state.SkipWithError("the synthetic camera did not open");
        return;
    }
    auto* controller = static_cast<CameraCaptureController*>(camera->GetCaptureData()->controller);
    const std::shared_ptr<CaptureFrame> frame = MakeFrame();
    std::vector<uint8_t> rgba(frame->pixels.size());
    for (auto _ : state)
    {
        controller->DidOutputFrame(frame);
        camera->Update();
        camera->GetPixels(static_cast<TextureFormat>(state.range(0)), rgba.data(), rgba.size());
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgba.size()));
}
BENCHMARK(BM_WebCamUpdateAndGetPixels)->Arg(4)->Arg(14)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrameBaseline(benchmark::State& state)
{
    const std::shared_ptr<CaptureFrame> frame = MakeFrame();
    std::vector<uint8_t> out(frame->pixels.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), frame->pixels.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_MemcpyFrameBaseline)->Unit(benchmark::kMillisecond);

// ---- The texture upload ----

struct GpuScene
{
    std::unique_ptr<GlesContext> gl;
    std::unique_ptr<BenchDisplayHost> host;
    std::unique_ptr<GfxDeviceGLES> device;
    bool ok = false;
    GpuScene()
    {
        gl = GlesContext::Create(3);
        if (!gl || !GlesContext::SetCurrent(gl.get()) || !gl->CreateDefaultFramebuffer(64, 64))
            return;
        host = std::make_unique<BenchDisplayHost>(gl.get());
        device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        SetRealGfxDevice(device.get());
        SetGfxDevice(device.get());
        ok = device->Init(kGfxLevelES3);
    }
    ~GpuScene()
    {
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

void BM_CacheUpload(benchmark::State& state)
{
    GpuScene scene;
    if (!scene.ok)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const std::shared_ptr<CaptureFrame> frame = MakeFrame();
    CVPixelBuffer view;
    view.width = kWidth;
    view.height = kHeight;
    view.external = frame->pixels.data();
    view.externalBytes = frame->pixels.size();
    view.bytesPerRow = frame->bytesPerRow;
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    int w = 0, h = 0;
    CMVideoSampling_SampleBuffer(&sampling, &view, &w, &h); // the texture is made once
    ApiGLES& gl = scene.device->GetApi();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CMVideoSampling_SampleBuffer(&sampling, &view, &w, &h));
        gl.glFinish();
    }
    CMVideoSampling_Uninitialize(&sampling);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame->pixels.size()));
}
BENCHMARK(BM_CacheUpload)->Unit(benchmark::kMillisecond);

void BM_RawTexSubImageBaseline(benchmark::State& state)
{
    GpuScene scene;
    if (!scene.ok)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const std::shared_ptr<CaptureFrame> frame = MakeFrame();
    ApiGLES& gl = scene.device->GetApi();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                    frame->pixels.data());
    for (auto _ : state)
    {
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                           frame->pixels.data());
        gl.glFinish();
    }
    gl.glDeleteTextures(1, &texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame->pixels.size()));
}
BENCHMARK(BM_RawTexSubImageBaseline)->Unit(benchmark::kMillisecond);
} // namespace
