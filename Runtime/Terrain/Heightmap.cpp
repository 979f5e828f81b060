#include "Runtime/Terrain/Heightmap.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace HeightmapLocal
{
namespace
{
constexpr float kInvalidError = std::numeric_limits<float>::infinity();

int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Steps 1 and 2 of the resolution rule: the level count for a requested resolution.
int LevelsForResolution(int resolution, int maxPatches)
{
    int n = resolution < 0 ? 0 : resolution / 17;
    n = std::min(n, maxPatches);
    int levels = 0;
    while ((1 << levels) < n)
        ++levels;
    return std::max(levels, 1);
}

// The Sobel kernel over world heights h(i, j) around sample (x, y).
template<class HeightAt>
Vector3f SobelNormal(int x, int y, const Vector3f& scale, HeightAt h)
{
    const float gx = (h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1)) -
                     (h(x - 1, y - 1) + 2.0f * h(x - 1, y) + h(x - 1, y + 1));
    const float gy = (h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1)) -
                     (h(x - 1, y - 1) + 2.0f * h(x, y - 1) + h(x + 1, y - 1));
    return Normalize(Vector3f(-gx / scale.x, 8.0f, -gy / scale.z));
}

// The heightmap of a neighbouring renderer, or null when there is none or its asset is gone.
const Heightmap* NeighborMap(const TerrainRenderer* neighbor)
{
    if (neighbor == nullptr)
        return nullptr;
    const TerrainData* data = neighbor->GetTerrainData();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// Normalized positions become grid coordinates; non-finite or far-off positions are clamped
// first so the truncation to int stays defined. Positions inside the grid are untouched.
float GridCoordinate(float normalized, int samples)
{
    float f = normalized * float(samples - 1);
    if (!std::isfinite(f))
        return 0.0f;
    return Clamp(f, -1.0f, float(samples));
}
// World heights of grid samples, float(sample) * scaleY / kFullHeight as SampleHeight gives
// them; four at a time where the vector unit is there (the same rounding per lane).
void ToWorldHeights(const int32_t* samples, int count, float scaleY, float* out)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(scaleY), full = _mm_set1_ps(float(Heightmap::kFullHeight));
    for (; k + 4 <= count; k += 4)
    {
        const __m128 h = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k)));
        _mm_storeu_ps(out + k, _mm_div_ps(_mm_mul_ps(h, scale), full));
    }
#endif
    for (; k < count; ++k)
        out[k] = float(samples[k]) * scaleY / float(Heightmap::kFullHeight);
}
} // namespace
} // namespace HeightmapLocal

Heightmap::Heightmap(TerrainData* owner) : m_TerrainData(owner) {}

Heightmap::~Heightmap()
{
    m_Colliders.clear();
    ReleasePhysics();
}

// ---- Physics height field ----

namespace HeightmapLocal
{
namespace
{
// The first material byte's tessellation bit: the cell splits along (x, y)-(x + 1, y + 1), as
// GetInterpolatedHeight does.
constexpr physx::PxU8 kTessellationFlag = 0x80;

physx::PxHeightFieldSample FieldSample(int16_t height)
{
    physx::PxHeightFieldSample sample;
    sample.height = height;
    sample.materialIndex0 = kTessellationFlag;
    sample.materialIndex1 = 0;
    return sample;
}

// What the callers set before BuildDesc or a modify.
physx::PxHeightFieldDesc EmptyDesc()
{
    physx::PxHeightFieldDesc desc;
    desc.nbRows = 0;
    desc.nbColumns = 0;
    desc.format = physx::PxHeightFieldFormat::eS16_TM;
    desc.samplesData = nullptr;
    desc.samplesStride = sizeof(physx::PxHeightFieldSample);
    desc.thickness = -1.0f;
    desc.convexEdgeThreshold = 0.0f;
    desc.flags = 0;
    return desc;
}
} // namespace
} // namespace HeightmapLocal

bool Heightmap::BuildDesc(physx::PxHeightFieldDesc& desc) const
{
    const size_t count = size_t(m_Width) * size_t(m_Height);
    const size_t bytes = count * sizeof(physx::PxHeightFieldSample);
    auto* samples =
        static_cast<physx::PxHeightFieldSample*>(count == 0 ? nullptr : ORVANE_MALLOC_NULL(kMemTempAlloc, bytes));
    if (samples == nullptr)
    {
        ErrorStringObject(Format("Insufficient memory for allocating terrain physics data of %lld bytes",
                                 static_cast<long long>(bytes))
                              .c_str(),
                          m_TerrainData ? m_TerrainData->GetInstanceID() : 0);
        return false;
    }
    desc.nbRows = physx::PxU32(m_Width);
    desc.nbColumns = physx::PxU32(m_Height);
    desc.samplesData = samples;
    desc.samplesStride = sizeof(physx::PxHeightFieldSample);
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    for (size_t i = 0; i < count; ++i)
        samples[i] = HeightmapLocal::FieldSample(m_Heights[i]);
    return true;
}

void Heightmap::FreeDescSamples(physx::PxHeightFieldDesc& desc)
{
    if (desc.samplesData != nullptr)
        ORVANE_FREE(kMemTempAlloc, const_cast<void*>(desc.samplesData));
    desc.samplesData = nullptr;
}

