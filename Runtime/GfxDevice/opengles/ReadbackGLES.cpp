/*
 * Copies a rectangle of the bound framebuffer into a CPU image by the cheapest route that gives
 * the right bytes. ReadbackImage clips the rectangle, points the read binding at the draw
 * framebuffer for its duration, then reads straight into the image, reads and rotates in place, or
 * converts through a temporary image. Separately, AreTextureFormatsCompatibleGLES reduces two GL
 * formats to channel counts and compares them.
 */
#include "Runtime/GfxDevice/opengles/ReadbackGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
// Bytes per pixel of the formats an image can be read into; 0 for the others.
int ReadbackPixelBytes(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
        return 4;
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat:
        return 16;
    case kTexFormatRGB565:
        return 2;
    case kTexFormatRGBAHalf:
        return 8;
    default:
        return 0;
    }
}

bool IsFloatDestination(TextureFormat format)
{
    return format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat;
}

bool IsHalfType(uint32_t type)
{
    return type == GL_HALF_FLOAT || type == GL_HALF_FLOAT_OES;
}

// Restores the read framebuffer binding when the readback ends, whichever way.
class ScopedReadFramebuffer
{
public:
    // The old read binding is captured in the initialiser list, before the body redirects reading
    // to the draw framebuffer. With a single shared binding there is nothing to redirect or
    // restore.
    explicit ScopedReadFramebuffer(ApiGLES& api)
        : m_Api(api), m_Separate(GetGraphicsCaps().gles.hasReadDrawFramebuffer),
          m_Read(api.GetFramebufferBinding(gl::kReadFramebuffer))
    {
        if (m_Separate)
            m_Api.RestoreFramebufferBinding(gl::kReadFramebuffer, api.GetFramebufferBinding(gl::kDrawFramebuffer));
    }
    ~ScopedReadFramebuffer()
    {
        if (m_Separate)
            m_Api.RestoreFramebufferBinding(gl::kReadFramebuffer, m_Read);
    }
    // Copying is disabled because a second object would restore the binding a second time.
    ScopedReadFramebuffer(const ScopedReadFramebuffer&) = delete;
    ScopedReadFramebuffer& operator=(const ScopedReadFramebuffer&) = delete;

private:
    ApiGLES& m_Api;
    bool m_Separate;
    uint32_t m_Read;
};
} // namespace

