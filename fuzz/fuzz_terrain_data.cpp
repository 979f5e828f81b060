// Terrain assets arrive in scene files and bundles: any bytes are read as a terrain asset
// (streamed, byte-swapped, or checked against the class's own tree, optionally as version 1),
// then loaded as after a file read. Grid sides, level counts, sample and patch arrays, scales and
// the detail and tree records are outside input. What loads must be a grid the queries can read
// (sides of 16 * 2^L + 1, L in 1..11, every array of its grid's length); a user with a terrain
// component hears the load, then heights, normals, bounds and a small edit run over the grid and
// the asset is written back. The splat layers are read too: their resolutions, layer and alphamap
// lists and tile sizes reach the base-map generation. The detail map loads as a grid its calls can
// walk (N^2 patches, every count array layers * S^2 long); its prototypes are given a texture so
// the refresh packs the atlas, and every mode's mesh of the first patches stays within the vertex
// cap; a layer read and write over the map (or its corner) follows.
// With bit 3 of the selector the bytes are a tree component instead, whose wind-asset reference
// may name a missing object or one of another class; its object's renderer then asks it for wind.
// With bit 4 they are a terrain component (as version 1 with bit 2, version 2 with bit 5): its
// distances, pixel error, material type, template and lightmap indices are outside input. It
// wakes as after a load, over whatever asset its reference names and then over a valid one; its
// box, base map and flush follow.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 a tree, bit 4 a terrain
// component, bit 5 version 2), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace TerrainDataFuzz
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

void CheckDetailMap(const DetailDatabase& details)
{
    const int n = details.GetPatchCount(), samples = details.GetResolutionPerPatch();
    RequireGrid(n >= 0 && n <= 4096 && samples >= 8 && samples <= 1000);
    RequireGrid(details.GetPatches().size() == size_t(n) * size_t(n));
    for (const DetailPatch& patch : details.GetPatches())
    {
        RequireGrid(patch.numberOfObjects.size() == patch.layerIndices.size() * size_t(samples) * size_t(samples));
        for (uint8_t index : patch.layerIndices)
            RequireGrid(index < details.GetDetailPrototypes().size());
    }
}

void ExerciseDetails(TerrainData& asset, Texture2D& grass, const uint8_t* data, size_t size)
{
    DetailDatabase& details = asset.GetDetailDatabase();
    CheckDetailMap(details);
    // Prototypes whose objects do not resolve here draw as grass of one texture.
    for (DetailPrototype& p : details.GetDetailPrototypes())
        if (static_cast<Texture2D*>(p.prototypeTexture) == nullptr)
            p.prototypeTexture = &grass;
    details.RefreshPrototypes();
    details.ValidateDetails();
    const int n = details.GetPatchCount(), samples = details.GetResolutionPerPatch();
    const float density = size > 2 ? float(data[2]) / 200.0f : 1.0f;
    const Vector3f terrainSize = asset.GetHeightmap().GetSize();
    for (int y = 0; y < std::min(n, 3); ++y)
        for (int x = 0; x < std::min(n, 3); ++x)
            for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
                if (Mesh* mesh = details.BuildMesh(x, y, terrainSize, mode, density))
                {
                    RequireGrid(mesh->GetVertexCount() <= uint32_t(DetailDatabase::kMaxPatchVertices));
                    DestroySingleObject(mesh);
                }
    if (n <= 0)
        return;
    // The whole map when it is small, else its corner; one layer from the input.
    const int side = int(std::min<int64_t>(int64_t(n) * samples, 256));
    const int layer = size > 3 ? int(data[3] % 4) - 1 : 0;
    std::vector<int> counts(size_t(side) * size_t(side), 7);
    details.GetLayer(0, 0, side, side, layer, counts.data(), counts.size());
    for (size_t i = 0; i < counts.size(); i += 3)
        counts[i] = int(i % 300) - 20;
    details.SetLayer(0, 0, side, side, layer, counts.data(), counts.size());
    details.SetLayer(side / 2, -side / 2, side, side, layer, counts.data(), counts.size());
    CheckDetailMap(details);
}

