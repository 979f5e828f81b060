#pragma once
// DetailDatabase: the grass and small-mesh layers of a terrain asset: a square grid of patches
// with per-sample instance counts, the detail prototypes the layers use and the waving-grass
// settings, the prototypes' geometry prepared for mesh generation and the texture atlas one
// material draws them all with. Its record also carries the tree store's fields.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class TerrainData;
class TreeDatabase;
class Texture2D;
namespace Orvane
{
class GameObject;
}

struct DetailPatch
{
    DECLARE_SERIALIZE_NO_PPTR(DetailPatch)
    AABB bounds;
    // Counts of this patch changed since the last notification; not stored.
    bool dirty = false;
    // Entry k: the prototype index of local layer k.
    dynamic_array<uint8_t> layerIndices = dynamic_array<uint8_t>(kMemTerrain);
    // (local layers) x samples^2 counts.
    dynamic_array<uint8_t> numberOfObjects = dynamic_array<uint8_t>(kMemTerrain);
};

enum DetailRenderMode
{
    kDetailBillboard = 0, // WavingBillboard
    kDetailMeshLit = 1,   // VertexLitMesh
    kDetailMeshGrass = 2, // WavingMesh
    kDetailRenderModeCount
};

struct DetailPrototype
{
    DECLARE_SERIALIZE(DetailPrototype)
    PPtr<Orvane::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    // Geometry prepared by the prototype refresh for mesh generation; not stored. An empty vertex
    // array means the prototype contributes nothing.
    dynamic_array<Vector3f> vertices = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector3f> normals = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector2f> uvs = dynamic_array<Vector2f>(kMemTerrain);
    dynamic_array<ColorRGBA32> colors = dynamic_array<ColorRGBA32>(kMemTerrain);
    dynamic_array<uint16_t> triangles = dynamic_array<uint16_t>(kMemTerrain);
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData& owner, TreeDatabase& trees) : m_TerrainData(owner), m_TreeDatabase(trees) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    TerrainData& GetTerrainData() const { return m_TerrainData; }

    // ---- The detail map ----
    // N = detail resolution / resolution per patch (0..10000), S = resolution per patch (8..1000);
    // every count is discarded. A resolution per patch <= 0 gives an empty map; a map of more than
    // 4096 x 4096 patches is refused (logged, nothing changes).
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    // The distinct prototype indices used by patches overlapping the rectangle, ascending, into
    // out when given (it must hold the prototype count); returns their number.
    int GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const;
    // Counts of one prototype inside the rectangle, out[(y - yBase) * totalWidth + (x - xBase)];
    // samples outside the map or in patches without the layer keep what the caller put there.
    // Negative sizes or a buffer shorter than width * height are refused with an error.
    bool GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int layer, int* out, size_t outCount) const;
    // The inverse; values are clamped to 0..255. Users hear flag 16 once, then every patch's
    // changed flag is cleared.
    bool SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int layer, const int* in, size_t inCount);
    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;
    void ResetDirtyDetails();

    // ---- Prototypes ----
    void SetDetailPrototypes(const dynamic_array<DetailPrototype>& prototypes);
    void RemoveDetailPrototype(int index);
    // Drops local layers naming a prototype that does not exist, one error per index.
    void ValidateDetails();
    // Checks a store read from a file before anyone reads it: a patch array that is not N^2 long
    // or count arrays that are not layers * S^2 reset the map empty; N and S are clamped.
    void ValidateLoadedMap();
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    // Prepares every prototype's geometry (its mesh, or the grass quad), packs their textures into
    // the atlas (or takes the loading thread's packing) with the uvs moved into it, and clears the
    // dirty flag.
    void RefreshPrototypes();
    void UpdateDetailPrototypesIfDirty()
    {
        if (m_PrototypesDirty)
            RefreshPrototypes();
    }
    // One prototype's geometry; false (with the prototype emptied) and the reason when it cannot
    // be used. texture receives what the prototype adds to the atlas, null for nothing.
    static bool RefreshPrototypesStep1(DetailPrototype& prototype, Texture2D*& texture, std::string& reason);
    static void CleanupPrototype(DetailPrototype& prototype);
    // Every prepared uv of prototype i into rects[i].
    void RelocateProtoUVFromRects(const Rectf* rects, size_t count);

    // ---- Patch meshes ----
    // One patch's instances of every prototype drawn in the render mode, or null when there are
    // none. The caller owns the mesh. density is clamped to 0..1.
    Mesh* BuildMesh(int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density);
    // Upper bounds of the vertices and indices BuildMesh writes, for a density in 0..1; warns once
    // per layer that would pass the vertex cap of one patch mesh.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                       int& indexCount) const;
    void GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density,
                      int vertexCount, int indexCount);
    // 8 x 8 ordered-dither thresholds 1..64, at (column & 7) * 8 + (row & 7).
    static const float kDitherTable[64];
    static constexpr int kMaxPatchVertices = 65000;

    // ---- Loading ----
    // Loading thread: packs the preload textures into an atlas without instance ID or upload,
    // through the thread-safe lookup only; nothing when an entry is missing or the list does not
    // match the prototypes.
    void AwakeFromLoadThreaded();
    void MainThreadCleanup();
    // The atlas, once it is a registered object (never the loading thread's unfinished one).
    Texture2D* GetAtlasTexture() const;
    bool HasPreloadAtlasRects() const { return m_PreloadAtlasRects != nullptr; }
    // Patch meshes index the prepared vertices with 16 bits; larger prototypes are refused.
    static constexpr size_t kMaxPrototypeVertices = 65000;

    int GetPatchCount() const { return m_PatchCount; }
    int GetResolutionPerPatch() const { return m_PatchSamples; }
    // Counts the times the map was laid out anew (SetDetailResolution): patch meshes built for an
    // earlier layout belong to patches that are gone.
    uint32_t GetMapGeneration() const { return m_MapGeneration; }
    const dynamic_array<DetailPatch>& GetPatches() const { return m_Patches; }
    // Tests only: a stored map as a damaged file may hold it, with no checks.
    dynamic_array<DetailPatch>& GetPatchesForTests() { return m_Patches; }
    void SetMapForTests(int patchCount, int patchSamples)
    {
        m_PatchCount = patchCount;
        m_PatchSamples = patchSamples;
    }
    dynamic_array<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const dynamic_array<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    const dynamic_array<Vector3f>& GetRandomRotations() const { return m_RandomRotations; }
    const dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() const { return m_PreloadTextureAtlasData; }
    dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }

    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;

    DECLARE_SERIALIZE(DetailDatabase)

