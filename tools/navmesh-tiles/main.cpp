// navmesh-tiles OUT.bin --tile X,Y --grid 8x8 --tile-size 16 --cell 0.25 [--holes X,Y,...]
//   [--slope DY] [--detail-points N] [--bvtree] [--portals SIDES] [--swap]
//   [--corrupt count|index|neighbour|detail|tree|size] [--path X,Z X,Z]
//   [--asset --tiles WxH [--height-meshes N] [--heightmaps N] [--links N]
//    [--corrupt-height index|leaf|escape|nan]]
// Writes one tile blob; --path also loads it into a mesh and prints the straight path between
// the two points, one "x y z" line per corner. --asset writes a whole navigation data asset of
// such tiles in its stored form instead (--swap: all of it in the other byte order).
#include "tools/navmesh-tiles/AssetBuilder.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleManager.h"

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int Usage(const char* why)
{
    std::fprintf(stderr, "navmesh-tiles: %s\n", why);
    std::fprintf(stderr, "usage: navmesh-tiles OUT.bin --tile X,Y --grid WxH --tile-size S --cell C [--holes X,Y,...]\n"
                         "       [--slope DY] [--detail-points N] [--bvtree] [--portals SIDES] [--swap]\n"
                         "       [--corrupt count|index|neighbour|detail|tree|size] [--path X,Z X,Z]\n"
                         "       [--asset --tiles WxH [--height-meshes N] [--heightmaps N] [--links N]\n"
                         "        [--corrupt-height index|leaf|escape|nan]]\n");
    return 2;
}

bool ParseFloats(const char* text, char separator, std::vector<float>& out)
{
    out.clear();
    const char* p = text;
    while (*p != '\0')
    {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p)
            return false;
        out.push_back(v);
        p = end;
        if (*p == separator)
            ++p;
        else if (*p != '\0')
            return false;
    }
    return !out.empty();
}

void* AllocHook(int size)
{
    return std::malloc(static_cast<size_t>(size));
}
void* ReallocHook(void* p, int size)
{
    return std::realloc(p, static_cast<size_t>(size));
}
void FreeHook(void* p)
{
    std::free(p);
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* out = std::fopen(path, "wb");
    const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out != nullptr && std::fclose(out) != 0)
        return false;
    if (!written)
        std::fprintf(stderr, "navmesh-tiles: cannot write %s\n", path);
    return written;
}