void Heightmap::CreatePhysics()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    ReleasePhysics();
    physx::PxHeightFieldDesc desc = HeightmapLocal::EmptyDesc();
    if (!BuildDesc(desc))
        return;
    m_PxHeightField = static_cast<physx::PxHeightField*>(physics->CreateNxHeightField(&desc));
    FreeDescSamples(desc);
}

void Heightmap::ReleasePhysics()
{
    // Without the physics module the field cannot be freed: the module gives every field back
    // before it goes (ITerrainManager::ReleaseHeightFields), so none is left here then.
    if (m_PxHeightField != nullptr)
        if (IPhysics* physics = GetIPhysics())
            physics->ReleaseHeightField(m_PxHeightField);
    m_PxHeightField = nullptr;
}

void Heightmap::UpdatePhysics()
{
    if (m_PxHeightField != nullptr)
        CreatePhysics();
}

physx::PxHeightField* Heightmap::GetPxHeightField()
{
    if (m_PxHeightField == nullptr)
        CreatePhysics();
    return m_PxHeightField;
}

void Heightmap::RecreateColliders()
{
    // Create unlinks and relinks the collider, so the walk goes over a copy.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    for (ListNode<Collider>* n = m_Colliders.begin(); n != m_Colliders.end(); n = n->GetNext())
        colliders.push_back(n->GetData());
    for (Collider* collider : colliders)
        collider->Create(nullptr);
}

void Heightmap::AwakeFromLoad()
{
    CreatePhysics();
    RecreateColliders();
}

void Heightmap::GridChanged()
{
    UpdatePhysics();
    RecreateColliders();
}

void Heightmap::ModifyPhysicsSamples(int xBase, int yBase, int width, int height)
{
    if (m_PxHeightField == nullptr || width == 0 || height == 0)
        return;
    const size_t count = size_t(width) * size_t(height);
    dynamic_array<physx::PxHeightFieldSample> samples(kMemTempAlloc);
    samples.resize_uninitialized(count);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            samples[size_t(i) * size_t(height) + size_t(j)] =
                HeightmapLocal::FieldSample(m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)]);
    physx::PxHeightFieldDesc desc = HeightmapLocal::EmptyDesc();
    desc.nbRows = physx::PxU32(width);
    desc.nbColumns = physx::PxU32(height);
    desc.samplesData = samples.data();
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    m_PxHeightField->modifySamples(yBase, xBase, desc, false);
    RecreateColliders();
}

const char* Heightmap::AssetName() const
{
    return m_TerrainData ? m_TerrainData->GetName() : "";
}

void Heightmap::LogError(const std::string& message) const
{
    ErrorStringObject(message.c_str(), m_TerrainData ? m_TerrainData->GetInstanceID() : 0);
}

float Heightmap::SampleHeight(int x, int y) const
{
    return float(m_Heights[size_t(x) * size_t(m_Height) + size_t(y)]) * m_Scale.y / kFullHeight;
}

float Heightmap::GetHeight(int x, int y) const
{
    if (m_Heights.empty())
        return 0.0f;
    return SampleHeight(HeightmapLocal::ClampInt(x, 0, m_Width - 1), HeightmapLocal::ClampInt(y, 0, m_Height - 1));
}

bool Heightmap::BlockInGrid(int xBase, int yBase, int width, int height, size_t count, const char* operation) const
{
    const bool inside = xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && width <= m_Width - xBase &&
                        height <= m_Height - yBase && count >= size_t(width) * size_t(height);
    if (!inside)
    {
        LogError(Format("%s of terrain '%s': block (%d, %d) of %d x %d with %zu values does not fit the %d x %d "
                        "grid; nothing changed",
                        operation, AssetName(), xBase, yBase, width, height, count, m_Width, m_Height));
    }
    return inside;
}

bool Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out, size_t outCount) const
{
    if (!BlockInGrid(xBase, yBase, width, height, outCount, "GetHeights"))
        return false;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out[size_t(j) * size_t(width) + size_t(i)] =
                float(m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)]) / kFullHeight;
    return true;
}

float Heightmap::InterpolatedHeightClamped(float x, float y) const
{
    const float fx = HeightmapLocal::GridCoordinate(x, m_Width), fy = HeightmapLocal::GridCoordinate(y, m_Height);
    const int ix = int(fx), iy = int(fy);
    const float tx = fx - float(ix), ty = fy - float(iy);
    if (ix >= 0 && iy >= 0 && ix < m_Width - 1 && iy < m_Height - 1)
        return InterpolatedHeightInside(fx, fy);
    const float h00 = GetHeight(ix, iy), h11 = GetHeight(ix + 1, iy + 1);
    if (tx > ty)
    {
        const float h10 = GetHeight(ix + 1, iy);
        return h00 + tx * (h10 - h00) + ty * (h11 - h10);
    }
    const float h01 = GetHeight(ix, iy + 1);
    return h00 + ty * (h01 - h00) + tx * (h11 - h01);
}

