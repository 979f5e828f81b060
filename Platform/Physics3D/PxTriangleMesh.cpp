// Cooked triangle meshes: cooking writes the kit's cooked bytes from a mesh description, and
// mesh creation reads them back (through the checking reader) into a Bullet bounding-volume
// tree that shapes use scaled.
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/PxExtensions.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace physx
{
namespace
{
// Limits both the extent of a mesh along each axis and the size of its coordinates, in
// createTriangleMesh.
constexpr float kMaxMeshSize = 1e16f;
}

// The members build on one another: arrays points into the vectors of data, and bvh refers to
// arrays. Their order gives the right teardown, since members are destroyed last to first. Once
// the tree is built, the points and indices must not be resized or moved.
struct TriangleMeshMirror
{
    PxCookedTriangleMesh data;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    btVector3 localMin, localMax;
    static const TriangleMeshMirror& Of(const PxTriangleMesh& mesh) { return *mesh.m_Mirror; }
};

// The tree stays the mesh's property and is shared by the shapes made from it, so the mesh has to
// outlive them.
btBvhTriangleMeshShape* BvhOf(const PxTriangleMesh& mesh)
{
    return TriangleMeshMirror::Of(mesh).bvh.get();
}

PxTriangleMesh::~PxTriangleMesh()
{
    // The mesh owns its mirror, and with it the tree and the arrays.
    kit::Delete(m_Mirror);
}

PxU32 PxTriangleMesh::getNbVertices() const
{
    return static_cast<PxU32>(m_Mirror->data.points.size());
}
const PxVec3* PxTriangleMesh::getVertices() const
{
    return m_Mirror->data.points.data();
}
PxU32 PxTriangleMesh::getNbTriangles() const
{
    // Indices are stored flat, three to a triangle.
    return static_cast<PxU32>(m_Mirror->data.indices.size() / 3);
}
const PxU32* PxTriangleMesh::getTriangles() const
{
    return m_Mirror->data.indices.data();
}
const PxU32* PxTriangleMesh::getTrianglesRemap() const
{
    // Null tells the caller that the mesh was cooked without a remap table. Otherwise entry i is
    // the source triangle from which cooked triangle i came.
    return m_Mirror->data.remap.empty() ? nullptr : m_Mirror->data.remap.data();
}
bool PxTriangleMesh::getNormalsFlipped() const
{
    return m_Mirror->data.flipNormals;
}
PxBounds3 PxTriangleMesh::getLocalBounds() const
{
    // These bounds are in the mesh's unscaled space; a geometry's meshScale is not in them.
    return PxBounds3{FromBullet(m_Mirror->localMin), FromBullet(m_Mirror->localMax)};
}

void PxRefCounted::release()
{
    // The last reference is not counted down: at 1 the object is destroyed and its memory given
    // back, so the pointer is dead after that call.
    if (m_References > 1)
    {
        --m_References;
        return;
    }
    // Every counted object is made by placement into the kit's memory, so it goes back there.
    this->~PxRefCounted();
    kit::Free(this);
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    // Until the mesh is made at the end, this function owns the mirror, so each refusal has to
    // delete it before returning null.
    auto* mirror = kit::New<TriangleMeshMirror>("TriangleMeshMirror");
    std::string error;
    if (!cooked::readTriangleMesh(stream, mirror->data, error) || mirror->data.indices.empty())
    {
        // The reader leaves no message when the bytes are sound but hold no triangles, so one is
        // supplied here.
        if (error.empty())
            error = "the mesh has no triangles";
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, ("PxPhysics::createTriangleMesh: " + error).c_str(), __FILE__,
                         __LINE__);
        kit::Delete(mirror);
        return nullptr;
    }
    PxCookedTriangleMesh& data = mirror->data;
    // The bounds of the points the triangles use (unused points do not widen the shape).
    mirror->localMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    // The box starts inside out, so the first point sets both ends. At least one index exists by
    // now, so it does not stay that way.
    mirror->localMax = -mirror->localMin;
    for (const PxU32 index : data.indices)
    {
        mirror->localMin.setMin(ToBullet(data.points[index]));
        mirror->localMax.setMax(ToBullet(data.points[index]));
    }
    // Bullet's tree quantises the points within their bounds: past this size its steps
    // overflow, so such bytes (only made by hand) are refused.
    for (int k = 0; k < 3; ++k)
        if (!(mirror->localMax[k] - mirror->localMin[k] <= kMaxMeshSize) ||
            std::fabs(mirror->localMin[k]) > kMaxMeshSize || std::fabs(mirror->localMax[k]) > kMaxMeshSize)
        {
            // The extent is tested as !(extent <= limit), so an extent that is not a number ends
            // here as well.
            kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                             "PxPhysics::createTriangleMesh: the mesh's points lie too far apart to build its tree",
                             __FILE__, __LINE__);
            kit::Delete(mirror);
            return nullptr;
        }
    // Bullet keeps these base pointers and does not copy the data, which is why they aim at the
    // mirror's own vectors and not at something local.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(data.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(PxU32);
    part.m_numVertices = static_cast<int>(data.points.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(&data.points[0].x);
    part.m_vertexStride = sizeof(PxVec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mirror->arrays = std::make_unique<btTriangleIndexVertexArray>();
    mirror->arrays->addIndexedMesh(part, PHY_INTEGER);
    // The true asks for Bullet's quantised, more compact tree, the reason for the size limit
    // above.
    mirror->bvh = std::make_unique<btBvhTriangleMeshShape>(mirror->arrays.get(), true);
    // From here the mesh owns the mirror and deletes it in its destructor.
    return new (kit::Allocate(sizeof(PxTriangleMesh), "PxTriangleMesh")) PxTriangleMesh(mirror);
}

// Zero is refused because the callers divide by the scale. Negative values pass: they mirror the
// mesh, which the box code in ForEachMeshTriangle allows for.
bool ScaleUsable(const PxVec3& scale)
{
    for (const float c : {scale.x, scale.y, scale.z})
        if (!std::isfinite(c) || c == 0.0f)
            return false;
    return true;
}

std::unique_ptr<btCollisionShape> MakeMeshShape(const PxGeometry& geometry)
{
    if (geometry.triangleMesh == nullptr || !ScaleUsable(geometry.meshScale))
        return nullptr;
    btBvhTriangleMeshShape* bvh = BvhOf(*geometry.triangleMesh);
    // The scaled shape is a thin wrapper that refers to the mesh's tree, so differently scaled
    // shapes can share one tree.
    return std::make_unique<btScaledBvhTriangleMeshShape>(bvh, ToBullet(geometry.meshScale));
}

// Gives the distance to the nearest triangle, or -1 on a miss, in which case the outputs are not
// written. No pose is applied here, so the ray must already be in the shape's own frame.
float RayTriangleMesh(const PxGeometry& geometry, const btVector3& origin, const btVector3& direction,
                      float maxDistance, btVector3& normal, PxU32& faceIndex, float& u, float& v)
{
    if (geometry.triangleMesh == nullptr || !ScaleUsable(geometry.meshScale))
        return -1.0f;
    // Bullet's tree is unscaled: the segment is carried into its space, where the hit fraction
    // along it is the same as along the scaled one.
    const btVector3 scale = ToBullet(geometry.meshScale);
    // An infinite distance would give an infinite end point, so the segment is cut to
    // kMaxRayLength.
    const float length = std::fmin(maxDistance, kMaxRayLength);
    const btVector3 from = origin / scale;
    const btVector3 to = (origin + direction * length) / scale;
    NearestTriangle nearest(from, to);
    BvhOf(*geometry.triangleMesh)->performRaycast(&nearest, from, to);
    if (nearest.hitTriangle < 0)
        return -1.0f;
    // A normal goes through the inverse transpose of the scale; it faces the ray's start.
    normal = (nearest.hitNormal / scale).normalized();
    if (normal.dot(direction) > 0.0f)
        normal = -normal;
    // This is the triangle's number in the cooked mesh; getTrianglesRemap leads from it to the
    // source triangle.
    faceIndex = static_cast<PxU32>(nearest.hitTriangle);
    // The hit's barycentric place on its triangle (p = (1 - u - v) p0 + u p1 + v p2), the same in
    // the unscaled space as in the scaled one.
    const PxCookedTriangleMesh& data = TriangleMeshMirror::Of(*geometry.triangleMesh).data;
    const btVector3 p0 = ToBullet(data.points[data.indices[3 * faceIndex]]);
    const btVector3 e1 = ToBullet(data.points[data.indices[3 * faceIndex + 1]]) - p0;
    const btVector3 e2 = ToBullet(data.points[data.indices[3 * faceIndex + 2]]) - p0;
    const btVector3 q = from + (to - from) * nearest.m_hitFraction - p0;
    // Solves q = u e1 + v e2 through dot products. With e1 = (2,0,0), e2 = (0,4,0) and q =
    // (1,1,0): d11 = 4, d12 = 0, d22 = 16, q1 = 2, q2 = 4, so the denominator is 64, u = 32/64 =
    // 0.5 and v = 16/64 = 0.25.
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), q1 = q.dot(e1), q2 = q.dot(e2);
    // Zero for a triangle without area, whose u and v are then given as 0 instead of dividing.
    const float denominator = d11 * d22 - d12 * d12;
    u = denominator != 0.0f ? (d22 * q1 - d12 * q2) / denominator : 0.0f;
    v = denominator != 0.0f ? (d11 * q2 - d12 * q1) / denominator : 0.0f;
    // The fraction refers to the cut length, not to maxDistance. It is a true distance when the
    // direction has length 1.
    return nearest.m_hitFraction * length;
}

