/*
 * Creates a native cube texture for a script and passes pixel work on to it. NativeRef serves the
 * members that only query the texture, while Readable adds the readability check used by pixel
 * access, Apply and SmoothEdges. Colours are converted between the script and engine types on the
 * way in and out. Pixel writes change the native texture's CPU data, and Apply uploads them.
 */
#include "scripting-api/Cubemap.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Math/Color.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/TexturePixelArrays.h"

namespace OrvaneEngine
{
Cubemap::Cubemap(int size, int format, bool mipmap)
{
    auto* native =
        static_cast<::Cubemap*>(::Object::Produce(::Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (native == nullptr)
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    if (!native->InitTexture(size, size, static_cast<TextureFormat>(format), mipmap ? ::Texture2D::kInitMipMaps : 0, 6))
    {
        // The native object exists by now but no wrapper is bound to it, so it has to be destroyed
        // here or it would outlive the exception.
        DestroySingleObject(native);
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    }
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Binding comes last, so this constructor ties the wrapper only to a texture that was
    // initialised and awakened.
    Bind(*native);
}

::Cubemap& Cubemap::NativeRef() const
{
    return static_cast<::Cubemap&>(NativeTexture());
}

::Cubemap& Cubemap::Readable() const
{
    return static_cast<::Cubemap&>(Texture2D::ReadableOrRaise(NativeRef()));
}

int Cubemap::get_format() const
{
    return static_cast<int>(NativeRef().GetTextureFormatCurrent());
}

int Cubemap::get_mipmapCount() const
{
    return NativeRef().CountDataMipmaps();
}

void Cubemap::SetPixel(CubemapFace face, int x, int y, const Color& color) const
{
    Readable().SetPixel(static_cast<int>(face), x, y, ColorRGBAf(color.r, color.g, color.b, color.a));
}

Color Cubemap::GetPixel(CubemapFace face, int x, int y) const
{
    const ColorRGBAf c = Readable().GetPixel(static_cast<int>(face), x, y);
    return Color(c.r, c.g, c.b, c.a);
}

std::vector<Color> Cubemap::GetPixels(CubemapFace face, int miplevel) const
{
    const ::Cubemap& native = Readable();
    const int side = MipLevelSide(native.GetDataWidth(), miplevel);
    // For a 64-texel face at mip 2 the side is 16, so this holds 256 colours. Casting first makes
    // the product a size_t.
    std::vector<ColorRGBAf> colors(static_cast<size_t>(side) * side);
    native.GetPixels(0, 0, side, side, miplevel, colors.data(), static_cast<int>(face));
    return ToScriptArray(colors);
}

void Cubemap::SetPixels(const std::vector<Color>& colors, CubemapFace face, int miplevel) const
{
    ::Cubemap& native = Readable();
    const int side = MipLevelSide(native.GetDataWidth(), miplevel);
    // The length must match exactly: an 8-texel face at mip 1 needs 4 x 4 = 16 colours. A mismatch
    // returns before any conversion or write.
    if (!PixelArrayMatches("SetPixels", "face", colors.size(), int64_t(side) * side, native.GetInstanceID()))
        return;
    const std::vector<ColorRGBAf> pixels = ToNativeArray(colors);
    native.SetPixels(0, 0, side, side, static_cast<int>(pixels.size()), pixels.data(), miplevel,
                     static_cast<int>(face));
}

void Cubemap::Apply(bool updateMipmaps, bool makeNoLongerReadable) const
{
    Readable().Apply(updateMipmaps, makeNoLongerReadable);
}

void Cubemap::SmoothEdges(int smoothRegionWidthInPixels) const
{
    Readable().FixupEdges(smoothRegionWidthInPixels);
}

void Cubemap::Register()
{
    EngineClassBuilder("OrvaneEngine", "Cubemap").Parent(EngineClass("Texture")).Sealed().CppType<Cubemap>();
}
} // namespace OrvaneEngine