Vector3f Heightmap::CalculateNormalSobel(int x, int y, int width, int height, const dynamic_array<int16_t>& heights,
                                         const Vector3f& scale)
{
    // Inside the border every neighbour is in the grid and no index needs clamping.
    if (x >= 1 && y >= 1 && x <= width - 2 && y <= height - 2)
    {
        const int16_t* s = heights.data() + size_t(x) * size_t(height) + size_t(y);
        const ptrdiff_t column = height;
        return HeightmapLocal::SobelNormal(
            x, y, scale, [&](int i, int j) { return float(s[(i - x) * column + (j - y)]) * scale.y; });
    }
    return HeightmapLocal::SobelNormal(
        x, y, scale,
        [&](int i, int j)
        {
            return float(heights[size_t(HeightmapLocal::ClampInt(i, 0, width - 1)) * size_t(height) +
                                 size_t(HeightmapLocal::ClampInt(j, 0, height - 1))]) *
                   scale.y;
        });
}

float Heightmap::GetHeightRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const
{
    const Heightmap* map = this;
    // Moves to a neighbour when it exists and its asset resolves.
    auto move = [&](TerrainRenderer* neighbor) -> const Heightmap*
    {
        const Heightmap* next = HeightmapLocal::NeighborMap(neighbor);
        if (next != nullptr)
        {
            map = next;
            renderer = neighbor;
        }
        return next;
    };
    if (x < 0 && renderer != nullptr && move(renderer->m_LeftNeighbor))
        x += map->m_Width - 1;
    const int width = map->m_Width;
    if (renderer != nullptr && x >= width && move(renderer->m_RightNeighbor))
        x += 1 - width;
    if (renderer != nullptr && y < 0 && move(renderer->m_BottomNeighbor))
        y += map->m_Height - 1;
    const int height = map->m_Height;
    if (renderer != nullptr && y >= height && move(renderer->m_TopNeighbor))
        y += 1 - height;
    return map->GetHeight(x, y);
}

Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const
{
    return HeightmapLocal::SobelNormal(x, y, m_Scale,
                                       [&](int i, int j) { return GetHeightRespectingNeighbors(i, j, renderer); });
}

namespace HeightmapLocal
{
namespace
{
// Normalize(-gx / scale.x, 8, -gy / scale.z) for a row of kernels, as SobelNormal ends: the
// divisions and roots four lanes at a time, each lane rounded as the scalar form is.
void SobelRowNormals(const float* gx, const float* gy, int count, const Vector3f& scale, Vector3f* out)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128 sx = _mm_set1_ps(scale.x), sz = _mm_set1_ps(scale.z), eight = _mm_set1_ps(8.0f),
                 sixtyFour = _mm_set1_ps(64.0f), one = _mm_set1_ps(1.0f), sign = _mm_set1_ps(-0.0f);
    for (; k + 4 <= count; k += 4)
    {
        const __m128 nx = _mm_div_ps(_mm_xor_ps(_mm_loadu_ps(gx + k), sign), sx);
        const __m128 nz = _mm_div_ps(_mm_xor_ps(_mm_loadu_ps(gy + k), sign), sz);
        const __m128 square = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), sixtyFour), _mm_mul_ps(nz, nz));
        const __m128 r = _mm_div_ps(one, _mm_sqrt_ps(square));
        float x[4], y[4], z[4];
        _mm_storeu_ps(x, _mm_mul_ps(nx, r));
        _mm_storeu_ps(y, _mm_mul_ps(eight, r));
        _mm_storeu_ps(z, _mm_mul_ps(nz, r));
        for (int l = 0; l < 4; ++l)
            out[k + l] = Vector3f(x[l], y[l], z[l]);
    }
#endif
    for (; k < count; ++k)
        out[k] = Normalize(Vector3f(-gx[k] / scale.x, 8.0f, -gy[k] / scale.z));
}
} // namespace
} // namespace HeightmapLocal

