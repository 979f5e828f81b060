// The QR-code login dialog's per-frame work. The frame copy and cut-out: the camera frame's
// colours into the dialog's reused array, then CopyRect of the 400 x 400 scan rectangle, against
// two memcpys of the same bytes (goal: at most 1.5 times). The decode of the cut-out against
// raw zbar_scan_image on the same pixels already converted to Y800 (goal: at most 1.3 times).
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "game/AppLogic/MainScene/QRCodeLogin/QrScanFrame.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>
#include <zbar.h>

namespace
{
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 960;
constexpr int kCut = 400;
constexpr int kCutX = 120;
constexpr int kCutY = 280;

// A named function, not a lambda: g++ tries to evaluate a static's initialiser at compile time
// when it could be constant, and a lambda is implicitly constexpr, so it spent seconds per
// compile stepping through the 614,400 pixels before giving up.
std::vector<OrvaneEngine::Color32> MakeCameraFrame()
{
    std::vector<OrvaneEngine::Color32> pixels(size_t(kFrameWidth) * kFrameHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = OrvaneEngine::Color32(uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 255);
    return pixels;
}

const std::vector<OrvaneEngine::Color32>& CameraFrame()
{
    static const std::vector<OrvaneEngine::Color32> frame = MakeCameraFrame();
    return frame;
}

void BM_FrameCopyAndCutOut(benchmark::State& state)
{
    const std::vector<OrvaneEngine::Color32>& camera = CameraFrame();
    std::vector<OrvaneEngine::Color32> frame(camera.size());
    std::vector<OrvaneEngine::Color32> cut(size_t(kCut) * kCut);
    for (auto _ : state)
    {
        std::copy(camera.begin(), camera.end(), frame.begin());
        if (!AppLogic::MainScene::QRCodeLogin::CopyRect(frame, kFrameWidth, kFrameHeight, cut, kCutX, kCutY, kCut,
                                                        kCut))
            state.SkipWithError("the cut-out was refused");
        benchmark::DoNotOptimize(cut.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopyAndCutOut);

void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    const std::vector<OrvaneEngine::Color32>& camera = CameraFrame();
    std::vector<OrvaneEngine::Color32> frame(camera.size());
    std::vector<OrvaneEngine::Color32> cut(size_t(kCut) * kCut);
    for (auto _ : state)
    {
        std::memcpy(frame.data(), camera.data(), camera.size() * sizeof(OrvaneEngine::Color32));
        std::memcpy(cut.data(), frame.data() + size_t(kCutY) * kFrameWidth, cut.size() * sizeof(OrvaneEngine::Color32));
        benchmark::DoNotOptimize(cut.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOfTheSameBytes);

const TestImage& CutOut()
{
    static const TestImage image = QRTestImage("pc-login:7f3a9c2e41d84b6f9a0e5c3d2b1a0f9e", 4, kCut, kCut);
    return image;
}

void BM_DecodeCutOut(benchmark::State& state)
{
    const TestImage& image = CutOut();
    uint8_t out[kDecodeOutSize];
    for (auto _ : state)
    {
        std::memset(out, 0, sizeof(out));
        const int32_t n =
            Decode(image.width, image.height, image.pixels.data(), static_cast<int32_t>(image.pixels.size()), out);
        if (n <= kDecodeNoSymbol)
            state.SkipWithError("no code found");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeCutOut)->Unit(benchmark::kMillisecond);

void BM_RawZBarOnY800(benchmark::State& state)
{
    const TestImage& image = CutOut();
    std::vector<uint8_t> grey(size_t(image.width) * image.height);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = image.pixels[i * 4 + 1];
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t* y800 = zbar::zbar_image_create();
    zbar::zbar_image_set_format(y800, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(y800, image.width, image.height);
    zbar::zbar_image_set_data(y800, grey.data(), grey.size(), nullptr);
    for (auto _ : state)
    {
        if (zbar::zbar_scan_image(scanner, y800) <= 0)
            state.SkipWithError("no code found");
        benchmark::DoNotOptimize(zbar::zbar_symbol_get_data(zbar::zbar_image_first_symbol(y800)));
    }
    zbar::zbar_image_destroy(y800);
    zbar::zbar_image_scanner_destroy(scanner);
}
BENCHMARK(BM_RawZBarOnY800)->Unit(benchmark::kMillisecond);
} // namespace
