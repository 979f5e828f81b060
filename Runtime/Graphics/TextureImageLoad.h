#pragma once
// PNG and JPEG bytes into a 2D texture's readable RGBA32 image. The device upload comes with
// the texture module; here a texture is given its pixels and size.
#include <cstddef>
#include <cstdint>
#include <memory>

class Image;
class Texture2D;

// Images wider or taller than this are refused before any pixel memory is taken.
constexpr int kMaxDecodedImageSize = 16384;
// So are images of more pixels than this (256 MiB of RGBA32), and images whose file is smaller
// than their coded data can ever be: a PNG needs at least one byte per 1032 bytes of its rows
// at one bit a pixel (the most deflate compresses), a JPEG at least one bit per 8 x 8 block.
constexpr uint64_t kMaxDecodedPixels = uint64_t(64) * 1024 * 1024;

// The decoded image (bottom row first), or null when the bytes are not a PNG or JPEG file
// this decoder reads.
std::unique_ptr<Image> DecodePNGOrJPEG(const void* data, size_t size);

// Decodes into the texture; false when the bytes do not decode, and the texture then holds
// the 8 x 8 error picture. compression is accepted and not used (no compressed formats here).
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const void* data, size_t size, int compression,
                                 bool markNonReadable);

// A new texture made by code on the main thread, already awake; null when none can be made.
Texture2D* CreateTextureFromCode();

// On any thread: a new texture from the bytes, awakened by a main-thread job the caller waits
// for; null when the bytes are not a decodable image.
Texture2D* CreateTextureFromBufferOnBackgroundThread(const void* data, size_t size, bool nonReadable);
