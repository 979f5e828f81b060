#pragma once
// Fills whole navigation data assets from a description, with the engine's own writer for the
// stored form: a grid of tiles, height meshes with their tree over each tile's ground,
// heightmap entries and automatic links; optionally in the other byte order or with one
// deliberately broken height mesh.
#include "Runtime/AI/Internal/NavMeshData.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace navmeshtiles
{
enum class HeightMeshCorruption
{
    None,
    Index,  // a triangle index at the vertex count
    Leaf,   // a leaf whose triangles run past the last
    Escape, // an inner node whose escape count runs past the last node
    NaN,    // a vertex with a NaN height
};

struct AssetDescription
{
    TileDescription tile; // every tile's description; its tile coordinates are set per tile
    int tilesX = 1;
    int tilesZ = 1;
    int heightMeshes = 0;        // over the first tiles, one each
    int heightMeshCells = 8;     // quads along each side of a height mesh
    float heightMeshBump = 0.1f; // the ripple of the detailed ground over the tile's plane
    int heightmaps = 0;          // entries naming instance IDs 1, 2, ...
    int links = 0;               // automatic links from each tile's centre towards the next tile
    bool swap = false;           // the blobs and the stream in the other byte order
    HeightMeshCorruption corruptHeight = HeightMeshCorruption::None;
    // When not empty, these tiles instead of the grid, and height meshes over the listed ones.
    std::vector<TileDescription> tileList;
    std::vector<int> heightMeshTiles;
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.4f;
};

// A height mesh over the triangles, its tree in depth-first order with leaves of at most
// leafSize triangles (no tree when leafSize is 0).
HeightMeshData BuildHeightMesh(const std::vector<Vector3f>& vertices, const std::vector<int>& indices, int leafSize);

// Fills the data's tiles, parameters, height data and links. Empty when a tile cannot be written.
bool FillNavMeshData(const AssetDescription& description, NavMeshData& data);

// The streamed form of the object, in the other byte order when swap (its blobs are not touched).
std::vector<uint8_t> WriteNavMeshData(NavMeshData& data, bool swap);

bool ParseHeightMeshCorruption(const std::string& name, HeightMeshCorruption& out);
} // namespace navmeshtiles
