// Pixel access, read-back, raw data and encoding of a 2D texture's CPU data.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
// Used by SetPixel and EncodeImage when the texture's current format is compressed.
constexpr char kUnsupportedFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
constexpr char kNoImageReferenceMessage[] = "Unable to retrieve image reference";

// Halves with rounding down and stops at 1: a side of 5 is 2 at mip 1 and 1 at mip 3, where the
// shift alone gives 0. The mip must be a valid level number, since a negative or too large shift
// is undefined.
int MipSide(int side, int mip)
{
    return std::max(side >> mip, 1);
}

// The smallest power of two not below n, as its exponent.
int CeilLog2(int n)
{
    // For 5 the loop passes 1, 2 and 4 and returns 3; for 1, zero or a negative n it returns 0.
    // The limit of 30 keeps the shifted 1 inside a signed int.
    int exponent = 0;
    while ((1 << exponent) < n && exponent < 30)
        ++exponent;
    return exponent;
}

// Decodes one compressed mip into RGBA32 of sides raised to multiples of `multiple`.
bool DecodeCompressedMip(const TextureData& data, int imageIndex, int mip, int multiple, Image& out)
{
    const int width = MipSide(data.width, mip);
    const int height = MipSide(data.height, mip);
    // Rounds up to the next multiple: with a multiple of 4, a 5x3 mip decodes into 8x4. The
    // decoder gets both the real and the raised sides, and callers clip the surplus off.
    const int paddedWidth = (width + multiple - 1) / multiple * multiple;
    const int paddedHeight = (height + multiple - 1) / multiple * multiple;
    const uint8_t* source = data.GetMipData(imageIndex, mip);
    if (source == nullptr)
        return false;
    // Must come before the decode, which writes into the storage set up here.
    out.SetImage(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
    return DecompressNativeTextureFormat(data.format, width, height, source, paddedWidth, paddedHeight,
                                         out.GetImageData());
}
} // namespace

// Errors carry the texture as their context object (0: none).
void LogTextureError(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, instanceID);
}

// Compares the sides after rounding each up to a power of two, and takes the larger drop of the
// two axes. From 1024x512 to 256x256 the drops are 2 and 1, so level 2 (256x128) is chosen. From
// 256 to 200 the drop is 0, because both round to 256.
int SourceMipLevelForBlit(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    const int level = std::max(CeilLog2(sourceWidth) - CeilLog2(destinationWidth),
                               CeilLog2(sourceHeight) - CeilLog2(destinationHeight));
    // A destination larger than the source gives a negative drop (64 to 256 is -2), which means
    // level 0.
    return std::max(level, 0);
}

// The gate of the pixel methods: on false it has already logged the reason, so callers just
// return. On true m_TexData is not null, has bytes and has no zero side, which is why callers use
// it without another test.
bool Texture2D::CheckHasPixelData() const
{
    if (m_TexData && m_TexData->HasData())
    {
        if (m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
            return true;
        LogRepeatingStringWithFlags(Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(),
                                           m_TexData->GetWidth(), m_TexData->GetHeight()),
                                    kLogModeScriptError, GetInstanceID());
        return false;
    }
    // The same missing bytes have two explanations: a readable texture never got any, while an
    // unreadable one is reported as closed to scripts.
    if (m_IsReadable)
        LogRepeatingStringWithFlags(Format("Texture '%s' has no data", GetName()), kLogModeScriptError,
                                    GetInstanceID());
    else
        LogRepeatingStringWithFlags(
            Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                   "the texture readable in the Texture Import Settings.",
                   GetName()),
            kLogModeScriptError, GetInstanceID());
    return false;
}

bool Texture2D::GetWriteImageReference(ImageReference* out, int imageIndex, int mip)
{
    *out = ImageReference();
    // A texture that has its description but no bytes yet gets them on first write. A streamed one
    // is left out, because its pixels belong to the file and fresh bytes would stand in for them.
    if (m_TexData && !m_TexData->HasData() && m_IsReadable && m_StreamData.path.empty())
        m_TexData->Allocate(true);
    if (m_TexData == nullptr || !m_TexData->HasData())
        return false;
    // Has to precede the next line: unsharing may move the pixels to another block, and a
    // reference taken earlier would still point into the shared one.
    UnshareTextureData();
    return m_TexData->GetImageReference(out, imageIndex, mip);
}

