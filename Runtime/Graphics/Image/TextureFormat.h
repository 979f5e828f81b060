#pragma once
// Sizes and families of the engine's texture formats (the numbers of TextureFormat): bytes of
// an image and of a row, the smallest mip edge of block formats, and which formats this
// device must decompress on the CPU.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// Bytes per pixel of an uncompressed format; 0 for compressed and unknown formats.
int GetBytesFromTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
// Bytes of one image (one mip level of one face or slice); 0 for an unknown format or a
// non-positive size.
size_t CalculateImageSize(int width, int height, TextureFormat format);
size_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
// Smallest edge a mip level of the format is stored with (4 for 4x4 blocks, else 1).
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
// A compressed format the current device's capabilities do not list.
bool NeedToDecompressTextureFormat(TextureFormat format);
void PrintWarningAboutDecompressingTexture(TextureFormat format);
// Decodes one image into 32-bit RGBA of destination size (width and height raised to the
// block size); false when no decoder exists for the format here.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination);
