/*
 * Keeps a volume texture's texels in one CPU buffer, level after level from the largest down, and
 * uploads that buffer whole to the device. InitTexture and a reading Transfer both check sizes,
 * format and total bytes, and obtain the new buffer before they give up the old one, so a failure
 * leaves the texture as it was. Pixel access works on the CPU buffer alone, and changes reach the
 * device when UpdateImageData is called. Both the level addresses and the buffer size come from
 * CalculateMipOffset3D. m_Uploaded records whether a device texture exists, and decides between
 * creating and updating it and whether there is one to delete.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(Texture3D, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

namespace texture3d
{
constexpr int kMaxSide = 2048;
// The largest int: the buffer size is passed as an int to AllocateTextureData and to the device.
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;
// The stored form's meta flags of the sizes and counts.
constexpr TransferMetaFlags kSizeFlags = 16u;
// Passed for a first upload or a forced one; an update of an existing texture passes no flags.
constexpr uint32_t kUploadCreate = 0x2;

// Only the plain formats 1-9 make volume textures.
bool IsVolumeFormat(TextureFormat format)
{
    return format >= 1 && format <= 9 && IsValidTextureFormat(format);
}

// The size of a single mip level, with the two products the pixel code needs.
struct LevelSize
{
    int width, height, depth;
    // Slices lie one after another, so a level can be handled as one tall 2D image. A 4x4x4 level
    // is 4 wide and 16 rows high, and slice 2 starts at row 8.
    int StackedHeight() const { return height * depth; }
    // Widened before multiplying: 2048 x 2048 x 2048 is 8589934592, which does not fit in an int.
    int64_t Texels() const { return static_cast<int64_t>(width) * height * depth; }
};

// Each side is halved per level and stops at 1 on its own, so 16x4x1 becomes 2x1x1 at level 3.
LevelSize SizeOfLevel(int width, int height, int depth, int mip)
{
    // A shift by the full width of an int or more is undefined, so high levels give 1 without
    // shifting.
    auto side = [mip](int value) { return mip >= 31 ? 1 : std::max(value >> mip, 1); };
    return {side(width), side(height), side(depth)};
}
} // namespace texture3d

// Adds up the bytes of all levels before mipLevel. Passing a level number gives that level's
// start, and passing the level count gives the size of the whole chain.
uint64_t CalculateMipOffset3D(int mipLevel, int width, int height, int depth, TextureFormat format)
{
    // A negative result for the format is raised to 0 first; converted to unsigned it would become
    // a huge texel size.
    const uint64_t texel = static_cast<uint64_t>(std::max(GetBytesFromTextureFormat(format), 0));
    uint64_t total = 0;
    for (int i = 0; i < mipLevel; ++i)
    {
        const texture3d::LevelSize size = texture3d::SizeOfLevel(width, height, depth, i);
        total += texel * static_cast<uint64_t>(size.Texels());
    }
    return total;
}

Texture3D::Texture3D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_Format = kTexFormatARGB32;
}

Texture3D::~Texture3D()
{
    // Does nothing if MainThreadCleanup has already deleted the device texture, because that
    // cleared m_Uploaded.
    DeleteGfxTexture();
    FreeData();
}

void Texture3D::FreeData()
{
    // The label has to match the one AllocateTextureData allocates with.
    if (m_Data)
        ORVANE_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

// Returns null for a negative size or when memory runs out, so callers must test the result. They
// own the buffer until it is stored in m_Data, which FreeData releases.
uint8_t* Texture3D::AllocateTextureData(int size, TextureFormat format, bool initialise)
{
    if (size < 0)
        return nullptr;
    // One extra texel is allocated behind the pixels: 292 bytes of ARGB32 take 296. m_DataSize
    // does not count it.
    const size_t bytes = static_cast<size_t>(size) + static_cast<size_t>(GetBytesFromTextureFormat(format));
    auto* data = static_cast<uint8_t*>(
        malloc_internal(bytes, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (data && initialise)
        std::memset(data, 0xCD, bytes);
    return data;
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::MainThreadCleanup()
{
    DeleteGfxTexture();
    Super::MainThreadCleanup();
}

// Replaces size, format and pixels together, or returns false with the texture unchanged. Nothing
// is uploaded here.
bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipmaps)
{
    using namespace texture3d;
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height) || !IsPowerOfTwoSide(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxSide || height > kMaxSide || depth > kMaxSide)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int mipCount = mipmaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    // The level count as argument yields the whole chain. For 4x4x4 ARGB32 with three levels that
    // is (64 + 8 + 1) x 4 = 292 bytes.
    const uint64_t size = CalculateMipOffset3D(mipCount, width, height, depth, format);
    if (size > kMaxBytes)
    {
        ErrorStringObject("Texture3D is too large", GetInstanceID());
        return false;
    }
    // Allocated while the old buffer is still held, so running out of memory costs the texture
    // nothing.
    uint8_t* data = AllocateTextureData(static_cast<int>(size), format, true);
    if (!data)
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    FreeData();
    // The device texture has the old size and format. Deleting it clears m_Uploaded, which makes
    // the next upload create a new one.
    DeleteGfxTexture();
    m_Data = data;
    m_DataSize = static_cast<uint32_t>(size);
    m_TexelSizeX = 1.0f / width;
    m_TexelSizeY = 1.0f / height;
    return true;
}

// Returns false and changes nothing when the device has no 3D textures, when there are no pixels,
// or when there is no device. The CPU buffer is kept after an upload.
bool Texture3D::UploadTexture(bool reupload)
{
    if (!GetGraphicsCaps().has3DTexture || !m_Data || !IsGfxDevice())
        return false;
    const uint32_t flags = (reupload || !m_Uploaded) ? texture3d::kUploadCreate : 0u;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                           CountMipmaps(), flags);
    AddToTextureIDMap(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    return true;
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An object just made from code has no pixels until InitTexture runs, so there is nothing to
    // upload yet.
    if ((mode & ~kInstantiateOrCreateFromCodeAwakeFromLoad) == 0 && !m_Data)
        return;
    UploadTexture(false);
}

void Texture3D::UpdateImageData(bool rebuildMipmaps)
{
    // Levels are rebuilt before the upload, since the device receives the whole chain from m_Data.
    if (rebuildMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    // With a single level there is nothing below the first one to build.
    if (CountMipmaps() <= 1 || !m_Data)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMapLevels(m_Data, m_Width, m_Height, m_Depth, m_Format, m_MipCount);
}

void Texture3D::DeleteGfxTexture()
{
    if (!m_Uploaded)
        return;
    // Without a device there is nothing to delete, but the flag is still cleared so that a later
    // upload creates the texture.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

// ---- Pixel access ----

uint8_t* Texture3D::LevelData(int mip) const
{
    // Does no checks itself: callers must first make sure that m_Data is set and the level exists,
    // which the argument checks below do.
    return m_Data + CalculateMipOffset3D(mip, m_Width, m_Height, m_Depth, m_Format);
}

bool CheckTexture3DSetPixelsArgs(const Texture3D& texture, int count, const void* pixels, int mip)
{
    // No pixels to write is not treated as an error and is passed over without a message.
    if (count == 0 || pixels == nullptr)
        return false;
    return CheckTexture3DGetPixelsArgs(texture, pixels, mip);
}

// Shared by the reading and writing methods. A null pointer fails silently, while missing data and
// a bad level are logged.
bool CheckTexture3DGetPixelsArgs(const Texture3D& texture, const void* output, int mip)
{
    if (output == nullptr)
        return false;
    if (texture.GetData() == nullptr)
    {
        ErrorStringObject("Texture has no data", texture.GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= texture.CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", texture.GetInstanceID());
        return false;
    }
    return true;
}

void Texture3D::SetPixels(int count, const ColorRGBAf* pixels, int mip)
{
    if (!CheckTexture3DSetPixelsArgs(*this, count, pixels, mip))
        return;
    // The sides of the chosen level, not of the whole texture: level 1 of an 8x8x8 texture is
    // accessed as 4 wide and 16 high.
    const texture3d::LevelSize size = texture3d::SizeOfLevel(m_Width, m_Height, m_Depth, mip);
    SetImagePixelBlock(LevelData(mip), size.width, size.StackedHeight(), m_Format, 0, 0, size.width,
                       size.StackedHeight(), count, pixels);
}

void Texture3D::SetPixels32(int count, const ColorRGBA32* pixels, int mip)
{
    if (!CheckTexture3DSetPixelsArgs(*this, count, pixels, mip))
        return;
    const texture3d::LevelSize size = texture3d::SizeOfLevel(m_Width, m_Height, m_Depth, mip);
    // The count must match the level exactly, because the blit below takes its extent from the
    // level and would read past a shorter array.
    if (count != size.Texels())
    {
        ErrorStringObject("SetPixels32 called with invalid number of pixels in the array", GetInstanceID());
        return;
    }
    // The cast only satisfies the constructor's pointer type; the source is a const reference and
    // serves as the blit's input.
    const ImageReference source(size.width, size.StackedHeight(), size.width * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(pixels));
    // Wraps the level's memory in place, so the blit converts from RGBA32 to m_Format directly
    // inside m_Data.
    ImageReference level(size.width, size.StackedHeight(),
                         static_cast<int>(GetRowBytesFromWidthAndFormat(size.width, m_Format)), m_Format,
                         LevelData(mip));
    level.BlitImage(source, ImageReference::BLIT_COPY);
}

void Texture3D::GetPixels(ColorRGBAf* output, int mip) const
{
    if (!CheckTexture3DGetPixelsArgs(*this, output, mip))
        return;
    const texture3d::LevelSize size = texture3d::SizeOfLevel(m_Width, m_Height, m_Depth, mip);
    // The caller's array must have room for the whole level, width x height x depth entries, as
    // its length is not known here.
    GetImagePixelBlock(LevelData(mip), size.width, size.StackedHeight(), m_Format, 0, 0, size.width,
                       size.StackedHeight(), output);
}

void Texture3D::GetPixels32(ColorRGBA32* output, int mip) const
{
    if (!CheckTexture3DGetPixelsArgs(*this, output, mip))
        return;
    const texture3d::LevelSize size = texture3d::SizeOfLevel(m_Width, m_Height, m_Depth, mip);
    GetImagePixelBlock(LevelData(mip), size.width, size.StackedHeight(), m_Format, 0, 0, size.width,
                       size.StackedHeight(), output);
}

// Gives a 2D picture of the volume: the first slice of the largest level, which lies at the very
// start of m_Data.
bool Texture3D::ExtractImageImpl(ImageReference* destination, int blitMode, bool, int) const
{
    if (!m_Data || destination == nullptr)
        return false;
    const ImageReference slice(m_Width, m_Height, static_cast<int>(GetRowBytesFromWidthAndFormat(m_Width, m_Format)),
                               m_Format, m_Data);
    destination->BlitImage(slice, blitMode);
    return true;
}

// ---- Stored form ----

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    using namespace texture3d;
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Values pass through locals, so a refused read has not yet overwritten these members.
    int width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
    TextureSettings settings = m_TextureSettings;
    transfer.Transfer(width, "m_Width", kSizeFlags);
    transfer.Transfer(height, "m_Height", kSizeFlags);
    transfer.Transfer(depth, "m_Depth", kSizeFlags);
    transfer.Transfer(format, "m_Format");
    bool versionOneMipMap = false;
    // Version 1 stored a yes or no for mipmaps in place of a level count, so the count has to be
    // worked out further down.
    const bool versionOne = transfer.IsReading() && transfer.IsOldVersion(1);
    if (versionOne)
        transfer.Transfer(versionOneMipMap, "m_MipMap", kSizeFlags);
    else
        transfer.Transfer(mipCount, "m_MipCount", kSizeFlags);
    transfer.Align();
    unsigned int dataSize = m_DataSize;
    transfer.Transfer(dataSize, "m_DataSize", kSizeFlags);
    transfer.Transfer(settings, "m_TextureSettings");
    unsigned int byteCount = m_DataSize;
    transfer.TransferTypeless(&byteCount, "image data");
    // Writing ends here; the checks that follow concern data being read.
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_Data);
        return;
    }

    // Every rule is checked before the old buffer goes.
    const TextureFormat textureFormat = static_cast<TextureFormat>(format);
    const char* refusal = nullptr;
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height) || !IsPowerOfTwoSide(depth) || width > kMaxSide ||
        height > kMaxSide || depth > kMaxSide)
        refusal = "sizes are not powers of two up to 2048";
    else if (!IsVolumeFormat(textureFormat))
        refusal = "invalid texture format";
    // Worked out only after the sizes have passed, since the chain length depends on them.
    if (refusal == nullptr && versionOne)
        mipCount = versionOneMipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
    if (refusal == nullptr && (mipCount < 1 || mipCount > CalculateMipMapCount3D(width, height, depth)))
        refusal = "mip count beyond the mip chain";
    uint64_t chain = 0;
    if (refusal == nullptr)
    {
        // Both stored byte counts must equal the computed chain: a 4x4x4 ARGB32 volume with three
        // levels needs 292 in each. This is what keeps later level addresses inside the buffer.
        chain = CalculateMipOffset3D(mipCount, width, height, depth, textureFormat);
        if (chain > kMaxBytes)
            refusal = "image data too large";
        else if (dataSize != chain || byteCount != chain)
            refusal = "data size differs from the mip chain's size";
    }
    uint8_t* data = nullptr;
    if (refusal == nullptr)
    {
        // No fill is needed, as the pixels are read into the buffer below.
        data = AllocateTextureData(static_cast<int>(chain), textureFormat, false);
        if (!data)
            refusal = "out of memory";
    }
    if (refusal != nullptr)
    {
        // The pixel data is still transferred on a refusal, with the byte count announced above,
        // and the old buffer is not used for it.
        transfer.TransferTypelessData(byteCount, nullptr);
        ErrorString(Format("Texture3D '%s' refused: %s (%dx%dx%d, format %d, %d mips, %u + %u bytes)", GetName(),
                           refusal, width, height, depth, format, mipCount, dataSize, byteCount)
                        .c_str());
        return;
    }
    // Has to come before the new sizes are used for an upload, so that the device texture is
    // created again and not updated at its old size.
    DeleteGfxTexture();
    FreeData();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = textureFormat;
    m_MipCount = mipCount;
    m_TextureSettings = settings;
    // Stored settings can hold any values, so they are checked before use.
    m_TextureSettings.CheckConsistency();
    m_Data = data;
    m_DataSize = byteCount;
    // The buffer was allocated for exactly this many bytes, because byteCount has been compared
    // with the chain size.
    transfer.TransferTypelessData(byteCount, m_Data);
    m_TexelSizeX = 1.0f / width;
    m_TexelSizeY = 1.0f / height;
}

void RegisterClass_Texture3D()
{
    RegisterInitializeClassCallback(Texture3D::kClassID, &Texture3D::RegisterClass, nullptr, nullptr, nullptr);
}