private:
    struct PatchRange
    {
        int firstX, lastX, firstY, lastY;
    };
    PatchRange PatchesOf(int xBase, int yBase, int totalWidth, int totalHeight) const;
    bool CheckBuffer(int totalWidth, int totalHeight, size_t count, const char* call) const;
    static int AddLayerIndex(int prototype, DetailPatch& patch, int samples);
    static void RemoveLocalLayerIndex(int local, DetailPatch& patch, int samples);
    // Packs the textures (one per prototype, nulls allowed) into the atlas: rects get one
    // normalised rectangle each, (0, 0, 0, 0) for none or when they do not fit.
    void CreateTextureAtlas(Texture2D* const* textures, Rectf* rects, size_t count, bool upload);
    void GenerateTextureAtlasThreaded();

    bool m_PrototypesDirty = true;
    TerrainData& m_TerrainData;
    TreeDatabase& m_TreeDatabase;
    dynamic_array<DetailPatch> m_Patches = dynamic_array<DetailPatch>(kMemTerrain);
    dynamic_array<DetailPrototype> m_DetailPrototypes = dynamic_array<DetailPrototype>(kMemTerrain);
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    uint32_t m_MapGeneration = 0;
    dynamic_array<Vector3f> m_RandomRotations = dynamic_array<Vector3f>(kMemTerrain);
    // Owned; made with an instance ID on the main thread, without one on the loading thread.
    Texture2D* m_AtlasTexture = nullptr;
    int m_AtlasTextureID = 0;
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData = dynamic_array<PPtr<Texture2D>>(kMemTerrain);
    // The loading thread's rectangles, one per prototype, taken once by the main-thread refresh.
    std::unique_ptr<std::vector<Rectf>> m_PreloadAtlasRects;
    // Reseeded per sample by the mesh generation.
    Rand m_Random{0};
};

// Instance colour over the prototype's: channel = prototype * (instance + 1) >> 8, so white keeps
// the instance colour and a dark or transparent prototype edge stays so.
void CopyColor(const ColorRGBA32* prototypeColors, ColorRGBA32* out, ColorRGBA32 instance, size_t first, size_t count);
