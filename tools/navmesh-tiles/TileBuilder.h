#pragma once
// Writes navigation tile blobs from a description, since no baked data exist for the tests: a
// grid of square polygons with internal adjacency, portals on the chosen tile borders, detail
// meshes (extra vertices along every edge), an optional bounding-volume tree, the other byte
// order, or one deliberately broken field.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace navmeshtiles
{
enum class Corruption
{
    None,
    Count,     // a polygon with 7 vertices
    Index,     // a vertex index at the vertex count
    Neighbour, // an internal neighbour beyond the polygon count
    Detail,    // a detail triangle range beyond the triangle array
    Tree,      // a tree leaf beyond the polygon count (the tree is written)
    Size,      // a header vertex count one above the vertices written
};

struct TileDescription
{
    int tileX = 0;
    int tileY = 0;
    int gridX = 8; // cells along x
    int gridZ = 8; // cells along z
    float tileSize = 16.0f;
    float cellSize = 0.25f;                 // the mesh's cell size: the tree's quantisation
    std::vector<std::pair<int, int>> holes; // cells left out
    float height = 0.0f;                    // ground height at x = 0
    float slope = 0.0f;                     // rise per world unit along x
    int detailPoints = 0;                   // extra detail vertices inside every polygon edge
    bool bvTree = false;
    uint8_t portalSides = 0x55; // bit s: border edges on side s are portals (sides 0, 2, 4, 6)
    bool swap = false;
    Corruption corrupt = Corruption::None;
    uint32_t flags = 1;
    uint8_t area = 0;
};

// Empty when the description cannot be written (grid too large for 16-bit indices).
std::vector<uint8_t> BuildTileBlob(const TileDescription& description);

// Index of the polygon of cell (cx, cz), -1 for a hole or a cell outside the grid. Polygons are
// numbered row by row (z outer, x inner), holes skipped.
int TilePolygonIndex(const TileDescription& description, int cx, int cz);
bool IsHole(const TileDescription& description, int cx, int cz);
float GroundHeight(const TileDescription& description, float x);

bool ParseCorruption(const std::string& name, Corruption& out);
} // namespace navmeshtiles
