// Terrain assets arrive in scene files and bundles: any bytes are read as a terrain asset
// (streamed, byte-swapped, or checked against the class's own tree, optionally as version 1),
// then loaded as after a file read. Grid sides, level counts, sample and patch arrays, scales and
// the detail and tree records are outside input. What loads must be a grid the queries can read
// (sides of 16 * 2^L + 1, L in 1..11, every array of its grid's length); a user with a terrain
// component hears the load, then heights, normals, bounds and a small edit run over the grid and
// the asset is written back. The splat layers are read too: their resolutions, layer and alphamap
// lists and tile sizes reach the base-map generation.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the asset's data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
void RequireGrid(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckLoadedGrid(const Heightmap& map)
{
    const int levels = map.GetLevels();
    RequireGrid(levels >= 1 && levels <= Heightmap::kMaxLevels);
    RequireGrid(map.GetWidth() == 16 * (1 << levels) + 1 && map.GetHeightResolution() == map.GetWidth());
    RequireGrid(map.GetHeightSamples().size() == size_t(map.GetWidth()) * size_t(map.GetWidth()));
    RequireGrid(map.GetPrecomputedErrors().size() == size_t(map.GetPatchCount()));
    RequireGrid(map.GetMinMaxPatchHeights().size() == 2 * size_t(map.GetPatchCount()));
}

// Normalized positions from the input's first bytes, with the edges and points past them.
float Position(const uint8_t* data, size_t size, size_t i)
{
    const float fixed[] = {0.0f, 1.0f, 0.5f, -0.25f, 1.5f, 0.999f};
    if (i < sizeof(fixed) / sizeof(fixed[0]))
        return fixed[i];
    return size > i ? float(data[i]) / 200.0f : 0.37f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Orvane::GameObject* user = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        return &CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    }();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* asset =
        static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    user->QueryComponent<Terrain>()->SetTerrainData(asset);
    asset->AddUser(user);
    FuzzObjectReads::Read(*asset, bytes, data[0] & 3, (data[0] & 4) != 0);
    asset->AwakeFromLoad(kDidLoadFromDisk);

    Heightmap& map = asset->GetHeightmap();
    CheckLoadedGrid(map);
    float sink = 0.0f;
    for (size_t i = 0; i + 1 < 16; i += 2)
    {
        const float u = Position(data, size, i), v = Position(data, size, i + 1);
        sink += map.GetInterpolatedHeight(u, v) + map.GetSteepness(u, v) + map.GetInterpolatedNormal(v, u).y;
    }
    const int last = map.GetWidth() - 1;
    sink += map.GetHeight(-1, last + 1) + map.GetHeight(last, 0);
    sink += map.GetBounds().GetExtent().y + map.GetBounds(1, 0, 0).GetCenter().x;
    sink += map.GetMaximumHeightError(0, 0, map.GetLevels());
    float block[9];
    map.GetHeights(last - 2, last - 2, 3, 3, block, 9);
    sink += block[4];
    map.SetHeights(last - 2, 0, 3, 3, block, 9, true);
    dynamic_array<int> recomputed(kMemTempAlloc);
    map.RecomputeInvalidPatches(recomputed);
    RequireGrid(!recomputed.empty());
    // The painted layers: stored resolutions come back clamped, a block read past the alphamap is
    // refused, a regeneration and the terrain's flush run over whatever layers were read.
    SplatDatabase& splat = asset->GetSplatDatabase();
    RequireGrid(splat.GetAlphamapResolution() >= 16 && splat.GetAlphamapResolution() <= 2048);
    RequireGrid(splat.GetBaseMapResolution() >= 16 && splat.GetBaseMapResolution() <= 2048);
    float weights[16] = {};
    RequireGrid(!splat.GetAlphamaps(splat.GetAlphamapResolution() - 1, 0, 2, 2, weights, 16));
    splat.RecalculateBasemap(false);
    user->QueryComponent<Terrain>()->OnTerrainChanged(TerrainData::kChangedHeightmap);
    user->QueryComponent<Terrain>()->FlushDirty();
    volatile float keep = sink;
    (void)keep;

    FuzzObjectReads::WriteBack(*asset);
    DestroySingleObject(asset);
    return 0;
}
