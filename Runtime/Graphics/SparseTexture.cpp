/*
 * Fills a device texture tile by tile and turns bad uploads away before they reach the device.
 * InitTexture has to succeed first: it stores the size, format and mip count, takes the tile size
 * from the device and sets m_Created. UploadTileColor32 converts colours to the texture's format
 * and passes the bytes to UploadTile, and both ask TileUploadErrorCheck, which judges the request
 * by those stored values. DeleteGfxTexture clears m_Created, after which uploads are refused
 * again.
 */
#include "Runtime/Graphics/SparseTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>

ORVANE_IMPLEMENT_OBJECT(SparseTexture, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)

namespace sparse_texture
{
constexpr int kMaxSide = 16384;
constexpr char kNotEnoughData[] = "Not enough data passed for sparse texture tile upload";

bool HasSparseTextures()
{
    return GetGraphicsCaps().sparseTextures != 0;
}

// Rounds up, so a partly covered last tile counts: 300 texels in tiles of 128 give (300 + 127) /
// 128 = 3. A divisor below 1 gives 0 tiles, which leaves no valid index.
int CeilDiv(int value, int divisor)
{
    return divisor > 0 ? (value + divisor - 1) / divisor : 0;
}

// Each level halves the side, rounded down but not below 1: a side of 300 is 75 at mip 2 and 1 at
// mip 9. Shifting a 32-bit int by 32 or more is undefined, so high levels are answered without a
// shift.
int MipSide(int side, int mip)
{
    return mip >= 31 ? 1 : std::max(side >> mip, 1);
}
} // namespace sparse_texture

SparseTexture::SparseTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_Format = kTexFormatARGB32;
}

// Does nothing more once MainThreadCleanup has run, since m_Created is then false.
SparseTexture::~SparseTexture()
{
    DeleteGfxTexture();
}

void SparseTexture::MainThreadCleanup()
{
    DeleteGfxTexture();
    Super::MainThreadCleanup();
}

// Every check comes before the first member is written, so a refused call leaves the object as it
// was.
bool SparseTexture::InitTexture(int width, int height, TextureFormat format, int mipCount, bool linear)
{
    using namespace sparse_texture;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture format for SparseTexture");
        return false;
    }
    if (!HasSparseTextures())
    {
        ErrorString("Sparse textures are not supported");
        return false;
    }
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    {
        ErrorString("SparseTexture has out of range width / height");
        return false;
    }
    const int formatIndex = static_cast<int>(format);
    // The range tests stand before the table lookup because the format serves as its index.
    if (formatIndex < 0 || formatIndex >= GraphicsCaps::kTextureFormatCount || !caps.supportsTextureFormat[formatIndex])
    {
        ErrorString("SparseTexture format is not supported on this platform");
        return false;
    }
    const int fullChain = CalculateMipMapCount3D(width, height, 1);
    // Only -1 asks for the whole chain. Other values are clamped: with a full chain of 9 levels, 0
    // becomes 1 and 20 becomes 9.
    if (mipCount == -1)
        mipCount = fullChain;
    mipCount = std::clamp(mipCount, 1, fullChain);

    m_ColorSpace = linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB;
    m_Width = width;
    m_Height = height;
    m_MipCount = mipCount;
    m_Format = format;
    m_Created = true;
    // The texture's own colour space reaches the device only when the active one is linear.
    // Otherwise the device is told linear, while m_ColorSpace keeps what the caller asked for.
    const TextureColorSpace deviceColorSpace = GetActiveColorSpace() == kLinearColorSpace
                                                   ? static_cast<TextureColorSpace>(m_ColorSpace)
                                                   : kTexColorSpaceLinear;
    const GfxDevice::SparseTileSize tile =
        GetGfxDevice().CreateSparseTexture(m_TexID, width, height, format, mipCount, deviceColorSpace);
    // A device answering no tile size gets single texels, never a division by zero.
    m_TileWidth = std::max(tile.width, 1);
    m_TileHeight = std::max(tile.height, 1);
    AddToTextureIDMap(m_TexID, this);
    ApplySettings();
    return true;
}

