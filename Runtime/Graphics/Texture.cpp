#include "Runtime/Graphics/Texture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <map>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Texture)
ORVANE_IMPLEMENT_OBJECT(Texture2D, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

namespace
{
// The global anisotropic policy: the mode, the levels the modes choose from, and the clamp
// range every texture's level goes through.
Texture::AnisotropicFiltering gAnisoSetting = Texture::kAnisoEnable;
int gForceAnisoMinLevel = 9;
int gAnisoMaxLevel = 16;
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
int gMasterTextureLimit = 0;

std::map<TextureID, Texture*>* s_TextureIDMap = nullptr;

// Every loaded object of class Texture or a subclass.
template<class Function>
void ForEachTexture(Function function)
{
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(kClassTexture, objects, false);
    for (Object* object : objects)
        function(*static_cast<Texture*>(object));
}

constexpr ClassIDType kClassProceduralTexture = static_cast<ClassIDType>(186);

// The procedural-material module reloads its own textures; until it exists there is nothing
// to reload. Sprites keep no device data of their own here yet.
void ReloadProceduralAndSprites(bool, bool) {}

void ReloadAllTexturesForDevice()
{
    Texture::ReloadAll(true, true, false);
}

void SetAnisoLimitEnumImpl(Texture::AnisotropicFiltering mode, bool force)
{
    if (mode == gAnisoSetting && !force)
        return;
    gAnisoSetting = mode;
    int minimum = 1, maximum = gAnisoMaxLevel;
    if (mode == Texture::kAnisoForceEnable)
        minimum = gForceAnisoMinLevel;
    else if (mode == Texture::kAnisoDisable)
        maximum = 1;
    TextureSettings::SetAnisoLimits(minimum, maximum);
    ForEachTexture([](Texture& texture) { texture.ApplySettings(); });
}
} // namespace

// ---- TextureSettings ----

template<class TransferFunction>
void TextureSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_FilterMode);
    TRANSFER(m_Aniso);
    TRANSFER(m_MipBias);
    TRANSFER(m_WrapMode);
}

void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int TextureSettings::GetAniso() const
{
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    return m_Aniso < gUserMinAniso ? gUserMinAniso : std::min(m_Aniso, gUserMaxAniso);
}

void TextureSettings::Apply(GfxDevice& device, TextureID texture, TextureDimension dimension, bool hasMipMap,
                            TextureColorSpace colorSpace, ShadowSamplingMode shadow, bool) const
{
    device.SetTextureParams(texture, dimension, static_cast<TextureFilterMode>(m_FilterMode),
                            static_cast<TextureWrapMode>(m_WrapMode), GetAniso(), m_MipBias, hasMipMap, colorSpace,
                            shadow);
}

void TextureSettings::Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
                            ShadowSamplingMode shadow) const
{
    Apply(GetGfxDevice(), texture, dimension, hasMipMap, colorSpace, shadow, false);
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
}

void TextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

// ---- Texture ----

Texture::Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    m_TexID = device ? device->CreateTextureID() : GfxDevice::NextTextureID();
}

Texture::~Texture()
{
    // A texture deleted without the object model's clean-up leaves no entry behind.
    if (m_TexID.m_ID != 0)
        RemoveFromTextureIDMap(m_TexID);
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::MainThreadCleanup()
{
    if (m_TexID.m_ID != 0)
    {
        RemoveFromTextureIDMap(m_TexID);
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->FreeTextureID(m_TexID);
        m_TexID = TextureID();
    }
    Super::MainThreadCleanup();
}

void Texture::Release()
{
    if (--m_RefCount <= 0)
        DestroySingleObject(this);
}

void Texture::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    // A project in gamma space samples every texture as stored.
    const TextureColorSpace colorSpace =
        GetActiveColorSpace() == 1 ? static_cast<TextureColorSpace>(m_ColorSpace) : kTexColorSpaceLinear;
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode());
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gMasterTextureLimit)
        return;
    gMasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    ForEachTexture(
        [](Texture& texture)
        {
            if (texture.GetClassID() == kClassProceduralTexture)
                return;
            texture.UnloadFromGfxDevice(false);
            texture.UploadToGfxDevice();
        });
    ReloadProceduralAndSprites(true, true);
}

