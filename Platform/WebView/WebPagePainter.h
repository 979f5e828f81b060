// Paints a read page into an RGBA image of the web view's frame: a white page, the title,
// then each block wrapped to the width, links in blue. Glyphs come from the host's fonts
// (a Latin face, then a CJK face for what it lacks) through FreeType.
#pragma once

#include "Platform/WebView/WebPage.h"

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

// scale is pixels per point (text sizes are in points). A size of 0 or one past 8192 pixels on
// a side gives an empty image.
WebImage PaintWebPage(const WebPage& page, int width, int height, float scale);
} // namespace WebView