void Heightmap::FillPatchVertices(StrideIterator<Vector3f> vertices, StrideIterator<Vector3f> normals,
                                  StrideIterator<Vector2f> uvs, int x, int y, int level,
                                  const TerrainRenderer* renderer) const
{
    const int step = 1 << level;
    const int sx0 = 16 * x * step, sz0 = 16 * y * step;
    // The world heights every vertex's kernel reads, each sample fetched once: a vertex's own
    // sample and its neighbours one sample away. For the two finest levels those form one run of
    // columns (and of rows); coarser levels need three per vertex.
    const bool run = step <= 2;
    const int n = run ? 16 * step + 3 : 3 * kPatchSamples;
    auto coordinate = [run, step](int origin, int k)
    { return run ? origin - 1 + k : origin + (k / 3) * step + k % 3 - 1; };
    auto slot = [run, step](int vertex) { return run ? vertex * step + 1 : 3 * vertex + 1; };
    constexpr int kMaxRun = 3 * kPatchSamples;
    int columns[kMaxRun];
    for (int b = 0; b < n; ++b)
        columns[b] = coordinate(sz0, b);
    // Rows whose samples all lie in this grid convert together; the others go sample by sample
    // through the neighbours.
    const bool columnsInside = columns[0] >= 0 && columns[n - 1] < m_Height;
    float heights[kMaxRun * kMaxRun];
    for (int a = 0; a < n; ++a)
    {
        const int sx = coordinate(sx0, a);
        float* row = heights + a * n;
        if (columnsInside && sx >= 0 && sx < m_Width)
        {
            const int16_t* samples = m_Heights.data() + size_t(sx) * size_t(m_Height);
            int32_t raw[kMaxRun];
            for (int b = 0; b < n; ++b)
                raw[b] = samples[columns[b]];
            HeightmapLocal::ToWorldHeights(raw, n, m_Scale.y, row);
            continue;
        }
        for (int b = 0; b < n; ++b)
        {
            const int sz = columns[b];
            row[b] = sx >= 0 && sz >= 0 && sx < m_Width && sz < m_Height
                         ? SampleHeight(sx, sz)
                         : GetHeightRespectingNeighbors(sx, sz, renderer);
        }
    }
    // What a column shares down the patch, computed once.
    float columnZ[kPatchSamples], columnV[kPatchSamples];
    for (int j = 0; j < kPatchSamples; ++j)
    {
        const int sz = sz0 + j * step;
        columnZ[j] = float(sz) * m_Scale.z;
        columnV[j] = float(sz) / float(m_Height - 1);
    }
    for (int i = 0; i < kPatchSamples; ++i)
    {
        const int sx = sx0 + i * step, a = slot(i);
        const float* left = heights + (a - 1) * n;
        const float* middle = heights + a * n;
        const float* right = heights + (a + 1) * n;
        // The Sobel kernel of SobelNormal, term for term, for the row's 17 vertices.
        float gx[kPatchSamples], gy[kPatchSamples];
        for (int j = 0; j < kPatchSamples; ++j)
        {
            const int b = slot(j);
            gx[j] = (right[b - 1] + 2.0f * right[b] + right[b + 1]) - (left[b - 1] + 2.0f * left[b] + left[b + 1]);
            gy[j] = (left[b + 1] + 2.0f * middle[b + 1] + right[b + 1]) -
                    (left[b - 1] + 2.0f * middle[b - 1] + right[b - 1]);
        }
        Vector3f rowNormals[kPatchSamples];
        HeightmapLocal::SobelRowNormals(gx, gy, kPatchSamples, m_Scale, rowNormals);
        const float px = float(sx) * m_Scale.x, u = float(sx) / float(m_Width - 1);
        for (int j = 0; j < kPatchSamples; ++j)
        {
            *vertices = Vector3f(px, middle[slot(j)], columnZ[j]);
            *uvs = Vector2f(u, columnV[j]);
            *normals = rowNormals[j];
            ++vertices;
            ++uvs;
            ++normals;
        }
    }
}

inline void Heightmap::CellOf(float x, float y, int& ix, int& iy, float& tx, float& ty) const
{
    const float fx = HeightmapLocal::GridCoordinate(x, m_Width), fy = HeightmapLocal::GridCoordinate(y, m_Height);
    ix = int(fx);
    iy = int(fy);
    tx = fx - float(ix);
    ty = fy - float(iy);
}

template<class Corner>
Vector3f Heightmap::InterpolateNormal(float x, float y, Corner corner) const
{
    if (m_Heights.empty())
        return Vector3f(0.0f, 1.0f, 0.0f);
    int ix, iy;
    float tx, ty;
    CellOf(x, y, ix, iy, tx, ty);
    const Vector3f scale(m_Scale.x, m_Scale.y / kFullHeight, m_Scale.z);
    const Vector3f c00 = corner(ix, iy, scale);
    const Vector3f c10 = corner(ix + 1, iy, scale);
    const Vector3f c01 = corner(ix, iy + 1, scale);
    const Vector3f c11 = corner(ix + 1, iy + 1, scale);
    return Normalize((1.0f - ty) * ((1.0f - tx) * c00 + tx * c10) + ty * ((1.0f - tx) * c01 + tx * c11));
}

Vector3f Heightmap::GetInterpolatedNormal(float x, float y) const
{
    return InterpolateNormal(x, y,
                             [this](int i, int j, const Vector3f& scale)
                             { return CalculateNormalSobel(i, j, m_Width, m_Height, m_Heights, scale); });
}

inline const float* Heightmap::NormalCache::CornerNormal(int i, int j, const Vector3f& scale)
{
    Slot& slot = m_Slots[((unsigned(i) & 31u) << 4) | (unsigned(j) & 15u)];
    if (slot.x != i || slot.y != j)
    {
        const Vector3f n = CalculateNormalSobel(i, j, m_Map.m_Width, m_Map.m_Height, m_Map.m_Heights, scale);
#if defined(__SSE2__)
        // One store, which the blend's load right after can take over whole.
        _mm_store_ps(slot.normal, _mm_setr_ps(n.x, n.y, n.z, 0.0f));
#else
        slot.normal[0] = n.x;
        slot.normal[1] = n.y;
        slot.normal[2] = n.z;
#endif
        slot.x = i;
        slot.y = j;
    }
    return slot.normal;
}

