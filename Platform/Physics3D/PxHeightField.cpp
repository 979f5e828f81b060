// Height fields: a grid of heights copied from a descriptor, simulated and ray cast as Bullet's
// terrain shape. The kit's field starts at sample (0, 0) with its heights as given; Bullet's is
// centred on its bounds, so the shape carries that offset as a compound child. Bullet reads the
// heights from the field's own copy, which modifySamples patches in place.
//
// Cells split along one diagonal for the whole field, the one sample (0, 0)'s tessellation flag
// names (Bullet has one split per shape): set, from (row, column) to (row + 1, column + 1);
// clear, from (row + 1, column) to (row, column + 1).
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace physx
{
namespace
{
// More samples than this are refused: no terrain comes near it, and the copy is bounded.
constexpr uint64_t kMaxHeightFieldSamples = uint64_t(1) << 26;

// Bullet's terrain with the kit's origin: the terrain as the compound's only child, moved so
// sample (0, 0) at height 0 sits at the compound's origin. The compound owns its child.
class HeightFieldShape final : public btCompoundShape
{
public:
    HeightFieldShape(std::unique_ptr<btHeightfieldTerrainShape> terrain, const btVector3& offset)
        : btCompoundShape(false), m_Terrain(std::move(terrain))
    {
        addChildShape(btTransform(btQuaternion::getIdentity(), offset), m_Terrain.get());
    }

private:
    std::unique_ptr<btHeightfieldTerrainShape> m_Terrain;
};
} // namespace

struct HeightFieldMirror
{
    PxU32 rows = 0, columns = 0;
    // Column after column (Bullet's order: X fastest), so heights[column * rows + row].
    std::vector<float> heights;
    float minHeight = 0.0f, maxHeight = 0.0f;
    bool tessellated = false;
    // Kept for its readers; Bullet's terrain has no thickness below the surface.
    float thickness = -1.0f;
    static const HeightFieldMirror& Of(const PxHeightField& field) { return *field.m_Mirror; }
    static HeightFieldMirror& Of(PxHeightField& field) { return *field.m_Mirror; }

    // Bullet's terrain over these heights, with the field's split.
    std::unique_ptr<btHeightfieldTerrainShape> MakeTerrain() const
    {
        return std::make_unique<btHeightfieldTerrainShape>(static_cast<int>(rows), static_cast<int>(columns),
                                                           heights.data(), minHeight, maxHeight, 1, tessellated);
    }
    // Which half of cell (row, column) holds the point at fractions (fx, fz) inside it.
    PxU32 FaceIndex(PxU32 row, PxU32 column, float fx, float fz) const
    {
        const bool second = tessellated ? fx > fz : fx + fz > 1.0f;
        return 2u * (row * (columns - 1) + column) + (second ? 1u : 0u);
    }
};

namespace
{
constexpr PxU8 kTessellationFlag = 0x80;

PxHeightFieldSample ReadSample(const PxHeightFieldDesc& desc, PxU32 row, PxU32 column)
{
    PxHeightFieldSample sample;
    std::memcpy(&sample, static_cast<const PxU8*>(desc.samplesData) + (size_t(row) * desc.nbColumns + column) *
                                                                            desc.samplesStride,
                sizeof(sample));
    return sample;
}
} // namespace

bool PxHeightFieldDesc::isValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && uint64_t(nbRows) * nbColumns <= kMaxHeightFieldSamples &&
           format == PxHeightFieldFormat::eS16_TM && samplesData != nullptr &&
           samplesStride >= sizeof(PxHeightFieldSample);
}

PxHeightField::~PxHeightField()
{
    kit::Delete(m_Mirror);
}
PxU32 PxHeightField::getNbRows() const
{
    return m_Mirror->rows;
}
PxU32 PxHeightField::getNbColumns() const
{
    return m_Mirror->columns;
}
PxReal PxHeightField::getHeight(PxU32 row, PxU32 column) const
{
    if (row >= m_Mirror->rows || column >= m_Mirror->columns)
        return 0.0f;
    return m_Mirror->heights[size_t(column) * m_Mirror->rows + row];
}
PxReal PxHeightField::getMinHeight() const
{
    return m_Mirror->minHeight;
}
PxReal PxHeightField::getMaxHeight() const
{
    return m_Mirror->maxHeight;
}
PxReal PxHeightField::getThickness() const
{
    return m_Mirror->thickness;
}