// ---- Single pixels ----

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    // Comes first because the image check below reads m_TexData. It also means that SetPixel never
    // reaches the allocation in GetWriteImageReference: a texture without bytes is reported
    // instead.
    if (!CheckHasPixelData())
        return;
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogTextureError(
            Format("SetPixel called on an undefined image (valid values are 0 - %d", m_TexData->GetImageCount() - 1),
            GetInstanceID());
        return;
    }
    ImageReference image;
    if (GetWriteImageReference(&image, imageIndex, 0))
    {
        // x and y are not range-checked here; they go on together with the wrap mode.
        SetImagePixel(image, x, y, m_TextureSettings.m_WrapMode, color);
        return;
    }
    // Bytes are known to exist at this point, so a failed reference is blamed on a compressed
    // format if there is one, else on the reference itself.
    LogTextureError(IsCompressedTextureFormat(GetTextureFormatCurrent()) ? kUnsupportedFormatMessage
                                                                         : kNoImageReferenceMessage,
                    GetInstanceID());
}

// Reads level 0 straight from the possibly shared block, as reading needs no private copy. Each
// failure returns opaque white, which a caller can't tell from a white pixel.
ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckHasPixelData())
        return white;
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogTextureError(
            Format("GetPixel called on an undefined image (valid values are 0 - %d", m_TexData->GetImageCount() - 1),
            GetInstanceID());
        return white;
    }
    return GetImagePixel(m_TexData->GetMipData(imageIndex, 0), m_TexData->GetWidth(), m_TexData->GetHeight(),
                         m_TexData->GetFormat(), m_TextureSettings.m_WrapMode, x, y);
}

// Same checks and same white fallback as GetPixel, but the position is given as u and v and the
// sample is taken from level 0 by the bilinear helper.
ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckHasPixelData())
        return white;
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogTextureError(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                               m_TexData->GetImageCount() - 1),
                        GetInstanceID());
        return white;
    }
    return GetImagePixelBilinear(m_TexData->GetMipData(imageIndex, 0), m_TexData->GetWidth(), m_TexData->GetHeight(),
                                 m_TexData->GetFormat(), m_TextureSettings.m_WrapMode, u, v);
}

// ---- Blocks ----

void Texture2D::SetPixels(int x, int y, int width, int height, int pixelCount, const ColorRGBAf* pixels, int mip,
                          int imageIndex)
{
    // An empty rectangle returns before the data check, so it logs nothing even on a texture
    // without pixels.
    if (width == 0 || height == 0 || !CheckHasPixelData())
        return;
    // Checked before MipSide shifts by the level and before the level's address is taken.
    if (mip < 0 || mip >= m_TexData->GetAvailableMipCount())
    {
        LogTextureError("Invalid mip level", GetInstanceID());
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogTextureError(
            Format("SetPixels called on an undefined image (valid values are 0 - %d", m_TexData->GetImageCount() - 1),
            GetInstanceID());
        return;
    }
    // An upload may still read the current block: write into a private one.
    UnshareTextureData();
    // The address is fetched after the unsharing above, never before it. The sides are those of
    // the level: mip 2 of a 256x128 texture is passed as 64x32.
    SetImagePixelBlock(m_TexData->GetMipData(imageIndex, mip), MipSide(m_TexData->GetWidth(), mip),
                       MipSide(m_TexData->GetHeight(), mip), m_TexData->GetFormat(), x, y, width, height, pixelCount,
                       pixels);
}

