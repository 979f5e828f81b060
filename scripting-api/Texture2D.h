#pragma once
// Texture2D: the script face of the engine's 2D texture, its wrapper class. Size, format,
// mips, readability and pixels all live in the native texture; pixel members refuse a texture
// that is not readable with OrvaneException. Colours travel as the engine's floats and bytes,
// rows bottom first. Arrays a script would get as null are empty optionals.
#include "scripting-api/Color.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Texture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class Texture2D;

namespace OrvaneEngine
{
// The formats the script layer names.
enum : int
{
    kTextureFormatRGBA32 = 4,
    kTextureFormatARGB32 = 5,
    kTextureFormatBGRA32 = 14,
};

class Texture2D : public Texture
{
public:
    // An unbound wrapper, as the class table makes them for existing native textures.
    Texture2D() = default;
    // Format ARGB32 with a full mip chain; the colour space gamma.
    Texture2D(int width, int height);
    // Raises OrvaneException "Failed to create texture because of invalid parameters." when
    // the native texture cannot take the size or format (nothing is left behind).
    Texture2D(int width, int height, int format, bool mipmap, bool linear = false, intptr_t nativeTexture = 0);
    static ScriptRef<Texture2D> CreateExternalTexture(int width, int height, int format, bool mipmap, bool linear,
                                                      intptr_t nativeTexture);
    void UpdateExternalTexture(intptr_t nativeTexture) const;

    // The native texture, or the null-reference exception.
    ::Texture2D& NativeRef() const;
    // The native texture for drawing, uploaded once when nothing uploaded it yet; null when it
    // was destroyed.
    ::Texture2D* Native();

    int get_format() const;
    int get_mipmapCount() const;
    // The engine's built-in textures (null before they are generated).
    static Texture2D* get_whiteTexture();
    static Texture2D* get_blackTexture();

    // ---- Pixels (the readable check first) ----
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color) const;
    Color GetPixelBilinear(float u, float v) const;
    void SetPixels(const std::vector<Color>& colors, int miplevel = 0) const;
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors,
                   int miplevel = 0) const;
    std::vector<Color> GetPixels(int miplevel = 0) const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel = 0) const;
    // A whole mip of the wrong size logs the array-size message and writes nothing.
    void SetPixels32(const std::vector<Color32>& colors, int miplevel = 0) const;
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& colors,
                     int miplevel = 0) const;
    // Empty for a mip level out of range (logged).
    std::optional<std::vector<Color32>> GetPixels32(int miplevel = 0) const;

    // ---- Whole data ----
    // PNG or JPEG bytes; false (texture unchanged) when they cannot be taken.
    bool LoadImage(const std::vector<uint8_t>& data, bool markNonReadable = false) const;
    void LoadRawTextureData(const std::vector<uint8_t>& data) const;
    void LoadRawTextureData(const void* data, int size) const;
    // Every mip of every image in the texture's own format.
    std::vector<uint8_t> GetRawTextureData() const;
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false) const;
    bool Resize(int width, int height) const;
    bool Resize(int width, int height, int format, bool hasMipMap) const;
    void Compress(bool highQuality) const;
    std::optional<std::vector<uint8_t>> EncodeToPNG() const;
    // The quality is held to 0..100.
    std::optional<std::vector<uint8_t>> EncodeToJPG(int quality = 75) const;

    // ---- Atlases and the render target ----
    // Packs the textures into this one (uploaded afterwards), one rectangle per input in
    // normalized atlas coordinates; a null or unreadable input (logged) gets (0, 0, 0, 0).
    // Empty when they do not fit.
    std::optional<std::vector<Rect>> PackTextures(const std::vector<Texture2D*>& textures, int padding,
                                                  int maximumAtlasSize = 2048, bool makeNoLongerReadable = false) const;
    // The rectangle of the active render target into mip 0 at (destX, destY).
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true) const;

    // The native texture when readable, else OrvaneException with the readable message; for
    // every script texture whose pixels live in a native 2D texture (cubemaps too).
    static ::Texture2D& ReadableOrRaise(::Texture2D& native);

    // Forgets the built-in textures (each test destroys its objects).
    static void ResetForTests();
    static void Register();

private:
    // The native texture when readable, else OrvaneException with the readable message.
    ::Texture2D& Readable() const;
};
} // namespace OrvaneEngine
