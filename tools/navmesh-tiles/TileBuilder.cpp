#include "tools/navmesh-tiles/TileBuilder.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshSwapEndian.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace navmeshtiles
{
namespace
{
struct BoxItem
{
    uint16_t bmin[3], bmax[3];
    int polygon;
};

uint16_t Quantise(float v)
{
    return static_cast<uint16_t>(std::max(0.0f, std::min(v, 65535.0f)));
}

// Depth-first: a node's index is -(nodes in its subtree) unless it is a leaf.
void Subdivide(std::vector<BoxItem>& items, int begin, int end, std::vector<dtTileBVNode>& nodes)
{
    const int self = static_cast<int>(nodes.size());
    nodes.push_back(dtTileBVNode{});
    if (end - begin == 1)
    {
        const BoxItem& item = items[begin];
        std::memcpy(nodes[self].boundsMin, item.bmin, sizeof(item.bmin));
        std::memcpy(nodes[self].boundsMax, item.bmax, sizeof(item.bmax));
        nodes[self].index = item.polygon;
        return;
    }
    uint16_t bmin[3] = {0xFFFF, 0xFFFF, 0xFFFF}, bmax[3] = {0, 0, 0};
    for (int i = begin; i < end; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            bmin[k] = std::min(bmin[k], items[i].bmin[k]);
            bmax[k] = std::max(bmax[k], items[i].bmax[k]);
        }
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
    {
        if (bmax[k] - bmin[k] > bmax[axis] - bmin[axis])
            axis = k;
    }
    std::sort(items.begin() + begin, items.begin() + end,
              [axis](const BoxItem& a, const BoxItem& b)
              { return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis]; });
    const int middle = begin + (end - begin) / 2;
    Subdivide(items, begin, middle, nodes);
    Subdivide(items, middle, end, nodes);
    std::memcpy(nodes[self].boundsMin, bmin, sizeof(bmin));
    std::memcpy(nodes[self].boundsMax, bmax, sizeof(bmax));
    nodes[self].index = -(static_cast<int>(nodes.size()) - self);
}

template<class T>
void Append(std::vector<uint8_t>& blob, const T* records, size_t count)
{
    const size_t at = blob.size();
    blob.resize(at + sizeof(T) * count);
    if (count > 0)
        std::memcpy(blob.data() + at, records, sizeof(T) * count);
}
} // namespace

bool IsHole(const TileDescription& d, int cx, int cz)
{
    return std::find(d.holes.begin(), d.holes.end(), std::make_pair(cx, cz)) != d.holes.end();
}

int TilePolygonIndex(const TileDescription& d, int cx, int cz)
{
    if (cx < 0 || cz < 0 || cx >= d.gridX || cz >= d.gridZ || IsHole(d, cx, cz))
        return -1;
    int index = 0;
    for (int z = 0; z < d.gridZ; ++z)
    {
        for (int x = 0; x < d.gridX; ++x)
        {
            if (x == cx && z == cz)
                return index;
            if (!IsHole(d, x, z))
                ++index;
        }
    }
    return -1;
}

float GroundHeight(const TileDescription& d, float x)
{
    return d.height + d.slope * x;
}