PxHeightField* PxPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                         "PxPhysics::createHeightField: the descriptor is invalid (at least 2 × 2 samples of the "
                         "16-bit format, a stride of a whole sample)",
                         __FILE__, __LINE__);
        return nullptr;
    }
    auto* mirror = kit::New<HeightFieldMirror>("HeightFieldMirror");
    mirror->rows = desc.nbRows;
    mirror->columns = desc.nbColumns;
    mirror->heights.resize(size_t(desc.nbRows) * desc.nbColumns);
    mirror->minHeight = 32767.0f;
    mirror->maxHeight = -32768.0f;
    mirror->thickness = desc.thickness;
    mirror->tessellated = (ReadSample(desc, 0, 0).materialIndex0 & kTessellationFlag) != 0;
    for (PxU32 row = 0; row < desc.nbRows; ++row)
        for (PxU32 column = 0; column < desc.nbColumns; ++column)
        {
            const float height = ReadSample(desc, row, column).height;
            mirror->heights[size_t(column) * desc.nbRows + row] = height;
            mirror->minHeight = std::min(mirror->minHeight, height);
            mirror->maxHeight = std::max(mirror->maxHeight, height);
        }
    kit::LogCall("PxPhysics::createHeightField rows %u columns %u thickness %g", desc.nbRows, desc.nbColumns,
                 double(desc.thickness));
    return new (kit::Allocate(sizeof(PxHeightField), "PxHeightField")) PxHeightField(mirror);
}

bool PxHeightField::modifySamples(PxI32 startColumn, PxI32 startRow, const PxHeightFieldDesc& desc,
                                  bool shrinkBounds)
{
    HeightFieldMirror& field = *m_Mirror;
    const bool inside = desc.format == PxHeightFieldFormat::eS16_TM && desc.samplesData != nullptr &&
                        desc.samplesStride >= sizeof(PxHeightFieldSample) && startRow >= 0 && startColumn >= 0 &&
                        desc.nbRows <= field.rows && desc.nbColumns <= field.columns &&
                        PxU32(startRow) <= field.rows - desc.nbRows &&
                        PxU32(startColumn) <= field.columns - desc.nbColumns;
    if (!inside)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                         "PxHeightField::modifySamples: the block does not fit the field or its descriptor is "
                         "invalid; nothing changed",
                         __FILE__, __LINE__);
        return false;
    }
    for (PxU32 row = 0; row < desc.nbRows; ++row)
        for (PxU32 column = 0; column < desc.nbColumns; ++column)
        {
            const float height = ReadSample(desc, row, column).height;
            field.heights[size_t(startColumn + column) * field.rows + size_t(startRow) + row] = height;
            field.minHeight = std::min(field.minHeight, height);
            field.maxHeight = std::max(field.maxHeight, height);
        }
    if (shrinkBounds && !field.heights.empty())
    {
        const auto [lo, hi] = std::minmax_element(field.heights.begin(), field.heights.end());
        field.minHeight = *lo;
        field.maxHeight = *hi;
    }
    kit::LogCall("PxHeightField::modifySamples start row %d column %d rows %u columns %u", startRow, startColumn,
                 desc.nbRows, desc.nbColumns);
    return true;
}

bool HeightFieldScaleUsable(const PxVec3& scale)
{
    for (const float c : {scale.x, scale.y, scale.z})
        if (!std::isfinite(c) || !(c > 0.0f))
            return false;
    return true;
}

// Where Bullet's centred terrain sits in the field's own frame (scaled).
btVector3 HeightFieldCentre(const HeightFieldMirror& field, const btVector3& scale)
{
    return btVector3(0.5f * float(field.rows - 1), 0.5f * (field.minHeight + field.maxHeight),
                     0.5f * float(field.columns - 1)) *
           scale;
}

std::unique_ptr<btCollisionShape> MakeHeightFieldShape(const PxGeometry& geometry)
{
    if (geometry.heightField == nullptr || !HeightFieldScaleUsable(geometry.meshScale))
        return nullptr;
    const HeightFieldMirror& field = HeightFieldMirror::Of(*geometry.heightField);
    // The field keeps its heights alive as long as any shape uses it (the shape's reference).
    auto terrain = field.MakeTerrain();
    const btVector3 scale = ToBullet(geometry.meshScale);
    terrain->setLocalScaling(scale);
    return std::make_unique<HeightFieldShape>(std::move(terrain), HeightFieldCentre(field, scale));
}

namespace
{
// Bullet's terrain for the rays of one thread. Making one per ray cost about a tenth of a ray;
// each thread keeps the last one it made and reuses it while everything it is made from is as it
// was: the heights' address, the grid, the height bounds (modifySamples may move them), the split
// and the scale, compared bit for bit. The shape reads the heights where they stand and keeps
// nothing else of them, so an equal key gives the shape a fresh one would be. Per thread, since
// job threads cast rays at once, with their own scales.
class RayTerrain
{
public:
    static const btHeightfieldTerrainShape& For(const HeightFieldMirror& field, const btVector3& scale)
    {
        thread_local RayTerrain t_Last;
        return t_Last.Get(field, scale);
    }

private:
    const btHeightfieldTerrainShape& Get(const HeightFieldMirror& field, const btVector3& scale)
    {
        const Key key{
            field.heights.data(),
            field.rows,
            field.columns,
            std::bit_cast<PxU32>(field.minHeight),
            std::bit_cast<PxU32>(field.maxHeight),
            field.tessellated,
            {std::bit_cast<PxU32>(scale.x()), std::bit_cast<PxU32>(scale.y()), std::bit_cast<PxU32>(scale.z())}};
        if (!m_Shape.has_value() || !(key == m_Key))
        {
            m_Shape.emplace(static_cast<int>(field.rows), static_cast<int>(field.columns), field.heights.data(),
                            field.minHeight, field.maxHeight, 1, field.tessellated);
            m_Shape->setLocalScaling(scale);
            m_Key = key;
        }
        return *m_Shape;
    }
    struct Key
    {
        const float* heights = nullptr;
        PxU32 rows = 0, columns = 0, minHeight = 0, maxHeight = 0;
        bool tessellated = false;
        PxU32 scale[3] = {0, 0, 0};
        bool operator==(const Key&) const = default;
    };
    Key m_Key;
    std::optional<btHeightfieldTerrainShape> m_Shape;
};
} // namespace

