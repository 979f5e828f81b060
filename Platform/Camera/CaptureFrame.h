#pragma once
// One captured frame: 32-bit BGRA pixels, rows top-down, bytesPerRow apart (at least width * 4).
#include <cstdint>
#include <memory>
#include <vector>

struct CaptureFrame
{
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<uint8_t> pixels;
};

using CaptureFrameRef = std::shared_ptr<const CaptureFrame>;