int Texture::GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    dynamic_array<int> ids;
    Object::FindInstanceIDsOfType(kClassTexture, ids, false);
    for (int id : ids)
    {
        auto* texture = dynamic_object_cast<Texture>(Object::IDToPointer(id));
        if (texture == nullptr || texture->GetClassID() == kClassProceduralTexture)
            continue;
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
    ReloadProceduralAndSprites(unload, load);
}

void Texture::SetAnisoLimit(AnisotropicFiltering mode)
{
    SetAnisoLimitEnumImpl(mode, false);
}

Texture::AnisotropicFiltering Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetGlobalAnisoLimits(int forcedMinimum, int globalMaximum)
{
    if (forcedMinimum == -1)
        forcedMinimum = 9;
    if (globalMaximum == -1)
        globalMaximum = 16;
    if (forcedMinimum == gForceAnisoMinLevel && globalMaximum == gAnisoMaxLevel)
        return;
    gForceAnisoMinLevel = forcedMinimum;
    gAnisoMaxLevel = globalMaximum;
    SetAnisoLimitEnumImpl(gAnisoSetting, true);
}

void Texture::AddToTextureIDMap(TextureID id, Texture* texture)
{
    if (s_TextureIDMap == nullptr)
        s_TextureIDMap = new std::map<TextureID, Texture*>();
    s_TextureIDMap->emplace(id, texture);
}

void Texture::RemoveFromTextureIDMap(TextureID id)
{
    if (s_TextureIDMap)
        s_TextureIDMap->erase(id);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (s_TextureIDMap == nullptr)
        return nullptr;
    const auto it = s_TextureIDMap->find(id);
    return it == s_TextureIDMap->end() ? nullptr : it->second;
}

size_t Texture::TextureIDMapSize()
{
    return s_TextureIDMap ? s_TextureIDMap->size() : 0;
}

void Texture::InitializeClass()
{
    if (s_TextureIDMap == nullptr)
        s_TextureIDMap = new std::map<TextureID, Texture*>();
    GfxDevice::SetReloadAllTexturesFunction(&ReloadAllTexturesForDevice);
}

void Texture::CleanupClass()
{
    delete s_TextureIDMap;
    s_TextureIDMap = nullptr;
    GfxDevice::SetReloadAllTexturesFunction(nullptr);
}

bool UploadTexture2DData(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         TextureFormat format, uint32_t uploadFlags, int usageMode, TextureColorSpace colorSpace,
                         int masterTextureLimit, GfxDevice& device)
{
    (void)usageMode; // the device's 2D upload slot has no usage mode here
    const int last = mipCount - 1;
    int skip = std::min(masterTextureLimit, last);
    // Levels below 8x8 are never given up to the master limit.
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    size_t skippedBytes = 0;
    int skipped = 0;
    auto skipLevel = [&]
    {
        skippedBytes += static_cast<size_t>(CalculateImageSize(width, height, format));
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skipped;
    };
    while (skipped < skip)
        skipLevel();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    while (skipped < last && (width > maxSize || height > maxSize))
        skipLevel();
    if (width > maxSize || height > maxSize || skippedBytes > dataSize)
    {
        // Alpha 255, red 128, green 128, blue 255.
        static const uint8_t kTooLarge[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(texture, kTexDim2D, kTooLarge, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags, colorSpace);
        return true;
    }
    device.UploadTexture2D(texture, kTexDim2D, data + skippedBytes, static_cast<int>(dataSize - skippedBytes), width,
                           height, format, mipCount - skipped, uploadFlags, colorSpace);
    return true;
}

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

void RegisterClass_Texture()
{
    RegisterInitializeClassCallback(Texture::kClassID, &Texture::RegisterClass, &Texture::InitializeClass, nullptr,
                                    &Texture::CleanupClass);
}

void RegisterClass_Texture2D()
{
    RegisterInitializeClassCallback(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}

Vector4f GetTextureDecodeValues(int usageMode, int colorSpace)
{
    // Single-precision constants: 0.01, 2.2, 2^2.2 and 5^2.2.
    const float kDecodeLow = 0.01f;
    const bool linear = colorSpace != 0;
    switch (usageMode)
    {
    case 1:
    case 7:
        return Vector4f(linear ? 4.5947938f : 2.0f, kDecodeLow, 0.0f, 0.0f);
    case 2:
    case 5:
        return linear ? Vector4f(34.493244f, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
    case 4:
        return Vector4f(2.0f, kDecodeLow, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, kDecodeLow, 0.0f, 0.0f);
    }
}
