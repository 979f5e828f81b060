/*
 * Keeps a GL texture record for each texture id and sends pixel data to GL. The records are heap
 * objects whose addresses are stored in TextureIdMap. A full upload first checks that the data
 * covers all faces and levels, then picks a format the device can take, sets swizzle and storage,
 * and sends level after level. Data that cannot go up as it is gets decoded or converted into one
 * scratch block on the way. The sub-image upload shares the format choice and conversion but
 * expects the texture to be set up already.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <memory>

// ---- Texture records ----

GLESTexture* gles::QueryOrCreateTexture(TextureID id, TextureDimension dimension)
{
    // The map holds the record's address as a plain integer, so this cast is right only for ids
    // whose entry was made below.
    GLESTexture* record = reinterpret_cast<GLESTexture*>(TextureIdMap::QueryNativeTexture(id));
    if (!record)
    {
        auto created = std::make_unique<GLESTexture>();
        // The unique_ptr keeps ownership until the map has accepted the address, so a refused id
        // frees the record and returns null. After release, DeleteTextureRecord is what frees it.
        if (!TextureIdMap::UpdateTexture(id, reinterpret_cast<uintptr_t>(created.get())))
            return nullptr;
        record = created.release();
    }
    // The GL name is created late: with no dimension or no device the record is returned with
    // texture 0, and a later call completes it. Once a name exists, a call with another dimension
    // changes nothing.
    if (record->texture == 0 && dimension != kTexDimNone && gGL)
    {
        record->texture = gGL->GenTexture();
        record->dimension = dimension;
    }
    return record;
}

void gles::DeleteTextureRecord(TextureID id)
{
    GLESTexture* record = reinterpret_cast<GLESTexture*>(TextureIdMap::QueryNativeTexture(id));
    // Removed from the map before the delete, so that no lookup can return a freed record. An
    // unknown id gives null, which delete accepts.
    TextureIdMap::RemoveTexture(id);
    delete record;
}

void gles::BindTextureOnUnitZero(ApiGLES& api, uint32_t texture, TextureDimension dimension)
{
    // Goes through the device state when it drives this api, so that its idea of what is bound on
    // unit 0 stays true. An api without that state is bound directly.
    if (g_DeviceStateGLES && g_DeviceStateGLES->api == &api)
        gles::SetTexture(*g_DeviceStateGLES, 0, dimension, texture, kSamplerNone);
    else
        api.BindTexture(0, texture, dimension);
}

// ---- Upload formats ----

TextureFormat gles::GetUploadFormat(TextureFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tested first: a compressed format the device cannot read goes up as RGBA32 whatever the
    // switch would say.
    if (NeedToDecompressTextureFormat(format))
        return kTexFormatRGBA32;
    switch (format)
    {
    case kTexFormatAlpha8:
        // Core profiles have no GL_ALPHA textures, and without full swizzle support GL_R8 cannot
        // stand in for alpha. So swizzle support 1 gives RGBA32 on a core level but leaves Alpha8
        // as it is on ES.
        return caps.gles.swizzleSupport != 2 && IsGfxLevelCore(caps.gles.level) ? kTexFormatRGBA32 : format;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    case kTexFormatARGBFloat:
        if (caps.supportsTextureFormat[kTexFormatARGBFloat])
            return format;
        // RGBAFloat keeps the precision and only reorders channels; RGBA32 is the last resort and
        // reduces each channel to 8 bits.
        return caps.supportsTextureFormat[kTexFormatRGBAFloat] ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    case kTexFormatBGRA32:
        return caps.supportsTextureFormat[kTexFormatBGRA32] ? format : kTexFormatRGBA32;
    default:
        return format;
    }
}

namespace
{
struct LevelSize
{
    int width, height, depth;
};

LevelSize SizeOfLevel(int width, int height, int depth, int level)
{
    // Each side halves per level but never drops below 1: 16x4 at level 3 gives 2x1, because 4 >>
    // 3 is 0. A depth of 1 stays 1.
    return {std::max(1, width >> level), std::max(1, height >> level), std::max(1, depth >> level)};
}

// Bytes one face of the level chain takes in `format`.
size_t FaceBytes(TextureFormat format, int width, int height, int depth, int mipCount)
{
    size_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const LevelSize size = SizeOfLevel(width, height, depth, level);
        // Widened before the multiplication, so that deep volumes do not overflow an int. A 4x4
        // RGBA32 face with 3 levels adds up to 64 + 16 + 4 = 84 bytes.
        total += static_cast<size_t>(size.depth) * CalculateImageSize(size.width, size.height, format);
    }
    return total;
}

// The scratch block of a converted upload: one level's slices in the upload format,
// 16-byte aligned; sized once for the largest level.
struct ScratchBuffer
{
    // The 15 spare bytes pay for the rounding in Data, so the requested size is still available
    // behind the aligned address. The memory is not initialised.
    explicit ScratchBuffer(size_t bytes) : storage(new uint8_t[bytes + 15]) {}
    uint8_t* Data() const
    {
        // Rounds up to the next multiple of 16: 0x1008 + 15 is 0x1017, and clearing the low four
        // bits gives 0x1010.
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(storage.get()) + 15) & ~uintptr_t(15));
    }
    std::unique_ptr<uint8_t[]> storage;
};

// Converts the slices of one level from `from` into `to` (one blit per slice).
void ConvertUncompressedMipLevel(const uint8_t* source, TextureFormat from, uint8_t* destination, TextureFormat to,
                                 const LevelSize& size)
{
    const size_t fromSlice = CalculateImageSize(size.width, size.height, from);
    const size_t toSlice = CalculateImageSize(size.width, size.height, to);
    for (int slice = 0; slice < size.depth; ++slice)
    {
        // ImageReference takes a writable pointer, hence the const_cast below; this one serves
        // only as the source of the blit.
        const ImageReference in(size.width, size.height,
                                static_cast<int>(GetRowBytesFromWidthAndFormat(size.width, from)), from,
                                const_cast<uint8_t*>(source + fromSlice * slice));
        ImageReference out(size.width, size.height, static_cast<int>(GetRowBytesFromWidthAndFormat(size.width, to)), to,
                           destination + toSlice * slice);
        out.BlitImage(in);
    }
}

bool IsConvertible(TextureFormat from, TextureFormat to)
{
    // Both ends must be formats the blitter handles. Compressed data that needs a decoder takes
    // another path in UploadTexture.
    return CanBlitTextureFormat(from) && CanBlitTextureFormat(to);
}
} // namespace

size_t gles::UploadTexture(ApiGLES& api, uint32_t texture, TextureDimension dimension, TextureFormat format,
                           const void* data, size_t dataSize, size_t faceDataSize, int width, int height, int depth,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace, int usageMode)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const int faces = dimension == kTexDimCUBE ? 6 : 1;
    // Depth counts for 3D textures only; any other value passed in would inflate the size check
    // and every level's byte count.
    if (dimension != kTexDim3D)
        depth = 1;
    // Nothing to upload returns 0 without a message, while data that is too short is reported
    // below.
    if (width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0 || !data)
        return 0;

    // The data must hold every level of every face before anything reaches GL.
    const size_t perFace = FaceBytes(format, width, height, depth, mipCount);
    // Cube faces closer together than one face's levels would read into their neighbours.
    const bool facesFit = faces == 1 || faceDataSize >= perFace;
    // The last face needs only its own levels, not the full distance to a next face. With 84 bytes
    // per face and faces 100 bytes apart, a cube needs 5 * 100 + 84 = 584. If the distance is too
    // small, the message gives the tightly packed size instead.
    const size_t needed = faces == 1 ? perFace : (facesFit ? faceDataSize : perFace) * (faces - 1) + perFace;
    // A size of 0 means there is nothing measurable to upload in this format, so it is refused as
    // well.
    if (perFace == 0 || !facesFit || dataSize < needed)
    {
        ErrorString(Format("Texture upload data is too short: %zu bytes given, %zu needed (format %d, %dx%dx%d, "
                           "%d mips, %d faces)",
                           dataSize, needed, static_cast<int>(format), width, height, depth, mipCount, faces)
                        .c_str());
        return 0;
    }

    // Taken for the format of the incoming data, not the upload format, since the swizzle further
    // down describes how that data is stored.
    const gl::FormatDesc& sourceDesc = api.translate.GetFormatDesc(format, colorSpace);
    gles::BindTextureOnUnitZero(api, texture, dimension);
    const bool decompress = NeedToDecompressTextureFormat(format);
    const TextureFormat uploadFormat = GetUploadFormat(format);
    if (decompress)
        PrintWarningAboutDecompressingTexture(format);
    // The PVRTC decoder reads its blocks in an order that needs power-of-two sides.
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const bool undecodableSize = decompress && pvrtc && (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height));
    if (decompress && (!CanDecompressTextureFormat(format) || undecodableSize))
    {
        // Neither the GPU nor a decoder here reads the data: the texture shows a flat colour
        // (alpha 255, red 128, green 128, blue 255) in every face instead of undefined storage.
        if (undecodableSize)
            ErrorString(Format("PVRTC texture of %dx%d cannot be decoded on this device, its sides are not powers "
                               "of two: a 1x1 substitute is uploaded",
                               width, height)
                            .c_str());
        else
            ErrorString(Format("Texture format %d cannot be decoded on this device (%dx%d): a 1x1 substitute is "
                               "uploaded",
                               static_cast<int>(format), width, height)
                            .c_str());
        // Six RGBA pixels, one for each cube face; other textures use just the first.
        static const uint8_t kSubstitute[6 * 4] = {
            0x80, 0x80, 0xFF, 0xFF, 0x80, 0x80, 0xFF, 0xFF, 0x80, 0x80, 0xFF, 0xFF,
            0x80, 0x80, 0xFF, 0xFF, 0x80, 0x80, 0xFF, 0xFF, 0x80, 0x80, 0xFF, 0xFF,
        };
        // The second call uses RGBA32, which needs no decoder, so it does not come back here.
        // Faces are 4 bytes apart with one 1x1 level, so a cube returns 24 bytes and other
        // textures 4.
        return UploadTexture(api, texture, dimension, kTexFormatRGBA32, kSubstitute, 4 * faces, 4, 1, 1, 1, 1,
                             uploadFlags, colorSpace, usageMode);
    }
    // Checked before storage is created, so a refused format does not leave the texture with
    // storage that cannot be changed.
    if (!decompress && uploadFormat != format && !IsConvertible(format, uploadFormat))
    {
        ErrorString(Format("Texture format %d cannot be converted for upload", static_cast<int>(format)).c_str());
        return 0;
    }
    // The swizzle reorders the data as the format stores it; data converted on the CPU is
    // already in the upload format's order and must not be reordered again.
    if (gles.swizzleSupport == 2 && uploadFormat == format &&
        (format == kTexFormatAlpha8 || format == kTexFormatBGR24 || format == kTexFormatR16 ||
         format == kTexFormatBGRA32))
        api.TextureSwizzle(texture, dimension, sourceDesc.swizzle);
    // From here on GL is told about the upload format; the original format matters only for
    // reading the source.
    const gl::TexFormat glFormat = api.translate.GetFormat(uploadFormat, colorSpace);
    const gl::FormatDesc& uploadDesc = api.translate.GetFormatDesc(glFormat);
    // Formats with this flag are filled through sub-image calls, which need storage to exist. It
    // is created once with the complete level chain, before the first level is sent.
    if (uploadDesc.flags & gl::kTexFormatFlagImmutable)
        api.CreateTexture(texture, dimension, glFormat, mipCount, width, height, depth);

    std::unique_ptr<ScratchBuffer> scratch;
    const int minimum = GetMinimumTextureMipSizeForFormat(format);
    // Sized for level 0, as later levels are never larger, and at least the format's minimum size
    // in each direction so that a small image still has room for a whole block. Without conversion
    // no block is allocated and GL reads the caller's data directly.
    if (uploadFormat != format || decompress)
        scratch = std::make_unique<ScratchBuffer>(
            static_cast<size_t>(depth) *
            CalculateImageSize(std::max(width, minimum), std::max(height, minimum), uploadFormat));

    size_t total = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int face = 0; face < faces; ++face)
    {
        // Faces start at multiples of faceDataSize, so padding between them is skipped whatever
        // the levels add up to.
        const uint8_t* source = bytes + static_cast<size_t>(face) * faceDataSize;
        for (int level = 0; level < mipCount; ++level)
        {
            const LevelSize size = SizeOfLevel(width, height, depth, level);
            const size_t sourceBytes =
                static_cast<size_t>(size.depth) * CalculateImageSize(size.width, size.height, format);
            // Kept apart from sourceBytes because the two can differ widely: a 4x4 DXT1 level is 8
            // bytes of source but 64 bytes once decoded to RGBA32.
            const size_t uploadBytes =
                static_cast<size_t>(size.depth) * CalculateImageSize(size.width, size.height, uploadFormat);
            const void* levelData = source;
            if (decompress)
            {
                // Decoded at the level's own size, the rows GL is told about; the data was
                // checked against every level above, so only a decoder failure is left.
                const size_t left = dataSize - static_cast<size_t>(source - bytes);
                // If decoding fails the level is zeroed, since the scratch block may still hold
                // the previous level or uninitialised memory.
                if (!DecompressNativeTextureFormat(format, size.width, size.height, source, left, size.width,
                                                   size.height, scratch->Data()))
                    std::memset(scratch->Data(), 0, uploadBytes);
                levelData = scratch->Data();
            }
            else if (uploadFormat != format)
            {
                ConvertUncompressedMipLevel(source, format, scratch->Data(), uploadFormat, size);
                levelData = scratch->Data();
            }
            // Face -1 marks a texture without faces and depth 0 one without slices, so the api can
            // tell a cube face or a volume level from a plain 2D one.
            api.TextureImage(texture, dimension, faces > 1 ? face : -1, glFormat, level, size.width, size.height,
                             dimension == kTexDim3D ? size.depth : 0, uploadBytes, levelData);
            // The source moves on by its own format's size, while the total counts what was handed
            // to GL.
            source += sourceBytes;
            total += uploadBytes;
        }
    }
    // The number of bytes in the upload format, which can be larger than dataSize after decoding.
    return total;
}

bool gles::UploadTexture2DSubData(ApiGLES& api, uint32_t texture, TextureFormat format, const void* data,
                                  size_t dataSize, int mipLevel, int x, int y, int width, int height,
                                  TextureColorSpace colorSpace)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    // Covers the rectangle alone, with rows taken as tightly packed.
    const size_t needed = CalculateImageSize(width, height, format);
    if (needed == 0 || dataSize < needed)
    {
        ErrorString(Format("Texture upload data is too short: %zu bytes given, %zu needed (format %d, %dx%d)", dataSize,
                           needed, static_cast<int>(format), width, height)
                        .c_str());
        return false;
    }
    // Must be the same choice UploadTexture made, since the data has to match the storage the
    // texture already has. Swizzle and storage are not touched here.
    const TextureFormat uploadFormat = GetUploadFormat(format);
    const gl::TexFormat glFormat = api.translate.GetFormat(uploadFormat, colorSpace);
    gles::BindTextureOnUnitZero(api, texture, kTexDim2D);
    if (uploadFormat == format)
    {
        // No conversion is needed, so the caller's data goes to GL without a copy.
        api.TextureSubImage(texture, kTexDim2D, 0, glFormat, mipLevel, x, y, width, height, needed, data);
        return true;
    }
    // There is no decoder on this path: a compressed format the device cannot read is turned down
    // here unless the blitter handles it. The caller learns of it only through the return value.
    if (!IsConvertible(format, uploadFormat))
        return false;
    const int minimum = GetMinimumTextureMipSizeForFormat(format);
    const size_t uploadBytes = CalculateImageSize(std::max(width, minimum), std::max(height, minimum), uploadFormat);
    ScratchBuffer scratch(uploadBytes);
    // The rectangle is converted as a single slice, hence the depth of 1.
    ConvertUncompressedMipLevel(static_cast<const uint8_t*>(data), format, scratch.Data(), uploadFormat,
                                {width, height, 1});
    api.TextureSubImage(texture, kTexDim2D, 0, glFormat, mipLevel, x, y, width, height, uploadBytes, scratch.Data());
    return true;
}
