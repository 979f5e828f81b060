// The web view the shell paints over the frame. A native web view lies above the app's own
// pixels; the stand-in has no window of its own, so the shell paints the shown view's page into
// the frame before presenting it (and before a screenshot reads it). Main thread only.
#pragma once

#include "Platform/WebView/WebPagePainter.h"

namespace WebView
{
class WebViewStandIn;

// The view shown last, until it is hidden or destroyed; else null.
WebViewStandIn* ShownView();
void SetShownView(WebViewStandIn* view);
// Forgets the view when it is the shown one (hidden, destroyed).
void ForgetShownView(const WebViewStandIn* view);

// Where the shown view lies on a screen of width x height pixels: its frame is the screen less
// its insets (points, times scale pixels per point), and the page painted for that frame. The
// painting is kept while the view, its page and the frame stay the same. False when no view is
// shown or its frame is empty.
struct OverlayFrame
{
    const WebImage* image = nullptr;
    int x = 0;           // pixels from the screen's left
    int y = 0;           // pixels from the screen's top
    uint64_t serial = 0; // differs for each painting, so a copy of one can be kept
};
bool PaintShownView(int width, int height, float scale, OverlayFrame& frame);

// Drops the kept painting and the shown view (tests).
void ResetOverlayForTests();
} // namespace WebView
