#pragma once
// RenderTexture: the script face of the engine's render texture, its wrapper class. Size,
// formats, samples and dimension live in the native texture; its surfaces are made on first
// use. Temporary textures come from, and go back to, the engine's pool.
#include "scripting-api/RenderBuffer.h"
#include "scripting-api/Texture.h"
#include "scripting-api/Vector2.h"

class RenderTexture;

namespace OrvaneEngine
{
struct Color;

// 0: sRGB when the project renders in linear colour space; 1 linear; 2 sRGB.
enum class RenderTextureReadWrite : int
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};

class RenderTexture : public Texture
{
public:
    // An unbound wrapper, as the class table makes them for existing native textures.
    RenderTexture() = default;
    // Format 7 (the default) and read-write 0 unless given.
    RenderTexture(int width, int height, int depth, int format = 7,
                  RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);

    // The wrapper of a native render texture; null for null.
    static RenderTexture* From(::RenderTexture* native);
    // The native texture of a live wrapper; null for null or a destroyed one.
    static ::RenderTexture* NativeOrNull(const RenderTexture* texture);
    ::RenderTexture& NativeRT() const;

    // ---- The pool ----
    static RenderTexture* GetTemporary(int width, int height, int depth = 0, int format = 7,
                                       RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default,
                                       int antiAliasing = 1);
    static void ReleaseTemporary(RenderTexture* texture);

    // ---- Description ----
    int get_width() const override;
    int get_height() const override;
    void set_width(int value) override;
    void set_height(int value) override;
    // 0, 16 or 24; a request of 1 to 16 bits is 16, more is 24.
    int get_depth() const;
    void set_depth(int bits) const;
    bool get_isPowerOfTwo() const;
    void set_isPowerOfTwo(bool) const {}
    bool get_sRGB() const;
    int get_format() const;
    void set_format(int format) const;
    bool get_useMipMap() const;
    void set_useMipMap(bool value) const;
    bool get_generateMips() const;
    void set_generateMips(bool value) const;
    int get_volumeDepth() const;
    void set_volumeDepth(int value) const;
    int get_antiAliasing() const;
    void set_antiAliasing(int value) const;
    bool get_enableRandomWrite() const;
    void set_enableRandomWrite(bool value) const;
    bool get_isCubemap() const;
    void set_isCubemap(bool value) const;
    bool get_isVolume() const;
    void set_isVolume(bool value) const;

    // ---- Surfaces ----
    bool Create() const;
    void Release() const;
    bool IsCreated() const;
    void DiscardContents() const;
    void DiscardContents(bool color, bool depth) const;
    void MarkRestoreExpected() const;
    // The texture is created first.
    RenderBuffer get_colorBuffer() const;
    RenderBuffer get_depthBuffer() const;
    void SetGlobalShaderProperty(const std::string& propertyName) const;
    Vector2 GetTexelOffset() const;
    void SetBorderColor(const Color&) const {}

    // ---- The active target (null: the screen) ----
    static RenderTexture* get_active();
    static void set_active(RenderTexture* texture);
    static bool get_enabled();
    static void set_enabled(bool) {}
    static bool SupportsStencil(RenderTexture* texture);

    static void Register();

    // Bits to the stored depth format: 0 none, 1 16-bit, 2 24-bit with stencil.
    static int DepthFormatOf(int bits) { return bits <= 0 ? 0 : (bits <= 16 ? 1 : 2); }
};
} // namespace OrvaneEngine
