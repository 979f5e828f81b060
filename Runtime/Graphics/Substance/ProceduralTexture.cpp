/*
 * Puts the pixels of one substance output on the graphics device under a single texture ID, taken
 * from a 1 x 1 placeholder, a mip chain stored with the asset, or a result from the substance
 * worker. m_Record.uploadState tells which of these is showing, and kFlagUploaded tells whether
 * RemoveTexture has something to delete. Loading chooses the stored chain or the placeholder, and
 * UploadSubstanceTexture later replaces either with generated pixels. For a readable owner it also
 * keeps level 0 in m_BakedData, which GetPixels32 and ExtractImageImpl read. A clone remembers its
 * source's texture ID and takes the source's place in its owner's material when its first result
 * arrives.
 */
#include "Runtime/Graphics/Substance/ProceduralTexture.h"

#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(ProceduralTexture, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

namespace
{
// Covers kFlagCloneWaiting and the bit above it. Clone clears both before setting its own waiting
// flag, so clone state copied from the source does not carry over.
constexpr uint32_t kCloneStateMask = 0xC; // bits 2-3
// A mask, not a bit index: AwakeFromLoad tests mode & 2.
constexpr int kAwakeThreadedBit = 2;

// Bytes a stored mip chain needs; 0 when the parameters describe nothing uploadable.
size_t BakedBytesNeeded(const ProceduralTexture::TextureParameters& p)
{
    const auto format = static_cast<TextureFormat>(p.textureFormat);
    // The level count is held to the full chain for the size: a 4 x 4 texture has 3 levels, so
    // mipLevels 4 yields 0 here. Checking sides and format first also keeps bad stored values out
    // of the size calculation.
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxTextureSide || p.height > kMaxTextureSide ||
        !IsValidTextureFormat(format) || p.mipLevels < 1 || p.mipLevels > CalculateMipMapCount3D(p.width, p.height, 1))
        return 0;
    // The offset of the level after the last one is the size of the whole chain. For 4 x 4 pixels
    // of 4 bytes with 3 levels that is 64 + 16 + 4 = 84.
    const int bytes = CalculateMipMapOffset(p.width, p.height, format, p.mipLevels);
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}
} // namespace

void ProceduralTextureData::CopyFromTexture(const ProceduralTexture* source)
{
    if (source == nullptr)
    {
        *this = ProceduralTextureData();
        return;
    }
    // Must come before the next two lines, which replace the copied values with what the texture
    // itself reports now.
    CopyFromData(source->GetRecord());
    // The data width is 0 until a baked or generated upload sets it, and again after Invalidate,
    // so it doubles as the "has pixels" test.
    generated = source->GetDataWidth() != 0;
    usageMode = source->GetUsageMode();
}

ProceduralTexture::ProceduralTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // A remap pass is only interested in object references, and the material is the one sent here,
    // so the plain values are skipped.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // Two 32-bit IDs travel as one 64-bit value with the package ID in the high half: package 1
    // and linked 2 give 0x0000000100000002. The locals are filled before the transfer so that
    // writing has values to store; reading overwrites them and splits them again below.
    uint64_t textureUID = (static_cast<uint64_t>(m_Record.packageUID) << 32) | m_Record.linkedUID;
    uint64_t alphaUID = (static_cast<uint64_t>(m_Record.packageAlphaSourceUID) << 32) | m_Record.linkedAlphaSourceUID;
    transfer.Transfer(textureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Record.type, "Type");
    transfer.Transfer(m_Record.alphaSource, "AlphaSource");
    transfer.Transfer(alphaUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Record.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Record.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Record.mipmapCount, "m_Mipmaps");
    transfer.Transfer(m_Record.format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    // The string is the stored field name and differs from the member name. Changing it would cut
    // the link to data saved under the old name.
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if (TransferFunction::IsReading())
    {
        // The cast keeps the low 32 bits, undoing the packing above; the shift recovers the high
        // half.
        m_Record.linkedUID = static_cast<uint32_t>(textureUID);
        m_Record.packageUID = static_cast<uint32_t>(textureUID >> 32);
        m_Record.linkedAlphaSourceUID = static_cast<uint32_t>(alphaUID);
        m_Record.packageAlphaSourceUID = static_cast<uint32_t>(alphaUID >> 32);
        // FixNormalUsageAndFormatAtRuntime passes this value to the format lookup, so a stored
        // value outside 0 to 3 falls back to 0 first.
        if (m_Record.format < 0 || m_Record.format > 3)
            m_Record.format = 0;
        m_TextureSettings.CheckConsistency();
    }
}

