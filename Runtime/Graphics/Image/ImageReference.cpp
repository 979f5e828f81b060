/*
 * Checks image views and steers their pixel work to the blitters in prcore or to the stb
 * resampler. Operations on a view without data stop before any pixel is touched. Copy, point and
 * bilinear blits go straight through; high-quality scaling first picks one working format, and a
 * side that cannot be used in it passes through a temporary Image filled or emptied by a plain
 * copy. The colour space matters to the resampler alone.
 */
#include "Runtime/Graphics/Image/ImageReference.h"

#include "Runtime/Graphics/Image/Blitter.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

// The resampler behind the high-quality mode (ImageScaleStb.cpp).
void BlitScaleStbImageImpl(const ImageReference& source, const ImageReference& destination, int colorSpace);

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Data(static_cast<uint8_t*>(data))
{
    // Size, pitch and format stay as given even when the pointer is dropped, so an empty view
    // still reports them.
    if (m_Data == nullptr || width < 1 || height < 1 || !IsImageTextureFormat(format))
        m_Data = nullptr;
}

bool CanBlitTextureFormat(TextureFormat format)
{
    return prcore::IsIntegerBlitFormat(format) || prcore::IsFloatBlitFormat(format);
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Data == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // A corner past the far edge stops at the width, which leaves a width of 0 below. On a view 4
    // wide, x = -2 with width 3 gives columns 0 to 2, and x = 3 with width INT_MAX gives column 3
    // alone.
    const int cx = x < 0 ? 0 : std::min(x, m_Width);
    const int cy = y < 0 ? 0 : std::min(y, m_Height);
    // 64 bits: a corner plus a size near INT_MAX must not wrap into a valid width.
    const int w = static_cast<int>(std::max<int64_t>(std::min<int64_t>(int64_t(cx) + width, m_Width) - cx, 0));
    const int h = static_cast<int>(std::max<int64_t>(std::min<int64_t>(int64_t(cy) + height, m_Height) - cy, 0));
    // The pitch stays that of the whole image, since the clipped rows are still that far apart. An
    // empty clip keeps the null pointer and so is a view without data.
    ImageReference result(w, h, m_RowBytes, m_Format, nullptr);
    if (w > 0 && h > 0)
        result.m_Data = m_Data + static_cast<intptr_t>(cx) * GetBytesFromTextureFormat(m_Format) +
                        static_cast<intptr_t>(cy) * m_RowBytes;
    return result;
}

namespace
{
// The format the resampler works in: the first of the list either side has, else the
// widening of a packed 16-bit side, else none.
TextureFormat ResampleWorkFormat(TextureFormat source, TextureFormat destination)
{
    // The order decides when both sides are listed: RGBA32 into RGB24 works in RGB24, so alpha is
    // dropped before the scaling and does not weight the colours.
    static const TextureFormat kOrder[] = {kTexFormatAlpha8,   kTexFormatRGB24,     kTexFormatBGR24,
                                           kTexFormatRGBA32,   kTexFormatBGRA32,    kTexFormatARGB32,
                                           kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    for (TextureFormat f : kOrder)
        if (f == source || f == destination)
            return f;
    auto either = [&](TextureFormat f) { return source == f || destination == f; };
    if (either(kTexFormatARGB4444))
        return kTexFormatARGB32;
    if (either(kTexFormatRGBA4444))
        return kTexFormatRGBA32;
    if (either(kTexFormatRGB565))
        return kTexFormatRGB24;
    return static_cast<TextureFormat>(0);
}
} // namespace

bool ImageReference::BlitImage(const ImageReference& source, int colorSpace, int blitMode)
{
    if (m_Data == nullptr || source.m_Data == nullptr)
        return true;
    if (blitMode >= BLIT_COPY && blitMode <= BLIT_BILINEAR)
        return prcore::BlitImage(source, *this, blitMode);
    if (blitMode != BLIT_HIGH_QUALITY)
        return true;
    if (!CanBlitTextureFormat(source.m_Format) || !CanBlitTextureFormat(m_Format))
        return prcore::BlitImage(source, *this, BLIT_COPY); // logs the refusal, writes nothing

    const TextureFormat work = ResampleWorkFormat(source.m_Format, m_Format);
    // The resampler loads floats in place: a float view off a 4-byte boundary goes through a
    // temporary as if it had another format.
    auto resamplable = [work](const ImageReference& view)
    {
        const bool floats = work == kTexFormatRGBFloat || work == kTexFormatARGBFloat || work == kTexFormatRGBAFloat;
        // ORing address and pitch tests both at once: a low bit in either would put some row off
        // the boundary.
        return view.m_Format == work &&
               (!floats ||
                ((reinterpret_cast<uintptr_t>(view.m_Data) | static_cast<uintptr_t>(view.m_RowBytes)) & 3) == 0);
    };
    const bool sourceHas = resamplable(source), destinationHas = resamplable(*this);
    if (sourceHas && destinationHas)
        BlitScaleStbImageImpl(source, *this, colorSpace);
    else if (sourceHas)
    {
        Image temporary(m_Width, m_Height, work);
        BlitScaleStbImageImpl(source, temporary, colorSpace);
        // The temporary has this view's size, so the copy covers all of it. The copy mode returns
        // near the top and cannot come back here.
        BlitImage(temporary, 0, BLIT_COPY);
    }
    else if (destinationHas)
    {
        Image temporary(source.m_Width, source.m_Height, work);
        temporary.BlitImage(source, 0, BLIT_COPY);
        BlitScaleStbImageImpl(temporary, *this, colorSpace);
    }
    else
    {
        // Reached, among others, by two packed 16-bit views, such as ARGB4444 into RGB565 through
        // ARGB32, and by RGBAHalf into RGBAHalf, for which the working format is 0.
        Image from(source.m_Width, source.m_Height, work);
        Image to(m_Width, m_Height, work);
        if (!from.IsValid() || !to.IsValid())
            return true; // no working format: nothing is written
        from.BlitImage(source, 0, BLIT_COPY);
        BlitScaleStbImageImpl(from, to, colorSpace);
        BlitImage(to, 0, BLIT_COPY);
    }
    return true;
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (m_Data != nullptr && source.m_Data != nullptr)
        prcore::BlitImage(source, *this, x, y);
}

void ImageReference::ClearImage(const ColorRGBA32& color, int clearMode)
{
    if (m_Data != nullptr)
        prcore::ClearImage(*this, color, clearMode);
}

void ImageReference::FlipImageY()
{
    if (m_Data != nullptr)
        prcore::FlipImageY(*this);
}
