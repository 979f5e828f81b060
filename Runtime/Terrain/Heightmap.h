#pragma once
// Heightmap: the height grid of one terrain asset. A square grid of 16 * 2^L + 1 samples per side
// holds 16-bit heights (32766 is the full height); every patch of the level-of-detail quadtree
// keeps the largest error of its coarse 17 x 17 grid and its lowest and highest grid height, so
// the renderer can choose levels and cull without touching the samples.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace physx
{
class PxHeightField;
struct PxHeightFieldDesc;
} // namespace physx
class Collider;
class TerrainData;
class TerrainRenderer;
struct Vector2f;
template<class T>
class StrideIterator;

// Level 0 is the finest: 2^L x 2^L patches of 16 x 16 cells. All patches of finer levels come
// before those of a coarser one, x running fastest inside a level.
inline int GetPatchIndex(int x, int y, int level, int levels)
{
    int index = 0;
    for (int k = levels - level + 1; k <= levels; ++k)
        index += 1 << (2 * k);
    return index + x + y * (1 << (levels - level));
}

class Heightmap
{
public:
    static constexpr int kFullHeight = 32766;
    static constexpr int kPatchSamples = 17;
    static constexpr int kMaxLevels = 11;

    explicit Heightmap(TerrainData* owner);
    // Unlinks the colliders still listed and releases the height field.
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    DECLARE_SERIALIZE_NO_PPTR(Heightmap)
    // Checks a grid read from a file: sides of 16 * 2^L + 1 samples with L in 1..11, the sample
    // count of the grid and a finite positive scale, else the asset is shown as the flat 33 x 33
    // grid (logged; the file is not touched). Patch arrays of the wrong length only are recomputed.
    void ValidateLoadedGrid();

    // Reading.
    float GetHeight(int x, int y) const;
    // out[j * width + i] = sample (xBase + i, yBase + j) / full height. Refuses (logs, writes
    // nothing) a block outside the grid or an output shorter than width * height.
    bool GetHeights(int xBase, int yBase, int width, int height, float* out, size_t outCount) const;
    // Inline for positions whose corners lie in the grid, nearly every call; the borders and the
    // clamping of bad positions out of line. The comparisons fail for NaN.
    float GetInterpolatedHeight(float x, float y) const
    {
        const float fx = x * float(m_Width - 1), fy = y * float(m_Height - 1);
        if (fx > -1.0f && fy > -1.0f && fx < float(m_Width - 1) && fy < float(m_Height - 1))
            return InterpolatedHeightInside(fx, fy);
        return InterpolatedHeightClamped(x, y);
    }
    Vector3f GetInterpolatedNormal(float x, float y) const;
    // GetInterpolatedNormal for many nearby points (one detail patch's instances), bit for bit:
    // the four grid corners' Sobel normals, most of its cost, are kept while they stay in use.
    // The grid must not change while a cache is alive.
    class NormalCache
    {
    public:
        explicit NormalCache(const Heightmap& map) : m_Map(map) {}
        Vector3f GetInterpolatedNormal(float x, float y);
        // GetInterpolatedNormal for up to four points at once, the same bits: the blends and the
        // normalisations go four lanes at a time, which hides their roots and divisions.
        void GetInterpolatedNormals(const float* x, const float* y, int count, Vector3f* out);

    private:
        // The corner's normal as x, y, z, 0, from its slot (computed there first if missing).
        const float* CornerNormal(int i, int j, const Vector3f& scale);
        struct Slot
        {
            // Whole, so the blends load a corner in one piece.
            alignas(16) float normal[4] = {};
            // Corners may lie one past the grid (-1 included): the sentinel is none of them.
            int x = INT_MIN, y = INT_MIN;
        };
        const Heightmap& m_Map;
        // 32 columns by 16 rows of corners: a patch's 17 columns never share a slot, and its
        // first and last rows, which do, are not in use together.
        Slot m_Slots[512];
        // The corners (00, 10, 01, 11) of the cell the last batch ended in: a patch's instances
        // come a few to a cell. They sit in four different slots, which stay until the next cell or
        // a single point's corners, which may take them (it forgets the cell).
        int m_CellX = INT_MIN, m_CellY = INT_MIN;
        const float* m_CellCorners[4] = {};
    };
    float GetSteepness(float x, float y) const;
    Vector3f GetSize() const;
    static int GetAdjustedSize(int size);
    // L for a requested resolution under SetResolution's rules (at most 11).
    static int GetLevelsForResolution(int resolution);

    int GetWidth() const { return m_Width; }
    int GetHeightResolution() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    const dynamic_array<int16_t>& GetHeightSamples() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    int GetPatchCount() const { return PatchCount(m_Levels); }
    int GetPatchIndex(int x, int y, int level) const { return ::GetPatchIndex(x, y, level, m_Levels); }

    // Patch grids: out[i * 17 + j] is the world height of sample ((16x + i) 2^l, (16y + j) 2^l).
    void GetPatchData(int x, int y, int level, float* out) const;
    static float InterpolatePatchHeight(const float* data, float u, float v);
    float ComputeMaximumHeightError(int x, int y, int level) const;
    float GetMaximumHeightError(int x, int y, int level) const;
    AABB GetBounds(int x, int y, int level) const;
    AABB GetBounds() const { return GetBounds(0, 0, m_Levels); }