// ---- Awakening ----

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The record's pointer to its own texture is not part of Transfer, so it has to be set on each
    // awake. Generated and cached results are matched to outputs through its instance ID.
    m_Record.texture = this;
    // The conversion resolves the material reference now and drops the result; awakes with the
    // threaded bit leave it unresolved.
    if ((mode & kAwakeThreadedBit) == 0)
        (void)static_cast<ProceduralMaterial*>(m_SubstanceMaterial);
    // Stored pixels replace nothing or the placeholder, but not a baked or generated texture that
    // is already up. Since a baked upload empties m_BakedData, a second awake lands in the branch
    // below, where the state kUploadBaked also keeps the placeholder from covering it.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_Record.uploadState == ProceduralTextureData::kUploadNone ||
            m_Record.uploadState == ProceduralTextureData::kUploadWaiting)
            UploadBakedTexture();
    }
    else if (m_Record.uploadState == ProceduralTextureData::kUploadNone)
        UploadWaitingTexture();
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    FixNormalUsageAndFormatAtRuntime();
}

// Both awake paths call this, and running it twice gives the same result: usage mode 3 becomes 4,
// and 4 is left alone.
void ProceduralTexture::FixNormalUsageAndFormatAtRuntime()
{
    m_Record.textureFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Record.format, false);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    // Copied after the change above so that the record and the texture agree on the usage mode.
    m_Record.usageMode = m_UsageMode;
}

TextureColorSpace ProceduralTexture::UploadColorSpace() const
{
    // The stored colour space counts only while the active one is 1; otherwise uploads and sampler
    // settings both get 0.
    return static_cast<TextureColorSpace>(GetActiveColorSpace() == 1 ? m_ColorSpace : 0);
}

// ---- Uploads ----

void ProceduralTexture::UploadWaitingTexture()
{
    RemoveTexture();
    // Without a device the state stays kUploadNone, so a later awake can try again.
    if (!IsGfxDevice())
        return;
    // One pixel in ARGB byte order: alpha 255, red 0, green 0, blue 255, which is opaque blue.
    static const uint8_t kWaiting[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kWaiting, 4, 1, 1, kTexFormatARGB32, 1, 1,
                                   static_cast<TextureColorSpace>(0));
    ++m_UploadCount;
    AddToTextureIDMap(m_TexID, this);
    m_Record.flags |= ProceduralTextureData::kFlagUploaded;
    // The data sizes are not touched, so a texture showing only the placeholder still reports
    // width 0 and counts as not generated.
    m_Record.uploadState = ProceduralTextureData::kUploadWaiting;
    m_TextureSettings.Apply(m_TexID, GetDimension(), false, static_cast<TextureColorSpace>(0), GetShadowSamplingMode());
}

void ProceduralTexture::UploadBakedTexture()
{
    // The old texture goes even if the checks below fail, which leaves the state at kUploadNone
    // rather than showing outdated pixels.
    RemoveTexture();
    // A stored chain shorter than its parameters say would be read past its end.
    const size_t needed = BakedBytesNeeded(m_BakedParameters);
    // With 4 x 4 pixels of 4 bytes and 3 levels, 64 stored bytes are refused because 84 are
    // needed. Extra bytes are accepted.
    if (needed == 0 || m_BakedData.size() < needed)
    {
        ErrorStringObject(Format("ProceduralTexture '%s': baked data does not match its parameters (%d x %d, format "
                                 "%d, %d mips, %zu bytes)",
                                 GetName(), m_BakedParameters.width, m_BakedParameters.height,
                                 m_BakedParameters.textureFormat, m_BakedParameters.mipLevels, m_BakedData.size())
                              .c_str(),
                          GetInstanceID());
        return;
    }
    // Leaving here keeps m_BakedData, so the upload can still happen once there is a device.
    if (!IsGfxDevice())
        return;
    // The size check above has already ruled out a width or height of 0.
    m_TexelSizeX = 1.0f / static_cast<float>(m_BakedParameters.width);
    m_TexelSizeY = 1.0f / static_cast<float>(m_BakedParameters.height);
    const auto format = static_cast<TextureFormat>(m_BakedParameters.textureFormat);
    UploadTexture2DData(m_TexID, m_BakedData.data(), m_BakedData.size(), m_BakedParameters.width,
                        m_BakedParameters.height, m_BakedParameters.mipLevels, format, 2, m_UsageMode,
                        UploadColorSpace(), GetMasterTextureLimit(), GetGfxDevice());
    ++m_UploadCount;
    AddToTextureIDMap(m_TexID, this);
    m_Record.flags |= ProceduralTextureData::kFlagUploaded;
    m_Record.uploadState = ProceduralTextureData::kUploadBaked;
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_BakedParameters.mipLevels != 1, UploadColorSpace(),
                            GetShadowSamplingMode());
    // Recording the shape lets a generated result with the same size, levels and format update
    // this texture in place.
    m_DataWidth = m_BakedParameters.width;
    m_DataHeight = m_BakedParameters.height;
    m_MipCount = m_BakedParameters.mipLevels;
    m_DataFormat = format;
    // An empty m_BakedData means the chain has been handed over: UploadToGfxDevice then skips it,
    // and GetPixels32 returns false until a readable result fills it again.
    m_BakedData.clear();
}

