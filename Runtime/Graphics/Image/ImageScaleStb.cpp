// High-quality scaling through stb_image_resize, whose implementation is compiled here once.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/ImageReference.h"

namespace
{
// The unnamed parameter is the context stb hands through; stbir_resize gets nullptr for it below,
// so neither callback uses it.
void* StbAlloc(size_t size, void*)
{
    return ORVANE_MALLOC_ALIGNED(kMemTempAlloc, size, 16);
}

void StbFree(void* pointer, void*)
{
    if (pointer != nullptr)
        ORVANE_FREE(kMemTempAlloc, pointer);
}
} // namespace

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
// Both macros must stand before the include, or the library falls back to malloc and free. They
// belong together: a block has to go back to the allocator it came from.
#define STBIR_MALLOC(size, context) StbAlloc((size), (context))
#define STBIR_FREE(pointer, context) StbFree((pointer), (context))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

void BlitScaleStbImageImpl(const ImageReference& source, const ImageReference& destination, int colorSpace)
{
    if (!source.IsValid() || !destination.IsValid() || source.GetFormat() != destination.GetFormat())
        return;
    stbir_datatype type = STBIR_TYPE_UINT8;
    // The index of the alpha channel within a pixel. The resampler weights the colours by it while
    // filtering, so that transparent pixels do not bleed their colour, and keeps it linear when
    // the colours are sRGB.
    int channels = 0, alpha = STBIR_ALPHA_CHANNEL_NONE;
    switch (static_cast<int>(source.GetFormat()))
    {
    case kTexFormatAlpha8:
        channels = 1, alpha = 0;
        break;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        // Red and blue are filtered alike, so their order does not matter here.
        channels = 3;
        break;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        channels = 4, alpha = 3;
        break;
    case kTexFormatARGB32:
        channels = 4, alpha = 0;
        break;
    case kTexFormatRGBFloat:
        type = STBIR_TYPE_FLOAT, channels = 3;
        break;
    case kTexFormatARGBFloat:
        type = STBIR_TYPE_FLOAT, channels = 4, alpha = 0;
        break;
    case kTexFormatRGBAFloat:
        type = STBIR_TYPE_FLOAT, channels = 4, alpha = 3;
        break;
    default:
        return; // no resampler layout: nothing is written
    }
    // Each axis chooses for itself: 64 x 16 into 32 x 32 takes Mitchell across and the B-spline
    // down. An equal size counts as enlarging, and the B-spline smooths even then.
    const stbir_filter horizontal =
        destination.GetWidth() < source.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical =
        destination.GetHeight() < source.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                 destination.GetImageData(), destination.GetWidth(), destination.GetHeight(), destination.GetRowBytes(),
                 type, channels, alpha, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, horizontal, vertical,
                 colorSpace != 0 ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr);
}
