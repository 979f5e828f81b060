/*
 * Connects the script SparseTexture to the native one. The constructor creates and binds the
 * native object, and the other methods reach it through NativeRef. Tile uploads check the position
 * and the array's size before any data goes down, and a failed check returns without uploading.
 */
#include "scripting-api/SparseTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Math/Color.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/TexturePixelArrays.h"

namespace OrvaneEngine
{
SparseTexture::SparseTexture(int width, int height, int format, int mipCount, bool linear)
{
    auto* native = static_cast<::SparseTexture*>(
        ::Object::Produce(::SparseTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (native == nullptr)
        throw OrvaneException("Failed to create sparse texture because of invalid parameters.");
    if (!native->InitTexture(width, height, static_cast<TextureFormat>(format), mipCount, linear))
    {
        // The native object is not bound yet, so nothing else would destroy it once the exception
        // leaves the constructor.
        DestroySingleObject(native);
        throw OrvaneException("Failed to create sparse texture because of invalid parameters.");
    }
    Bind(*native);
}

::SparseTexture& SparseTexture::NativeRef() const
{
    // The cast is unchecked and relies on the bound object being the ::SparseTexture made by the
    // constructor.
    return static_cast<::SparseTexture&>(NativeTexture());
}

int SparseTexture::get_tileWidth() const
{
    return NativeRef().GetTileWidth();
}

int SparseTexture::get_tileHeight() const
{
    return NativeRef().GetTileHeight();
}

bool SparseTexture::get_isCreated() const
{
    return NativeRef().IsCreated();
}

void SparseTexture::UpdateTile(int tileX, int tileY, int miplevel, const std::vector<Color32>& data) const
{
    ::SparseTexture& native = NativeRef();
    // The level is checked first: a tile's size is only known for a level the texture has.
    if (!native.TileUploadErrorCheck(tileX, tileY, miplevel))
        return;
    const ::SparseTexture::Region tile = native.TileRegion(miplevel);
    // One array element per pixel is expected. Widening to 64 bits before multiplying keeps the
    // product from overflowing an int.
    if (!PixelArrayMatches("UpdateTile", "tile", data.size(), int64_t(tile.width) * tile.height,
                           native.GetInstanceID()))
        return;
    const std::vector<ColorRGBA32> pixels = ToNativeArray(data);
    native.UploadTileColor32(tileX, tileY, miplevel, pixels.data(), pixels.size());
}

void SparseTexture::UpdateTileRaw(int tileX, int tileY, int miplevel, const std::vector<uint8_t>& data) const
{
    ::SparseTexture& native = NativeRef();
    if (!native.TileUploadErrorCheck(tileX, tileY, miplevel))
        return;
    const ::SparseTexture::Region tile = native.TileRegion(miplevel);
    // Raw data is counted in bytes, which depend on the texture's format as well as on the tile's
    // size.
    const int bytes = CalculateImageSize(tile.width, tile.height, native.GetTextureFormat());
    if (!PixelArrayMatches("UpdateTileRaw", "tile (in bytes)", data.size(), bytes, native.GetInstanceID()))
        return;
    native.UploadTile(tileX, tileY, miplevel, data.data(), data.size());
}

void SparseTexture::UnloadTile(int tileX, int tileY, int miplevel) const
{
    // A null pointer with size 0 is passed instead of pixels to unload the tile; unlike the
    // uploads, this makes no check of its own first.
    NativeRef().UploadTile(tileX, tileY, miplevel, nullptr, 0);
}

void SparseTexture::Register()
{
    EngineClassBuilder("OrvaneEngine", "SparseTexture")
        .Parent(EngineClass("Texture"))
        .Sealed()
        .CppType<SparseTexture>();
}
} // namespace OrvaneEngine
