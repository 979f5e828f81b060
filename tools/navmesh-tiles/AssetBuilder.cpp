/*
 * Builds navigation mesh assets from a description and turns them into serialized bytes.
 * FillNavMeshData comes first: it sets the parameters, then replaces the tiles, height meshes,
 * heightmaps and off-mesh links in the data it is given. Height meshes are a rippled ground grid
 * sorted into a bounding volume tree, and the last of them can be damaged in one chosen way so
 * that a reader's checks can be exercised. WriteNavMeshData then serializes the filled object, in
 * swapped byte order if asked.
 */
#include "tools/navmesh-tiles/AssetBuilder.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace navmeshtiles
{
namespace
{
// Three times the vertex sum is not needed for exactness here: the centre only serves as the sort
// key when a subtree is split.
Vector3f TriangleCentre(const std::vector<Vector3f>& v, const std::vector<int>& idx, int t)
{
    return (v[size_t(idx[3 * t])] + v[size_t(idx[3 * t + 1])] + v[size_t(idx[3 * t + 2])]) / 3.0f;
}

// Appends the subtree over order[first, last) and answers its node count.
int BuildSubtree(const std::vector<Vector3f>& v, const std::vector<int>& idx, std::vector<int>& order, int first,
                 int last, int leafSize, HeightMeshData& mesh, std::vector<int>& sortedIndices)
{
    // The box starts inside out, so the first vertex replaces both corners. This relies on a range
    // of at least one triangle, which BuildHeightMesh ensures by returning early when there are
    // none.
    Vector3f lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max());
    Vector3f hi = -lo;
    for (int k = first; k < last; ++k)
    {
        for (int c = 0; c < 3; ++c)
        {
            lo = Min(lo, v[size_t(idx[3 * order[size_t(k)] + c])]);
            hi = Max(hi, v[size_t(idx[3 * order[size_t(k)] + c])]);
        }
    }
    // The node is kept by index, not by reference, because the recursive calls append to m_Nodes
    // and may move its storage. Pushing it before the children puts each parent directly ahead of
    // its subtree.
    const size_t at = mesh.m_Nodes.size();
    mesh.m_Nodes.push_back(HeightMeshBVNode{lo, hi, 0, 0});
    if (last - first <= leafSize)
    {
        // A leaf has i >= 0, its first triangle in the sorted list, and n, its triangle count.
        // Triangles are copied out in leaf order, so each leaf covers one unbroken run.
        mesh.m_Nodes[at].i = int(sortedIndices.size() / 3);
        mesh.m_Nodes[at].n = last - first;
        for (int k = first; k < last; ++k)
        {
            for (int c = 0; c < 3; ++c)
                sortedIndices.push_back(idx[3 * order[size_t(k)] + c]);
        }
        return 1;
    }
    // Split the longer horizontal axis at the median centre.
    const int axis = hi.x - lo.x >= hi.z - lo.z ? 0 : 2;
    // The larger half first, so leaves also follow inner nodes (a walk must skip to them exactly).
    const int mid = (first + last + 1) / 2;
    // Only a partition is needed, not a full sort: no centre before mid lies beyond one after it
    // on the axis. Just [first, last) is rearranged, so sibling ranges stay intact.
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + last,
                     [&](int a, int b) { return TriangleCentre(v, idx, a)[axis] < TriangleCentre(v, idx, b)[axis]; });
    int count = 1;
    count += BuildSubtree(v, idx, order, first, mid, leafSize, mesh, sortedIndices);
    count += BuildSubtree(v, idx, order, mid, last, leafSize, mesh, sortedIndices);
    // An inner node stores its subtree size, itself included, as a negative number, so a walk that
    // misses the box skips ahead by that many nodes. Five triangles with leafSize 4 split into
    // leaves of 3 and 2, and the root gets i = -3.
    mesh.m_Nodes[at].i = -count;
    return count;
}

