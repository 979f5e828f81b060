#pragma once
// The length check the whole-image pixel setters of cube, volume and sparse textures share:
// a script array of the wrong length for its face, level or tile is logged with the texture
// and nothing is written.
#include <cstddef>
#include <cstdint>

namespace OrvaneEngine
{
// The side of a mip level: max(1, side >> mip); 1 for a level no texture has.
int MipLevelSide(int side, int mip);
// True when `length` is `texels`; else logs "<what> failed: array of size <length> does not
// match the <texels> texels of the <part>" and returns false.
bool PixelArrayMatches(const char* what, const char* part, size_t length, int64_t texels, int instanceID);
} // namespace OrvaneEngine