float RayHeightField(const PxGeometry& geometry, const btVector3& origin, const btVector3& direction, float maxDistance,
                     btVector3& normal, PxU32& faceIndex)
{
    if (geometry.heightField == nullptr || !HeightFieldScaleUsable(geometry.meshScale))
        return -1.0f;
    const HeightFieldMirror& field = HeightFieldMirror::Of(*geometry.heightField);
    const btVector3 scale = ToBullet(geometry.meshScale);
    const float length = std::fmin(maxDistance, kMaxRayLength);
    const btHeightfieldTerrainShape& terrain = RayTerrain::For(field, scale);
    const btVector3 centre = HeightFieldCentre(field, scale);
    const btVector3 from = origin - centre, to = origin + direction * length - centre;
    NearestTriangle nearest(from, to);
    terrain.performRaycast(&nearest, from, to);
    if (nearest.hitTriangle < 0)
        return -1.0f;
    normal = nearest.hitNormal.normalized();
    if (normal.dot(direction) > 0.0f)
        normal = -normal;
    // The cell under the hit and which of its two triangles.
    const float distance = nearest.m_hitFraction * length;
    const btVector3 at = origin + direction * distance;
    const float fx = at.x() / scale.x(), fz = at.z() / scale.z();
    const auto row = static_cast<PxU32>(std::clamp(std::floor(fx), 0.0f, float(field.rows - 2)));
    const auto column = static_cast<PxU32>(std::clamp(std::floor(fz), 0.0f, float(field.columns - 2)));
    faceIndex = field.FaceIndex(row, column, fx - float(row), fz - float(column));
    return distance;
}

namespace
{
// Bullet's centred triangles moved back to the field's frame, named by their cell and half.
struct FieldTriangles : btTriangleCallback
{
    FieldTriangles(const btVector3& c, const btVector3& s, const HeightFieldMirror& f, const TriangleVisitor& v)
        : centre(c), scale(s), field(f), visit(v)
    {
    }
    void processTriangle(btVector3* triangle, int, int) override
    {
        const btVector3 moved[3] = {triangle[0] + centre, triangle[1] + centre, triangle[2] + centre};
        const btVector3 middle = (moved[0] + moved[1] + moved[2]) / 3.0f;
        const float fx = middle.x() / scale.x(), fz = middle.z() / scale.z();
        const auto row = static_cast<PxU32>(std::clamp(std::floor(fx), 0.0f, float(field.rows - 2)));
        const auto column = static_cast<PxU32>(std::clamp(std::floor(fz), 0.0f, float(field.columns - 2)));
        visit(moved, field.FaceIndex(row, column, fx - float(row), fz - float(column)));
    }
    btVector3 centre, scale;
    const HeightFieldMirror& field;
    const TriangleVisitor& visit;
};
} // namespace

void ForEachFieldTriangle(const PxGeometry& geometry, const btVector3& boxMin, const btVector3& boxMax,
                          const TriangleVisitor& visit)
{
    if (geometry.heightField == nullptr || !HeightFieldScaleUsable(geometry.meshScale))
        return;
    const HeightFieldMirror& field = HeightFieldMirror::Of(*geometry.heightField);
    const btVector3 scale = ToBullet(geometry.meshScale);
    const auto terrain = field.MakeTerrain();
    terrain->setLocalScaling(scale);
    const btVector3 centre = HeightFieldCentre(field, scale);
    FieldTriangles triangles(centre, scale, field, visit);
    terrain->processAllTriangles(&triangles, boxMin - centre, boxMax - centre);
}

PxBounds3 HeightFieldLocalBounds(const PxGeometry& geometry)
{
    const HeightFieldMirror& field = HeightFieldMirror::Of(*geometry.heightField);
    const PxVec3& s = geometry.meshScale;
    return PxBounds3{PxVec3(0.0f, field.minHeight * s.y, 0.0f),
                     PxVec3(float(field.rows - 1) * s.x, field.maxHeight * s.y, float(field.columns - 1) * s.z)};
}
} // namespace physx
