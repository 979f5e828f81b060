#pragma once
// Texture3D: the script face of the engine's volume texture, its wrapper class. Pixels travel
// as whole mip levels of width x height x depth colours (slices in order, rows bottom first);
// a level of the wrong length is logged and writes nothing.
#include "scripting-api/Color.h"
#include "scripting-api/Texture.h"

#include <vector>

class Texture3D;

namespace OrvaneEngine
{
class Texture3D : public Texture
{
public:
    Texture3D() = default;
    // Raises OrvaneException "Failed to create texture because of invalid parameters." for
    // sizes or a format the engine refuses (nothing is left behind).
    Texture3D(int width, int height, int depth, int format, bool mipmap);

    // The native texture, or the null-reference exception.
    ::Texture3D& NativeRef() const;

    int get_depth() const;
    int get_format() const;

    // Arrays of the level's width x height x depth, each side at least 1.
    std::vector<Color> GetPixels(int miplevel = 0) const;
    std::vector<Color32> GetPixels32(int miplevel = 0) const;
    void SetPixels(const std::vector<Color>& colors, int miplevel = 0) const;
    void SetPixels32(const std::vector<Color32>& colors, int miplevel = 0) const;
    void Apply(bool updateMipmaps = true) const;

    static void Register();

private:
    // The texels of a level; false (logged) when the array's length is not that.
    bool LevelMatches(const char* what, size_t length, int miplevel) const;
    int64_t LevelTexels(int miplevel) const;
};
} // namespace OrvaneEngine
