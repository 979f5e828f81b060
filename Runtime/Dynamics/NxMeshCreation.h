#pragma once
// Engine meshes made into kit collision meshes: extraction, then cooking into an in-memory
// stream, then the live mesh (a convex hull or a triangle mesh) read back from it, or the
// cooked bytes themselves for storing. Cooking and baking may run on any thread; they take turns
// on the one cooking object.
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

namespace physx
{
class PxRefCounted;
class PxTriangleMesh;
class PxConvexMesh;
} // namespace physx
class Mesh;
class MemoryStream;
struct PhysicsModuleMesh;

// Extraction and cooking into out. With a transform type other than 0 the vertices go through the
// matrix's 3×3 part first; a mirroring transform (the odd-negative-scale bit) flips the
// triangles' normals. False when extraction or cooking failed.
bool CreatePxStreamFromOrvaneMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type,
                                  MemoryStream& out);
// The live mesh (a PxConvexMesh when convex, else a PxTriangleMesh), holding one reference for
// the caller; null when cooking or creation failed.
physx::PxRefCounted* CreatePxMeshFromOrvaneMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type);
// The cooked bytes (big-endian for the byte-swapped target) without a transform; empty on
// failure. The cooking parameters are as they were afterwards.
void BakePxMeshStreamFromOrvaneMesh(Mesh* mesh, bool convex, bool byteSwappedTarget, std::vector<uint8_t>& out);

// The module's opaque mesh handle and the kit mesh behind it.
inline PhysicsModuleMesh* ToModuleMesh(physx::PxRefCounted* mesh)
{
    return reinterpret_cast<PhysicsModuleMesh*>(mesh);
}
physx::PxTriangleMesh* ToPxTriangleMesh(PhysicsModuleMesh* mesh);
physx::PxConvexMesh* ToPxConvexMesh(PhysicsModuleMesh* mesh);
