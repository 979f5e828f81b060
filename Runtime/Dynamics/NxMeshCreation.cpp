/*
 * Pulls vertices and 16-bit indices out of an engine mesh, cooks them into a memory stream, then
 * either hands that stream to the SDK for a live mesh or copies its bytes out. Both routes go
 * through CreatePxStreamFromOrvaneMesh, which takes gCookingLock itself; a bake takes the lock
 * earlier, around its change of the shared cooking parameters.
 */
#include "Runtime/Dynamics/NxMeshCreation.h"

#include "Platform/Physics3D/PxExtensions.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <mutex>

using namespace physx;

namespace NxMeshCreationDetail
{
namespace
{
// Shared meshes are cooked on the loading thread as well as the main thread, and a bake changes
// the one cooking object's parameters for its call: cooking and baking take turns.
std::recursive_mutex gCookingLock;
} // namespace
} // namespace NxMeshCreationDetail
using namespace NxMeshCreationDetail;

bool CreatePxStreamFromOrvaneMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type,
                                  MemoryStream& out)
{
    // The mutex is recursive because a bake already holds it when it calls in here; a plain mutex
    // could deadlock on the second lock.
    std::lock_guard<std::recursive_mutex> lock(gCookingLock);
    PxCooking* cooking = GetCooking();
    if (mesh == nullptr || cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!ExtractDataFromMesh(*mesh, vertices, triangles, remap))
        return false;
    // The points are rewritten in place by the 3×3 part alone, so the matrix's translation does
    // not reach the cooked mesh.
    if (type != kNoScaleTransform)
        TransformPoints3x3(matrix, vertices.data(), vertices.data(), static_cast<int>(vertices.size()));
    if (convex)
    {
        PxConvexMeshDesc desc;
        desc.points = {static_cast<PxU32>(vertices.size()), sizeof(Vector3f), vertices.data()};
        desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, out);
    }
    PxTriangleMeshDesc desc;
    desc.points = {static_cast<PxU32>(vertices.size()), sizeof(Vector3f), vertices.data()};
    // The stride covers a whole triangle: 36 indices give a count of 12, each 6 bytes after the
    // last.
    desc.triangles = {static_cast<PxU32>(triangles.size() / 3), 3 * sizeof(uint16_t), triangles.data()};
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    if ((type & kOddNegativeScaleTransform) != 0)
        desc.flags |= PxMeshFlag::eFLIPNORMALS;
    desc.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(desc, out);
}

PxRefCounted* CreatePxMeshFromOrvaneMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type)
{
    PxPhysics* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    MemoryStream stream;
    if (!CreatePxStreamFromOrvaneMesh(mesh, convex, matrix, type, stream))
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

void BakePxMeshStreamFromOrvaneMesh(Mesh* mesh, bool convex, bool byteSwappedTarget, std::vector<uint8_t>& out)
{
    out.clear();
    std::lock_guard<std::recursive_mutex> lock(gCookingLock);
    PxCooking* cooking = GetCooking();
    if (cooking == nullptr)
        return;
    // Saved, changed and restored under the one lock, so a cook on another thread cannot run with
    // the bake's target platform.
    const PxCookingParams saved = cooking->getParams();
    PxCookingParams params = saved;
    params.targetPlatform = byteSwappedTarget ? PxPlatform::eXENON : PxPlatform::ePC;
    cooking->setParams(params);
    MemoryStream stream;
    if (CreatePxStreamFromOrvaneMesh(mesh, convex, Matrix4x4f::identity, kNoScaleTransform, stream))
        out.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetWritePosition());
    cooking->setParams(saved);
}

PxTriangleMesh* ToPxTriangleMesh(PhysicsModuleMesh* mesh)
{
    // ToModuleMesh made the handle from a PxRefCounted pointer, so it goes back to that type
    // before the downcast. Nothing checks the kind: the caller must know that the handle holds a
    // triangle mesh.
    return static_cast<PxTriangleMesh*>(reinterpret_cast<PxRefCounted*>(mesh));
}

PxConvexMesh* ToPxConvexMesh(PhysicsModuleMesh* mesh)
{
    return static_cast<PxConvexMesh*>(reinterpret_cast<PxRefCounted*>(mesh));
}
