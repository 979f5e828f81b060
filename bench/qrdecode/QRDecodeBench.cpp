// Decode against the library calls it wraps, on one 640x480 frame with a QR code of a login
// request's size. Both use a QR-only scanner created once, so the difference is the entry's
// own work: the size checks, the copy of the symbol's bytes.
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <zbar.h>

namespace
{
const TestImage& Frame()
{
    static const TestImage frame = QRTestImage("qrlogin:7f3a9c2e41d84b6f9a0e5c3d2b1a0f9e", 4, 640, 480);
    return frame;
}

void BM_Decode(benchmark::State& state)
{
    const TestImage& frame = Frame();
    uint8_t out[kDecodeOutSize];
    for (auto _ : state)
    {
        const int32_t result =
            Decode(frame.width, frame.height, frame.pixels.data(), static_cast<int32_t>(frame.pixels.size()), out);
        if (result <= 6)
            state.SkipWithError("no code found");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_RawZBar(benchmark::State& state)
{
    const TestImage& frame = Frame();
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    for (auto _ : state)
    {
        zbar::zbar_image_t* rgb = zbar::zbar_image_create();
        zbar::zbar_image_set_format(rgb, zbar_fourcc('R', 'G', 'B', '4'));
        zbar::zbar_image_set_size(rgb, frame.width, frame.height);
        zbar::zbar_image_set_data(rgb, frame.pixels.data(), frame.pixels.size(), nullptr);
        zbar::zbar_image_t* grey = zbar::zbar_image_convert(rgb, zbar_fourcc('Y', '8', '0', '0'));
        if (zbar::zbar_scan_image(scanner, grey) <= 0)
            state.SkipWithError("no code found");
        benchmark::DoNotOptimize(zbar::zbar_symbol_get_data(zbar::zbar_image_first_symbol(grey)));
        zbar::zbar_image_destroy(grey);
        zbar::zbar_image_destroy(rgb);
    }
    zbar::zbar_image_scanner_destroy(scanner);
}
BENCHMARK(BM_RawZBar)->Unit(benchmark::kMillisecond);
} // namespace
