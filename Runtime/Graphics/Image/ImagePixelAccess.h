#pragma once
// Single pixels, rectangles and bilinear samples of CPU-side images in any uncompressed
// format, and reads of the block formats that can be decoded in software (ETC, ETC2, ASTC,
// PVRTC as a whole image). Coordinates outside the image wrap (repeat) or clamp.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class ImageReference;
struct ColorRGBA32;
struct ColorRGBAf;

extern const char kUnsupportedGetPixelOpFormatMessage[];
extern const char kUnsupportedSetPixelOpFormatMessage[];

void WritePixel(uint8_t* destination, const ColorRGBA32& color, TextureFormat format);
void WritePixel(uint8_t* destination, const ColorRGBAf& color, TextureFormat format);
void ReadPixelImpl(const uint8_t* source, TextureFormat format, ColorRGBA32& out);
void ReadPixelImpl(const uint8_t* source, TextureFormat format, ColorRGBAf& out);

// wrapMode 0 repeats, any other value clamps.
void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color);
ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode,
                                 float u, float v);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colors);
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* out);
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBA32* out);
