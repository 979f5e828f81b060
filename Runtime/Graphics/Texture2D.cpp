#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(Texture2D, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

namespace
{
int CeilPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// The stored form's meta flags of the sizes and counts (16) and of the format and dimension (1).
constexpr TransferMetaFlags kTexture2DFieldFlags = 16u;
// A reader flag: keep a CPU block for a texture even when it is neither readable nor inline.
constexpr TransferInstructionFlags kAllocateTextureDataOnRead = 0x01000000u;

const std::vector<uint8_t>& EmptyBytes()
{
    static const std::vector<uint8_t> empty;
    return empty;
}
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
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsCompressedTextureFormat(format) && caps.npotTexture <= 1 && caps.compressedTexturesNeedPOT &&
        !IsPowerOfTwoSide(size))
        size = CeilPowerOfTwo(size);
    if (!IsNPOTTextureAllowed(hasMipMap) && !IsPowerOfTwoSide(size))
        size = CeilPowerOfTwo(size);
    return size;
}

void ConvertTextureEndianessRead(int format, unsigned char* data, int byteCount)
{
    if (data == nullptr || byteCount <= 0)
        return;
    switch (format)
    {
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatRGBA4444:
        for (int i = 0; i + 1 < byteCount; i += 2)
            std::swap(data[i], data[i + 1]);
        break;
    case kTexFormatARGBFloat:
        for (int i = 0; i + 3 < byteCount; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
        break;
    default:
        break;
    }
}

bool IsAcceptableTextureStreamPath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// ---- Life cycle ----

Texture2D::Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    m_UnscaledTexID = device ? device->CreateTextureID() : GfxDevice::NextTextureID();
}

Texture2D::~Texture2D()
{
    if (m_TexData)
        m_TexData->Release();
    m_TexData = nullptr;
    if (m_UnscaledTexID.m_ID != 0)
        RemoveFromTextureIDMap(m_UnscaledTexID);
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::MainThreadCleanup()
{
    // Sampler settings applied before any upload may have made the device keep a record of the
    // ID; a native texture is not ours to delete.
    if (!m_IsUploaded && (m_InitFlags & kInitNoCPUData) == 0)
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->DeleteTexture(m_TexID);
    DeleteGfxTexture();
    if (m_UnscaledTexID.m_ID != 0)
    {
        RemoveFromTextureIDMap(m_UnscaledTexID);
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = TextureID();
    }
    Super::MainThreadCleanup();
}

void Texture2D::ReplaceTextureData(SharedTextureData* data)
{
    if (m_TexData)
        m_TexData->Release();
    m_TexData = data;
}

void Texture2D::DeleteGfxTexture()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (m_IsUploaded && device)
        device->DeleteTexture(m_TexID);
    m_IsUploaded = false;
    if (m_UnscaledIsUploaded && device)
        device->DeleteTexture(m_UnscaledTexID);
    m_UnscaledIsUploaded = false;
}

void Texture2D::DestroyTexture()
{
    ReplaceTextureData(nullptr);
    DeleteGfxTexture();
}

void Texture2D::UnshareTextureData()
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TexData->Clone();
    m_TexData->Release();
    m_TexData = copy;
}

// ---- Sizes ----

TextureFormat Texture2D::GetTextureFormatCurrent() const
{
    if (m_TexData)
        return m_TexData->GetFormat();
    return m_DataFormat == -1 ? kTexFormatARGB32 : static_cast<TextureFormat>(m_DataFormat);
}

bool Texture2D::IsNPOTAllowed() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotTexture == 0)
        return false;
    if (caps.npotTexture == 1 && caps.compressedTexturesNeedPOT && IsCompressedTextureFormat(GetTextureFormatCurrent()))
        return false;
    return IsNPOTTextureAllowed(HasMipMap());
}

int Texture2D::CountDataMipmaps() const
{
    return HasMipMap() ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

int Texture2D::GetImageCount() const
{
    return m_TexData ? m_TexData->GetImageCount() : 1;
}

void Texture2D::SetGLSize(int width, int height)
{
    m_GLWidth = width;
    m_GLHeight = height;
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
}

void Texture2D::UpdatePOTStatus()
{
    auto powerOfTwo = [](int value) { return value == 0 || IsPowerOfTwoSide(value); };
    m_PowerOfTwo = powerOfTwo(m_Width) && powerOfTwo(m_Height);
    // Restricted support samples such a texture only clamped.
    if (!m_PowerOfTwo && !HasMipMap() && GetGraphicsCaps().npotTexture == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

const std::vector<uint8_t>& Texture2D::GetPixelData() const
{
    return m_TexData ? m_TexData->GetBytes() : EmptyBytes();
}

bool Texture2D::SetPixelData(const uint8_t* data, size_t size)
{
    ImageReference level;
    if (data == nullptr || !GetWriteImageReference(&level, 0, 0))
        return false;
    const size_t expected = static_cast<size_t>(level.GetRowBytes()) * static_cast<size_t>(level.GetHeight());
    if (size != expected)
        return false;
    std::memcpy(level.GetImageData(), data, size);
    return true;
}

// ---- Initialisation ----

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount,
                            intptr_t nativeTexture)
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
    if (mipCount != -1)
        imageSize =
            mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    else if (mipMaps)
    {
        mipCount = CalculateMipMapCount3D(GetNextAllowedTextureSize(width, true, format),
                                          GetNextAllowedTextureSize(height, true, format), 1);
        imageSize = CalculateImageMipMapSize(width, height, format);
    }
    else
    {
        imageSize = CalculateImageSize(width, height, format);
        mipCount = 1;
    }
    // The size functions answer 0 past 2^31 - 1 bytes.
    const bool sizeOverflowed = imageSize == 0 && width > 0 && height > 0 && format != kTexFormatUnsized;
    const int64_t total = imageSize * std::max(imageCount, 1) + GetBytesFromTextureFormat(format);
    if (sizeOverflowed || total > 0x7FFFFFFF || imageCount > 0x7FFFFFFF / std::max<int64_t>(imageSize, 1))
        return false;

    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        flags |= kInitNoCPUData;
    }
    InitTextureInternal(width, height, format, static_cast<int>(imageSize), flags, std::max(imageCount, 1), mipCount);
    return true;
}