void RegisterNavigationClasses()
{
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

int WriteAsset(const char* path, const navmeshtiles::AssetDescription& description)
{
    RegisterModule_AI();
    InitializeObjectModel(&RegisterNavigationClasses);
    auto* data =
        static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    data->SetName("NavMesh");
    if (!navmeshtiles::FillNavMeshData(description, *data))
        return Usage("the grid is too large for one tile");
    return WriteFile(path, navmeshtiles::WriteNavMeshData(*data, description.swap)) ? 0 : 1;
}

int PrintPath(const navmeshtiles::TileDescription& d, std::vector<uint8_t> blob, const float* from, const float* to)
{
    dtAllocSetCustom(AllocHook, FreeHook, AllocHook, FreeHook, ReallocHook);
    dtNavMesh* mesh = dtAllocNavMesh();
    const dtNavMeshParams params = {d.tileSize, 2.0f, 0.5f, 0.5f, d.cellSize};
    int result = 1;
    dtNavMeshQuery* query = nullptr;
    if (mesh != nullptr && !NavStatusFailed(mesh->init(params)) &&
        !NavStatusFailed(mesh->addTile(blob.data(), static_cast<int>(blob.size()), 0, 0, nullptr)) &&
        (query = dtAllocNavMeshQuery(mesh, 4096)) != nullptr)
    {
        dtQueryFilter filter;
        const float extents[3] = {1.0f, 4.0f, 1.0f};
        float start[3] = {from[0], navmeshtiles::GroundHeight(d, from[0]), from[1]};
        float end[3] = {to[0], navmeshtiles::GroundHeight(d, to[0]), to[1]};
        uint64_t startRef = 0, endRef = 0;
        query->findNearestPoly(start, extents, &filter, &startRef, nullptr);
        query->findNearestPoly(end, extents, &filter, &endRef, nullptr);
        NavStatus status = query->initSlicedFindPath(startRef, endRef, start, end, &filter);
        while (NavStatusInProgress(status))
            status = query->updateSlicedFindPath(1000, nullptr);
        int count = 0;
        std::vector<uint64_t> path(4096);
        query->finalizeSlicedFindPath(&count);
        status = query->getPath(path.data(), &count, static_cast<int>(path.size()));
        float points[256 * 3];
        int pointCount = 0;
        if (!NavStatusFailed(status) && !NavStatusFailed(query->findStraightPath(start, end, path.data(), count, points,
                                                                                 nullptr, nullptr, &pointCount, 256)))
        {
            for (int i = 0; i < pointCount; ++i)
                std::printf("%.3f %.3f %.3f\n", points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
            result = 0;
        }
        else
            std::fprintf(stderr, "navmesh-tiles: no path between the two points\n");
    }
    else
        std::fprintf(stderr, "navmesh-tiles: the tile does not load\n");
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no output file");
    navmeshtiles::AssetDescription asset;
    navmeshtiles::TileDescription& d = asset.tile;
    std::vector<float> values;
    bool withPath = false;
    bool withAsset = false;
    float from[2] = {}, to[2] = {};
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--bvtree")
            d.bvTree = true;
        else if (arg == "--swap")
            d.swap = asset.swap = true;
        else if (arg == "--asset")
            withAsset = true;
        else if (next == nullptr)
            return Usage(("missing value of " + arg).c_str());
        else if (arg == "--tile" && ParseFloats(next, ',', values) && values.size() == 2)
        {
            d.tileX = static_cast<int>(values[0]);
            d.tileY = static_cast<int>(values[1]);
            ++i;
        }
        else if (arg == "--grid" && ParseFloats(next, 'x', values) && values.size() == 2)
        {
            d.gridX = static_cast<int>(values[0]);
            d.gridZ = static_cast<int>(values[1]);
            ++i;
        }
        else if (arg == "--tiles" && ParseFloats(next, 'x', values) && values.size() == 2 && values[0] >= 1 &&
                 values[1] >= 1)
        {
            asset.tilesX = static_cast<int>(values[0]);
            asset.tilesZ = static_cast<int>(values[1]);
            ++i;
        }
        else if (arg == "--height-meshes" && ParseFloats(next, ',', values) && values.size() == 1)
            asset.heightMeshes = static_cast<int>(values[0]), ++i;
        else if (arg == "--heightmaps" && ParseFloats(next, ',', values) && values.size() == 1)
            asset.heightmaps = static_cast<int>(values[0]), ++i;
        else if (arg == "--links" && ParseFloats(next, ',', values) && values.size() == 1)
            asset.links = static_cast<int>(values[0]), ++i;
        else if (arg == "--corrupt-height")
        {
            if (!navmeshtiles::ParseHeightMeshCorruption(next, asset.corruptHeight))
                return Usage("unknown --corrupt-height kind");
            ++i;
        }
        else if (arg == "--tile-size" && ParseFloats(next, ',', values) && values.size() == 1 && values[0] > 0.0f)
            d.tileSize = values[0], ++i;
        else if (arg == "--cell" && ParseFloats(next, ',', values) && values.size() == 1 && values[0] > 0.0f)
            d.cellSize = values[0], ++i;
        else if (arg == "--slope" && ParseFloats(next, ',', values) && values.size() == 1)
            d.slope = values[0], ++i;
        else if (arg == "--detail-points" && ParseFloats(next, ',', values) && values.size() == 1)
            d.detailPoints = static_cast<int>(values[0]), ++i;
        else if (arg == "--holes" && ParseFloats(next, ',', values) && values.size() % 2 == 0)
        {
            for (size_t k = 0; k < values.size(); k += 2)
                d.holes.emplace_back(static_cast<int>(values[k]), static_cast<int>(values[k + 1]));
            ++i;
        }
        else if (arg == "--portals" && ParseFloats(next, ',', values))
        {
            d.portalSides = 0;
            for (float side : values)
            {
                if (side != 0 && side != 2 && side != 4 && side != 6)
                    return Usage("portal sides are 0, 2, 4 and 6");
                d.portalSides = static_cast<uint8_t>(d.portalSides | (1 << static_cast<int>(side)));
            }
            ++i;
        }
        else if (arg == "--corrupt")
        {
            if (!navmeshtiles::ParseCorruption(next, d.corrupt))
                return Usage("unknown --corrupt kind");
            ++i;
        }
        else if (arg == "--path" && i + 2 < argc)
        {
            std::vector<float> b;
            if (!ParseFloats(argv[i + 1], ',', values) || values.size() != 2 || !ParseFloats(argv[i + 2], ',', b) ||
                b.size() != 2)
                return Usage("--path takes X,Z X,Z");
            from[0] = values[0], from[1] = values[1], to[0] = b[0], to[1] = b[1];
            withPath = true;
            i += 2;
        }
        else
            return Usage(("bad argument " + arg).c_str());
    }
    if (withAsset)
        return WriteAsset(argv[1], asset);
    const std::vector<uint8_t> blob = navmeshtiles::BuildTileBlob(d);
    if (blob.empty())
        return Usage("the grid is too large for one tile");
    if (!WriteFile(argv[1], blob))
        return 1;
    if (withPath)
        return PrintPath(d, blob, from, to);
    return 0;
}
