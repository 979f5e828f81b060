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
} // namespace ImageDecode