bool gles::ReadbackImage(ApiGLES& api, ImageReference& image, int x, int y, int width, int height, int destinationX,
                         int destinationY)
{
    const TextureFormat format = image.GetFormat();
    const int pixelBytes = ReadbackPixelBytes(format);
    if (pixelBytes == 0 || !image.IsValid())
        return false;
    // Only the part of the rectangle that lands inside the image is read.
    if (destinationX < 0 || destinationY < 0 || destinationX >= image.GetWidth() || destinationY >= image.GetHeight())
        return false;
    // The cut is made at the right and top ends, so x and y stay as given. With an image 100 wide
    // and destinationX 90, a width of 20 becomes 10.
    width = std::min(width, image.GetWidth() - destinationX);
    height = std::min(height, image.GetHeight() - destinationY);
    if (width <= 0 || height <= 0)
        return false;

    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // This must precede the implementation format queries below, since GL answers them for the
    // framebuffer bound for reading.
    const ScopedReadFramebuffer read(api);

    const gl::FormatDesc& desc = api.translate.GetFormatDesc(format, kTexColorSpaceLinear);
    const bool hasDesc = format != kTexFormatARGB32;
    uint32_t readFormat = GL_RGBA;
    // The OpenGL ES 2 extension and OpenGL ES 3 use different enum values for half floats, so the
    // level picks the constant.
    uint32_t readType =
        IsFloatDestination(format) ? (IsGfxLevelES2(gles.level) ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT) : GL_UNSIGNED_BYTE;
    if (gles.hasImplementationReadFormat)
    {
        GLint implementationFormat = 0, implementationType = 0;
        api.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &implementationFormat);
        api.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &implementationType);
        readFormat = static_cast<uint32_t>(implementationFormat);
        readType = static_cast<uint32_t>(implementationType);
    }

    // With 4-byte pixels, rows of 400 bytes and destination (10, 2), the first pixel lands at byte
    // 2 * 400 + 10 * 4 = 840.
    uint8_t* destination = image.GetImageData() + static_cast<size_t>(destinationY) * image.GetRowBytes() +
                           static_cast<size_t>(destinationX) * pixelBytes;
    // A direct read needs rows without a gap between them. A rectangle narrower than the image
    // fails this test and goes through the temporary image, which keeps the neighbouring pixels
    // intact.
    const bool tightRows = image.GetRowBytes() == width * pixelBytes;
    bool direct = hasDesc && readFormat == desc.externalFormat && readType == desc.type && width == image.GetWidth();
    switch (format)
    {
    case kTexFormatAlpha8:
        direct = direct && readFormat == GL_ALPHA;
        break;
    case kTexFormatRGB24:
        direct = direct && readFormat == GL_RGB;
        break;
    case kTexFormatRGBA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        direct = direct && readFormat == GL_RGBA;
        break;
    default:
        // ARGB32 and RGB565 end here; ARGB32 still has the in-place route below.
        direct = false;
        break;
    }
    // GL converts these itself when asked for the destination's own layout.
    if ((format == kTexFormatRGBAFloat && IsHalfType(readType)) ||
        (format == kTexFormatRGBAHalf && IsGfxLevelCore(gles.level) && readType == GL_FLOAT))
        direct = true;
    if (direct && tightRows)
    {
        api.glReadPixels(x, y, width, height, desc.externalFormat, desc.type, destination);
        return true;
    }
    // ARGB32 rows as wide as the image: read as RGBA in place, then rotate every pixel's bytes
    // (R, G, B, A to A, R, G, B), without a temporary image.
    if (std::endian::native == std::endian::little && format == kTexFormatARGB32 && tightRows &&
        width == image.GetWidth() && readFormat == GL_RGBA && readType == GL_UNSIGNED_BYTE)
    {
        api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t word;
            // memcpy moves the word without assuming that the image data is aligned for 32-bit
            // access.
            std::memcpy(&word, destination + i * 4, 4);
            // Bytes 11 22 33 44 load as 0x44332211; the rotation gives 0x33221144, stored as 44 11
            // 22 33.
            word = (word << 8) | (word >> 24); // little-endian: A moves from the last byte to the first
            std::memcpy(destination + i * 4, &word, 4);
        }
        return true;
    }

    // Through a temporary RGBA image (float RGBA when a float destination is read as floats).
    const bool floatRead = IsFloatDestination(format) && (IsHalfType(readType) || readType == GL_FLOAT);
    const TextureFormat temporaryFormat = floatRead ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    const gl::FormatDesc& temporaryDesc = api.translate.GetFormatDesc(temporaryFormat, kTexColorSpaceLinear);
    const int temporaryRow = static_cast<int>(GetRowBytesFromWidthAndFormat(width, temporaryFormat));
    std::vector<uint8_t> pixels(static_cast<size_t>(temporaryRow) * static_cast<size_t>(height));
    api.glReadPixels(x, y, width, height, temporaryDesc.externalFormat, temporaryDesc.type, pixels.data());
    const ImageReference source(width, height, temporaryRow, temporaryFormat, pixels.data());
    ImageReference target = image.ClipImage(destinationX, destinationY, width, height);
    // ClipImage narrows the target to the destination rectangle, so the blit's source and target
    // have the same size. Its result becomes the result of the readback.
    return target.BlitImage(source);
}

namespace
{
// components counts colour channels without alpha, so RGBA is 3 plus alpha and an alpha-only
// format is 0 plus alpha. The default value stands for an unrecognised format.
struct FormatDetails
{
    bool known = false;
    int components = 0;
    bool alpha = false;
};

FormatDetails TextureFormatDetails(const gl::FormatDesc& desc)
{
    switch (desc.externalFormat)
    {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        // Depth formats are known but have no channel, which makes the compatibility test reject
        // them.
        return {true, 0, false};
    case GL_RED:
    case GL_RED_INTEGER:
        return {true, 1, false};
    case GL_RG:
    case GL_RG_INTEGER:
        return {true, 2, false};
    case GL_RGB:
    case GL_RGB_INTEGER:
        return {true, 3, false};
    case GL_RGBA:
    case GL_RGBA_INTEGER:
    case GL_BGRA_EXT:
        return {true, 3, true};
    case GL_ALPHA:
        return {true, 0, true};
    default:
        return {};
    }
}
} // namespace

bool gles::AreTextureFormatsCompatibleGLES(const ApiGLES& api, gl::TexFormat source, gl::TexFormat destination)
{
    const gl::FormatDesc& from = api.translate.GetFormatDesc(source);
    const gl::FormatDesc& to = api.translate.GetFormatDesc(destination);
    // One floating-point side is enough to refuse, even when both formats are the same.
    if (gl::IsFormatIEEE754(from) || gl::IsFormatIEEE754(to))
        return false;
    const FormatDetails a = TextureFormatDetails(from), b = TextureFormatDetails(to);
    if (!a.known || !b.known)
        return false;
    const bool sourceHasChannel = a.components > 0 || a.alpha;
    const bool destinationHasChannel = b.components > 0 || b.alpha;
    // RGBA to RGB passes, since 3 >= 3 and the destination wants no alpha. RGB to RGBA fails
    // because the source has no alpha to give.
    return sourceHasChannel && destinationHasChannel && a.components >= b.components && (a.alpha || !b.alpha);
}
