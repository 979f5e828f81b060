#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

ORVANE_IMPLEMENT_OBJECT(Texture2D, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

void Texture2D::InitTexture(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_PixelData.clear();
    m_Width = width > 0 ? width : 0;
    m_Height = height > 0 ? height : 0;
    m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
    m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount)
{
    if (width > kMaxTextureSide || height > kMaxTextureSide || width < 0 || height < 0)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMaps = (flags & kInitMipMaps) != 0;
    int64_t imageSize = 0;
    if (mipCount == -1 && mipMaps)
    {
        mipCount = CalculateMipMapCount3D(GetNextAllowedTextureSize(width, true, format),
                                          GetNextAllowedTextureSize(height, true, format), 1);
        imageSize = CalculateImageMipMapSize(width, height, format);
    }
    else if (mipCount != -1)
        imageSize =
            mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    else
    {
        imageSize = CalculateImageSize(width, height, format);
        mipCount = 1;
    }
    // The size functions answer 0 past 2^31 - 1 bytes.
    const bool sizeOverflowed = imageSize == 0 && width > 0 && height > 0 && format != kTexFormatUnsized;
    const int64_t total = imageSize * std::max(imageCount, 1) + GetBytesFromTextureFormat(format);
    if (sizeOverflowed || total > 0x7FFFFFFF)
        return false;

    UnloadFromGfxDevice(true);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_ImageCount = std::max(imageCount, 1);
    const int glWidth = GetNextAllowedTextureSize(width, mipMaps, format);
    const int glHeight = GetNextAllowedTextureSize(height, mipMaps, format);
    m_MipCount = mipCount >= 1 && mipCount <= CalculateMipMapCount3D(glWidth, glHeight, 1) ? mipCount : 1;
    m_PixelData.assign(static_cast<size_t>(imageSize) * static_cast<size_t>(m_ImageCount), 0);
    if ((flags & kInitNoFill) == 0)
        std::fill(m_PixelData.begin(), m_PixelData.end(), uint8_t(0xCD));
    m_TexelSizeX = glWidth > 0 ? 1.0f / static_cast<float>(glWidth) : 1.0f;
    m_TexelSizeY = glHeight > 0 ? 1.0f / static_cast<float>(glHeight) : 1.0f;
    return true;
}

namespace
{
// Bytes a pixel of level 0 takes in the formats a texture keeps; 0 for the others.
size_t KeptBytesPerPixel(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
        return 4;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatAlpha8:
        return 1;
    default:
        return 0;
    }
}
} // namespace

bool Texture2D::SetPixelData(const uint8_t* data, size_t size)
{
    m_PixelData.clear();
    const size_t bytesPerPixel = KeptBytesPerPixel(m_Format);
    const size_t expected = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * bytesPerPixel;
    if (data == nullptr || expected == 0 || size != expected)
        return false;
    m_PixelData.assign(data, data + size);
    return true;
}

ImageReference Texture2D::GetWriteImageReference()
{
    const size_t bytesPerPixel = KeptBytesPerPixel(m_Format);
    const size_t size = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * bytesPerPixel;
    if (size == 0)
        return ImageReference();
    m_PixelData.resize(size);
    return ImageReference(m_Width, m_Height, m_Width * static_cast<int>(bytesPerPixel), m_Format, m_PixelData.data());
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    if (m_PixelData.empty() || !IsGfxDevice())
        return;
    // A project in gamma space samples every texture as stored.
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    // Only level 0 may be kept (pixels set by scripts): the whole chain goes up when it is there.
    const bool wholeChain =
        m_PixelData.size() >= static_cast<size_t>(CalculateMipMapOffset(m_Width, m_Height, m_Format, m_MipCount));
    UploadTexture2DData(m_TexID, m_PixelData.data(), m_PixelData.size(), m_Width, m_Height, wholeChain ? m_MipCount : 1,
                        m_Format, 0, m_UsageMode, static_cast<TextureColorSpace>(colorSpace), GetMasterTextureLimit(),
                        GetGfxDevice());
    AddToTextureIDMap(m_TexID, this);
    m_OnDevice = true;
    ApplySettings();
}

namespace
{
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}
} // namespace

namespace
{
// The stored form's meta flags of the sizes and counts (16) and of the format and dimension (1).
constexpr TransferMetaFlags kTexture2DFieldFlags = 16u;
} // namespace

bool IsNPOTTextureAllowed(bool hasMipMap)
{
    const int support = GetGraphicsCaps().npotTexture;
    return hasMipMap ? support == 2 : support > 0;
}

int GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format)
{
    const int multiple = GetTextureSizeAllowedMultiple(format);
    size = (size + multiple - 1) / multiple * multiple;
    if (!IsNPOTTextureAllowed(hasMipMap) && !IsPowerOfTwo(size))
        size = NextPowerOfTwo(size);
    return size;
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    const int chainMips = m_MipCount;
    int width = m_Width, height = m_Height, format = m_Format, mipCount = chainMips, imageCount = m_ImageCount;
    int completeImageSize = m_PixelData.empty() ? 0 : static_cast<int>(m_PixelData.size() / std::max(1, imageCount));
    if (!transfer.IsReading() && m_PixelData.empty())
        width = height = completeImageSize = format = imageCount = 0, mipCount = 1;
    // Pixels set level 0 only (by scripts) are written as a texture of one level.
    if (!transfer.IsReading() && !m_PixelData.empty() &&
        completeImageSize != CalculateMipMapOffset(m_Width, m_Height, m_Format, std::max(mipCount, 1)))
        mipCount = 1;
    bool readable = m_IsReadable, readAllowed = m_ReadAllowed;
    int dimension = kTexDim2D;
    TextureSettings settings = m_TextureSettings;
    int usageMode = m_UsageMode, colorSpace = m_ColorSpace;

    transfer.Transfer(width, "m_Width", kTexture2DFieldFlags);
    transfer.Transfer(height, "m_Height", kTexture2DFieldFlags);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", kTexture2DFieldFlags);
    transfer.Transfer(format, "m_TextureFormat", kHideInEditorMask);
    bool versionOneMipMap = false;
    const bool versionOne = transfer.IsReading() && transfer.IsOldVersion(1);
    if (versionOne)
        transfer.Transfer(versionOneMipMap, "m_MipMap", kTexture2DFieldFlags);
    else
        transfer.Transfer(mipCount, "m_MipCount", kTexture2DFieldFlags);
    transfer.Transfer(readable, "m_IsReadable");
    transfer.Transfer(readAllowed, "m_ReadAllowed", kTexture2DFieldFlags);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kTexture2DFieldFlags);
    transfer.Transfer(dimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(settings, "m_TextureSettings");
    transfer.Transfer(usageMode, "m_LightmapFormat");
    transfer.Transfer(colorSpace, "m_ColorSpace");

    unsigned int byteCount = static_cast<unsigned int>(m_PixelData.size());
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_PixelData.data());
        transfer.TransferResourceImage(kResourceImageActive, "m_StreamData", m_StreamData, nullptr, 0);
        return;
    }

    // Every rule is checked before anything is allocated or changed.
    const TextureFormat textureFormat = static_cast<TextureFormat>(format);
    const char* refusal = nullptr;
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        refusal = "width / height out of range";
    else if (!IsValidTextureFormat(textureFormat))
        refusal = "invalid texture format";
    if (refusal == nullptr && versionOne)
        mipCount = versionOneMipMap ? CalculateMipMapCount3D(GetNextAllowedTextureSize(width, true, textureFormat),
                                                             GetNextAllowedTextureSize(height, true, textureFormat), 1)
                                    : 1;
    if (refusal == nullptr && (mipCount < 1 || mipCount > CalculateMipMapCount3D(width, height, 1)))
        refusal = "mip count beyond the mip chain";
    else if (refusal == nullptr && imageCount < 1)
        refusal = "image count below 1";
    if (refusal == nullptr)
    {
        const int64_t chain = mipCount == 1 ? CalculateImageSize(width, height, textureFormat)
                                            : CalculateMipMapOffset(width, height, textureFormat, mipCount);
        const uint64_t total =
            static_cast<uint64_t>(std::max(completeImageSize, 0)) * static_cast<uint64_t>(imageCount);
        if (completeImageSize != chain)
            refusal = "complete image size differs from the mip chain's size";
        else if (total > 0x7FFFFFFFu)
            refusal = "image data too large";
        // No inline bytes is allowed: the pixels are streamed, or the texture keeps none.
        else if (byteCount != 0 && byteCount != total)
            refusal = "image data byte count differs from image size times image count";
    }
    StreamingInfo streamData;
    if (refusal != nullptr)
    {
        transfer.TransferTypelessData(byteCount, nullptr);
        transfer.TransferResourceImage(kResourceImageActive, "m_StreamData", streamData, nullptr, 0);
        ErrorString(Format("Texture2D '%s' refused: %s (%dx%d, format %d, %d mips, %d images, %d + %u bytes)",
                           GetName(), refusal, width, height, format, mipCount, imageCount, completeImageSize,
                           byteCount)
                        .c_str());
        return;
    }
    UnloadFromGfxDevice(true);
    std::vector<uint8_t> pixels(byteCount);
    transfer.TransferTypelessData(byteCount, pixels.empty() ? nullptr : pixels.data());
    transfer.TransferResourceImage(kResourceImageActive, "m_StreamData", streamData, nullptr, 0);
    m_Width = width;
    m_Height = height;
    m_Format = textureFormat;
    m_MipCount = mipCount;
    m_ImageCount = imageCount;
    m_IsReadable = readable;
    m_ReadAllowed = readAllowed;
    m_TextureSettings = settings;
    m_TextureSettings.CheckConsistency();
    m_UsageMode = usageMode;
    m_ColorSpace = colorSpace;
    m_PixelData = std::move(pixels);
    m_StreamData = streamData;
    m_TexelSizeX = 1.0f / static_cast<float>(GetNextAllowedTextureSize(width, mipCount > 1, textureFormat));
    m_TexelSizeY = 1.0f / static_cast<float>(GetNextAllowedTextureSize(height, mipCount > 1, textureFormat));
}

void Texture2D::UnloadFromGfxDevice(bool)
{
    if (!m_OnDevice)
        return;
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(m_TexID);
    m_OnDevice = false;
}

void Texture2D::MainThreadCleanup()
{
    UnloadFromGfxDevice(true);
    Super::MainThreadCleanup();
}

void RegisterClass_Texture2D()
{
    RegisterInitializeClassCallback(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}