Vector3f Heightmap::NormalCache::GetInterpolatedNormal(float x, float y)
{
    // The corners this point fills may take the slots the batches' cell points into.
    m_CellX = m_CellY = INT_MIN;
    return m_Map.InterpolateNormal(x, y,
                                   [this](int i, int j, const Vector3f& scale)
                                   {
                                       const float* n = CornerNormal(i, j, scale);
                                       return Vector3f(n[0], n[1], n[2]);
                                   });
}

void Heightmap::NormalCache::GetInterpolatedNormals(const float* x, const float* y, int count, Vector3f* out)
{
#if defined(__SSE2__)
    if (count > 0 && count <= 4 && !m_Map.m_Heights.empty())
    {
        const Heightmap& map = m_Map;
        const Vector3f scale(map.m_Scale.x, map.m_Scale.y / kFullHeight, map.m_Scale.z);
        const __m128 one = _mm_set1_ps(1.0f);
        // Point l's blend in lane order x, y, z, 0: the scalar form's operations on the three
        // axes at once, in its order. The points past count repeat the first and are not stored.
        __m128 blend[4];
        for (int l = 0; l < 4; ++l)
        {
            const int k = l < count ? l : 0;
            int ix, iy;
            float tx, ty;
            map.CellOf(x[k], y[k], ix, iy, tx, ty);
            if (ix != m_CellX || iy != m_CellY)
            {
                m_CellCorners[0] = CornerNormal(ix, iy, scale);
                m_CellCorners[1] = CornerNormal(ix + 1, iy, scale);
                m_CellCorners[2] = CornerNormal(ix, iy + 1, scale);
                m_CellCorners[3] = CornerNormal(ix + 1, iy + 1, scale);
                m_CellX = ix;
                m_CellY = iy;
            }
            const __m128 wx = _mm_set1_ps(tx), wy = _mm_set1_ps(ty);
            const __m128 vx = _mm_sub_ps(one, wx), vy = _mm_sub_ps(one, wy);
            const __m128 low = _mm_add_ps(_mm_mul_ps(_mm_load_ps(m_CellCorners[0]), vx),
                                          _mm_mul_ps(_mm_load_ps(m_CellCorners[1]), wx));
            const __m128 high = _mm_add_ps(_mm_mul_ps(_mm_load_ps(m_CellCorners[2]), vx),
                                           _mm_mul_ps(_mm_load_ps(m_CellCorners[3]), wx));
            blend[l] = _mm_add_ps(_mm_mul_ps(low, vy), _mm_mul_ps(high, wy));
        }
        // Axes in lanes for the square sum, the root and the division, four points at a time.
        __m128 bx = blend[0], by = blend[1], bz = blend[2], bw = blend[3];
        _MM_TRANSPOSE4_PS(bx, by, bz, bw);
        const __m128 square = _mm_add_ps(_mm_add_ps(_mm_mul_ps(bx, bx), _mm_mul_ps(by, by)), _mm_mul_ps(bz, bz));
        const __m128 r = _mm_div_ps(one, _mm_sqrt_ps(square));
        __m128 n0 = _mm_mul_ps(bx, r), n1 = _mm_mul_ps(by, r), n2 = _mm_mul_ps(bz, r), n3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(n0, n1, n2, n3);
        alignas(16) float n[4][4];
        _mm_store_ps(n[0], n0);
        _mm_store_ps(n[1], n1);
        _mm_store_ps(n[2], n2);
        _mm_store_ps(n[3], n3);
        for (int l = 0; l < count; ++l)
            out[l] = Vector3f(n[l][0], n[l][1], n[l][2]);
        return;
    }
#endif
    for (int k = 0; k < count; ++k)
        out[k] = GetInterpolatedNormal(x[k], y[k]);
}

