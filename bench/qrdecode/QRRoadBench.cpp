// The QR dialog's copy of one 640x480 camera frame through the script textures: the camera
// texture's GetPixels32 (the frame's CPU copy and its conversion to RGBA32), Texture2D's
// SetPixels32 into an ARGB32 texture and GetRawTextureData, against three memcpys of the frame.
#include "Platform/Camera/CameraDevices.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/Testing/CameraTestState.h"
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/WebCamTexture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Times a camera frame's way through the script textures to raw bytes, with a chain of plain
// copies of the same frame as the baseline. The camera is set up once, on first use, and stays
// open for the process. The benchmark hands frames straight to the capture controller and calls
// Update itself, so no camera timing enters the result. Both benchmarks count the frame's bytes
// once per iteration, which makes their rates directly comparable.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::shared_ptr<CaptureFrame> QRFrame()
{
    const TestImage image = QRTestImage("qrlogin:7f3a9c2e41d84b6f9a0e5c3d2b1a0f9e", 4, kWidth, kHeight);
    auto frame = std::make_shared<CaptureFrame>();
    frame->width = image.width;
    frame->height = image.height;
    // Rows are packed at 4 bytes a pixel with no padding: 640 * 4 = 2560 bytes.
    frame->bytesPerRow = image.width * 4;
    frame->pixels = image.pixels;
    return frame;
}

void RegisterRoadClasses()
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
}

// A script camera texture with its capture open on the synthetic camera, never started: the
// frames are the benchmark's.
OrvaneEngine::WebCamTexture* Camera()
{
    // Runs once; the static reference keeps the script object for later calls. A failed start is
    // stored as null and isn't tried again.
    static ScriptRef<OrvaneEngine::WebCamTexture> s_Camera = []() -> ScriptRef<OrvaneEngine::WebCamTexture>
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterRoadClasses);
        // The script classes must be registered before Scripting::New makes an instance below.
        RegisterManagedEngineAssembly();
        OrvaneEngine::Texture::Register();
        OrvaneEngine::Texture2D::Register();
        OrvaneEngine::WebCamTexture::Register();
        CameraTestState::Start();
        CameraConfig config;
        // Keeps the device scan out, so the run doesn't depend on the cameras of the machine.
        config.scanV4L2 = false;
        CameraDevices::Configure(config);
        ScriptRef<OrvaneEngine::WebCamTexture> camera =
            Scripting::New<OrvaneEngine::WebCamTexture>(std::string(), kWidth, kHeight);
        camera->NativeRef().Create();
        return camera->NativeRef().IsRunning() ? camera : nullptr;
    }();
    return s_Camera.Get();
}

void BM_ScriptTextureRoad(benchmark::State& state)
{
    OrvaneEngine::WebCamTexture* camera = Camera();
    if (camera == nullptr)
    {
        state.SkipWithError("the synthetic camera did not open");
        return;
    }
    ::WebCamTexture& native = camera->NativeRef();
    // An unchecked cast that relies on Create having opened the capture, which is why the null
    // test on the camera comes first.
    auto* controller = static_cast<CameraCaptureController*>(native.GetCaptureData()->controller);
    const std::shared_ptr<CaptureFrame> frame = QRFrame();
    // One frame goes through before the loop, so the size read for the scan texture follows an
    // Update that had a frame to take.
    controller->DidOutputFrame(frame);
    native.Update();
    // No mip chain, so the raw data is a single level: 640 * 480 * 4 = 1,228,800 bytes.
    ScriptRef<OrvaneEngine::Texture2D> scan = Scripting::New<OrvaneEngine::Texture2D>(
        camera->get_width(), camera->get_height(), OrvaneEngine::kTextureFormatARGB32, false);
    for (auto _ : state)
    {
        // A new frame each time, so the camera's CPU copy is taken each time too.
        controller->DidOutputFrame(frame);
        native.Update();
        const std::vector<OrvaneEngine::Color32> pixels = camera->GetPixels32();
        scan->SetPixels32(pixels);
        const std::vector<uint8_t> raw = scan->GetRawTextureData();
        benchmark::DoNotOptimize(raw.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame->pixels.size()));
}
BENCHMARK(BM_ScriptTextureRoad)->Unit(benchmark::kMillisecond);

void BM_ThreeFrameCopies(benchmark::State& state)
{
    const std::shared_ptr<CaptureFrame> frame = QRFrame();
    // a is declared first because b and c take their size from it. All three are allocated outside
    // the loop, so the baseline times copying alone.
    std::vector<uint8_t> a(frame->pixels.size()), b(a.size()), c(a.size());
    for (auto _ : state)
    {
        // Each copy reads what the one before it wrote, as the steps of the texture road do.
        std::memcpy(a.data(), frame->pixels.data(), a.size());
        std::memcpy(b.data(), a.data(), b.size());
        std::memcpy(c.data(), b.data(), c.size());
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame->pixels.size()));
}
BENCHMARK(BM_ThreeFrameCopies)->Unit(benchmark::kMillisecond);
} // namespace
