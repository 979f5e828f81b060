// The skinned buffers a renderer hands its cloth: a cloth on a grid whose side, welded seams and
// coefficients come from the bytes is handed streams of fuzz-chosen strides, with or without
// normals, and its mesh may be swapped for another between hand-over and read-back. Nothing is
// read or written outside the stream (the sanitizer watches a stream allocated to its exact
// size), and no non-finite value reaches the kit cloth.
// Input: byte 0 the side (2 to 17), byte 1 the stride (low 5 bits, 12 to 43) and bit 5 normals,
// bit 6 a swapped mesh after the first frame, bit 7 a seam; then per-vertex maxDistance bytes
// (0 fixes a vertex, 255 is unlimited) and the stream's position bytes.
#include "FuzzRequire.h"
#include "Platform/Physics3D/PxCloth.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FuzzClothBuffers
{
using FuzzRequire::Require;

// A side × side grid, spacing 0.1; with a seam, the middle column is there twice (welded into
// one particle each, so the remap folds two vertices onto one).
Mesh& MakeMesh(int side, bool seam)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p, n;
    std::vector<BoneInfluence> w;
    std::vector<uint32_t> tris;
    const int columns = side + (seam ? 1 : 0);
    const int middle = side / 2;
    auto x = [&](int column) { return 0.1f * float(seam && column > middle ? column - 1 : column); };
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < columns; ++column)
        {
            p.emplace_back(x(column), -0.1f * float(row), 0.0f);
            n.emplace_back(0.0f, 0.0f, 1.0f);
            w.push_back(BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < columns; ++column)
        {
            if (seam && column == middle)
                continue; // the seam's two columns stand on each other
            const uint32_t a = uint32_t(row * columns + column), b = a + 1, c = a + uint32_t(columns), d = c + 1;
            tris.insert(tris.end(), {a, b, c, b, d, c});
        }
    const uint32_t count = uint32_t(p.size());
    mesh.SetVertices(p.data(), count);
    mesh.SetNormals(n.data(), count);
    mesh.SetIndices(tris.data(), uint32_t(tris.size()), 0, kPrimitiveTriangles);
    mesh.SetBoneWeights(w.data(), count);
    const Matrix4x4f pose = Matrix4x4f::identity;
    mesh.SetBindposes(&pose, 1);
    return mesh;
}

bool FiniteVector(const physx::PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckKit(const Orvane::Cloth& cloth)
{
    physx::PxCloth* kit = cloth.GetKitCloth();
    if (kit == nullptr)
        return;
    physx::PxClothParticleData* data = kit->lockParticleData();
    Require(data != nullptr);
    for (physx::PxU32 i = 0; i < kit->getNbParticles(); ++i)
        Require(FiniteVector(data->particles[i].pos));
    data->unlock();
    std::vector<physx::PxClothParticleMotionConstraint> motion(kit->getNbMotionConstraints());
    kit->getMotionConstraints(motion.data());
    for (const physx::PxClothParticleMotionConstraint& c : motion)
        Require(FiniteVector(c.pos) && !std::isnan(c.radius));
}

// The stream for the mesh at the stride: positions from the bytes (any float, NaN among them).
std::vector<uint8_t> Stream(const Mesh& mesh, size_t stride, const uint8_t* bytes, size_t size)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    std::vector<uint8_t> stream(positions.size() * stride);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        std::memcpy(stream.data() + i * stride, &positions[i], 12);
        if (12 * (i + 1) <= size)
            std::memcpy(stream.data() + i * stride, bytes + 12 * i, 12);
    }
    return stream;
}

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPhysicsWorld();
}
} // namespace FuzzClothBuffers

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace F = FuzzClothBuffers;
    F::StartOnce();
    if (size < 2)
        return 0;
    const int side = 2 + data[0] % 16;
    const size_t stride = 12 + (data[1] & 0x1F);
    const bool normals = (data[1] & 0x20) != 0;
    const bool swap = (data[1] & 0x40) != 0;
    const bool seam = (data[1] & 0x80) != 0;
    data += 2;
    size -= 2;

    Mesh& mesh = F::MakeMesh(side, seam);
    Mesh& other = F::MakeMesh(side % 5 + 2, !seam);
    Orvane::GameObject& go = CreateGameObject("cloth", "Transform", "SkinnedMeshRenderer", nullptr);
    auto* renderer = go.QueryComponent<SkinnedMeshRenderer>();
    renderer->SetMesh(&mesh);
    auto& cloth = *static_cast<Orvane::Cloth*>(AddComponent(go, "Cloth"));
    std::vector<ClothConstrainCoefficients> coefficients = cloth.GetCoefficients();
    size_t used = 0;
    for (ClothConstrainCoefficients& c : coefficients)
        if (used < size)
        {
            const uint8_t b = data[used++];
            c.maxDistance = b == 255 ? ClothConstrainCoefficients::kUnlimited : float(b) * 0.01f;
        }
    cloth.SetCoefficientsChecked(coefficients);
    cloth.Create();

    for (int frame = 0; frame < 3; ++frame)
    {
        // The stream is exactly as long as the renderer's mesh needs: reading past it is a
        // sanitizer report.
        Mesh& current = *renderer->GetMesh();
        std::vector<uint8_t> stream = F::Stream(current, stride, data + used, size - used);
        cloth.LateUpdate();
        cloth.SetUpSkinnedBuffers(stream.data(), normals ? stream.data() + 12 : nullptr, nullptr, stride);
        F::CheckKit(cloth);
        if (physx::PxScene* scene = GetClothingSceneIfExists())
        {
            scene->simulate(1.0f / 60.0f);
            scene->fetchResults(true);
        }
        if (swap && frame == 0)
        {
            // A mesh change between the hand-over and the read-back: the kept stream still
            // belongs to the old mesh, which the read-back alone may touch.
            cloth.ReadBackSkinnedBuffers();
            renderer->SetMesh(&other);
            continue;
        }
        cloth.ReadBackSkinnedBuffers();
        F::CheckKit(cloth);
    }
    DestroyObjectHighLevel(&go, true);
    DestroySingleObject(&mesh);
    DestroySingleObject(&other);
    return 0;
}