float Heightmap::GetSteepness(float x, float y) const
{
    const float cosine = Dot(GetInterpolatedNormal(x, y), Vector3f(0.0f, 1.0f, 0.0f));
    return Rad2Deg(std::acos(Clamp(cosine, -1.0f, 1.0f)));
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

int Heightmap::GetAdjustedSize(int size)
{
    // No patch-count limit here; 2^26 patches is the largest level count whose side fits an int.
    const int levels = HeightmapLocal::LevelsForResolution(size, 1 << 26);
    return 16 * (1 << levels) + 1;
}

int Heightmap::GetLevelsForResolution(int resolution)
{
    return HeightmapLocal::LevelsForResolution(resolution, 2048);
}

void Heightmap::NotifyOwner(int flags) const
{
    if (m_TerrainData != nullptr)
        m_TerrainData->NotifyUsers(flags);
}

void Heightmap::AllocateGrid(int levels)
{
    m_Levels = levels;
    m_Width = m_Height = 16 * (1 << m_Levels) + 1;
    m_Heights.clear();
    m_Heights.resize_initialized(size_t(m_Width) * size_t(m_Height), int16_t(0));
    m_PrecomputedError.clear();
    m_PrecomputedError.resize_initialized(size_t(PatchCount(m_Levels)), 0.0f);
    m_MinMaxPatchHeights.clear();
    m_MinMaxPatchHeights.resize_initialized(2 * size_t(PatchCount(m_Levels)), 0.0f);
}

void Heightmap::SetResolution(int resolution)
{
    AllocateGrid(GetLevelsForResolution(resolution));
    GridChanged();
    NotifyOwner(TerrainData::kChangedHeightmap);
}

void Heightmap::SetSize(const Vector3f& size)
{
    m_Scale = Vector3f(size.x / float(m_Width - 1), size.y, size.z / float(m_Height - 1));
    PrecomputeError(0, 0, m_Width, m_Height, false);
    GridChanged();
    NotifyOwner(TerrainData::kChangedHeightmap);
}

void Heightmap::SetThickness(float thickness)
{
    if (thickness == m_Thickness)
        return;
    m_Thickness = thickness;
    GridChanged();
    NotifyOwner(TerrainData::kChangedHeightmap);
}

bool Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* values, size_t valueCount,
                           bool delayLod)
{
    if (!BlockInGrid(xBase, yBase, width, height, valueCount, "SetHeights"))
        return false;
    bool nonFinite = false;
    for (int j = 0; j < height; ++j)
    {
        for (int i = 0; i < width; ++i)
        {
            const float value = values[size_t(j) * size_t(width) + size_t(i)];
            int16_t sample = 0;
            if (std::isfinite(value))
                sample = int16_t(Clamp(std::floor(value * kFullHeight + 0.5f), 0.0f, float(kFullHeight)));
            else
                nonFinite = true;
            m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)] = sample;
        }
    }
    if (nonFinite)
        LogError(Format("SetHeights of terrain '%s': non-finite heights were stored as 0", AssetName()));
    ModifyPhysicsSamples(xBase, yBase, width, height);
    PrecomputeError(xBase, yBase, width, height, delayLod);
    NotifyOwner(delayLod ? TerrainData::kChangedDelayedHeightmap : TerrainData::kChangedHeightmap);
    return true;
}

void Heightmap::GetPatchData(int x, int y, int level, float* out) const
{
    const int step = 1 << level;
    for (int i = 0; i < kPatchSamples; ++i)
    {
        const int16_t* samples = m_Heights.data() + size_t((16 * x + i) * step) * size_t(m_Height);
        int32_t raw[kPatchSamples];
        for (int j = 0; j < kPatchSamples; ++j)
            raw[j] = samples[(16 * y + j) * step];
        HeightmapLocal::ToWorldHeights(raw, kPatchSamples, m_Scale.y, out + i * kPatchSamples);
    }
}

float Heightmap::InterpolatePatchHeight(const float* data, float u, float v)
{
    const float a = 17.0f * u, b = 17.0f * v;
    const int i = int(a), j = int(b);
    const float fa = a - float(i), fb = b - float(j);
    const int i1 = std::min(i + 1, 16), j1 = std::min(j + 1, 16);
    return (1.0f - fb) * ((1.0f - fa) * data[17 * i + j] + fa * data[17 * i1 + j]) +
           fb * ((1.0f - fa) * data[17 * i + j1] + fa * data[17 * i1 + j1]);
}

float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    float grid[kPatchSamples * kPatchSamples];
    GetPatchData(x, y, level, grid);
    return MaximumHeightError(grid, x, y, level);
}

namespace HeightmapLocal
{
namespace
{
// The per-sample tables of a patch's error walk: on the stack up to level 4 (about 6 KB), from
// the temporary heap above it, where the walk itself dwarfs the allocation.
constexpr int kStackSpan = 16 * 16;
} // namespace
} // namespace HeightmapLocal

