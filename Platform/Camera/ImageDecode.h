#pragma once
// PNG and JPEG files (an image-folder camera's frames) decoded to BGRA through libpng and
// libjpeg. Images larger than kMaxImageSide on a side are refused before their pixels are
// allocated.
#include "Platform/Camera/CaptureFrame.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ImageDecode
{
constexpr int kMaxImageSide = 8192;

// False with the reason when the bytes are no PNG or JPEG this reader takes.
bool DecodeToBGRA(const uint8_t* data, size_t size, CaptureFrame& out, std::string& error);
// The size a PNG or JPEG declares, read from the start of its file (a PNG's header chunk, a
// JPEG's markers up to its first scan) without decoding a pixel; false with the reason.
bool ReadImageSize(const uint8_t* data, size_t size, int& width, int& height, std::string& error);
} // namespace ImageDecode
