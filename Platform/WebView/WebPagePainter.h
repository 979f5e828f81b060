// Paints a read page into an RGBA image of the web view's frame: a white page, the title,
// then each block wrapped to the width, links in blue. Glyphs come from the host's fonts
// (a Latin face, then a CJK face for what it lacks) through FreeType.
#pragma once

#include "Platform/WebView/WebPage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace WebView
{
struct WebImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows top first
};

// What a paint asked of the font engine: glyphs loaded to measure and to draw. A page's cost is
// bounded by its distinct characters and by what fits the frame, not by its length.
struct WebPaintCounts
{
    size_t measured = 0;
    size_t drawn = 0;
};

// scale is pixels per point (text sizes are in points). A size of 0 or one past 8192 pixels on
// a side gives an empty image.
WebImage PaintWebPage(const WebPage& page, int width, int height, float scale, WebPaintCounts* counts = nullptr);
} // namespace WebView
