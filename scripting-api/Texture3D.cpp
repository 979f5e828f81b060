/*
 * Creates native volume textures and copies whole mip levels between them and script arrays.
 * LevelTexels() gives the colour count of a level and both directions depend on it: getters size
 * their buffer from it, and setters compare the array with it through LevelMatches() before
 * converting or writing. The native object is resolved through NativeRef() on each call, so a
 * destroyed texture raises.
 */
#include "scripting-api/Texture3D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/TexturePixelArrays.h"

namespace OrvaneEngine
{
// Bind() comes last, after initialising and awakening, so a failure leaves no wrapper link to
// undo.
Texture3D::Texture3D(int width, int height, int depth, int format, bool mipmap)
{
    auto* native =
        static_cast<::Texture3D*>(::Object::Produce(::Texture3D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (native == nullptr)
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    if (!native->InitTexture(width, height, depth, static_cast<TextureFormat>(format), mipmap))
    {
        // Nothing else refers to the new object yet, so it has to be destroyed before the throw.
        DestroySingleObject(native);
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    }
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Bind(*native);
}

::Texture3D& Texture3D::NativeRef() const
{
    return static_cast<::Texture3D&>(NativeTexture());
}

int Texture3D::get_depth() const
{
    return NativeRef().GetDepth();
}

int Texture3D::get_format() const
{
    return static_cast<int>(NativeRef().GetTextureFormat());
}

int64_t Texture3D::LevelTexels(int miplevel) const
{
    const ::Texture3D& native = NativeRef();
    // Widened first so that three large sides multiply in 64 bits. A 16x8x4 volume at level 2 has
    // 4 * 2 * 1 = 8 texels; depth shrinks with the level too.
    return int64_t(MipLevelSide(native.GetDataWidth(), miplevel)) * MipLevelSide(native.GetDataHeight(), miplevel) *
           MipLevelSide(native.GetDepth(), miplevel);
}

bool Texture3D::LevelMatches(const char* what, size_t length, int miplevel) const
{
    return PixelArrayMatches(what, "mip level", length, LevelTexels(miplevel), NativeRef().GetInstanceID());
}

std::vector<Color> Texture3D::GetPixels(int miplevel) const
{
    // The native call is given no length, so the buffer must hold the whole level beforehand.
    std::vector<ColorRGBAf> colors(static_cast<size_t>(LevelTexels(miplevel)));
    NativeRef().GetPixels(colors.data(), miplevel);
    return ToScriptArray(colors);
}

std::vector<Color32> Texture3D::GetPixels32(int miplevel) const
{
    std::vector<ColorRGBA32> colors(static_cast<size_t>(LevelTexels(miplevel)));
    NativeRef().GetPixels32(colors.data(), miplevel);
    return ToScriptArray(colors);
}

void Texture3D::SetPixels(const std::vector<Color>& colors, int miplevel) const
{
    // Checked before the conversion, so a mismatched array costs no copy. An 8x8x8 volume at level
    // 1 needs exactly 64 colours.
    if (!LevelMatches("SetPixels", colors.size(), miplevel))
        return;
    const std::vector<ColorRGBAf> pixels = ToNativeArray(colors);
    NativeRef().SetPixels(static_cast<int>(pixels.size()), pixels.data(), miplevel);
}

void Texture3D::SetPixels32(const std::vector<Color32>& colors, int miplevel) const
{
    if (!LevelMatches("SetPixels32", colors.size(), miplevel))
        return;
    const std::vector<ColorRGBA32> pixels = ToNativeArray(colors);
    NativeRef().SetPixels32(static_cast<int>(pixels.size()), pixels.data(), miplevel);
}

void Texture3D::Apply(bool updateMipmaps) const
{
    // The setters above do not call this, so several levels can be written before one update.
    NativeRef().UpdateImageData(updateMipmaps);
}

void Texture3D::Register()
{
    EngineClassBuilder("OrvaneEngine", "Texture3D").Parent(EngineClass("Texture")).Sealed().CppType<Texture3D>();
}
} // namespace OrvaneEngine
