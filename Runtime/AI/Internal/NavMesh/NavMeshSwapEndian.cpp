/*
 * Converts a navigation tile blob in place between the two byte orders, with the header and the
 * arrays behind it handled by separate calls. The data pass takes its record counts from the
 * header, so it has to run while the header is native. It walks the arrays in blob order with one
 * advancing pointer, and starts swapping only after the counts match the blob's size.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshSwapEndian.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshTile.h"

#include <algorithm>
#include <cstring>

namespace
{
void Swap2(uint8_t* p)
{
    std::swap(p[0], p[1]);
}

void Swap4(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// memcpy lets p have any alignment.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int32_t ReadI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Advances the caller's p past the swapped values, leaving it at the next array.
void SwapEach4(uint8_t*& p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, p += 4)
        Swap4(p);
}
} // namespace

bool dtNavMeshHeaderSwapEndian(uint8_t* blob, int blobSize)
{
    // The cast keeps the comparison signed, so a negative blobSize is rejected rather than
    // converted to a huge unsigned value.
    if (blob == nullptr || blobSize < static_cast<int>(sizeof(dtMeshHeader)))
        return false;
    const uint32_t magic = ReadU32(blob);
    const uint32_t version = ReadU32(blob + 4);
    const bool native = magic == kNavMeshMagic && version == kNavMeshVersion;
    const bool swapped = magic == 0x56414E44u && version == 0x10000000u;
    if (!native && !swapped)
        return false;
    for (int i = 0; i < 18; ++i)
        Swap4(blob + i * 4);
    return true;
}

bool dtNavMeshDataSwapEndian(uint8_t* blob, int blobSize)
{
    if (blob == nullptr || blobSize < static_cast<int>(sizeof(dtMeshHeader)))
        return false;
    if (ReadU32(blob) != kNavMeshMagic || ReadU32(blob + 4) != kNavMeshVersion)
        return false;
    int64_t counts[6];
    for (int i = 0; i < 6; ++i)
    {
        counts[i] = ReadI32(blob + 20 + i * 4); // polygons, vertices, detail records, vertices, triangles, nodes
        if (counts[i] < 0)
            return false;
    }
    const int64_t polygons = counts[0], vertices = counts[1], details = counts[2], detailVertices = counts[3],
                  triangles = counts[4], nodes = counts[5];
    // In 64 bits these sums can't overflow. One polygon, 4 vertices, 1 detail record, 2 triangles
    // and 1 node give 72 + 48 + 32 + 12 + 16 + 16 = 196.
    const int64_t size = static_cast<int64_t>(sizeof(dtMeshHeader)) + 12 * vertices + 32 * polygons + 12 * details +
                         12 * detailVertices + 8 * triangles + 16 * nodes;
    if (size != blobSize)
        return false;

    uint8_t* p = blob + sizeof(dtMeshHeader);
    SwapEach4(p, 3 * vertices);
    for (int64_t i = 0; i < polygons; ++i, p += sizeof(dtPoly))
    {
        // Six vertex indices and six adjacency entries; after flags come only single bytes, which
        // have no order.
        for (int k = 0; k < 12; ++k)
            Swap2(p + k * 2);
        Swap4(p + 24);
    }
    for (int64_t i = 0; i < details; ++i, p += sizeof(dtDetailMesh))
    {
        Swap4(p);
        Swap4(p + 4);
        Swap2(p + 8);
        Swap2(p + 10);
    }
    SwapEach4(p, 3 * detailVertices);
    for (int64_t i = 0; i < triangles; ++i, p += sizeof(dtDetailTriangle))
    {
        for (int k = 0; k < 4; ++k)
            Swap2(p + k * 2);
    }
    for (int64_t i = 0; i < nodes; ++i, p += sizeof(dtTileBVNode))
    {
        for (int k = 0; k < 6; ++k)
            Swap2(p + k * 2);
        Swap4(p + 12);
    }
    return true;
}
