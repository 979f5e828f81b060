/*
 * Paints the shown view's page for the part of the screen its insets leave, and keeps that one
 * painting so that an unchanged frame needs no new one. The state is three function-local statics:
 * the shown view, the kept painting and a running count of paintings. Both view pointers are
 * borrowed, so a view must be passed to ForgetShownView before it dies. Nothing here takes a lock.
 */
#include "Platform/WebView/WebViewOverlay.h"

#include "Platform/WebView/WebView.h"

#include <cmath>

namespace WebView
{
namespace
{
// The kept image with the inputs it was made from. serial is the page's own; painting is this
// overlay's number for the image, 0 while there is none.
struct OverlayPainting
{
    const WebViewStandIn* view = nullptr;
    uint64_t serial = 0;
    int width = 0;
    int height = 0;
    float scale = 0.0f;
    uint64_t painting = 0;
    WebImage image;
};

// Neither ForgetShownView nor ResetOverlayForTests sets this count back, so a later painting
// cannot carry the number of an earlier one that a caller still holds a copy of.
uint64_t& OverlayPaintings()
{
    static uint64_t paintings = 0;
    return paintings;
}

WebViewStandIn*& OverlayShown()
{
    static WebViewStandIn* shown = nullptr;
    return shown;
}

OverlayPainting& OverlayKept()
{
    static OverlayPainting painting;
    return painting;
}

// Insets in points to pixels, clamped to the screen: a wild inset gives an empty frame, not a
// negative one.
int OverlayInsetPixels(int points, float scale, int limit)
{
    const float pixels = std::floor(static_cast<float>(points) * scale);
    if (!(pixels > 0.0f))
        return 0;
    // The limit is compared as a float before the cast, since casting a float beyond int's range
    // is undefined.
    return pixels >= static_cast<float>(limit) ? limit : static_cast<int>(pixels);
}
} // namespace

WebViewStandIn* ShownView()
{
    return OverlayShown();
}

void SetShownView(WebViewStandIn* view)
{
    OverlayShown() = view;
}

void ForgetShownView(const WebViewStandIn* view)
{
    if (OverlayShown() == view)
        OverlayShown() = nullptr;
    // A later view may be allocated where this one was: its painting must not be taken for it.
    if (OverlayKept().view == view)
        OverlayKept() = OverlayPainting();
}

bool PaintShownView(int width, int height, float scale, OverlayFrame& frame)
{
    frame = OverlayFrame();
    const WebViewStandIn* view = OverlayShown();
    if (!view || width <= 0 || height <= 0 || !(scale > 0.0f) || !std::isfinite(scale))
        return false;
    const EdgeInsets& insets = view->Insets();
    // Left and top are served first, and the opposite inset gets at most the rest. At width 100
    // and scale 1, insets of 80 and 50 become 80 and 20: the frame is 0 wide and nothing is
    // painted.
    const int left = OverlayInsetPixels(insets.left, scale, width);
    const int right = OverlayInsetPixels(insets.right, scale, width - left);
    const int top = OverlayInsetPixels(insets.top, scale, height);
    const int bottom = OverlayInsetPixels(insets.bottom, scale, height - top);
    const int frameWidth = width - left - right;
    const int frameHeight = height - top - bottom;
    if (frameWidth <= 0 || frameHeight <= 0)
        return false;
    OverlayPainting& kept = OverlayKept();
    // Read before painting: if a load ends in between, the older serial is kept with the image,
    // and the next call paints again.
    const uint64_t serial = view->PageSerial();
    if (kept.view != view || kept.serial != serial || kept.width != frameWidth || kept.height != frameHeight ||
        kept.scale != scale)
    {
        kept.view = view;
        kept.serial = serial;
        kept.width = frameWidth;
        kept.height = frameHeight;
        kept.scale = scale;
        kept.image = view->Paint(frameWidth, frameHeight, scale);
        kept.painting = ++OverlayPaintings();
    }
    // The inputs are already stored by now, so an image of the wrong size is refused on later
    // calls too, without painting again, until an input changes.
    if (kept.image.width != frameWidth || kept.image.height != frameHeight)
        return false;
    // The frame only borrows the image: the next repaint, forget or reset changes it in place.
    frame.image = &kept.image;
    frame.serial = kept.painting;
    frame.x = left;
    frame.y = top;
    return true;
}

void ResetOverlayForTests()
{
    OverlayShown() = nullptr;
    OverlayKept() = OverlayPainting();
}
} // namespace WebView