// Takes the result by reference and may correct its level count, which the caller will see. The
// order matters: level count and format decide the byte size, and the shape comparison needs the
// old m_Data values before they are overwritten.
void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& result)
{
    // A level count beyond the full chain would size the copy past the buffer the kit filled.
    const int fullChain = CalculateMipMapCount3D(result.level0Width, result.level0Height, 1);
    // Zero stands for the full chain. A 256 x 256 result has 9 levels, so both 0 and 12 become 9.
    if (result.mipmapCount == 0 || result.mipmapCount > fullChain)
        result.mipmapCount = static_cast<uint8_t>(fullChain);
    TextureFormat format = kTexFormatRGBA32;
    // Maps the kit's format numbers to the engine's. Both the byte size and the shape comparison
    // below depend on the outcome.
    switch (result.pixelFormat)
    {
    case 0:
        format = kTexFormatRGBA32;
        break;
    case 1:
        format = static_cast<TextureFormat>(10);
        break;
    case 7:
        format = static_cast<TextureFormat>(33);
        break;
    case 11:
        format = static_cast<TextureFormat>(34);
        break;
    case 17:
        format = static_cast<TextureFormat>(12);
        break;
    default:
        ErrorString(Format("Substance output format %d is not supposed to be generated by the Substance engine",
                           result.pixelFormat)
                        .c_str());
        break;
    }
    const int width = result.level0Width, height = result.level0Height, mips = result.mipmapCount;
    // Existing storage can be refilled only if all four values match. Invalidate zeroes the width,
    // so the next result with a real size gets a new texture.
    const bool sameShape =
        width == m_DataWidth && height == m_DataHeight && mips == m_MipCount && format == m_DataFormat;
    if (!sameShape)
        RemoveTexture();
    // For 256 x 256 RGBA32 with 9 levels this is 87381 pixels x 4 = 349524 bytes.
    const int bytes = CalculateMipMapOffset(width, height, format, mips);
    // The fallback to 1 avoids dividing by zero for an empty result.
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    // Without a device only the upload is skipped; the sizes, the readable copy and the clone step
    // below still go ahead.
    if (IsGfxDevice() && result.buffer != nullptr && bytes > 0)
    {
        // The flag argument is 0 when updating a texture of the same shape and 2 when creating
        // one, as in the baked upload.
        UploadTexture2DData(m_TexID, static_cast<const uint8_t*>(result.buffer), static_cast<size_t>(bytes), width,
                            height, mips, format, sameShape ? 0 : 2, m_UsageMode, UploadColorSpace(),
                            GetMasterTextureLimit(), GetGfxDevice());
        ++m_UploadCount;
        AddToTextureIDMap(m_TexID, this);
        m_Record.flags |= ProceduralTextureData::kFlagUploaded;
    }
    m_DataWidth = width;
    m_DataHeight = height;
    m_MipCount = mips;
    m_DataFormat = format;
    // Only the two 4-byte formats are kept, because the copy and GetPixels32 both count on 4 bytes
    // per pixel.
    if (m_Owner != nullptr && (format == kTexFormatRGBA32 || format == kTexFormatARGB32) &&
        m_Owner->IsFlagSet(ProceduralMaterial::kFlagReadable) && result.buffer != nullptr)
    {
        // Level 0 only: the baked parameters say so, so a later baked upload reads no further.
        const size_t level0 = static_cast<size_t>(width) * height * 4;
        const auto* pixels = static_cast<const uint8_t*>(result.buffer);
        // A real copy is needed because the caller frees the buffer afterwards. For 256 x 256 it
        // takes the first 262144 bytes and leaves the smaller levels out.
        m_BakedData.assign(pixels, pixels + level0);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = 1;
        m_BakedParameters.textureFormat = format;
    }
    // Comes after the upload, so the owner's material does not switch to the clone while it still
    // shows the placeholder.
    if ((m_Record.flags & ProceduralTextureData::kFlagCloneWaiting) != 0)
        AwakeClone();
    m_TextureSettings.Apply(m_TexID, GetDimension(), mips != 1, UploadColorSpace(), GetShadowSamplingMode());
    m_Record.uploadState = ProceduralTextureData::kUploadGenerated;
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    // The level-0 copy kept for a readable owner also counts as stored data here, so such a
    // texture comes back with one level.
    if (!m_BakedData.empty())
        UploadBakedTexture();
    // Generated textures come back by generating them again (the material's ReloadAll); there is
    // no stored file to reload them from here.
}