void Texture2D::InitTextureInternal(int width, int height, TextureFormat format, int imageSize, int flags,
                                    int imageCount, int mipCount)
{
    if (flags & kInitKeepDeviceTexture)
        ReplaceTextureData(nullptr);
    else
        DestroyTexture();
    m_InitFlags = static_cast<uint32_t>(flags);
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_DataFormat = format;
    m_Format = format;
    const bool mipMaps = (flags & kInitMipMaps) != 0;
    SetGLSize(GetNextAllowedTextureSize(width, mipMaps, format), GetNextAllowedTextureSize(height, mipMaps, format));
    m_MipCount = mipCount >= 1 && mipCount <= CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) ? mipCount : 1;
    if ((flags & kInitNoCPUData) == 0)
        m_TexData = new SharedTextureData(width, height, format, imageSize, imageCount, m_MipCount,
                                          (flags & kInitNoFill) == 0, true);
    UpdatePOTStatus();
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr || !m_TexData->HasData())
        return;
    if (IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    UnshareTextureData();
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        CreateMipMapLevels(m_TexData->GetMipData(image, 0), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                           m_TexData->GetFormat(), m_TexData->GetAvailableMipCount());
}

// ---- Stored form ----

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    UnshareTextureData();
    int width = 0, height = 0, completeImageSize = 0, format = 0, imageCount = 0, mipCount = 1;
    if (m_TexData)
    {
        width = m_TexData->GetWidth();
        height = m_TexData->GetHeight();
        completeImageSize = m_TexData->GetImageSize();
        format = m_TexData->GetFormat();
        imageCount = m_TexData->GetImageCount();
        mipCount = m_TexData->GetMipCount();
    }
    bool readable = m_IsReadable, readAllowed = m_ReadAllowed;
    int dimension = m_TextureDimension;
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

    unsigned int byteCount = m_TexData ? static_cast<unsigned int>(m_TexData->GetDataSize()) : 0u;
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_TexData ? m_TexData->GetData() : nullptr);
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
    if (refusal == nullptr &&
        (mipCount < 1 || mipCount > CalculateMipMapCount3D(GetNextAllowedTextureSize(width, true, textureFormat),
                                                           GetNextAllowedTextureSize(height, true, textureFormat), 1)))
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
    m_TextureDimension = dimension;
    m_TextureSettings = settings;
    m_TextureSettings.CheckConsistency();
    m_UsageMode = usageMode;
    m_ColorSpace = colorSpace;
    m_IsReadable = readable;
    m_ReadAllowed = readAllowed;
    m_Width = width;
    m_Height = height;
    m_DataFormat = textureFormat;
    m_Format = textureFormat;
    SetGLSize(GetNextAllowedTextureSize(width, mipCount > 1, textureFormat),
              GetNextAllowedTextureSize(height, mipCount > 1, textureFormat));
    m_MipCount = mipCount;
    DestroyTexture();
    // A readable texture stored without bytes gets them at its first write, so a few stored
    // bytes never make the reader allocate a texture of any size.
    const bool allocate = byteCount != 0 || (transfer.GetFlags() & kAllocateTextureDataOnRead) != 0;
    m_TexData = new SharedTextureData(width, height, textureFormat, completeImageSize, imageCount, mipCount,
                                      byteCount == 0, allocate);
    UpdatePOTStatus();
    transfer.TransferTypelessData(byteCount, byteCount != 0 ? m_TexData->GetData() : nullptr);
    if (byteCount != 0 && transfer.ConvertEndianess())
        ConvertTextureEndianessRead(format, m_TexData->GetData(), static_cast<int>(byteCount));
    transfer.TransferResourceImage(kResourceImageActive, "m_StreamData", streamData, nullptr, 0);
    m_StreamData = streamData;
}

void RegisterClass_Texture2D()
{
    RegisterInitializeClassCallback(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}