float Heightmap::MaximumHeightError(const float* grid, int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    const int step = 1 << level, span = 16 * step;
    const float toUnit = 1.0f / float(17 * step);
    // InterpolatePatchHeight (grid, i / (17 step), j / (17 step)) term by term: the terms of a
    // row and of a column are computed once, the arithmetic of each estimate is unchanged.
    struct Axis
    {
        int at, next;
        float fraction;
    };
    auto axis = [toUnit](int k)
    {
        const float a = 17.0f * (float(k) * toUnit);
        const int at = int(a);
        return Axis{at, std::min(at + 1, 16), a - float(at)};
    };
    Axis stackColumns[HeightmapLocal::kStackSpan + 1];
    float stackRuns[4 * (HeightmapLocal::kStackSpan + 1)];
    dynamic_array<Axis> heapColumns(kMemTempAlloc);
    dynamic_array<float> heapRuns(kMemTempAlloc);
    Axis* columns = stackColumns;
    float* atRun = stackRuns;
    if (span > HeightmapLocal::kStackSpan)
    {
        heapColumns.resize_uninitialized(size_t(span) + 1);
        heapRuns.resize_uninitialized(4 * (size_t(span) + 1));
        columns = heapColumns.data();
        atRun = heapRuns.data();
    }
    for (int j = 0; j <= span; ++j)
        columns[j] = axis(j);
    // Sample j's coarse column is j / step whenever the rounding of the factor 17 allows it (it
    // does at every level); then four samples' corner values are whole lanes of the row's
    // blends. Otherwise they are gathered per row.
    bool regular = true;
    for (int j = 0; j <= span; ++j)
        regular = regular && columns[j].at == (j >> level) && columns[j].next == std::min((j >> level) + 1, 16);
    float* const nextRun = atRun + span + 1;
    float* const fractions = nextRun + span + 1;
    float* const remainders = fractions + span + 1;
    for (int j = 0; j <= span; ++j)
    {
        fractions[j] = columns[j].fraction;
        remainders[j] = 1.0f - columns[j].fraction;
    }
    // A patch lies inside the grid, so its samples are read without clamping.
    const int x0 = 16 * x * step, y0 = 16 * y * step;
    const float scaleY = m_Scale.y;
    float error = 0.0f;
#if defined(__SSE2__)
    __m128 error4 = _mm_setzero_ps();
    const __m128 scale4 = _mm_set1_ps(scaleY), full4 = _mm_set1_ps(float(kFullHeight)), sign4 = _mm_set1_ps(-0.0f);
#endif
    for (int i = 0; i <= span; ++i)
    {
        const Axis a = axis(i);
        const float* row0 = grid + 17 * a.at;
        const float* row1 = grid + 17 * a.next;
        // The estimate's inner terms depend only on the row and the coarse column; the padding
        // is read into lanes no sample uses.
        float blend[kPatchSamples + 3] = {};
        for (int c = 0; c < kPatchSamples; ++c)
            blend[c] = (1.0f - a.fraction) * row0[c] + a.fraction * row1[c];
        const int16_t* samples = m_Heights.data() + size_t(x0 + i) * size_t(m_Height) + size_t(y0);
        int j = 0;
#if defined(__SSE2__)
        if (!regular)
            for (int k = 0; k <= span; ++k)
            {
                atRun[k] = blend[columns[k].at];
                nextRun[k] = blend[columns[k].next];
            }
        // Four samples at a time, each lane rounded as the scalar form; a lane's running maximum
        // skips what std::max skips, so the joined maximum is the same. The blocks end before
        // the last sample, so a block's next column never passes 16.
        for (; j + 4 <= span; j += 4)
        {
            __m128 at4, next4;
            if (!regular)
            {
                at4 = _mm_loadu_ps(atRun + j);
                next4 = _mm_loadu_ps(nextRun + j);
            }
            else if (level == 1)
            {
                // Columns k, k, k + 1, k + 1.
                const __m128 from = _mm_loadu_ps(blend + (j >> 1)), after = _mm_loadu_ps(blend + (j >> 1) + 1);
                at4 = _mm_unpacklo_ps(from, from);
                next4 = _mm_unpacklo_ps(after, after);
            }
            else
            {
                at4 = _mm_set1_ps(blend[j >> level]);
                next4 = _mm_set1_ps(blend[(j >> level) + 1]);
            }
            const __m128 estimate = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(remainders + j), at4),
                                               _mm_mul_ps(_mm_loadu_ps(fractions + j), next4));
            const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + j));
            const __m128 sample = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16));
            const __m128 actual = _mm_div_ps(_mm_mul_ps(sample, scale4), full4);
            error4 = _mm_max_ps(_mm_andnot_ps(sign4, _mm_sub_ps(actual, estimate)), error4);
        }
#endif
        for (; j <= span; ++j)
        {
            const float estimate = remainders[j] * blend[columns[j].at] + fractions[j] * blend[columns[j].next];
            const float actual = float(samples[j]) * scaleY / kFullHeight;
            error = std::max(error, std::fabs(actual - estimate));
        }
    }
#if defined(__SSE2__)
    float lanes[4];
    _mm_storeu_ps(lanes, error4);
    for (float lane : lanes)
        error = std::max(error, lane);
#endif
    return error;
}

float Heightmap::GetMaximumHeightError(int x, int y, int level) const
{
    return m_PrecomputedError[size_t(GetPatchIndex(x, y, level))];
}

void Heightmap::RecalculateMinMaxHeight(int x, int y, int level)
{
    float grid[kPatchSamples * kPatchSamples];
    GetPatchData(x, y, level, grid);
    StoreMinMaxHeight(grid, x, y, level);
}

void Heightmap::StoreMinMaxHeight(const float* grid, int x, int y, int level)
{
    constexpr int kCount = kPatchSamples * kPatchSamples;
    float low = std::numeric_limits<float>::infinity(), high = -std::numeric_limits<float>::infinity();
    int k = 0;
#if defined(__SSE2__)
    // With a finite positive scale no grid height is NaN and every zero is +0, so the lowest and
    // highest are the same values in whatever order they are met: four lanes at a time. Any other
    // scale keeps the one order of the plain walk.
    if (std::isfinite(m_Scale.y) && m_Scale.y > 0.0f)
    {
        __m128 low4 = _mm_loadu_ps(grid), high4 = low4;
        for (k = 4; k + 4 <= kCount; k += 4)
        {
            const __m128 h = _mm_loadu_ps(grid + k);
            low4 = _mm_min_ps(low4, h);
            high4 = _mm_max_ps(high4, h);
        }
        float lows[4], highs[4];
        _mm_storeu_ps(lows, low4);
        _mm_storeu_ps(highs, high4);
        for (int lane = 0; lane < 4; ++lane)
        {
            low = std::min(low, lows[lane]);
            high = std::max(high, highs[lane]);
        }
    }
#endif
    for (; k < kCount; ++k)
    {
        const float h = grid[k];
        low = std::min(low, h);
        high = std::max(high, h);
    }
    const size_t index = size_t(GetPatchIndex(x, y, level));
    m_MinMaxPatchHeights[2 * index] = low / m_Scale.y;
    m_MinMaxPatchHeights[2 * index + 1] = high / m_Scale.y;
}

