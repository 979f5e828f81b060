// Carving reads a tile blob and obstacle shapes that come from outside (baked tiles, scenes,
// scripts): a tile from the builder (valid, with detail meshes and a tree, sloped with holes,
// corrupt in each of its ways, in the other byte order, or the input's own trailing bytes) is
// carved by up to eight shapes decoded from the input (shape byte, centre, extents, three axes,
// bounds; NaN, infinite, huge and degenerate values all reach it), and a blob it writes must be
// one the mesh accepts.
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshSwapEndian.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshTestAlloc.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "fuzz/FuzzRequire.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace NavmeshCarveFuzz
{
using FuzzRequire::Require;

constexpr size_t kCarveFuzzShapeBytes = 1 + 21 * 4;

std::vector<uint8_t> CarveFuzzTile(uint8_t selector, const uint8_t* rest, size_t restSize)
{
    navmeshtiles::TileDescription d;
    d.gridX = d.gridZ = 4;
    switch (selector % 12)
    {
    case 0:
        break;
    case 1:
        d.detailPoints = 2;
        d.bvTree = true;
        break;
    case 2:
        d.slope = 0.1f;
        d.holes = {{1, 1}, {2, 2}};
        d.detailPoints = 1;
        d.area = 5;
        break;
    case 3:
        d.corrupt = navmeshtiles::Corruption::Count;
        break;
    case 4:
        d.corrupt = navmeshtiles::Corruption::Index;
        break;
    case 5:
        d.corrupt = navmeshtiles::Corruption::Neighbour;
        break;
    case 6:
        d.corrupt = navmeshtiles::Corruption::Detail;
        break;
    case 7:
        d.corrupt = navmeshtiles::Corruption::Tree;
        break;
    case 8:
        d.corrupt = navmeshtiles::Corruption::Size;
        break;
    case 9:
        d.swap = true;
        d.detailPoints = 1;
        d.bvTree = true;
        break;
    case 10:
        d.gridX = 1;
        d.gridZ = 1;
        break;
    default:
        return std::vector<uint8_t>(rest, rest + restSize);
    }
    return navmeshtiles::BuildTileBlob(d);
}
} // namespace NavmeshCarveFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NavmeshCarveFuzz;
    if (size < 2)
        return 0;
    NavMeshTestAlloc::Install();
    const uint8_t selector = data[0];
    const unsigned count = data[1] % 9u;
    size_t offset = 2;
    std::vector<NavMeshCarveData> carves(count);
    for (NavMeshCarveData& carve : carves)
    {
        uint8_t bytes[kCarveFuzzShapeBytes] = {};
        const size_t take = offset < size ? std::min(kCarveFuzzShapeBytes, size - offset) : 0;
        std::memcpy(bytes, data + offset, take);
        offset += take;
        float f[21];
        std::memcpy(f, bytes + 1, sizeof(f));
        carve.shape = bytes[0] % 3;
        carve.center = Vector3f(f[0], f[1], f[2]);
        carve.extents = Vector3f(f[3], f[4], f[5]);
        carve.xAxis = Vector3f(f[6], f[7], f[8]);
        carve.yAxis = Vector3f(f[9], f[10], f[11]);
        carve.zAxis = Vector3f(f[12], f[13], f[14]);
        carve.bounds = MinMaxAABB(Vector3f(f[15], f[16], f[17]), Vector3f(f[18], f[19], f[20]));
    }
    std::vector<uint8_t> blob = CarveFuzzTile(selector, data + std::min(offset, size), size - std::min(offset, size));
    blob.shrink_to_fit();
    const int blobSize = static_cast<int>(blob.size());
    if (blobSize >= 8)
    {
        uint32_t magic;
        std::memcpy(&magic, blob.data(), 4);
        if (magic != kNavMeshMagic && dtNavMeshHeaderSwapEndian(blob.data(), blobSize))
            dtNavMeshDataSwapEndian(blob.data(), blobSize);
    }

    uint8_t* out = nullptr;
    int outSize = -1;
    const int result = CarveNavMeshTile(&out, &outSize, blob.empty() ? nullptr : blob.data(), blobSize, count,
                                        carves.data(), 2.0f, 0.5f, 16.0f);
    Require(result >= 0 && result <= 2);
    Require((out == nullptr) == (outSize == 0));
    Require(result == 0 || out == nullptr);
    if (out != nullptr)
    {
        dtNavMesh* mesh = dtAllocNavMesh();
        const dtNavMeshParams params = {16.0f, 2.0f, 0.5f, 0.5f, 0.25f};
        Require(mesh != nullptr && !NavStatusFailed(mesh->init(params)));
        // The mesh takes the blob and frees it with the tile.
        Require(!NavStatusFailed(mesh->addTile(out, outSize, kNavTileOwnsBlob, 0, nullptr)));
        dtFreeNavMesh(mesh);
    }
    NavMeshTestAlloc::Uninstall();
    return 0;
}
