#pragma once
// SparseTexture: the script face of the engine's tiled texture, its wrapper class. Tiles of one
// level are uploaded one at a time, as colours or as raw bytes in the texture's format, or left
// empty; an array that is not exactly one tile is logged and uploads nothing.
#include "scripting-api/Color.h"
#include "scripting-api/Texture.h"

#include <cstdint>
#include <vector>

class SparseTexture;

namespace OrvaneEngine
{
class SparseTexture : public Texture
{
public:
    SparseTexture() = default;
    // mipCount -1: the whole chain. Raises OrvaneException "Failed to create sparse texture
    // because of invalid parameters." where the device has none or refuses the sizes or format.
    SparseTexture(int width, int height, int format, int mipCount, bool linear = false);

    // The native texture, or the null-reference exception.
    ::SparseTexture& NativeRef() const;

    int get_tileWidth() const;
    int get_tileHeight() const;
    bool get_isCreated() const;

    void UpdateTile(int tileX, int tileY, int miplevel, const std::vector<Color32>& data) const;
    void UpdateTileRaw(int tileX, int tileY, int miplevel, const std::vector<uint8_t>& data) const;
    // Leaves the tile without storage.
    void UnloadTile(int tileX, int tileY, int miplevel) const;

    static void Register();
};
} // namespace OrvaneEngine