AABB Heightmap::GetBounds(int x, int y, int level) const
{
    if (m_MinMaxPatchHeights.empty())
        return AABB(Vector3f::zero, Vector3f(0.0f, 0.0001f, 0.0f));
    const size_t index = size_t(GetPatchIndex(x, y, level));
    const float step = float(16 * (1 << level));
    const Vector3f low(float(x) * step * m_Scale.x, m_MinMaxPatchHeights[2 * index] * m_Scale.y,
                       float(y) * step * m_Scale.z);
    const Vector3f high(float(x + 1) * step * m_Scale.x, m_MinMaxPatchHeights[2 * index + 1] * m_Scale.y,
                        float(y + 1) * step * m_Scale.z);
    Vector3f extent = (high - low) * 0.5f;
    extent.y = std::max(extent.y, 0.0001f);
    return AABB((low + high) * 0.5f, extent);
}

void Heightmap::PrecomputeError(int minX, int minY, int width, int height, bool forceHighestLod)
{
    // Only the patches whose sample range, one grid step past the patch, meets the block: the
    // range of patch x is [16x s, (16x + 17) s] with s = 2^l.
    auto firstPatch = [](int min, int step)
    {
        const long long reach = (long long)min - 17LL * step;
        return reach <= 0 ? 0 : int((reach + 16LL * step - 1) / (16LL * step));
    };
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int step = 1 << level, patches = 1 << (m_Levels - level);
        const int x0 = firstPatch(minX, step), y0 = firstPatch(minY, step);
        const int x1 = int(std::min<long long>(patches - 1, ((long long)minX + width) / (16LL * step)));
        const int y1 = int(std::min<long long>(patches - 1, ((long long)minY + height) / (16LL * step)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                RecomputePatch(x, y, level, forceHighestLod);
    }
}

void Heightmap::RecomputePatch(int x, int y, int level, bool forceHighestLod)
{
    // One read of the patch grid serves the error and the bounds.
    float grid[kPatchSamples * kPatchSamples];
    GetPatchData(x, y, level, grid);
    m_PrecomputedError[size_t(GetPatchIndex(x, y, level))] =
        forceHighestLod ? HeightmapLocal::kInvalidError : MaximumHeightError(grid, x, y, level);
    StoreMinMaxHeight(grid, x, y, level);
}

void Heightmap::RecomputeInvalidPatches(dynamic_array<int>& recomputed)
{
    recomputed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        for (int y = 0; y < patches; ++y)
            for (int x = 0; x < patches; ++x)
            {
                const int index = GetPatchIndex(x, y, level);
                if (m_PrecomputedError[size_t(index)] != HeightmapLocal::kInvalidError)
                    continue;
                RecomputePatch(x, y, level, false);
                recomputed.push_back(index);
            }
    }
}

// ---- Stored form ----

void Heightmap::ValidateLoadedGrid()
{
    const bool levelsValid = m_Levels >= 1 && m_Levels <= kMaxLevels;
    const bool sidesValid = levelsValid && m_Width == 16 * (1 << m_Levels) + 1 && m_Height == m_Width;
    const bool samplesValid = sidesValid && m_Heights.size() == size_t(m_Width) * size_t(m_Height);
    const bool scaleValid = std::isfinite(m_Scale.x) && std::isfinite(m_Scale.y) && std::isfinite(m_Scale.z) &&
                            m_Scale.x > 0.0f && m_Scale.y > 0.0f && m_Scale.z > 0.0f;
    if (!samplesValid || !scaleValid)
    {
        LogError(Format("Terrain '%s' holds an invalid height grid (%d x %d samples, %d levels, %zu stored, scale "
                        "(%g, %g, %g)); it is shown as a flat 33 x 33 grid",
                        AssetName(), m_Width, m_Height, m_Levels, m_Heights.size(), double(m_Scale.x),
                        double(m_Scale.y), double(m_Scale.z)));
        if (!scaleValid)
            m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
        AllocateGrid(1);
        return;
    }
    const size_t patches = size_t(PatchCount(m_Levels));
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches)
        return;
    LogError(Format("Terrain '%s' holds %zu patch errors and %zu patch bounds for %zu patches; they are recomputed",
                    AssetName(), m_PrecomputedError.size(), m_MinMaxPatchHeights.size(), patches));
    m_PrecomputedError.clear();
    m_PrecomputedError.resize_initialized(patches, 0.0f);
    m_MinMaxPatchHeights.clear();
    m_MinMaxPatchHeights.resize_initialized(2 * patches, 0.0f);
    PrecomputeError(0, 0, m_Width, m_Height, false);
}

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Heights);
    transfer.Align();
    TRANSFER(m_PrecomputedError);
    TRANSFER(m_MinMaxPatchHeights);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_Thickness);
    TRANSFER(m_Levels);
    TRANSFER(m_Scale);
}

INSTANTIATE_TEMPLATE_TRANSFER(Heightmap)
