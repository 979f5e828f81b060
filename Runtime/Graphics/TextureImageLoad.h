#pragma once
// PNG and JPEG bytes into a 2D texture's pixels, and images back into PNG and JPEG bytes.
// Images are kept bottom row first while the files store the top row first, so every decoder
// and encoder walks the rows in reverse.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Image;
class ImageReference;
class Texture2D;

// The widest and tallest image decoded without a device (a device's maxTextureSize rules
// otherwise). Larger headers are refused before any pixel memory is taken.
constexpr int kMaxDecodedImageSize = 16384;
// So are images of more pixels than this (256 MiB of RGBA32), and images whose file is smaller
// than their coded data can ever be: a PNG needs at least one byte per 1032 bytes of its rows
// at one bit a pixel (the most deflate compresses), a JPEG at least one bit per 8 x 8 block.
// A progressive or multi-scan JPEG also holds every coefficient until its last scan: each
// counts as one more pixel. Such a JPEG with more than 100 scans is refused while it decodes.
constexpr uint64_t kMaxDecodedPixels = uint64_t(64) * 1024 * 1024;

// The 8 x 8 RGB24 picture (a red question mark on white) a texture shows when its bytes do
// not decode; rows bottom first.
extern const uint8_t kDummyErrorImage[8 * 8 * 3];

// 0 loads uncompressed; non-zero asks for DXT compression, which this system does not do.
enum LoadImageCompression
{
    kLoadImageUncompressed = 0,
};

// The decoded image, bottom row first: a JPEG as RGB24, a PNG as ARGB32. Null when the bytes
// are not a PNG or JPEG file this decoder reads.
std::unique_ptr<Image> DecodePNGOrJPEG(const void* data, size_t size);
// Refills of the JPEG decoders' source buffer so far in this process: the tests count a
// decode's work with it.
uint64_t GetJpegSourceRefillCount();

// Whether the bytes are a PNG or JPEG whose header declares a size past the caps above.
bool IsImageOverSizeCap(const void* data, size_t size);

// Decodes into the texture. Broken or foreign bytes give the error picture and still report
// success; only a texture that cannot take the pixels (or a compressed result) fails.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const void* data, size_t size, int compression,
                                 bool markNonReadable);

// A new texture made by code on the main thread, already awake; null when none can be made.
Texture2D* CreateTextureFromCode();

// On any thread: a new texture from the bytes, handed its instance ID, pixels and awakening by
// a main-thread job the caller waits for; null when no texture can be made.
Texture2D* CreateTextureFromBufferOnBackgroundThread(const void* data, size_t size, bool nonReadable);

// The encoders proper: every produced chunk of bytes reaches write in order.
using ImageWriteFunc = void (*)(void* userData, const void* bytes, size_t size);
bool ConvertBufferToPNGBuffer(const uint8_t* pixels, int width, int height, int rowBytes, TextureFormat format,
                              void* userData, ImageWriteFunc write);
bool ConvertBufferToJPGBuffer(const uint8_t* pixels, int width, int height, int rowBytes, int quality, void* userData,
                              ImageWriteFunc write);
// RGBA32 when the image's format has alpha, else RGB24; other formats are converted first.
bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& out);
bool ConvertImageToJPGBuffer(const ImageReference& image, dynamic_array<uint8_t>& out, int quality);
// Writes the image as a PNG file; false when encoding or writing fails.
bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path);
