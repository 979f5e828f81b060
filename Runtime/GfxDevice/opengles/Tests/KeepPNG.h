/*
 * Encodes a block of RGBA pixels as a PNG file; the shorter overload supplies the test device's
 * square size, and a call with nothing to write or nowhere to put it returns quietly.
 */
#pragma once
// With ORVANE_TEST_PNG_DIR set, a pixel test's read-back is kept there as a PNG to look at.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/TextureImageLoad.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void KeepPNG(const std::vector<RealGfxDeviceGLES::Pixel>& pixels, int width, int height, const char* name)
{
    const char* dir = std::getenv("ORVANE_TEST_PNG_DIR");
    // The sign tests come before the casts, since a negative int would wrap to a huge size_t; 64
    // by 64 needs exactly 4096 pixels.
    if (dir == nullptr || width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
        return;
    FILE* file = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    ConvertBufferToPNGBuffer(
        reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4, kTexFormatRGBA32, file,
        [](void* user, const void* bytes, size_t size) { std::fwrite(bytes, 1, size, static_cast<FILE*>(user)); });
    std::fclose(file);
}

inline void KeepPNG(const std::vector<RealGfxDeviceGLES::Pixel>& pixels, const char* name)
{
    KeepPNG(pixels, RealGfxDeviceGLES::kSize, RealGfxDeviceGLES::kSize, name);
}