// Normalized positions from the input's first bytes, with the edges and points past them.
float Position(const uint8_t* data, size_t size, size_t i)
{
    const float fixed[] = {0.0f, 1.0f, 0.5f, -0.25f, 1.5f, 0.999f};
    if (i < sizeof(fixed) / sizeof(fixed[0]))
        return fixed[i];
    return size > i ? float(data[i]) / 200.0f : 0.37f;
}
// A tree read from the bytes on an object of its own with a mesh renderer, asked for wind twice
// (once as a legacy tree when its reference does not resolve to a wind asset).
void ExerciseTree(const dynamic_array<uint8_t>& bytes, int read, bool versionOne)
{
    Orvane::GameObject& go = CreateGameObject("tree", "Transform", "MeshRenderer", "Tree", nullptr);
    Tree& tree = *go.QueryComponent<Tree>();
    FuzzObjectReads::Read(tree, bytes, read, versionOne);
    tree.SetGameObjectInternal(&go);
    tree.AwakeFromLoad(kDidLoadFromDisk);
    tree.OnWillRenderObject();
    tree.OnWillRenderObject();
    (void)tree.HasSpeedTreeWind();
    FuzzObjectReads::WriteBack(tree);
    DestroyObjectHighLevel(&go);
}

void ExerciseTerrainComponent(const dynamic_array<uint8_t>& bytes, int read, int storedVersion)
{
    Orvane::GameObject& go = CreateGameObject("component", "Transform", "Terrain", nullptr);
    Terrain& terrain = *go.QueryComponent<Terrain>();
    if (read >= 2)
        FuzzObjectReads::SafeRead(terrain, bytes, read == 3, storedVersion);
    else
        FuzzObjectReads::Read(terrain, bytes, read, false);
    terrain.SetGameObjectInternal(&go);
    terrain.AwakeFromLoad(kDidLoadFromDisk);
    // Stored lightmap indices are 16 bits whatever the bytes held; setting one past them clamps.
    terrain.SetLightmapIndex(70000, 0);
    terrain.SetDetailObjectDensity(std::numeric_limits<float>::quiet_NaN());
    auto* asset =
        static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int pass = 0; pass < 2; ++pass)
    {
        if (TerrainData* data = terrain.GetTerrainData())
            data->GetSplatDatabase().RecalculateBasemap(false);
        const AABB box = terrain.GetWorldAABB();
        volatile float keep = box.GetCenter().x + box.GetExtent().y;
        (void)keep;
        terrain.OnTerrainChanged(TerrainData::kChangedHeightmap | TerrainData::kChangedTreeInstances);
        terrain.FlushDirty();
        terrain.SetTerrainData(asset);
    }
    FuzzObjectReads::WriteBack(terrain);
    DestroyObjectHighLevel(&go);
    DestroySingleObject(asset);
}
} // namespace TerrainDataFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TerrainDataFuzz;
    static Orvane::GameObject* user = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        return &CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    }();
    static Texture2D* grass = []
    {
        auto* t = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        t->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        return t;
    }();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    if ((data[0] & 8) != 0)
    {
        ExerciseTree(bytes, data[0] & 3, (data[0] & 4) != 0);
        return 0;
    }
    if ((data[0] & 16) != 0)
    {
        ExerciseTerrainComponent(bytes, data[0] & 3, (data[0] & 4) != 0 ? 1 : (data[0] & 32) != 0 ? 2 : 0);
        return 0;
    }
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
    // refused, and the terrain manager's dirty check and the terrain's flush follow the load's
    // regeneration over whatever layers were read. The load made the base map already: a second
    // regeneration here doubled the cost of the largest map (2048^2 texels per layer, seconds in
    // this build) and reached no code the load's did not.
    SplatDatabase& splat = asset->GetSplatDatabase();
    RequireGrid(splat.GetAlphamapResolution() >= 16 && splat.GetAlphamapResolution() <= 2048);
    RequireGrid(splat.GetBaseMapResolution() >= 16 && splat.GetBaseMapResolution() <= 2048);
    float weights[16] = {};
    RequireGrid(!splat.GetAlphamaps(splat.GetAlphamapResolution() - 1, 0, 2, 2, weights, 16));
    splat.RecalculateBasemapIfDirty();
    user->QueryComponent<Terrain>()->OnTerrainChanged(TerrainData::kChangedHeightmap);
    user->QueryComponent<Terrain>()->FlushDirty();
    ExerciseDetails(*asset, *grass, data, size);
    volatile float keep = sink;
    (void)keep;

    FuzzObjectReads::WriteBack(*asset);
    // The alphamaps the load made for missing slots are objects of their own, which a scene's
    // unload would free: here they are freed with the asset, or every input's maps (up to 22 MB
    // each at 2048^2) stayed for the rest of the run. The grass texture is the only object of an
    // earlier input a reference can name.
    std::vector<Texture2D*> alphamaps;
    for (const PPtr<Texture2D>& reference : splat.GetAlphaTextures())
    {
        Texture2D* texture = reference;
        if (texture != nullptr && texture != grass &&
            std::find(alphamaps.begin(), alphamaps.end(), texture) == alphamaps.end())
            alphamaps.push_back(texture);
    }
    DestroySingleObject(asset);
    for (Texture2D* texture : alphamaps)
        DestroySingleObject(texture);
    return 0;
}