    // heights[clamp(i) * height + clamp(j)] * scale.y; callers pass scale.y / full height.
    static Vector3f CalculateNormalSobel(int x, int y, int width, int height, const dynamic_array<int16_t>& heights,
                                         const Vector3f& scale);

    // Sampling across terrain borders: a coordinate that leaves the grid continues in the
    // neighbouring terrain's grid (edges are shared), through the renderer's neighbours; the
    // renderer may be null. A diagonal neighbour is reached through the x-neighbour.
    float GetHeightRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const;
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const;
    // The 17 x 17 vertices of a render patch, vertex i * 17 + j at sample ((16x + i) 2^l,
    // (16y + j) 2^l): position local to the terrain, uv over the grid, normal across borders.
    void FillPatchVertices(StrideIterator<Vector3f> vertices, StrideIterator<Vector3f> normals,
                           StrideIterator<Vector2f> uvs, int x, int y, int level,
                           const TerrainRenderer* renderer) const;

    // Changes. A refused SetHeights block logs an error naming the asset and changes nothing.
    bool SetHeights(int xBase, int yBase, int width, int height, const float* values, size_t valueCount, bool delayLod);
    void SetSize(const Vector3f& size);
    void SetThickness(float thickness);
    void SetResolution(int resolution);

    // The physics height field every terrain collider of the asset uses as its shape.
    // After loading: the field, then every listed collider re-created.
    void AwakeFromLoad();
    // Fills the description with one 4-byte sample per grid sample, row x column y from
    // (x, y), split along the (x, y)-(x + 1, y + 1) diagonal. The block is the caller's to free
    // with FreeDescSamples. False (logged) when it cannot be allocated.
    bool BuildDesc(physx::PxHeightFieldDesc& desc) const;
    static void FreeDescSamples(physx::PxHeightFieldDesc& desc);
    // A new field, replacing any; nothing without a physics module.
    void CreatePhysics();
    // Gives the field back to the physics kit, if there is one; the next use builds another.
    void ReleasePhysics();
    // A new field only when one exists.
    void UpdatePhysics();
    // Made on first use; null without physics or when the build failed.
    physx::PxHeightField* GetPxHeightField();
    // The colliders made over the field, re-created at every change. A collider links itself
    // while it has a shape.
    List<Collider>& GetColliders() { return m_Colliders; }
    void RecreateColliders();

    // Patch maintenance.
    void PrecomputeError(int minX, int minY, int width, int height, bool forceHighestLod);
    void RecalculateMinMaxHeight(int x, int y, int level);
    void RecomputeInvalidPatches(dynamic_array<int>& recomputed);
    // What PrecomputeError does for one patch: its error (+infinity when forced) and its bounds,
    // from one read of its grid.
    void RecomputePatch(int x, int y, int level, bool forceHighestLod);

private:
    // Inside the grid the corners need no clamping, and the two triangles are one formula:
    // h00 + p (m - h00) + q (h11 - m) with m the third corner of the triangle, p the larger and
    // q the smaller fraction (tx > ty: the (x + 1, y) corner, p = tx). Chosen without a branch,
    // which random points would mispredict half the time.
    float InterpolatedHeightInside(float fx, float fy) const
    {
        const int ix = int(fx), iy = int(fy);
        const float tx = fx - float(ix), ty = fy - float(iy);
        const int16_t* s = m_Heights.data() + size_t(ix) * size_t(m_Height) + size_t(iy);
        const float scaleY = m_Scale.y;
        auto world = [scaleY](int16_t sample) { return float(sample) * scaleY / kFullHeight; };
        const size_t third = tx > ty ? size_t(m_Height) : 1;
        const float h00 = world(s[0]), h11 = world(s[m_Height + 1]), m = world(s[third]);
        const float p = std::max(tx, ty), q = std::min(tx, ty);
        return h00 + p * (m - h00) + q * (h11 - m);
    }
    // Pure (it only reads the grid), so a caller's loop keeps the grid's fields in registers
    // across the call the borders take.
    [[gnu::pure]] float InterpolatedHeightClamped(float x, float y) const;
    // The error and the bounds of a patch from its grid as GetPatchData reads it.
    float MaximumHeightError(const float* grid, int x, int y, int level) const;
    void StoreMinMaxHeight(const float* grid, int x, int y, int level);
    // The normal at (x, y) from the four corners' normals corner(ix, iy, scale).
    template<class Corner>
    Vector3f InterpolateNormal(float x, float y, Corner corner) const;
    // The grid cell of (x, y), its lower corner and the weights of the point in it.
    void CellOf(float x, float y, int& ix, int& iy, float& tx, float& ty) const;
    static int PatchCount(int levels) { return ((1 << (2 * (levels + 1))) - 1) / 3; }
    float SampleHeight(int x, int y) const;
    const char* AssetName() const;
    void LogError(const std::string& message) const;
    bool BlockInGrid(int xBase, int yBase, int width, int height, size_t count, const char* operation) const;
    // A change of size, thickness or resolution: a new field and new shapes.
    void GridChanged();
    // SetHeights' block reaches the field in place.
    void ModifyPhysicsSamples(int xBase, int yBase, int width, int height);
    // Tells the owner's users; nothing without an owner.
    void NotifyOwner(int flags) const;
    void AllocateGrid(int levels);

    TerrainData* m_TerrainData;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    physx::PxHeightField* m_PxHeightField = nullptr;
    List<Collider> m_Colliders;
};
