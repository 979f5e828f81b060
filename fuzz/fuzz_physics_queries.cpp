// Scripts hand the 3D queries any numbers: each input is one query of the eight families in one
// of its forms, with raw floats (NaN and infinities included) for its points, directions, radii,
// half extents, orientation (the zero rotation included) and distance, any layer mask, any
// trigger mode and a result list of 0 to 64 entries or none, against a fixed scene of 50 boxes,
// spheres, capsules and tilted mesh quads on four layers, some of them triggers. A NonAlloc count never exceeds its
// list and agrees with the All form, entries past the count stay untouched, a null list counts
// as none, and every hit's distance and point are finite.
// Input: byte 0 the family (bits 0-2) and form (bits 3-4, modulo 3), byte 1 the list length
// (modulo 66; 65 is no list), byte 2 the trigger mode (any int8), 4 bytes the layer mask, then up
// to 14 raw floats (missing ones 0).
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/Physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzPhysicsQueries
{
namespace
{
using FuzzRequire::Require;
using OrvaneEngine::Physics;
using OrvaneEngine::Quaternion;
using OrvaneEngine::QueryTriggerInteraction;
using OrvaneEngine::Vector3;

constexpr size_t kSceneSize = 50;

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPhysicsWorld();
    // Mesh colliders are cooked through the module.
    InitializePhysicsModule();
    // One quad, tilted so that rays along the axes meet it at an angle, shared by every mesh
    // collider.
    auto& quad = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f corners[] = {{-1.0f, -1.0f, -0.5f}, {1.0f, -1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {-1.0f, 1.0f, -0.5f}};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    quad.SetVertices(corners, 4);
    quad.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    const char* kinds[] = {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"};
    for (size_t i = 0; i < kSceneSize; ++i)
    {
        Orvane::GameObject& go = CreateGameObject("Shape", "Transform", nullptr);
        go.SetLayer(static_cast<int>(i % 4));
        go.GetComponentTransform().SetPosition(Vector3f(float(i % 5) * 3.0f - 6.0f, float((i / 5) % 5) * 3.0f - 6.0f,
                                                        float(i / 25) * 4.0f - 2.0f));
        AddComponents(go, kinds[i % 4], nullptr);
        if (i % 4 == 3)
            static_cast<MeshCollider*>(go.QueryComponentExactTypeImplementation(MeshCollider::kClassID))
                ->SetSharedMesh(&quad);
        if (i % 7 == 3)
            go.QueryComponent<Collider>()->SetIsTrigger(true);
    }
    // The quads are in the world: shape 7 (layer 3, no trigger) stands at (0, -3, -2), and its
    // face crosses its centre line at z 0.
    OrvaneEngine::RaycastHit hit;
    Require(Physics::Raycast(Vector3(0, -3, -10), Vector3(0, 0, 1), hit, 20.0f, 1 << 3) &&
            std::fabs(hit.get_distance() - 8.0f) < 1e-3f);
}

struct Input
{
    int family = 0;
    int form = 0;
    int capacity = 0;
    bool nullList = false;
    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal;
    int mask = 0;
    float f[14] = {};
};

Input Decode(const uint8_t* data, size_t size)
{
    Input in;
    in.family = data[0] & 7;
    in.form = ((data[0] >> 3) & 3) % 3;
    in.capacity = data[1] % 66;
    in.nullList = in.capacity == 65;
    if (in.nullList)
        in.capacity = 0;
    in.q = static_cast<QueryTriggerInteraction>(static_cast<int8_t>(data[2]));
    size_t at = 3;
    if (size >= at + 4)
        std::memcpy(&in.mask, data + at, 4);
    at += 4;
    for (float& value : in.f)
    {
        if (size >= at + 4)
            std::memcpy(&value, data + at, 4);
        at += 4;
    }
    return in;
}

void RequireFiniteHit(const OrvaneEngine::RaycastHit& hit)
{
    const Vector3 p = hit.get_point();
    Require(std::isfinite(hit.get_distance()) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// One sweep family's three forms: single (0), All (1), NonAlloc (2).
template<class Single, class All, class NonAlloc>
void RunHits(const Input& in, Single single, All all, NonAlloc nonAlloc)
{
    if (in.form == 0)
    {
        OrvaneEngine::RaycastHit hit;
        if (single(hit))
            RequireFiniteHit(hit);
        return;
    }
    const Physics::Hits every = all();
    Require(every.size() <= kSceneSize);
    for (const auto& hit : every)
        RequireFiniteHit(hit);
    if (in.form == 1)
        return;
    Physics::Hits list(static_cast<size_t>(in.capacity));
    for (auto& hit : list)
        hit.set_distance(-7.0f);
    const int count = nonAlloc(in.nullList ? nullptr : &list);
    Require(count >= 0 && count <= in.capacity);
    Require(static_cast<size_t>(count) == std::min(every.size(), static_cast<size_t>(in.capacity)));
    for (size_t i = static_cast<size_t>(count); i < list.size(); ++i)
        Require(list[i].get_distance() == -7.0f);
}

template<class Check, class All, class NonAlloc>
void RunOverlaps(const Input& in, Check check, All all, NonAlloc nonAlloc)
{
    if (in.form == 0)
    {
        (void)check();
        return;
    }
    const Physics::Colliders every = all();
    Require(every.size() <= kSceneSize);
    if (in.form == 1)
        return;
    Physics::Colliders list(static_cast<size_t>(in.capacity));
    const int count = nonAlloc(in.nullList ? nullptr : &list);
    Require(count >= 0 && count <= in.capacity);
    Require(static_cast<size_t>(count) == std::min(every.size(), static_cast<size_t>(in.capacity)));
}

void Run(const Input& in)
{
    const float* f = in.f;
    const Vector3 a(f[0], f[1], f[2]);
    const Vector3 b(f[3], f[4], f[5]);
    const Vector3 c(f[6], f[7], f[8]);
    const Quaternion rotation(f[9], f[10], f[11], f[12]);
    const float distance = f[13];
    const int mask = in.mask;
    const QueryTriggerInteraction q = in.q;
    switch (in.family)
    {
    case 0:
        RunHits(
            in, [&](OrvaneEngine::RaycastHit& hit) { return Physics::Raycast(a, b, hit, distance, mask, q); },
            [&] { return Physics::RaycastAll(a, b, distance, mask, q); },
            [&](Physics::Hits* r) { return Physics::RaycastNonAlloc(a, b, r, distance, mask, q); });
        break;
    case 1:
    {
        OrvaneEngine::RaycastHit hit;
        if (Physics::Linecast(a, b, hit, mask, q))
            RequireFiniteHit(hit);
        (void)Physics::Linecast(a, b, mask, q);
        break;
    }
    case 2:
        RunHits(
            in, [&](OrvaneEngine::RaycastHit& hit) { return Physics::SphereCast(a, f[6], b, hit, distance, mask, q); },
            [&] { return Physics::SphereCastAll(a, f[6], b, distance, mask, q); },
            [&](Physics::Hits* r) { return Physics::SphereCastNonAlloc(a, f[6], b, r, distance, mask, q); });
        break;
    case 3:
        RunHits(
            in,
            [&](OrvaneEngine::RaycastHit& hit) { return Physics::CapsuleCast(a, b, f[9], c, hit, distance, mask, q); },
            [&] { return Physics::CapsuleCastAll(a, b, f[9], c, distance, mask, q); },
            [&](Physics::Hits* r) { return Physics::CapsuleCastNonAlloc(a, b, f[9], c, r, distance, mask, q); });
        break;
    case 4:
        RunHits(
            in,
            [&](OrvaneEngine::RaycastHit& hit) {
                return Physics::BoxCast(a, b, c, hit, rotation, distance, mask, q);
            },
            [&] { return Physics::BoxCastAll(a, b, c, rotation, distance, mask, q); },
            [&](Physics::Hits* r) { return Physics::BoxCastNonAlloc(a, b, c, r, rotation, distance, mask, q); });
        break;
    case 5:
        RunOverlaps(
            in, [&] { return Physics::CheckSphere(a, f[3], mask, q); },
            [&] { return Physics::OverlapSphere(a, f[3], mask, q); },
            [&](Physics::Colliders* r) { return Physics::OverlapSphereNonAlloc(a, f[3], r, mask, q); });
        break;
    case 6:
        RunOverlaps(
            in, [&] { return Physics::CheckBox(a, b, rotation, mask, q); },
            [&] { return Physics::OverlapBox(a, b, rotation, mask, q); },
            [&](Physics::Colliders* r) { return Physics::OverlapBoxNonAlloc(a, b, r, rotation, mask, q); });
        break;
    default:
        (void)Physics::CheckCapsule(a, b, f[6], mask, q);
        (void)Physics::Raycast(OrvaneEngine::Ray(a, b), distance, mask, q);
        break;
    }
}
} // namespace
} // namespace FuzzPhysicsQueries

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    FuzzPhysicsQueries::StartOnce();
    FuzzPhysicsQueries::Run(FuzzPhysicsQueries::Decode(data, size));
    return 0;
}
