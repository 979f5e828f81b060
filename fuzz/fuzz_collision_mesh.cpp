// Meshes reach collision extraction and cooking from loaded data: any bytes make a mesh (its
// positions as raw floats, NaN and infinity included, and up to four sub-meshes of any type and
// index count), which is extracted and cooked as a triangle mesh and as a hull, and the live meshes
// made from the cooked bytes. Extraction never hands out an index past its vertices, cooking
// keeps only triangles it was given, and the remap names triangles that exist.
// Input: a vertex count byte (at most 64), a sub-mesh count byte (at most 4), then per sub-mesh a
// topology byte and an index count byte followed by that many index bytes; the rest are the
// positions, three floats each (missing ones read as zero).
#include "FuzzRequire.h"
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FuzzCollisionMesh
{
namespace
{
using FuzzRequire::Require;

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    float Float()
    {
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, b, 4);
        return value;
    }
};

Mesh& MakeMesh(Input& in)
{
    static Mesh* mesh = nullptr;
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Clear(false);
    const uint32_t vertexCount = in.Byte() % 65;
    const int subMeshes = in.Byte() % 5;
    struct Part
    {
        GfxPrimitiveType topology;
        std::vector<uint16_t> indices;
    };
    std::vector<Part> parts(static_cast<size_t>(subMeshes));
    for (Part& part : parts)
    {
        part.topology = static_cast<GfxPrimitiveType>(in.Byte() % 7);
        part.indices.resize(in.Byte());
        for (uint16_t& index : part.indices)
            index = in.Byte();
    }
    std::vector<Vector3f> positions(vertexCount);
    for (Vector3f& p : positions)
        p = Vector3f(in.Float(), in.Float(), in.Float());
    if (vertexCount != 0)
        mesh->SetVertices(positions.data(), vertexCount);
    mesh->SetSubMeshCount(subMeshes, false);
    for (int s = 0; s < subMeshes; ++s)
    {
        // The mesh refuses what it cannot hold (an index past its vertices, a bad type); the
        // sub-mesh then stays empty, which extraction must take too.
        const Part& part = parts[static_cast<size_t>(s)];
        if (!part.indices.empty())
            mesh->SetIndices(part.indices.data(), static_cast<uint32_t>(part.indices.size()), s, part.topology);
    }
    return *mesh;
}

void CheckCooked(Mesh& mesh, size_t extractedTriangles)
{
    for (const bool convex : {false, true})
    {
        physx::PxRefCounted* made = CreatePxMeshFromOrvaneMesh(&mesh, convex, Matrix4x4f::identity, kNoScaleTransform);
        if (made == nullptr)
            continue;
        if (convex)
        {
            auto* hull = static_cast<physx::PxConvexMesh*>(made);
            Require(hull->getNbVertices() <= 256 && hull->getNbPolygons() >= 4);
        }
        else
        {
            auto* triangles = static_cast<physx::PxTriangleMesh*>(made);
            Require(triangles->getNbTriangles() <= extractedTriangles);
            const physx::PxU32* remap = triangles->getTrianglesRemap();
            for (physx::PxU32 t = 0; remap != nullptr && t < triangles->getNbTriangles(); ++t)
                Require(remap[t] < extractedTriangles);
        }
        made->release();
    }
}
} // namespace
} // namespace FuzzCollisionMesh

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace F = FuzzCollisionMesh;
    static const bool started = (StartPhysicsWorld(), true);
    (void)started;
    F::Input in{data, size};
    Mesh& mesh = F::MakeMesh(in);
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    if (!ExtractDataFromMesh(mesh, vertices, triangles, remap))
    {
        F::CheckCooked(mesh, 0);
        return 0;
    }
    F::Require(triangles.size() % 3 == 0);
    for (const uint16_t index : triangles)
        F::Require(index < vertices.size());
    F::Require(remap.size() == mesh.GetVertexCount());
    F::CheckCooked(mesh, triangles.size() / 3);
    return 0;
}
