// The engine's PNG and JPEG glue against the raw library calls it wraps, on the same 512 x 512
// files; the raw calls ask for the same output (ARGB32 rows for PNG, RGB rows for JPEG, level
// 1 PNG compression, the same JPEG quality). Float <-> half runs through the blitter's row
// conversions against the F16C instructions.
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureImageLoad.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <random>
#include <vector>

// Engine codecs and direct library calls are timed on shared inputs that are built once, on first
// use, and before the timed loops. Picture makes the image, PNGFile and JPEGFile encode it through
// the engine, and the decode benchmarks on both sides read those same bytes. The raw versions flip
// rows as they go, because the images here keep the bottom row first while the files start at the
// top. The half-float rows use generated numbers instead and compare the blitter with the two
// converters declared here.
void ConvertFloatsToHalvesF16C(const float* in, uint16_t* out, size_t count);
// Both converters work in whole groups of eight and leave a remainder unwritten: a count of 20
// converts 16. kHalfPixels is 262,144, a multiple of 8, so nothing is left over here. The
// processor must support F16C.
void ConvertHalvesToFloatsF16C(const uint16_t* in, float* out, size_t count);

namespace
{
constexpr int kSide = 512;

// A picture that compresses like a photo: smooth gradients with some noise.
Image& Picture(TextureFormat format)
{
    static Image rgba(kSide, kSide, kTexFormatRGBA32);
    static Image rgb(kSide, kSide, kTexFormatRGB24);
    static bool made = false;
    if (!made)
    {
        // The fixed seed yields the same picture, and so the same files, on each run.
        std::mt19937 random(3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                uint8_t* p = rgba.GetPixel(x, y);
                p[0] = static_cast<uint8_t>(x / 2 + random() % 8);
                p[1] = static_cast<uint8_t>(y / 2 + random() % 8);
                // At most (511 + 511) / 4 = 255, so the diagonal gradient just fits a byte.
                p[2] = static_cast<uint8_t>((x + y) / 4);
                p[3] = 255;
            }
        // The RGB picture is converted from the RGBA one, so both formats hold the same colours.
        rgb.BlitImage(rgba);
        made = true;
    }
    return format == kTexFormatRGB24 ? rgb : rgba;
}

const dynamic_array<uint8_t>& PNGFile()
{
    static dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // An empty buffer means not encoded yet. Callers fetch the file before their loop, which keeps
    // this encoding out of the timing.
    if (bytes.empty())
        ConvertImageToPNGBuffer(Picture(kTexFormatRGBA32), bytes);
    return bytes;
}

const dynamic_array<uint8_t>& JPEGFile()
{
    static dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (bytes.empty())
        ConvertImageToJPGBuffer(Picture(kTexFormatRGB24), bytes, 75);
    return bytes;
}

// ---- PNG ----

struct PngMemory
{
    const uint8_t* data;
    size_t left;
};

// libpng expects exactly the requested length. png_error does not return: it jumps to the setjmp
// in RawPNGDecode, so the copy below never reads past the end.
void ReadPngMemory(png_structp png, png_bytep out, size_t length)
{
    auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (length > memory->left)
        png_error(png, "short");
    std::memcpy(out, memory->data, length);
    memory->data += length;
    memory->left -= length;
}

// The caller owns out and rows, so a jump back to setjmp skips no destructor in this function, and
// rows can keep its capacity between calls.
bool RawPNGDecode(const dynamic_array<uint8_t>& file, std::vector<uint8_t>& out, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngMemory memory = {file.data(), file.size()};
    // setjmp returns 0 when first called and nonzero when png_error jumps back, so this block is
    // the failure path for the libpng calls below.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &memory, &ReadPngMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Moves alpha in front of the colours, giving ARGB. The buffer is sized at 4 bytes a pixel, so
    // the file has to decode to four channels, as the RGBA picture does.
    png_set_swap_alpha(png);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    // One pass for a plain file, seven for an interlaced one. This and the transforms above must
    // be requested before png_read_update_info, which puts them into effect.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.resize(size_t(width) * height * 4);
    rows.resize(height);
    // File row 0 is the top and goes to the end of the buffer: with 512 rows, y = 0 is written to
    // row 511.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out.data() + size_t(height - 1 - y) * width * 4;
    // Each pass is given the same row pointers, since an interlaced file fills in more pixels of
    // those rows each time.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows.data(), nullptr, height);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void AppendPng(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but the function must exist: given a null pointer, libpng would use
// its own flush, which treats the io pointer as a FILE.
void FlushPng(png_structp) {}

void RawPNGEncode(const Image& image, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return;
    }
    png_set_write_fn(png, &out, &AppendPng, &FlushPng);
    png_set_compression_level(png, 1);
    // The header promises 8-bit RGBA, so the rows passed below must be 4 bytes a pixel in that
    // order.
    png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void BM_PNGDecode(benchmark::State& state)
{
    const dynamic_array<uint8_t>& file = PNGFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePNGOrJPEG(file.data(), file.size()));
}

void BM_PNGDecodeRaw(benchmark::State& state)
{
    const dynamic_array<uint8_t>& file = PNGFile();
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows;
    for (auto _ : state)
    {
        // A fresh image each time, as the engine decodes into a new texture level.
        std::vector<uint8_t>().swap(out);
        // The swap above drops the old capacity, so the resize inside allocates and zero-fills the
        // pixels again as part of the measured time.
        benchmark::DoNotOptimize(RawPNGDecode(file, out, rows));
    }
}

void BM_PNGEncode(benchmark::State& state)
{
    const Image& image = Picture(kTexFormatRGBA32);
    for (auto _ : state)
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        ConvertImageToPNGBuffer(image, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PNGEncodeRaw(benchmark::State& state)
{
    const Image& image = Picture(kTexFormatRGBA32);
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        out.reserve(4096);
        RawPNGEncode(image, out);
        benchmark::DoNotOptimize(out.data());
    }
}

// ---- JPEG ----

void BM_JPEGDecode(benchmark::State& state)
{
    const dynamic_array<uint8_t>& file = JPEGFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePNGOrJPEG(file.data(), file.size()));
}

void BM_JPEGDecodeRaw(benchmark::State& state)
{
    const dynamic_array<uint8_t>& file = JPEGFile();
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager must be in place before the create call, which can already report
        // errors. The standard one ends the process on a fatal error, so no setjmp is needed here.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Has to follow jpeg_read_header, which sets a default output colour space, and precede
        // jpeg_start_decompress, which fixes the output size used below.
        info.out_color_space = JCS_EXT_RGB;
        jpeg_start_decompress(&info);
        std::vector<uint8_t> out(size_t(info.output_width) * info.output_height * 3);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = out.data() + size_t(info.output_height - 1 - info.output_scanline) * info.output_width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_JPEGEncode(benchmark::State& state)
{
    const Image& image = Picture(kTexFormatRGB24);
    for (auto _ : state)
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        ConvertImageToJPGBuffer(image, out, 75);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_JPEGEncodeRaw(benchmark::State& state)
{
    const Image& image = Picture(kTexFormatRGB24);
    for (auto _ : state)
    {
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // Starting from a null pointer and size 0, libjpeg allocates the output itself and
        // enlarges it as needed. The final pointer and size are stored by jpeg_finish_compress.
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = kSide;
        info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Defaults depend on in_color_space, so that is set first. They also reset the quality, so
        // jpeg_set_quality comes after.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 75, FALSE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = image.GetRowPtr(kSide - 1 - static_cast<int>(info.next_scanline));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(out);
        // Destroying the compressor does not release the output buffer; it belongs to the caller.
        free(out);
    }
}

// ---- Halves ----

constexpr int kHalfPixels = 1 << 18; // RFloat <-> RHalf rows of a 512 x 512 image

// Values within 1,000 of zero stay far below the largest finite half, 65,504, so no conversion
// overflows to infinity.
std::vector<float> Floats()
{
    std::vector<float> floats(kHalfPixels);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> range(-1000.0f, 1000.0f);
    for (float& f : floats)
        f = range(random);
    return floats;
}

void BM_FloatToHalf(benchmark::State& state)
{
    std::vector<float> floats = Floats();
    std::vector<uint16_t> halves(kHalfPixels + 8);
    // One 4-byte float or 2-byte half per pixel, so rows are 2,048 and 1,024 bytes, and 512 * 512
    // pixels match kHalfPixels.
    const ImageReference from(kSide, kSide, kSide * 4, kTexFormatRFloat, floats.data());
    ImageReference to(kSide, kSide, kSide * 2, kTexFormatRHalf, halves.data());
    for (auto _ : state)
    {
        to.BlitImage(from);
        benchmark::DoNotOptimize(halves.data());
    }
}

void BM_FloatToHalfF16C(benchmark::State& state)
{
    std::vector<float> floats = Floats();
    std::vector<uint16_t> halves(kHalfPixels + 8);
    for (auto _ : state)
    {
        ConvertFloatsToHalvesF16C(floats.data(), halves.data(), kHalfPixels);
        benchmark::DoNotOptimize(halves.data());
    }
}

void BM_HalfToFloat(benchmark::State& state)
{
    std::vector<uint16_t> halves(kHalfPixels);
    // The cast keeps the low 16 bits. As 7 is odd, 65,536 consecutive values of i hit each bit
    // pattern once, so the array holds all halves four times over, including subnormals,
    // infinities and NaNs.
    for (int i = 0; i < kHalfPixels; ++i)
        halves[i] = static_cast<uint16_t>(i * 7);
    std::vector<float> floats(kHalfPixels + 4);
    const ImageReference from(kSide, kSide, kSide * 2, kTexFormatRHalf, halves.data());
    ImageReference to(kSide, kSide, kSide * 4, kTexFormatRFloat, floats.data());
    for (auto _ : state)
    {
        to.BlitImage(from);
        benchmark::DoNotOptimize(floats.data());
    }
}

void BM_HalfToFloatF16C(benchmark::State& state)
{
    std::vector<uint16_t> halves(kHalfPixels);
    // Must stay the same sequence as in BM_HalfToFloat, or the two rows would convert different
    // inputs.
    for (int i = 0; i < kHalfPixels; ++i)
        halves[i] = static_cast<uint16_t>(i * 7);
    std::vector<float> floats(kHalfPixels + 4);
    for (auto _ : state)
    {
        ConvertHalvesToFloatsF16C(halves.data(), floats.data(), kHalfPixels);
        benchmark::DoNotOptimize(floats.data());
    }
}
} // namespace

BENCHMARK(BM_PNGDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PNGDecodeRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PNGEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PNGEncodeRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JPEGDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JPEGDecodeRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JPEGEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JPEGEncodeRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatToHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatToHalfF16C)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfToFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfToFloatF16C)->Unit(benchmark::kMicrosecond);
