/*
 * Forwards the script-side texture properties to the native texture behind the wrapper. Instance
 * getters and the supported setters resolve that object through NativeTexture() on each call, so a
 * destroyed texture raises before a value is read or written. The static members go straight to
 * engine-wide settings and need no texture. Enums cross as plain integer casts, so the script enum
 * values have to keep the native numbering.
 */
#include "scripting-api/Texture.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
::Texture& Texture::NativeTexture() const
{
    // The cast is unchecked: it relies on the wrapper having been bound to a native texture and
    // not to another kind of object.
    return static_cast<::Texture&>(ObjectRefBase::NativeObjectOrRaise(this));
}

void Texture::Bind(::Texture& native)
{
    // The Texture2D and Texture3D constructors call this last, once initialisation has succeeded,
    // so a failed creation never links a wrapper to a destroyed object.
    Scripting::ConnectScriptingWrapperToObject(this, &native);
}

int Texture::get_width() const
{
    return NativeTexture().GetDataWidth();
}

int Texture::get_height() const
{
    return NativeTexture().GetDataHeight();
}

void Texture::set_width(int)
{
    // Thrown without resolving the native texture, so a destroyed texture gets this same refusal.
    // The method is virtual so that a resizable class can override it.
    throw System::Exception("Setting the width of this texture is not supported; only render textures can be resized.");
}

void Texture::set_height(int)
{
    throw System::Exception(
        "Setting the height of this texture is not supported; only render textures can be resized.");
}

Vector2 Texture::get_texelSize() const
{
    const ::Texture& native = NativeTexture();
    return Vector2(native.GetTexelSizeX(), native.GetTexelSizeY());
}

FilterMode Texture::get_filterMode() const
{
    return static_cast<FilterMode>(NativeTexture().GetFilterMode());
}

void Texture::set_filterMode(FilterMode mode) const
{
    NativeTexture().SetFilterMode(static_cast<int>(mode));
}

int Texture::get_anisoLevel() const
{
    return NativeTexture().GetAnisoLevel();
}

void Texture::set_anisoLevel(int level) const
{
    NativeTexture().SetAnisoLevel(level);
}

TextureWrapMode Texture::get_wrapMode() const
{
    return static_cast<TextureWrapMode>(NativeTexture().GetWrapMode());
}

void Texture::set_wrapMode(TextureWrapMode mode) const
{
    NativeTexture().SetWrapMode(static_cast<int>(mode));
}

float Texture::get_mipMapBias() const
{
    return NativeTexture().GetMipMapBias();
}

void Texture::set_mipMapBias(float bias) const
{
    NativeTexture().SetMipMapBias(bias);
}

int Texture::get_masterTextureLimit()
{
    return ::Texture::GetMasterTextureLimit();
}

void Texture::set_masterTextureLimit(int limit)
{
    ::Texture::SetMasterTextureLimit(limit, true);
}

AnisotropicFiltering Texture::get_anisotropicFiltering()
{
    return static_cast<AnisotropicFiltering>(::Texture::GetAnisoLimit());
}

void Texture::set_anisotropicFiltering(AnisotropicFiltering mode)
{
    ::Texture::SetAnisoLimit(static_cast<::Texture::AnisotropicFiltering>(mode));
}

void Texture::SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax)
{
    ::Texture::SetGlobalAnisoLimits(forcedMin, globalMax);
}

intptr_t Texture::GetNativeTexturePtr() const
{
    return NativeTexture().GetNativeTexturePtr();
}

void Texture::Register()
{
    // Texture2D and Texture3D name this class as their parent in their own Register().
    EngineClassBuilder("OrvaneEngine", "Texture").Parent(EngineClass("Object")).CppType<Texture>();
}
} // namespace OrvaneEngine
