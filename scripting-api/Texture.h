#pragma once
// Texture: the script class every engine texture's wrapper derives from. A script texture is
// the wrapper itself: it keeps no pixels or settings of its own, every member reads or writes
// the native texture, and once the native texture is destroyed every member raises the
// null-reference exception. The wrapper never owns the native texture: textures made from
// scripts live until destroyed or unloaded, as every engine object does.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Vector2.h"

#include <cstdint>

class Texture;

namespace OrvaneEngine
{
enum class FilterMode : int
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

enum class TextureWrapMode : int
{
    Repeat = 0,
    Clamp = 1,
};

enum class AnisotropicFiltering : int
{
    Disable = 0,
    Enable = 1,
    ForceEnable = 2,
};

class Texture : public Object
{
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The native texture, or the null-reference exception.
    ::Texture& NativeTexture() const;

    virtual int get_width() const;
    virtual int get_height() const;
    // Sizes are the data's: only a render texture can be resized this way.
    virtual void set_width(int value);
    virtual void set_height(int value);
    Vector2 get_texelSize() const;

    FilterMode get_filterMode() const;
    void set_filterMode(FilterMode mode) const;
    int get_anisoLevel() const;
    void set_anisoLevel(int level) const;
    TextureWrapMode get_wrapMode() const;
    void set_wrapMode(TextureWrapMode mode) const;
    float get_mipMapBias() const;
    void set_mipMapBias(float bias) const;

    static int get_masterTextureLimit();
    static void set_masterTextureLimit(int limit);
    static AnisotropicFiltering get_anisotropicFiltering();
    static void set_anisotropicFiltering(AnisotropicFiltering mode);
    static void SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax);

    // The graphics API's handle (a GL name); both forms answer the same.
    intptr_t GetNativeTexturePtr() const;
    int GetNativeTextureID() const { return static_cast<int>(GetNativeTexturePtr()); }

    static void Register();

protected:
    // Binds this wrapper to a native texture made for it.
    void Bind(::Texture& native);
};
} // namespace OrvaneEngine