namespace
{
// Shared by both GetPixels overloads, which differ just in the colour type. The data must be the
// texture's own: it is dereferenced without a null test once CheckHasPixelData has passed for that
// texture.
template<class Color>
bool GetPixelsImpl(const Texture2D& texture, SharedTextureData* data, int x, int y, int width, int height, int mip,
                   Color* output, int imageIndex)
{
    // An empty rectangle counts as success whatever the mip, image or data, and the output is left
    // untouched.
    if (width == 0 || height == 0)
        return true;
    if (!texture.CheckHasPixelData())
        return false;
    if (mip < 0 || mip >= data->GetAvailableMipCount())
    {
        LogTextureError("Invalid mip level", texture.GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= data->GetImageCount())
    {
        LogTextureError(
            Format("GetPixels called on an undefined image (valid values are 0 - %d", data->GetImageCount() - 1),
            texture.GetInstanceID());
        return false;
    }
    return GetImagePixelBlock(data->GetMipData(imageIndex, mip), MipSide(data->GetWidth(), mip),
                              MipSide(data->GetHeight(), mip), data->GetFormat(), x, y, width, height, output);
}
} // namespace

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* output, int imageIndex) const
{
    return GetPixelsImpl(*this, m_TexData, x, y, width, height, mip, output, imageIndex);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBA32* output, int imageIndex) const
{
    return GetPixelsImpl(*this, m_TexData, x, y, width, height, mip, output, imageIndex);
}

// Replaces a whole level of image 0 and gives up silently on bad input. It skips
// CheckHasPixelData, so a readable, unstreamed texture without bytes can get them here. The null
// test on the pixels runs first, so a null pointer neither allocates nor unshares.
void Texture2D::SetPixels32(int mip, const ColorRGBA32* pixels, int count)
{
    ImageReference level;
    if (pixels == nullptr || !GetWriteImageReference(&level, 0, mip))
        return;
    // The count must match exactly, not just suffice: a 64x32 level takes 2048 pixels and refuses
    // 2047 or 2049.
    if (count != level.GetWidth() * level.GetHeight())
        return;
    // The scan road's whole-frame writes into 32-bit levels are a copy or a byte rotation; the
    // general blitter is several times slower at both.
    if (level.GetRowBytes() == level.GetWidth() * 4 && level.GetFormat() == kTexFormatRGBA32)
    {
        // One copy covers the level because its rows were just found to have no gap between them:
        // a width of 64 means exactly 256 bytes a row.
        std::memcpy(level.GetImageData(), pixels, static_cast<size_t>(count) * 4);
        return;
    }
    if (level.GetRowBytes() == level.GetWidth() * 4 && level.GetFormat() == kTexFormatARGB32)
    {
        PixelWords::RGBAToARGB(pixels, level.GetImageData(), static_cast<size_t>(count));
        return;
    }
    // Other formats and rows with gaps go through the converting blit. The cast is there because
    // the reference takes a mutable pointer; the pixels serve as the blit's source.
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(pixels));
    level.BlitImage(source, ImageReference::BLIT_COPY);
}

// Writes a rectangle into a level of image 0. Unlike ReadPixels it doesn't clip: on a level 64
// wide, x 60 takes a width of 4, while a width of 5 reaches 65 and the whole call is dropped
// without a message.
void Texture2D::SetPixels32(int x, int y, int width, int height, int mip, const ColorRGBA32* pixels)
{
    ImageReference level;
    if (width < 1 || height < 1 || pixels == nullptr || !GetWriteImageReference(&level, 0, mip))
        return;
    // 64 bits: a corner near INT_MAX plus a size must not wrap back inside.
    if (x < 0 || y < 0 || int64_t(x) + width > level.GetWidth() || int64_t(y) + height > level.GetHeight())
        return;
    const ImageReference source(width, height, width * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(pixels));
    level.BlitImage(x, y, source);
}