// The mip test has to precede the tile tests, which use the level as a shift count and as the
// source of their range. Without device support the answer is false with no message; the other
// refusals are logged.
bool SparseTexture::TileUploadErrorCheck(int tileX, int tileY, int mip) const
{
    using namespace sparse_texture;
    if (!HasSparseTextures())
        return false;
    if (!m_Created)
    {
        ErrorStringObject("Uploading sparse texture tile before the texture is initialized!", GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level for sparse texture tile upload", GetInstanceID());
        return false;
    }
    // The level's own tile range: mip 0's would let tiles past a smaller level reach the device.
    if (tileX < 0 || tileX >= CeilDiv(MipSide(m_Width, mip), m_TileWidth))
    {
        ErrorStringObject("Invalid tile X index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    // With a height of 256 and tiles 128 high, mip 0 accepts rows 0 and 1, mip 1 only row 0.
    if (tileY < 0 || tileY >= CeilDiv(MipSide(m_Height, mip), m_TileHeight))
    {
        ErrorStringObject("Invalid tile Y index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    return true;
}

// For a 512 wide texture with 128 wide tiles this is 128 at mip 0 and 64 at mip 3. The tile's
// position plays no part, so a tile at the edge of a level is measured like the others.
SparseTexture::Region SparseTexture::TileRegion(int mip) const
{
    return {std::min(sparse_texture::MipSide(m_Width, mip), m_TileWidth),
            std::min(sparse_texture::MipSide(m_Height, mip), m_TileHeight)};
}

void SparseTexture::UploadTile(int tileX, int tileY, int mip, const unsigned char* data, unsigned long size)
{
    if (!TileUploadErrorCheck(tileX, tileY, mip))
        return;
    const Region region = TileRegion(mip);
    const int needed = CalculateImageSize(region.width, region.height, m_Format);
    // Null data skips the size test and goes on to the device as null. Data longer than needed is
    // accepted.
    if (data && size < static_cast<unsigned long>(needed))
    {
        ErrorStringObject(sparse_texture::kNotEnoughData, GetInstanceID());
        return;
    }
    // Bytes per texel row: 128 x 128 texels of 4 bytes need 65536 bytes, so 512 a row. The height
    // is at least 1, because both the level's side and the tile height are.
    const int rowPitch = needed / region.height;
    // The device takes the size as an int; the cap keeps a huge value from turning negative in the
    // cast.
    GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mip, data,
                                           static_cast<int>(std::min<unsigned long>(size, INT_MAX)), rowPitch);
}

void SparseTexture::UploadTileColor32(int tileX, int tileY, int mip, const ColorRGBA32* pixels, unsigned long count)
{
    if (!TileUploadErrorCheck(tileX, tileY, mip))
        return;
    // Tested before the null case, so emptying a tile of a compressed texture has to go through
    // UploadTile directly.
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Can't upload color data into a compressed sparse texture", GetInstanceID());
        return;
    }
    if (!pixels)
    {
        UploadTile(tileX, tileY, mip, nullptr, 0);
        return;
    }
    const Region region = TileRegion(mip);
    // The count is in pixels, not bytes: a full 128 x 128 tile needs 16384.
    if (count < static_cast<unsigned long>(region.width) * static_cast<unsigned long>(region.height))
    {
        ErrorStringObject(sparse_texture::kNotEnoughData, GetInstanceID());
        return;
    }
    // The colours already have this layout, so their bytes go out without a copy, four to a pixel.
    if (m_Format == kTexFormatRGBA32)
    {
        UploadTile(tileX, tileY, mip, reinterpret_cast<const unsigned char*>(pixels), count * 4);
        return;
    }
    const size_t rowBytes = GetRowBytesFromWidthAndFormat(region.width, m_Format);
    const size_t bytes = rowBytes * static_cast<size_t>(region.height);
    // Asks for at least one byte, so the allocation is never of size zero.
    auto* converted = static_cast<uint8_t*>(ORVANE_MALLOC(kMemTempAlloc, std::max<size_t>(bytes, 1)));
    // The const is cast away only to build the view; the pixels serve as the source of the blit.
    const ImageReference source(region.width, region.height, region.width * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(pixels));
    ImageReference destination(region.width, region.height, static_cast<int>(rowBytes), m_Format, converted);
    destination.BlitImage(source, ImageReference::BLIT_COPY);
    // The converted bytes are freed right after this call, so the device must be done with the
    // pointer when it returns.
    UploadTile(tileX, tileY, mip, converted, bytes);
    ORVANE_FREE(kMemTempAlloc, converted);
}

// Can be called repeatedly, as m_Created guards the deletion. With no device left there is nothing
// to delete, but the flag is still cleared.
void SparseTexture::DeleteGfxTexture()
{
    if (!m_Created)
        return;
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(m_TexID);
    m_Created = false;
}

// The format travels as an int and is cast back only on reading. The tile size and m_Created are
// not stored, so a texture just read refuses uploads until InitTexture has run.
template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    int format = m_Format;
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if (!transfer.IsReading())
        return;
    m_Format = static_cast<TextureFormat>(format);
    m_TextureSettings.CheckConsistency();
}

void RegisterClass_SparseTexture()
{
    RegisterInitializeClassCallback(SparseTexture::kClassID, &SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
}