std::vector<uint8_t> BuildTileBlob(const TileDescription& d)
{
    if (d.gridX < 1 || d.gridZ < 1 || (d.gridX + 1) * (d.gridZ + 1) > 65535 || d.detailPoints < 0 ||
        d.detailPoints > 64)
        return {};
    const float cellX = d.tileSize / d.gridX;
    const float cellZ = d.tileSize / d.gridZ;
    const float originX = d.tileX * d.tileSize;
    const float originZ = d.tileY * d.tileSize;
    auto pointAt = [&](float x, float z, float* out)
    {
        out[0] = x;
        out[1] = GroundHeight(d, x);
        out[2] = z;
    };

    std::vector<float> vertices;
    for (int z = 0; z <= d.gridZ; ++z)
    {
        for (int x = 0; x <= d.gridX; ++x)
        {
            float p[3];
            pointAt(originX + x * cellX, originZ + z * cellZ, p);
            vertices.insert(vertices.end(), p, p + 3);
        }
    }
    auto vertexIndex = [&](int x, int z) { return static_cast<uint16_t>(z * (d.gridX + 1) + x); };

    std::vector<int> indexOf(static_cast<size_t>(d.gridX * d.gridZ), -1);
    int polygonCount = 0;
    for (int z = 0; z < d.gridZ; ++z)
    {
        for (int x = 0; x < d.gridX; ++x)
        {
            if (!IsHole(d, x, z))
                indexOf[z * d.gridX + x] = polygonCount++;
        }
    }
    if (polygonCount > 0x7FFE)
        return {};

    std::vector<dtPoly> polys;
    std::vector<dtDetailMesh> details;
    std::vector<float> detailVertices;
    std::vector<dtDetailTriangle> triangles;
    const int n = d.detailPoints;
    for (int z = 0; z < d.gridZ; ++z)
    {
        for (int x = 0; x < d.gridX; ++x)
        {
            if (indexOf[z * d.gridX + x] < 0)
                continue;
            dtPoly poly = {};
            // Corners in the tile's winding: (x0,z0) (x0,z1) (x1,z1) (x1,z0); edges face -x, +z, +x, -z.
            const int corners[4][2] = {{x, z}, {x, z + 1}, {x + 1, z + 1}, {x + 1, z}};
            const int neighbour[4][2] = {{x - 1, z}, {x, z + 1}, {x + 1, z}, {x, z - 1}};
            const int borderSide[4] = {4, 2, 0, 6};
            for (int e = 0; e < 4; ++e)
            {
                poly.vertexIndices[e] = vertexIndex(corners[e][0], corners[e][1]);
                const int nx = neighbour[e][0], nz = neighbour[e][1];
                if (nx < 0 || nz < 0 || nx >= d.gridX || nz >= d.gridZ)
                    poly.adjacency[e] =
                        (d.portalSides >> borderSide[e]) & 1 ? static_cast<uint16_t>(kNavPortalBit | borderSide[e]) : 0;
                else if (indexOf[nz * d.gridX + nx] >= 0)
                    poly.adjacency[e] = static_cast<uint16_t>(indexOf[nz * d.gridX + nx] + 1);
            }
            poly.flags = d.flags;
            poly.vertexCount = 4;
            poly.area = d.area;
            polys.push_back(poly);

            dtDetailMesh detail = {};
            detail.firstVertex = static_cast<uint32_t>(detailVertices.size() / 3);
            detail.firstTriangle = static_cast<uint32_t>(triangles.size());
            if (n == 0)
            {
                triangles.push_back(dtDetailTriangle{{0, 1, 2}, 0});
                triangles.push_back(dtDetailTriangle{{0, 2, 3}, 0});
            }
            else
            {
                // n points inside each edge, then the centre; a fan from the centre around the ring.
                std::vector<uint16_t> ring;
                for (int e = 0; e < 4; ++e)
                {
                    ring.push_back(static_cast<uint16_t>(e));
                    const float* a = &vertices[poly.vertexIndices[e] * 3];
                    const float* b = &vertices[poly.vertexIndices[(e + 1) % 4] * 3];
                    for (int k = 1; k <= n; ++k)
                    {
                        const float t = static_cast<float>(k) / (n + 1);
                        float p[3];
                        pointAt(a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t, p);
                        ring.push_back(static_cast<uint16_t>(4 + detailVertices.size() / 3 - detail.firstVertex));
                        detailVertices.insert(detailVertices.end(), p, p + 3);
                    }
                }
                float c[3];
                pointAt(originX + (x + 0.5f) * cellX, originZ + (z + 0.5f) * cellZ, c);
                const uint16_t centre = static_cast<uint16_t>(4 + detailVertices.size() / 3 - detail.firstVertex);
                detailVertices.insert(detailVertices.end(), c, c + 3);
                for (size_t k = 0; k < ring.size(); ++k)
                    triangles.push_back(dtDetailTriangle{{ring[k], ring[(k + 1) % ring.size()], centre}, 0});
            }
            detail.vertexCount = static_cast<uint16_t>(detailVertices.size() / 3 - detail.firstVertex);
            detail.triangleCount = static_cast<uint16_t>(triangles.size() - detail.firstTriangle);
            details.push_back(detail);
        }
    }

    dtMeshHeader header = {};
    header.magic = kNavMeshMagic;
    header.version = kNavMeshVersion;
    header.x = d.tileX;
    header.y = d.tileY;
    header.polygonCount = polygonCount;
    header.vertexCount = static_cast<int32_t>(vertices.size() / 3);
    header.detailRecordCount = polygonCount;
    header.detailVertexCount = static_cast<int32_t>(detailVertices.size() / 3);
    header.detailTriangleCount = static_cast<int32_t>(triangles.size());
    const float y0 = GroundHeight(d, originX), y1 = GroundHeight(d, originX + d.tileSize);
    header.boundsMin[0] = originX;
    header.boundsMin[1] = std::min(y0, y1);
    header.boundsMin[2] = originZ;
    header.boundsMax[0] = originX + d.tileSize;
    header.boundsMax[1] = std::max(y0, y1);
    header.boundsMax[2] = originZ + d.tileSize;
    header.treeScale = 1.0f / d.cellSize;

    std::vector<dtTileBVNode> nodes;
    if ((d.bvTree || d.corrupt == Corruption::Tree) && polygonCount > 0)
    {
        std::vector<BoxItem> items;
        for (int i = 0; i < polygonCount; ++i)
        {
            BoxItem item = {};
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (int e = 0; e < 4; ++e)
            {
                const float* v = &vertices[polys[i].vertexIndices[e] * 3];
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
            }
            for (int k = 0; k < 3; ++k)
            {
                item.bmin[k] = Quantise(std::floor((lo[k] - header.boundsMin[k]) * header.treeScale));
                item.bmax[k] = Quantise(std::ceil((hi[k] - header.boundsMin[k]) * header.treeScale));
            }
            item.polygon = i;
            items.push_back(item);
        }
        Subdivide(items, 0, polygonCount, nodes);
    }
    header.treeNodeCount = static_cast<int32_t>(nodes.size());

    switch (d.corrupt)
    {
    case Corruption::None:
        break;
    case Corruption::Count:
        polys[0].vertexCount = 7;
        break;
    case Corruption::Index:
        polys[0].vertexIndices[0] = static_cast<uint16_t>(header.vertexCount);
        break;
    case Corruption::Neighbour:
        polys[0].adjacency[0] = static_cast<uint16_t>(polygonCount + 1);
        break;
    case Corruption::Detail:
        details[0].firstTriangle = static_cast<uint32_t>(header.detailTriangleCount);
        break;
    case Corruption::Tree:
        for (dtTileBVNode& node : nodes)
        {
            if (node.index >= 0)
            {
                node.index = polygonCount;
                break;
            }
        }
        break;
    case Corruption::Size:
        header.vertexCount += 1;
        break;
    }

    std::vector<uint8_t> blob;
    Append(blob, &header, 1);
    Append(blob, vertices.data(), vertices.size());
    Append(blob, polys.data(), polys.size());
    Append(blob, details.data(), details.size());
    Append(blob, detailVertices.data(), detailVertices.size());
    Append(blob, triangles.data(), triangles.size());
    Append(blob, nodes.data(), nodes.size());
    if (d.swap && d.corrupt != Corruption::Size)
    {
        dtNavMeshDataSwapEndian(blob.data(), static_cast<int>(blob.size()));
        dtNavMeshHeaderSwapEndian(blob.data(), static_cast<int>(blob.size()));
    }
    return blob;
}

bool ParseCorruption(const std::string& name, Corruption& out)
{
    static const std::pair<const char*, Corruption> kNames[] = {
        {"count", Corruption::Count},   {"index", Corruption::Index}, {"neighbour", Corruption::Neighbour},
        {"detail", Corruption::Detail}, {"tree", Corruption::Tree},   {"size", Corruption::Size},
    };
    for (const auto& entry : kNames)
    {
        if (name == entry.first)
        {
            out = entry.second;
            return true;
        }
    }
    return false;
}
} // namespace navmeshtiles