// The capacity counts pixels, not bytes. An uncompressed mip needs its own size; a compressed one
// needs each side raised to the format's minimum, so with a minimum of 4 a 2x1 mip needs 16
// pixels. Too small a buffer is refused before anything is written.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* output, int capacity) const
{
    if (m_TexData == nullptr || !m_TexData->HasData() || output == nullptr)
        return false;
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    {
        LogTextureError(Format("GetPixels32 called on a degenerate image (dimensions %dx%d)", m_TexData->GetWidth(),
                               m_TexData->GetHeight()),
                        GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= m_TexData->GetAvailableMipCount())
        return false;
    const TextureFormat format = m_TexData->GetFormat();
    const int width = MipSide(m_TexData->GetWidth(), mip);
    const int height = MipSide(m_TexData->GetHeight(), mip);
    // Returns false so that the size checks can log and leave in one statement.
    auto tooSmall = [capacity](int w, int h)
    {
        LogTextureError(
            Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", capacity, w, h),
            0);
        return false;
    };
    if (!IsCompressedTextureFormat(format))
    {
        // Multiplied in 64 bits, so that large sides can't overflow an int and pass the check.
        if (static_cast<int64_t>(capacity) < static_cast<int64_t>(width) * height)
            return tooSmall(width, height);
        ImageReference output32(width, height, width * 4, kTexFormatRGBA32, output);
        return output32.BlitImage(m_TexData->GetImageReference(0, mip), ImageReference::BLIT_COPY);
    }
    const int minimum = GetMinimumTextureMipSizeForFormat(format);
    // These sides are also the row layout of the output: rows are levelWidth pixels long, which
    // for the smallest mips is more than the mip's width.
    const int levelWidth = std::max(width, minimum);
    const int levelHeight = std::max(height, minimum);
    if (static_cast<int64_t>(capacity) < static_cast<int64_t>(levelWidth) * levelHeight)
        return tooSmall(levelWidth, levelHeight);
    const uint8_t* source = m_TexData->GetMipData(0, mip);
    if (source == nullptr)
        return false;
    // When both sides are whole multiples of the minimum, the decoder can write straight into the
    // caller's buffer. With a minimum of 4, widths 8 and 2 (raised to 4) qualify, while 6 does
    // not.
    if (levelWidth % minimum == 0 && levelHeight % minimum == 0)
        return DecompressNativeTextureFormat(format, width, height, source, levelWidth, levelHeight,
                                             reinterpret_cast<uint8_t*>(output));
    // Otherwise the decode needs more room than the caller promised: a width of 6 decodes into 8,
    // and the clip below drops the last two columns before the copy.
    Image decoded;
    if (!DecodeCompressedMip(m_TexData->View(), 0, mip, minimum, decoded))
        return false;
    ImageReference output32(levelWidth, levelHeight, levelWidth * 4, kTexFormatRGBA32, output);
    output32.BlitImage(decoded.ClipImage(0, 0, levelWidth, levelHeight), ImageReference::BLIT_COPY);
    return true;
}

// ---- Read-back ----

void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool recalculateMipMaps)
{
    // Besides refusing a bad corner, this ensures that m_Width - destX and m_Height - destY below
    // are at least 1.
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        LogTextureError("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        LogTextureError(width < 0 ? "Negative read pixels rectangle width" : "Negative read pixels rectangle height",
                        GetInstanceID());
        return;
    }
    // Without CPU data the count is 0, so every image index is refused here.
    const int imageCount = m_TexData ? m_TexData->GetImageCount() : 0;
    if (imageIndex < 0 || imageIndex >= imageCount)
    {
        LogTextureError(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, imageCount - 1),
            GetInstanceID());
        return;
    }
    const TextureFormat format = GetTextureFormatCurrent();
    // Every renderer here (OpenGL ES, Metal) reads back into Alpha8 as well.
    const bool supported = format == kTexFormatRGB24 || format == kTexFormatARGB32 || format == kTexFormatARGBFloat ||
                           format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat || format == kTexFormatAlpha8;
    if (!supported)
    {
        LogTextureError("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                        GetInstanceID());
        return;
    }
    ImageReference image;
    if (!GetWriteImageReference(&image, imageIndex, 0))
    {
        LogTextureError(kNoImageReferenceMessage, GetInstanceID());
        return;
    }
    // A negative corner shortens the rectangle; what reaches past the texture is cut off.
    if (x < 0)
    {
        // With x -10 and width 100, 90 columns are read from x 0. destX stays as it is, so the
        // shortened rectangle still starts at the requested destination corner.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // With a texture 256 wide and destX 200, a width of 100 becomes 56.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    // The width or height can be zero or negative by now: x -100 with width 50 leaves -50. Such a
    // rectangle, or a missing device, ends the call without an error.
    if (width <= 0 || height <= 0 || !IsGfxDevice())
        return;
    GetGfxDevice().ReadbackImage(image, x, y, width, height, destX, destY);
    // Flips just the rectangle that was read, through a view into the same pixels; the rest of the
    // image stays as it was.
    if (flipped)
        image.ClipImage(destX, destY, width, height).FlipImageY();
    // Comes after the flip, because the lower levels are made from the final level 0.
    if (recalculateMipMaps && HasMipMap())
        RebuildMipMap();
}

// Sends the CPU pixels to the device, rebuilding the mips first if asked to. The flags are changed
// before the upload starts, so whatever runs during it already sees the texture as unreadable.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Mips can't be rebuilt from compressed data, so such a texture uploads its levels as they are
    // even when updateMipmaps is set.
    if (IsCompressedTextureFormat(GetTextureFormatCurrent()) || !updateMipmaps)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

bool Texture2D::ResizeWithFormat(int width, int height, TextureFormat format, int flags)
{
    if (!m_IsReadable)
    {
        LogTextureError("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        LogTextureError("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // Asks for a single image and, with -1, the full chain if the flags include mipmaps. Nothing
    // here carries the old pixels over to the new size.
    return InitTexture(width, height, format, flags, 1, -1, 0);
}

void Texture2D::Compress(bool)
{
    // Nothing is compressed at run time on this platform.
    if (!m_IsReadable)
        LogTextureError(Format("Texture '%s' is not readable, Compress will not work. You can make the texture "
                               "readable in the Texture Import Settings.",
                               GetName()),
                        GetInstanceID());
}

// Without CPU data it returns true and copies nothing, so true alone doesn't prove that bytes were
// stored.
bool Texture2D::LoadRawTextureData(const void* data, size_t byteCount)
{
    if (m_TexData == nullptr || !m_TexData->HasData())
        return true;
    const size_t imageSize = static_cast<size_t>(m_TexData->GetImageSize());
    // Too little input is refused before the data is unshared; surplus input is ignored. If the
    // image takes 4096 bytes, 4000 fail and 5000 have their first 4096 copied.
    if (imageSize > byteCount || data == nullptr)
        return false;
    UnshareTextureData();
    std::memcpy(m_TexData->GetData(), data, imageSize);
    return true;
}

// ---- Encoding ----

bool Texture2D::EncodeImage(dynamic_array<uint8_t>& output, bool png, int quality)
{
    if (IsCompressedTextureFormat(GetTextureFormatCurrent()))
    {
        LogTextureError(kUnsupportedFormatMessage, GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!GetWriteImageReference(&image, 0, 0))
    {
        LogTextureError(kNoImageReferenceMessage, GetInstanceID());
        return false;
    }
    const bool encoded = png ? ConvertImageToPNGBuffer(image, output) : ConvertImageToJPGBuffer(image, output, quality);
    if (!encoded)
        LogTextureError(Format("Failed to encode to %s", png ? "PNG" : "JPG"), 0);
    return encoded;
}

bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& output)
{
    // The quality is passed on for JPG alone, so the 0 has no effect here.
    return EncodeImage(output, true, 0);
}

bool Texture2D::EncodeToJPG(dynamic_array<uint8_t>& output, int quality)
{
    return EncodeImage(output, false, quality);
}

// ---- Extraction ----

namespace TextureOp
{
bool ExtractImage(const TextureData& source, ImageReference& destination, int blitMode, bool chooseMip, int imageIndex)
{
    int mip = chooseMip
                  ? SourceMipLevelForBlit(source.width, source.height, destination.GetWidth(), destination.GetHeight())
                  : 0;
    // The wanted level may not exist: a 1024 source with one level going to 256 asks for level 2
    // and gets level 0.
    mip = std::min(mip, source.GetAvailableMipCount() - 1);
    const int width = MipSide(source.width, mip);
    const int height = MipSide(source.height, mip);
    // Declared at this scope because the clipped view below points into it and must stay valid
    // until the blit is done.
    Image decoded;
    ImageReference from;
    if (!IsCompressedTextureFormat(source.format))
    {
        from = source.GetImageReference(imageIndex, mip);
        if (!from.IsValid())
            return false;
    }
    else
    {
        // The decode is raised to multiples of 4 and then cut back, so a 5x3 mip decodes as 8x4
        // and the extra pixels never reach the destination.
        if (!DecodeCompressedMip(source, imageIndex, mip, 4, decoded))
            return false;
        from = decoded.ClipImage(0, 0, width, height);
    }
    if (blitMode != ImageReference::BLIT_COPY)
        return destination.BlitImage(from, blitMode);
    destination.BlitImage(from, ImageReference::BLIT_COPY);
    // A copy doesn't scale, so a smaller level leaves a gap: 100x60 in 128x64 leaves columns 100
    // to 127 and rows 60 to 63, which are filled from the border.
    PadImageBorder(destination, width, height);
    return true;
}

bool ExtractCompressedImage(const TextureData& source, uint8_t* destination, size_t destinationSize, int width,
                            int height, int imageIndex)
{
    int mip = SourceMipLevelForBlit(source.width, source.height, width, height);
    mip = std::min(mip, source.GetAvailableMipCount() - 1);
    const uint8_t* bytes = source.GetMipData(imageIndex, mip);
    if (bytes == nullptr || destination == nullptr)
        return false;
    // Just the source's format is passed, so the destination's blocks must be of that same format;
    // nothing is decoded or converted on this path.
    return BlitCopyCompressedImage(source.format, bytes, source.GetMipDataSize(imageIndex, mip),
                                   MipSide(source.width, mip), MipSide(source.height, mip), destination,
                                   destinationSize, width, height, true);
}

bool ExtractMipLevel(const TextureData& source, const TextureData& destination, int imageIndex, int mip,
                     bool copyCompressed, bool scaleBilinear)
{
    // An empty source has nothing to extract and counts as success, with the destination left
    // untouched.
    if (source.width == 0 || source.height == 0)
        return true;
    if (copyCompressed && IsCompressedTextureFormat(destination.format))
    {
        return ExtractCompressedImage(source, destination.GetMipData(imageIndex, mip),
                                      destination.GetMipDataSize(imageIndex, mip), MipSide(destination.width, mip),
                                      MipSide(destination.height, mip), imageIndex);
    }
    ImageReference level = destination.GetImageReference(imageIndex, mip);
    if (!level.IsValid())
        return false;
    // The source level is chosen by size, not by the number in mip: a destination level of 256 fed
    // from a 1024 source reads source level 2 whatever its own number is. This lets the two chains
    // differ in size and length.
    return ExtractImage(source, level, scaleBilinear ? ImageReference::BLIT_BILINEAR : ImageReference::BLIT_COPY, true,
                        imageIndex);
}

bool ExtractScaledAndPadded(const TextureData& source, const TextureData* scaled, const TextureData& padded)
{
    // The &= below still calls the function after a failure, so one bad level doesn't keep the
    // others from being filled; it just turns the final result false.
    bool extracted = true;
    for (int image = 0; image < source.imageCount; ++image)
    {
        // Scaled levels are resampled and never take the block copy, while padded ones ask for the
        // block copy and no scaling. Both copies need at least as many images as the source.
        if (scaled != nullptr)
            for (int mip = 0; mip < scaled->mipCount; ++mip)
                extracted &= ExtractMipLevel(source, *scaled, image, mip, false, true);
        for (int mip = 0; mip < padded.mipCount; ++mip)
            extracted &= ExtractMipLevel(source, padded, image, mip, true, false);
    }
    return extracted;
}
} // namespace TextureOp

bool Texture2D::ExtractImageInternal(ImageReference* destination, int blitMode, bool chooseMip, int imageIndex) const
{
    if (m_TexData == nullptr || !m_TexData->HasData())
    {
        LogTextureError("Texture is not accessible.", GetInstanceID());
        return false;
    }
    // Passing the shared data picks the inline overload, which hands its view to the extraction
    // above. The destination is dereferenced here, so it must not be null.
    return TextureOp::ExtractImage(*m_TexData, *destination, blitMode, chooseMip, imageIndex);
}
