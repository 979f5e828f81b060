// Cooked mesh bytes are outside input (baked meshes stored in scene data): any bytes are read
// as a cooked triangle mesh and as a cooked hull, straight and through a stream; one that is
// accepted is written again in both byte orders, and each copy must read back as the same mesh;
// it is then made a live kit mesh (a Bullet tree, or a hull computed again) and a ray is cast
// through it scaled.
#include "Platform/Physics3D/PxCookedFormat.h"
#include "Platform/Physics3D/PxPhysics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace CookedMeshFuzz
{
struct FuzzCookedSink : physx::PxOutputStream
{
    std::vector<uint8_t> bytes;
    physx::PxU32 write(const void* src, physx::PxU32 count) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + count);
        return count;
    }
};

struct FuzzCookedSource : physx::PxInputStream
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    FuzzCookedSource(const uint8_t* d, size_t s) : data(d), size(s) {}
    physx::PxU32 read(void* dest, physx::PxU32 count) override
    {
        const size_t n = count < size - pos ? count : size - pos;
        if (n != 0)
            std::memcpy(dest, data + pos, n);
        pos += n;
        return physx::PxU32(n);
    }
};

struct FuzzCookedAllocator : physx::PxAllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void deallocate(void* ptr) override { std::free(ptr); }
};
struct FuzzCookedErrors : physx::PxErrorCallback
{
    void reportError(physx::PxErrorCode::Enum, const char*, const char*, int) override {}
};

// One kit for the whole run.
physx::PxPhysics& FuzzCookedPhysics()
{
    static FuzzCookedAllocator allocator;
    static FuzzCookedErrors errors;
    static physx::PxFoundation* foundation = physx::PxCreateFoundation(physx::PX_PHYSICS_VERSION, allocator, errors);
    static physx::PxPhysics* physics =
        physx::PxCreateBasePhysics(physx::PX_PHYSICS_VERSION, *foundation, physx::PxTolerancesScale(), false, nullptr);
    return *physics;
}

bool FuzzCookedSame(const physx::PxCookedTriangleMesh& a, const physx::PxCookedTriangleMesh& b)
{
    return a.points == b.points && a.indices == b.indices && a.remap == b.remap && a.flipNormals == b.flipNormals;
}

// The bytes as a hull: the stream and the direct read agree, an accepted hull survives both
// byte orders, and a live hull holds its own vertices and answers a ray from outside.
void FuzzCookedHull(const uint8_t* data, size_t size)
{
    physx::PxCookedConvexMesh hull;
    std::string error;
    const bool read = physx::cooked::readConvexMesh(data, size, hull, error);
    FuzzCookedSource source(data, size);
    physx::PxCookedConvexMesh streamed;
    if (physx::cooked::readConvexMesh(source, streamed, error) != read)
        std::abort();
    if (!read)
        return;
    if (hull.points.size() > physx::cooked::kMaxConvexVertices || streamed.points != hull.points)
        std::abort();
    for (bool bigEndian : {false, true})
    {
        FuzzCookedSink sink;
        physx::PxCookedConvexMesh again;
        if (!physx::cooked::writeConvexMesh(hull, bigEndian, sink) ||
            !physx::cooked::readConvexMesh(sink.bytes.data(), sink.bytes.size(), again, error) ||
            again.points != hull.points)
            std::abort();
    }
    FuzzCookedSource live(data, size);
    physx::PxConvexMesh* kitHull = FuzzCookedPhysics().createConvexMesh(live);
    if (kitHull == nullptr)
        return; // no volume
    if (kitHull->getNbVertices() > hull.points.size() || kitHull->getNbPolygons() < 4)
        std::abort();
    const physx::PxBounds3 bounds = kitHull->getLocalBounds();
    const physx::PxVec3 above((bounds.minimum.x + bounds.maximum.x) * 0.5f, bounds.maximum.y + 1.0f,
                              (bounds.minimum.z + bounds.maximum.z) * 0.5f);
    physx::PxRaycastHit hit;
    const physx::PxGeometry geometry = physx::PxConvexMeshGeometry(*kitHull, physx::PxVec3(1.5f, -1.0f, 0.5f));
    (void)physx::PxGeometryQuery::raycast(above, physx::PxVec3(0.0f, -1.0f, 0.0f), geometry, physx::PxTransform(),
                                          1e30f, physx::PxHitFlag::eDISTANCE, 1, &hit);
    (void)physx::PxGeometryQuery::getWorldBounds(geometry, physx::PxTransform());
    kitHull->release();
}
} // namespace CookedMeshFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CookedMeshFuzz;
    FuzzCookedHull(data, size);
    physx::PxCookedTriangleMesh mesh;
    std::string error;
    const bool read = physx::cooked::readTriangleMesh(data, size, mesh, error);
    FuzzCookedSource source(data, size);
    physx::PxCookedTriangleMesh streamed;
    if (physx::cooked::readTriangleMesh(source, streamed, error) != read)
        std::abort();
    if (!read)
        return 0;
    for (bool bigEndian : {false, true})
    {
        FuzzCookedSink sink;
        if (!physx::cooked::writeTriangleMesh(mesh, bigEndian, sink))
            std::abort();
        physx::PxCookedTriangleMesh again;
        if (!physx::cooked::readTriangleMesh(sink.bytes.data(), sink.bytes.size(), again, error) ||
            !FuzzCookedSame(again, mesh))
            std::abort();
    }
    FuzzCookedSource live(data, size);
    physx::PxTriangleMesh* kitMesh = FuzzCookedPhysics().createTriangleMesh(live);
    if (kitMesh == nullptr)
        return 0; // no triangles, or points too far apart for the tree
    if (kitMesh->getNbTriangles() != mesh.indices.size() / 3)
        std::abort();
    const physx::PxBounds3 bounds = kitMesh->getLocalBounds();
    const physx::PxVec3 centre((bounds.minimum.x + bounds.maximum.x) * 0.5f, bounds.maximum.y + 1.0f,
                               (bounds.minimum.z + bounds.maximum.z) * 0.5f);
    physx::PxRaycastHit hit;
    const physx::PxGeometry geometry = physx::PxTriangleMeshGeometry(*kitMesh, physx::PxVec3(2.0f, -0.5f, 1.0f));
    if (physx::PxGeometryQuery::raycast(centre, physx::PxVec3(0.0f, -1.0f, 0.0f), geometry, physx::PxTransform(), 1e30f,
                                        physx::PxHitFlag::eDISTANCE, 1, &hit) == 1 &&
        hit.faceIndex >= kitMesh->getNbTriangles())
        std::abort();
    (void)physx::PxGeometryQuery::getWorldBounds(geometry, physx::PxTransform());
    kitMesh->release();
    return 0;
}