// The detailed ground over one tile: its plane with a ripple, so it differs from the polygons.
HeightMeshData GroundMesh(const AssetDescription& d, const TileDescription& tile)
{
    // At least one cell, so the division below is valid and the mesh has triangles.
    const int n = std::max(1, d.heightMeshCells);
    const float x0 = float(tile.tileX) * tile.tileSize;
    const float z0 = float(tile.tileY) * tile.tileSize;
    const float step = tile.tileSize / float(n);
    std::vector<Vector3f> vertices;
    for (int j = 0; j <= n; ++j)
    {
        for (int i = 0; i <= n; ++i)
        {
            const float x = x0 + float(i) * step;
            const float z = z0 + float(j) * step;
            // The ripple depends on world x and z, not on the place within the tile, so
            // neighbouring tiles follow the same wave along their common edge.
            const float bump = d.heightMeshBump * std::sin(x * 0.7f) * std::cos(z * 0.9f);
            vertices.emplace_back(x, GroundHeight(tile, x) + bump, z);
        }
    }
    std::vector<int> indices;
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            // Vertices lie in rows of n + 1. With n = 2, cell i = 1, j = 0 has a = 1, b = 2, c =
            // 4, e = 5, giving triangles 1, 4, 2 and 2, 4, 5. Both have the same winding.
            const int a = j * (n + 1) + i;
            const int b = a + 1;
            const int c = a + (n + 1);
            const int e = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, e});
        }
    }
    return BuildHeightMesh(vertices, indices, 4);
}

// Breaks one rule of the mesh and leaves the rest as built. It needs a mesh with vertices, indices
// and nodes, which GroundMesh provides.
void Corrupt(HeightMeshData& mesh, HeightMeshCorruption kind)
{
    switch (kind)
    {
    case HeightMeshCorruption::None:
        break;
    case HeightMeshCorruption::Index:
        // One past the last valid vertex, the smallest index that is out of range.
        mesh.m_Indices[mesh.m_Indices.size() / 2] = int(mesh.m_Vertices.size());
        break;
    case HeightMeshCorruption::Leaf:
        for (HeightMeshBVNode& node : mesh.m_Nodes)
        {
            // The index count is three times the triangle count, so every leaf now claims more
            // triangles than the mesh holds.
            if (node.i >= 0)
                node.n += int(mesh.m_Indices.size());
        }
        break;
    case HeightMeshCorruption::Escape:
        // With 8 triangles the tree has 3 nodes and the root holds -3; at -4 its skip lands one
        // past the end of the nodes.
        mesh.m_Nodes[0].i -= 1;
        break;
    case HeightMeshCorruption::NaN:
        mesh.m_Vertices[0].y = std::numeric_limits<float>::quiet_NaN();
        break;
    }
}
} // namespace

HeightMeshData BuildHeightMesh(const std::vector<Vector3f>& vertices, const std::vector<int>& indices, int leafSize)
{
    HeightMeshData mesh;
    mesh.m_Vertices.assign(vertices.begin(), vertices.end());
    Vector3f lo = vertices.empty() ? Vector3f(0, 0, 0) : vertices[0];
    Vector3f hi = lo;
    for (const Vector3f& v : vertices)
    {
        lo = Min(lo, v);
        hi = Max(hi, v);
    }
    // AABB takes a centre and half sizes. The box covers all vertices, even ones that no triangle
    // uses, and is a point at the origin when there are none.
    mesh.m_Bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    const int triangles = int(indices.size() / 3);
    // Without a tree the triangles keep the caller's order; with one they are reordered by leaf,
    // while the vertices stay put in both cases.
    if (leafSize <= 0 || triangles == 0)
    {
        mesh.m_Indices.assign(indices.begin(), indices.end());
        return mesh;
    }
    std::vector<int> order(static_cast<size_t>(triangles));
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> sorted;
    BuildSubtree(vertices, indices, order, 0, triangles, leafSize, mesh, sorted);
    mesh.m_Indices.assign(sorted.begin(), sorted.end());
    return mesh;
}

