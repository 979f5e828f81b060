#pragma once
// Reading pixels of the bound draw framebuffer back into CPU images, directly when GL can
// deliver the destination's layout and through an RGBA (or float RGBA) copy otherwise; and
// which GL formats a copy between render targets can keep.
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"

class ApiGLES;
class ImageReference;

namespace gles
{
// Reads the rectangle at (x, y) of the bound draw framebuffer into `image` at (destinationX,
// destinationY). The rectangle is cut to what fits in the image; false when nothing fits or
// the image's format cannot be read into (the image is then untouched).
bool ReadbackImage(ApiGLES& api, ImageReference& image, int x, int y, int width, int height, int destinationX,
                   int destinationY);

// A copy from `source` into `destination` keeps every channel the destination has: both known
// non-float formats, each with some channel, the source with at least as many colour
// components and as much alpha.
bool AreTextureFormatsCompatibleGLES(const ApiGLES& api, gl::TexFormat source, gl::TexFormat destination);
} // namespace gles