namespace
{
// Bullet's triangles in the tree's unscaled space, handed on scaled.
struct ScaledTriangles : btTriangleCallback
{
    ScaledTriangles(const btVector3& s, const TriangleVisitor& v) : scale(s), visit(v) {}
    // The unnamed argument is Bullet's part number, which says nothing here as the mesh is added
    // as a single part.
    void processTriangle(btVector3* triangle, int, int index) override
    {
        const btVector3 scaled[3] = {triangle[0] * scale, triangle[1] * scale, triangle[2] * scale};
        visit(scaled, static_cast<PxU32>(index));
    }
    btVector3 scale;
    // Held by reference, so the visitor has to outlive this object; both last just for one
    // ForEachMeshTriangle call.
    const TriangleVisitor& visit;
};
} // namespace

void ForEachMeshTriangle(const PxGeometry& geometry, const btVector3& boxMin, const btVector3& boxMax,
                         const TriangleVisitor& visit)
{
    if (geometry.triangleMesh == nullptr || !ScaleUsable(geometry.meshScale))
        return;
    // The box in the tree's unscaled space: a mirrored axis swaps its ends.
    const btVector3 scale = ToBullet(geometry.meshScale);
    // With a scale of -2 on x, a box from 2 to 6 becomes -1 to -3, and the swap below makes it -3
    // to -1. Left the wrong way round, it would meet no part of the tree.
    btVector3 lo = boxMin / scale, hi = boxMax / scale;
    for (int k = 0; k < 3; ++k)
        if (lo[k] > hi[k])
            std::swap(lo[k], hi[k]);
    ScaledTriangles triangles(scale, visit);
    // Bullet picks triangles by their bounding boxes, so the visitor may get some that do not
    // reach into the box; callers run their own exact test.
    BvhOf(*geometry.triangleMesh)->processAllTriangles(&triangles, lo, hi);
}

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const
{
    // Returns false so that a check can report and leave in one statement. The stream is written
    // in the last line alone, so a refused mesh leaves nothing in it.
    const auto refuse = [](const char* why)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, (std::string("PxCooking::cookTriangleMesh: ") + why).c_str(),
                         __FILE__, __LINE__);
        return false;
    };
    const bool small = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const PxU32 indexSize = small ? 2u : 4u;
    if (desc.points.count == 0 || desc.points.data == nullptr)
        return refuse("the mesh has no points");
    if (desc.triangles.count == 0 || desc.triangles.data == nullptr)
        return refuse("the mesh has no triangles");
    // A longer stride is fine: it lets points sit among other vertex data, and the bytes between
    // are skipped.
    if (desc.points.stride < sizeof(PxVec3))
        return refuse("the point stride is shorter than a point");
    if (desc.triangles.stride < 3 * indexSize)
        return refuse("the triangle stride is shorter than a triangle");

    PxCookedTriangleMesh mesh;
    mesh.flipNormals = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    mesh.points.resize(desc.points.count);
    const auto* points = static_cast<const PxU8*>(desc.points.data);
    for (PxU32 i = 0; i < desc.points.count; ++i)
    {
        // Copied bytewise because the source may not be aligned for a float. The size_t keeps the
        // offset from wrapping at 32 bits in large meshes.
        std::memcpy(&mesh.points[i], points + size_t(i) * desc.points.stride, sizeof(PxVec3));
        if (!std::isfinite(mesh.points[i].x) || !std::isfinite(mesh.points[i].y) || !std::isfinite(mesh.points[i].z))
            return refuse("a point is not finite");
    }
    const auto* triangles = static_cast<const PxU8*>(desc.triangles.data);
    mesh.indices.reserve(size_t(desc.triangles.count) * 3);
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        PxU32 v[3];
        for (int k = 0; k < 3; ++k)
        {
            // With 16-bit indices and a stride of 8, corner 1 of triangle 2 lies at byte 2 * 8 + 1
            // * 2 = 18.
            const PxU8* at = triangles + size_t(t) * desc.triangles.stride + size_t(k) * indexSize;
            if (small)
            {
                PxU16 index;
                std::memcpy(&index, at, sizeof(index));
                v[k] = index;
            }
            else
                std::memcpy(&v[k], at, sizeof(v[k]));
            // Checked before the test for repeated points, so a bad index refuses the mesh even in
            // a triangle that would have been left out.
            if (v[k] >= desc.points.count)
                return refuse("a triangle names a point past the points");
        }
        // A triangle naming one point twice has no area and no face: it is left out.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        // One remap entry goes with each kept triangle. If triangle 1 of three is left out, remap
        // is {0, 2}, and cooked face 1 leads back to source triangle 2.
        mesh.indices.insert(mesh.indices.end(), v, v + 3);
        if (!m_Params.suppressTriangleMeshRemapTable)
            mesh.remap.push_back(t);
    }
    // The description had triangles, but all of them may have been left out; createTriangleMesh
    // would refuse such a mesh anyway.
    if (mesh.indices.empty())
        return refuse("no triangle has three different points");
    kit::LogCall("PxCooking::cookTriangleMesh points %u triangles %u kept %zu", desc.points.count, desc.triangles.count,
                 mesh.indices.size() / 3);
    return cooked::writeTriangleMesh(mesh, m_Params.targetPlatform == PxPlatform::eXENON, stream);
}
} // namespace physx
