/*
 * Keeps a table of texture records by id, turns sampler settings into cached sampler states, binds
 * both to the current encoder and uploads pixel data. The 2D, cube and 3D entry points all lead to
 * UploadTexture, which checks the sizes, reuses or makes the texture, registers it through
 * AddCreatedTexture and writes it image by image. The address of each record is also entered in
 * the global TextureIdMap, so the two tables must change together: an entry has to leave the map
 * before its record is freed.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/FormatsMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Any consistent order will do for the cache key. All 8 bytes count, flags included, so two
// settings that differ only in flags get separate cache entries.
bool TexturesMetal::MetalSampler::operator<(const MetalSampler& o) const
{
    return std::memcmp(this, &o, sizeof(MetalSampler)) < 0;
}
// A new field that brings padding would let stray bytes into the comparison, and equal settings
// could then miss the cache.
static_assert(sizeof(TexturesMetal::MetalSampler) == 8, "compared bytewise");

// The map holds plain addresses of the records, so they are taken out before the members are
// destroyed.
TexturesMetal::~TexturesMetal()
{
    for (auto& [id, record] : m_Records)
        TextureIdMap::RemoveTexture(TextureID(id));
}

// For a known id only the texture is swapped: the record keeps its address, so the map entry stays
// valid, and it keeps its sampler settings, so flag has no effect. If the map refuses a new id,
// the record is dropped and nothing is added; callers that need the record must look it up again.
void TexturesMetal::AddCreatedTexture(TextureID id, std::shared_ptr<mtl::Texture> texture, bool flag)
{
    auto it = m_Records.find(id.m_ID);
    if (it != m_Records.end())
    {
        it->second->texture = std::move(texture);
        return;
    }
    auto record = std::make_unique<Record>();
    record->texture = std::move(texture);
    // Bit 2 is set at creation only; SetTextureParams changes bit 1 and leaves this one alone.
    record->sampler.flags = flag ? 2 : 0;
    if (!TextureIdMap::UpdateTexture(id, reinterpret_cast<uintptr_t>(record.get())))
        return;
    m_Records.emplace(id.m_ID, std::move(record));
}

// An unknown id is ignored. The texture itself lives on while another owner shares it, as with the
// placeholder.
void TexturesMetal::DeleteTexture(TextureID id)
{
    auto it = m_Records.find(id.m_ID);
    if (it == m_Records.end())
        return;
    TextureIdMap::RemoveTexture(id);
    m_Records.erase(it);
}

// The pointer stays good while other ids come and go, since records are held by unique_ptr, but
// ends with DeleteTexture for this id.
const TexturesMetal::Record* TexturesMetal::GetRecord(TextureID id) const
{
    auto it = m_Records.find(id.m_ID);
    return it == m_Records.end() ? nullptr : it->second.get();
}

mtl::Texture* TexturesMetal::GetNativeTexture(TextureID id) const
{
    const Record* record = GetRecord(id);
    return record ? record->texture.get() : nullptr;
}

// For callers that must keep the texture alive beyond its record.
std::shared_ptr<mtl::Texture> TexturesMetal::GetNativeTextureShared(TextureID id) const
{
    const Record* record = GetRecord(id);
    return record ? record->texture : nullptr;
}

// Only the record changes here; a sampler is looked up at the next SetTexture.
void TexturesMetal::SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap, int anisotropy,
                                     bool hasMipMap)
{
    auto it = m_Records.find(id.m_ID);
    if (it == m_Records.end())
        return;
    MetalSampler& s = it->second->sampler;
    s.filter = static_cast<uint8_t>(filter);
    s.wrap = static_cast<uint8_t>(wrap);
    // The field is one byte: without the clamp 256 would be stored as 0.
    s.anisotropy = static_cast<uint8_t>(std::clamp(anisotropy, 0, 255));
    s.flags = static_cast<uint8_t>(hasMipMap ? (s.flags | 1) : (s.flags & ~1));
}

// The key holds the setting as asked, before the limit of 16 is applied, so anisotropy 16 and 20
// are two entries with equal descriptors.
std::shared_ptr<mtl::SamplerState> TexturesMetal::GetSampler(const MetalSampler& sampler)
{
    auto it = m_Samplers.find(sampler);
    if (it != m_Samplers.end())
        return it->second;
    std::unique_ptr<mtl::SamplerDescriptor> d =
        mtl::NewObject<mtl::SamplerDescriptor>(metal::GetMetalClass(metal::kClassSamplerDescriptor));
    // Nothing is cached on this path, so a later call tries again.
    if (!d || metal::g_Device == nullptr)
        return nullptr;
    d->minFilter = d->magFilter = metal::TranslateFilter(sampler.filter);
    d->mipFilter = metal::TranslateMipFilter(sampler.filter);
    d->sAddressMode = d->tAddressMode = d->rAddressMode = metal::TranslateWrapMode(sampler.wrap);
    // With 0 the descriptor keeps its own default.
    if (sampler.anisotropy != 0)
        d->maxAnisotropy = std::min<int>(sampler.anisotropy, 16);
    d->label = Format("Sampler_flt%i_wrap%i", sampler.filter, sampler.wrap);
    std::shared_ptr<mtl::SamplerState> state = metal::g_Device->NewSamplerState(*d);
    m_Samplers.emplace(sampler, state);
    return state;
}

// False means only that the id has no record. Without an encoder the sampler is still prepared and
// the result is true, though nothing is bound; the same goes for stages other than vertex and
// fragment.
bool TexturesMetal::SetTexture(ShaderType stage, int slot, int samplerSlot, TextureID id)
{
    const Record* record = GetRecord(id);
    if (record == nullptr)
        return false;
    std::shared_ptr<mtl::SamplerState> sampler = GetSampler(record->sampler);
    mtl::RenderCommandEncoder* encoder = metal::g_CurrentEncoder;
    if (encoder == nullptr)
        return true;
    if (stage == kShaderFragment)
    {
        encoder->SetFragmentTexture(record->texture, slot);
        encoder->SetFragmentSamplerState(sampler, samplerSlot);
    }
    else if (stage == kShaderVertex)
    {
        encoder->SetVertexTexture(record->texture, slot);
        encoder->SetVertexSamplerState(sampler, samplerSlot);
    }
    return true;
}

// The 4 x 4 texture is made on first use and shared by all ids registered here. Without a device
// or a texture the id is left as it was.
void TexturesMetal::RegisterDummyTexture2D(TextureID id)
{
    if (!m_DummyTexture && metal::g_Device != nullptr)
    {
        std::unique_ptr<mtl::TextureDescriptor> d =
            mtl::NewObject<mtl::TextureDescriptor>(metal::GetMetalClass(metal::kClassTextureDescriptor));
        if (!d)
            return;
        d->pixelFormat = mtl::PixelFormat::RGBA8Unorm;
        d->width = d->height = 4;
        m_DummyTexture = metal::g_Device->NewTexture(*d);
    }
    if (!m_DummyTexture)
        return;
    AddCreatedTexture(id, m_DummyTexture, false);
    SetTextureParams(id, kTexFilterBilinear, kTexWrapClamp, 1, false);
}

// Records and the placeholder stay; samplers are made again when next asked for.
void TexturesMetal::ClearTextureResources()
{
    m_Samplers.clear();
}

// ---- Uploads ----
namespace
{
// Decides which converter UploadTexture uses: the block decompressor when true, an image blit
// otherwise. The ranges are enum values with both ends included, so they depend on the enum's
// numbering.
bool IsCompressedSource(TextureFormat f)
{
    return (f >= 10 && f <= 12) || (f >= 28 && f <= 36) || (f >= 41 && f <= 47) || (f >= 48 && f <= 59);
}

bool IsPVRTCTextureFormat(TextureFormat f)
{
    return f >= kTexFormatPVRTC_RGB2 && f <= kTexFormatPVRTC_RGBA4;
}

// Bytes the source holds for one slice: every level's images.
int64_t SliceBytes(int width, int height, int depth, TextureFormat format, int levels)
{
    // Summed in 64 bits so that large volumes do not overflow. An 8 x 8 RGBA32 image with two
    // levels gives 256 + 64 = 320.
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(1, width >> level), h = std::max(1, height >> level), d = std::max(1, depth >> level);
        total += int64_t(CalculateImageSize(w, h, format)) * d;
    }
    return total;
}
} // namespace

// Expects the source slice by slice, within a slice level by level, and within a level layer by
// layer, without gaps between images. All checks on the arguments and the data size come before
// the table is touched, so a call refused there leaves the id's texture alone.
bool TexturesMetal::UploadTexture(TextureID id, TextureDimension dimension, TextureFormat format, const uint8_t* data,
                                  int dataSize, int faceDataSize, int width, int height, int depth, int mipCount,
                                  TextureColorSpace colorSpace)
{
    if (metal::g_Device == nullptr || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0 || data == nullptr)
        return false;
    if (dimension != kTexDim2D && dimension != kTexDim3D && dimension != kTexDimCUBE)
    {
        metal::LogError("Metal: texture dimension %d cannot be uploaded", static_cast<int>(dimension));
        return false;
    }
    TextureFormat uploadFormat = format;
    mtl::PixelFormat pixelFormat;
    const bool decompress = NeedToDecompressTextureFormat(format);
    if (decompress)
    {
        PrintWarningAboutDecompressingTexture(format);
        pixelFormat = mtl::PixelFormat::RGBA8Unorm;
        uploadFormat = kTexFormatRGBA32;
    }
    else
        pixelFormat = metal::PixelFormat(format, colorSpace == kTexColorSpaceSRGB, uploadFormat);
    if (pixelFormat == mtl::PixelFormat::Invalid)
        return false;

    // Levels below the format's smallest stored size are dropped.
    const int smallest =
        (dimension == kTexDimCUBE && (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4))
            ? 16
            : GetMinimumTextureMipSizeForFormat(format);
    // With a smallest size of 8, whose full chain has 4 levels, 3 are dropped: a 64 x 64 texture
    // with 7 levels keeps 64, 32, 16 and 8. The largest level is kept in any case.
    int levels = std::max(1, mipCount - (CalculateMipMapCount3D(smallest, smallest, 1) - 1));
    // A count beyond the full chain is cut, so 4 x 4 gets at most 3 levels.
    levels = std::min(levels, CalculateMipMapCount3D(width, height, dimension == kTexDim3D ? depth : 1));

    const int slices = dimension == kTexDimCUBE ? 6 : 1;
    const int64_t sliceBytes = SliceBytes(width, height, dimension == kTexDim3D ? depth : 1, format, levels);
    // Cube faces may lie further apart than the bytes used, for instance where dropped levels
    // still sit in the data.
    const int64_t stride = dimension == kTexDimCUBE ? faceDataSize : sliceBytes;
    // The last slice needs only its used bytes, not a whole stride: six faces of 16 bytes set 20
    // apart need 5 x 20 + 16 = 116.
    if (sliceBytes <= 0 || stride < sliceBytes || int64_t(dataSize) < stride * (slices - 1) + sliceBytes)
    {
        metal::LogError("Metal: texture upload of %d bytes is short (%dx%dx%d, format %d)", dataSize, width, height,
                        depth, static_cast<int>(format));
        return false;
    }

    Record* record = nullptr;
    if (auto it = m_Records.find(id.m_ID); it != m_Records.end())
        record = it->second.get();
    const mtl::Texture* existing = record ? record->texture.get() : nullptr;
    // Depth is compared for volumes only. A match is overwritten in place, keeping the texture
    // object that others may hold.
    const bool reuse = existing && existing->Width() == width && existing->Height() == height &&
                       existing->GetPixelFormat() == pixelFormat && existing->MipmapLevelCount() == levels &&
                       existing->SliceCount() == slices &&
                       (dimension != kTexDim3D || existing->Descriptor().depth == depth);
    if (!reuse)
    {
        // Another size, format or level count: the old texture cannot hold the new levels.
        std::unique_ptr<mtl::TextureDescriptor> d =
            mtl::NewObject<mtl::TextureDescriptor>(metal::GetMetalClass(metal::kClassTextureDescriptor));
        if (!d)
            return false;
        d->width = width;
        d->height = height;
        d->depth = dimension == kTexDim3D ? depth : 1;
        d->pixelFormat = pixelFormat;
        d->arrayLength = 1;
        d->mipmapLevelCount = levels;
        d->textureType = dimension == kTexDim3D     ? mtl::TextureType::Type3D
                         : dimension == kTexDimCUBE ? mtl::TextureType::TypeCube
                                                    : mtl::TextureType::Type2D;
        std::shared_ptr<mtl::Texture> texture = metal::g_Device->NewTexture(*d);
        if (!texture)
        {
            RemoveCreatedTexture(id);
            return false;
        }
        AddCreatedTexture(id, texture, false);
        // Looked up again because AddCreatedTexture may have added nothing; count comes first so
        // that the index operator does not insert an empty record.
        record = m_Records.count(id.m_ID) ? m_Records[id.m_ID].get() : nullptr;
        if (record == nullptr)
            return false;
    }
    mtl::Texture& texture = *record->texture;

    const bool convert = uploadFormat != format;
    std::vector<uint8_t> conversion;
    // Sized for one layer of level 0, the largest image, and used again for the smaller ones.
    if (convert)
        conversion.resize(static_cast<size_t>(CalculateImageSize(width, height, uploadFormat)));
    for (int slice = 0; slice < slices; ++slice)
    {
        const uint8_t* source = data + int64_t(slice) * stride;
        const uint8_t* sliceEnd = source + sliceBytes;
        for (int level = 0; level < levels; ++level)
        {
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int d = dimension == kTexDim3D ? std::max(1, depth >> level) : 1;
            const bool pvrtc = IsPVRTCTextureFormat(uploadFormat);
            // Metal takes 0 for the row and image sizes of PVRTC data.
            const size_t rowBytes = pvrtc ? 0 : size_t(CalculateImageSize(w, 1, uploadFormat));
            const size_t imageBytes = pvrtc ? 0 : size_t(CalculateImageSize(w, h, uploadFormat));
            const size_t sourceImage = size_t(CalculateImageSize(w, h, format));
            for (int z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                size_t byteCount = sourceImage;
                if (convert)
                {
                    // The decompressor is told how many bytes remain in this slice, not in the
                    // whole buffer.
                    if (IsCompressedSource(format))
                        DecompressNativeTextureFormat(format, w, h, source, size_t(sliceEnd - source), w, h,
                                                      conversion.data());
                    else
                    {
                        // Both references wrap existing memory; the cast is there for the
                        // constructor, and the source is only read.
                        ImageReference from(w, h, int(GetRowBytesFromWidthAndFormat(w, format)), format,
                                            const_cast<uint8_t*>(source));
                        ImageReference to(w, h, int(GetRowBytesFromWidthAndFormat(w, uploadFormat)), uploadFormat,
                                          conversion.data());
                        to.BlitImage(from);
                    }
                    bytes = conversion.data();
                    byteCount = size_t(CalculateImageSize(w, h, uploadFormat));
                }
                // A volume's level holds every layer (slice 0); a cube's faces are its slices.
                const mtl::Region region{{0, 0, z}, {w, h, 1}};
                texture.ReplaceRegion(region, level, slice, bytes, rowBytes, imageBytes, byteCount);
                // Steps by the source format's size even after a conversion: a 2 x 2 RGB24 image
                // uses up 12 bytes while 16 are written.
                source += sourceImage;
            }
        }
    }
    return true;
}

bool TexturesMetal::UploadTexture2D(TextureID id, TextureDimension dimension, const uint8_t* data, int dataSize,
                                    int width, int height, TextureFormat format, int mipCount,
                                    TextureColorSpace colorSpace)
{
    if (width == 0 || height == 0)
        return false;
    // The face size of 0 is not used for 2D; with a cube dimension it would fail the stride check.
    return UploadTexture(id, dimension, format, data, dataSize, 0, width, height, 1, mipCount, colorSpace);
}

bool TexturesMetal::UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                      TextureFormat format, int mipCount, TextureColorSpace colorSpace)
{
    return UploadTexture(id, kTexDimCUBE, format, data, dataSize, faceDataSize, size, size, 1, mipCount, colorSpace);
}

bool TexturesMetal::UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                                    TextureFormat format, int mipCount)
{
    // Volumes are uploaded as linear data in every case.
    return UploadTexture(id, kTexDim3D, format, data, dataSize, 0, width, height, depth, mipCount,
                         kTexColorSpaceLinear);
}

// Writes level 0 of the first slice and converts nothing, so the data must already be in the
// texture's own layout, with its rows packed tightly.
void TexturesMetal::UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int x, int y, int width,
                                           int height, TextureFormat format)
{
    mtl::Texture* texture = GetNativeTexture(id);
    if (texture == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    const size_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    // The sign is tested first, since a negative size cast to size_t would become huge and pass. A
    // 2 x 1 RGBA32 patch needs 8 bytes, so 4 are refused.
    if (dataSize < 0 || rowBytes * size_t(height) > size_t(dataSize))
    {
        metal::LogError("Metal: texture sub-upload of %d bytes is short", dataSize);
        return;
    }
    texture->ReplaceRegion({{x, y, 0}, {width, height, 1}}, 0, 0, data, rowBytes, size_t(dataSize));
}