// False when a tile cannot be built. By then the parameters and the earlier tiles are already in
// data, so the caller should discard it.
bool FillNavMeshData(const AssetDescription& d, NavMeshData& data)
{
    NavMeshParams params;
    params.tileSize = d.tile.tileSize;
    params.walkableHeight = d.walkableHeight;
    params.walkableRadius = d.walkableRadius;
    params.walkableClimb = d.walkableClimb;
    params.cellSize = d.tile.cellSize;
    data.SetNavMeshParams(params);
    std::vector<TileDescription> described = d.tileList;
    // An explicit tile list replaces the grid. The grid goes row by row, so with tilesX = 2, tile
    // 3 is x = 1, z = 1.
    if (described.empty())
    {
        for (int z = 0; z < d.tilesZ; ++z)
        {
            for (int x = 0; x < d.tilesX; ++x)
            {
                TileDescription tile = d.tile;
                tile.tileX = x;
                tile.tileY = z;
                described.push_back(tile);
            }
        }
    }
    std::vector<NavMeshTileData>& tiles = data.GetNavMeshTiles();
    tiles.clear();
    for (TileDescription tile : described)
    {
        tile.swap = d.swap;
        NavMeshTileData stored;
        stored.m_MeshData = BuildTileBlob(tile);
        if (stored.m_MeshData.empty())
            return false;
        tiles.push_back(std::move(stored));
    }
    std::vector<HeightMeshData>& meshes = data.GetHeightMeshes();
    meshes.clear();
    std::vector<int> meshTiles = d.heightMeshTiles;
    // The heightMeshes count applies only to the grid, where it adds the first tiles to those
    // named in heightMeshTiles. A tile named twice gets two meshes.
    if (d.tileList.empty())
    {
        for (int k = 0; k < d.heightMeshes && k < int(described.size()); ++k)
            meshTiles.push_back(k);
    }
    for (int k : meshTiles)
    {
        if (k >= 0 && k < int(described.size()))
            meshes.push_back(GroundMesh(d, described[size_t(k)]));
    }
    if (!meshes.empty())
        Corrupt(meshes.back(), d.corruptHeight);
    dynamic_array<HeightmapData>& heightmaps = data.GetHeightmaps();
    heightmaps.clear();
    for (int k = 0; k < d.heightmaps; ++k)
    {
        HeightmapData entry;
        entry.position = Vector3f(float(k) * d.tile.tileSize, 0.0f, 0.0f);
        // Starts at 1 so that no entry gets instance ID 0, the null reference.
        entry.terrainData.SetInstanceID(k + 1);
        heightmaps.push_back(entry);
    }
    std::vector<AutoOffMeshLinkData>& links = data.GetOffMeshLinks();
    links.clear();
    const float half = d.tile.tileSize * 0.5f;
    for (int k = 0; k < d.links; ++k)
    {
        // Links go round the grid, starting at tile centres. In a 2 by 2 grid with tile size 10,
        // link 3 starts at x = 15, z = 15 and ends at x = 19, z = 16; link 4 is back on tile 0.
        const int t = k % (d.tilesX * d.tilesZ);
        const float x = float(t % d.tilesX) * d.tile.tileSize + half;
        const float z = float(t / d.tilesX) * d.tile.tileSize + half;
        AutoOffMeshLinkData link;
        link.m_Start = Vector3f(x, GroundHeight(d.tile, x), z);
        link.m_End = Vector3f(x + 1.0f + float(k), GroundHeight(d.tile, x + 1.0f + float(k)), z + 1.0f);
        link.m_Radius = d.walkableRadius;
        // Type, area and direction vary with k, so neighbouring links can be told apart after a
        // round trip.
        link.m_LinkType = uint16_t(k);
        link.m_Area = uint8_t(k % 3);
        link.m_LinkDirection = uint8_t(k % 2);
        links.push_back(link);
    }
    return true;
}

std::vector<uint8_t> WriteNavMeshData(NavMeshData& data, bool swap)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(data, bytes);
    if (swap)
    {
        // The bytes are written in native order and then swapped in place. The type tree is needed
        // for this because it tells where each field lies and how wide it is. This flag is
        // separate from d.swap, which FillNavMeshData passes to the tile blobs alone.
        TypeTree tree;
        GenerateTypeTree(data, tree);
        SwapStreamAlongTypeTree(tree.Root(), bytes.data(), bytes.size(), 0);
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Names must match exactly, and None has no name here. For an unknown name, out keeps its value.
bool ParseHeightMeshCorruption(const std::string& name, HeightMeshCorruption& out)
{
    struct Name
    {
        const char* name;
        HeightMeshCorruption kind;
    };
    const Name names[] = {{"index", HeightMeshCorruption::Index},
                          {"leaf", HeightMeshCorruption::Leaf},
                          {"escape", HeightMeshCorruption::Escape},
                          {"nan", HeightMeshCorruption::NaN}};
    for (const Name& n : names)
    {
        if (name == n.name)
        {
            out = n.kind;
            return true;
        }
    }
    return false;
}
} // namespace navmeshtiles
