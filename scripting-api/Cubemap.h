#pragma once
// Cubemap: the script face of the engine's cube texture, its wrapper class. Six square faces of
// one size, each with its own mips; pixels live in the native texture and every pixel member
// refuses a texture that is not readable. A whole-face SetPixels of the wrong length is logged
// and writes nothing.
#include "scripting-api/Color.h"
#include "scripting-api/Texture.h"

#include <vector>

class Cubemap;

namespace OrvaneEngine
{
enum class CubemapFace : int;

class Cubemap : public Texture
{
public:
    Cubemap() = default;
    // Six size x size faces; raises OrvaneException "Failed to create texture because of invalid
    // parameters." for a size or format the engine refuses (nothing is left behind).
    Cubemap(int size, int format, bool mipmap);

    // The native texture, or the null-reference exception.
    ::Cubemap& NativeRef() const;

    int get_format() const;
    int get_mipmapCount() const;

    void SetPixel(CubemapFace face, int x, int y, const Color& color) const;
    Color GetPixel(CubemapFace face, int x, int y) const;
    // max(1, size >> mip) squared colours, rows bottom first.
    std::vector<Color> GetPixels(CubemapFace face, int miplevel = 0) const;
    void SetPixels(const std::vector<Color>& colors, CubemapFace face, int miplevel = 0) const;
    // Uploads the six faces; makeNoLongerReadable drops the CPU pixels' readability first.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false) const;
    // Averages the seams between faces over a band of the width, in texels.
    void SmoothEdges(int smoothRegionWidthInPixels = 1) const;

    static void Register();

private:
    ::Cubemap& Readable() const;
};
} // namespace OrvaneEngine