void ProceduralTexture::RemoveTexture()
{
    // Makes repeated calls harmless: unload, cleanup and each new upload can call this without
    // knowing whether a texture exists.
    if ((m_Record.flags & ProceduralTextureData::kFlagUploaded) == 0)
        return;
    // The real device is asked first, and the current device object is used only when there is
    // none.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(m_TexID);
    else if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    RemoveFromTextureIDMap(m_TexID);
    m_Record.flags &= ~ProceduralTextureData::kFlagUploaded;
    // The state must drop with the flag, or AwakeFromLoad would believe pixels are still showing
    // and upload nothing. The recorded data sizes stay.
    m_Record.uploadState = ProceduralTextureData::kUploadNone;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    RemoveTexture();
}

void ProceduralTexture::MainThreadCleanup()
{
    RemoveTexture();
    Super::MainThreadCleanup();
}

// ---- Owner and clones ----

void ProceduralTexture::SetOwner(ProceduralMaterial* material)
{
    // The first owner wins and later calls change nothing. Clone sets m_Owner directly.
    if (m_Owner == nullptr)
        m_Owner = material;
}

// Makes a texture for an instantiated material that starts with the placeholder and waits for its
// own result; the source's pixels are not copied. Returns null if the object cannot be produced.
ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner)
{
    auto* clone = static_cast<ProceduralTexture*>(
        Object::Produce(kClassID, 0, static_cast<MemLabelIdentifier>(50), kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    clone->Reset();
    // Awakening comes before the record copy. At this point there is no stored data, so the clone
    // uploads the placeholder.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstanceMaterial = owner;
    clone->m_Owner = owner;
    clone->m_Record.CopyFromTexture(this);
    // The copy above brought the source's self pointer along. Without this line, results looked up
    // through the clone's record would go to the source.
    clone->m_Record.texture = clone;
    // AwakeClone compares this ID with the material's slots to find the ones that still hold the
    // source.
    clone->m_SourceTextureID = m_TexID;
    clone->SetName(GetName());
    // Flags 0x2 and 0xA both end as 0x6: the upload bit stays, the clone bits are cleared, then
    // the waiting bit is set.
    clone->m_Record.flags = (clone->m_Record.flags & ~kCloneStateMask) | ProceduralTextureData::kFlagCloneWaiting;
    clone->SetUsageMode(GetUsageMode());
    clone->SetStoredColorSpaceNoDirtyNoApply(static_cast<TextureColorSpace>(GetStoredColorSpace()));
    return clone;
}

void ProceduralTexture::AwakeClone()
{
    if (m_Owner != nullptr)
    {
        // The loop below reads the saved texture slots, so the properties have to exist first.
        if (!m_Owner->ArePropertiesBuilt())
            m_Owner->BuildProperties();
        // The slots are about to change, so the owner needs material data of its own instead of
        // data it shares.
        m_Owner->UnshareMaterialData();
        m_Owner->InvalidateDisplayLists();
        m_Owner->UnshareMaterialData();
        for (const auto& [name, texEnv] : m_Owner->GetSavedProperties().m_TexEnvs)
        {
            // Slots are matched by texture ID, not by name, so each slot showing the source gets
            // the clone and slots set to other textures are left alone.
            Texture* texture = texEnv.m_Texture;
            if (texture != nullptr && texture->GetTextureID() == m_SourceTextureID)
                m_Owner->SetTexture(name, this);
        }
    }
    // Cleared even without an owner, so later results do not repeat the swap.
    m_Record.flags &= ~ProceduralTextureData::kFlagCloneWaiting;
}

// ---- Data ----

void ProceduralTexture::Invalidate()
{
    // Forgets the shape but leaves the device texture on screen. The zero width marks the texture
    // as having no data and makes the next result create new storage.
    m_DataWidth = 0;
    m_DataHeight = 0;
    m_MipCount = 0;
    m_DataFormat = static_cast<TextureFormat>(kNoFormat);
}

void ProceduralTexture::OnSyncMaterial(const ProceduralTextureData& record)
{
    // Flags and upload state describe this texture's own device storage, so they are saved across
    // the copy. With the incoming flags, RemoveTexture could skip a live texture or delete one
    // that is not there.
    const uint32_t flags = m_Record.flags;
    const int uploadState = m_Record.uploadState;
    m_Record.CopyFromData(record);
    m_Record.flags = flags;
    m_Record.uploadState = uploadState;
    // The incoming value may be out of date, so it is worked out again from the data width.
    m_Record.generated = m_DataWidth != 0;
}

// The rectangle arguments are ignored: the whole of level 0 is written, so colors must have room
// for baked width x height pixels.
bool ProceduralTexture::GetPixels32(int, int, int, int, ColorRGBA32* colors) const
{
    const char* ownerName = m_Owner ? m_Owner->GetName() : GetName();
    if (m_Record.format != 1)
    {
        DebugStringToFile(
            Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", ownerName)
                .c_str(),
            0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
        return false;
    }
    // A texture without an owner passes this check and depends on the data checks below.
    if (m_Owner != nullptr && !m_Owner->IsFlagSet(ProceduralMaterial::kFlagReadable))
    {
        DebugStringToFile(Format("The isReadable property of Substance %s should be set to true in order to use "
                                 "GetPixels32 on its texture outputs.",
                                 ownerName)
                              .c_str(),
                          0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
        return false;
    }
    const TextureParameters& p = m_BakedParameters;
    // The parameters and the bytes can be changed separately through the writable getters, so the
    // size is checked again before the blit reads it.
    if (m_BakedData.empty() || (p.textureFormat != kTexFormatRGBA32 && p.textureFormat != kTexFormatARGB32) ||
        p.width <= 0 || p.height <= 0 || m_BakedData.size() < static_cast<size_t>(p.width) * p.height * 4)
        return false;
    // The cast is needed because ImageReference takes a writable pointer; this image is only the
    // source of the blit.
    ImageReference source(p.width, p.height, p.width * 4, static_cast<TextureFormat>(p.textureFormat),
                          const_cast<uint8_t*>(m_BakedData.data()));
    // The target is always RGBA32, so the blit also reorders the channels when the stored copy is
    // ARGB32.
    ImageReference destination(p.width, p.height, p.width * 4, kTexFormatRGBA32, colors);
    destination.BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

bool ProceduralTexture::ExtractImageImpl(ImageReference* image, int blitMode, bool, int) const
{
    if (image == nullptr || !image->IsValid())
        return false;
    bool ok = false;
    // GetPixels32 writes rows exactly width x 4 bytes apart, so it can fill the image directly
    // only if the rows have no padding. A 3-pixel-wide image with 16-byte rows takes the other
    // path.
    if (image->GetFormat() == kTexFormatRGBA32 && image->GetWidth() == m_BakedParameters.width &&
        image->GetHeight() == m_BakedParameters.height && image->GetRowBytes() == image->GetWidth() * 4)
        ok = GetPixels32(0, 0, 0, 0, reinterpret_cast<ColorRGBA32*>(image->GetImageData()));
    else if (m_BakedParameters.width > 0 && m_BakedParameters.height > 0)
    {
        // Other sizes, formats or row lengths go through an RGBA32 image of the stored size, and
        // the blit converts from there. blitMode has an effect only on this path.
        Image temporary(m_BakedParameters.width, m_BakedParameters.height, kTexFormatRGBA32);
        ok = GetPixels32(0, 0, 0, 0, reinterpret_cast<ColorRGBA32*>(temporary.GetImageData()));
        if (ok)
            image->BlitImage(temporary, blitMode);
    }
    if (!ok)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return ok;
}

void RegisterClass_ProceduralTexture()
{
    RegisterInitializeClassCallback(ProceduralTexture::kClassID, &ProceduralTexture::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
