#pragma once
// A sprite's outline in sprite space: the opaque pixels of its rectangle traced by the sprite
// mesh generator, or the boundary of a polygon sprite's own mesh.
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Texture2D;
struct SpriteVertex;

using SpriteOutline = std::vector<dynamic_array<Vector2f>>;

// The integer pixel block [minX, maxX) x [minY, maxY) a rectangle covers; true when it cannot be
// used (a negative corner, or more than one pixel past the texture). max is clamped to the texture.
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& minX, int& minY,
                                  int& maxX, int& maxY);
// What the mesh generator receives for a caller's detail (0-1, higher keeps more points;
// negative: automatic, passed unchanged) and extrusion (0 becomes 1, at most 32).
float SpriteOutlineGeneratorDetail(float detail);
uint32_t SpriteOutlineGeneratorExtrude(uint32_t extrude);
// What one outline generation produces besides the outline; every output is optional (null),
// vertices and indices go together.
struct SpriteOutlineOutputs
{
    std::vector<SpriteVertex>* vertices = nullptr;
    std::vector<uint16_t>* indices = nullptr;
    Rectf* meshRect = nullptr;
    Vector4f* uvTransform = nullptr;
};
// The outline of the rectangle's opaque pixels, relative to the pivot, in pixels; a non-empty
// outline with useGivenOutline is traced no more and triangulated as given (texture pixels).
// The mesh is in local units, the mesh rectangle in pixels of the rectangle's block. Nothing
// changes for a missing texture or an unusable rectangle; unreadable pixels are logged.
void GenerateSpriteOutline(Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, int mode,
                           bool useGivenOutline, SpriteOutline* outline, const SpriteOutlineOutputs& outputs = {});
// One path along the boundary edges (used by one triangle only) of a triangle mesh.
void GenerateOutlineFromMeshData(const std::vector<uint16_t>& indices, const std::vector<SpriteVertex>& vertices,
                                 dynamic_array<Vector2f>& path);
