/*
 * Carries calls on the engine's physics interface through to bodies, colliders, cloths and kit
 * objects, and owns the single module object published through SetIPhysics. Meshes and height
 * fields cross as opaque handles that the caller gives back to the matching release call.
 * InitializePhysicsModule installs the object and CleanupPhysicsModule withdraws it, in an order
 * that keeps the published pointer valid while terrains still need it. Two free functions do work
 * of their own: one turns a collision record into a script object seen from the receiving side,
 * the other finds the texture coordinate under a ray hit.
 */
#include "Runtime/Dynamics/PhysicsModule.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <memory>

namespace PhysicsModuleDetail
{
namespace
{
// Sole owner of the module object. SetIPhysics is given only the raw pointer, so that pointer has
// to be withdrawn before this one is reset.
std::unique_ptr<PhysicsModule> gPhysicsModule;

OrvaneEngine::Layout::Vector3 ContactVectorToScript(const Vector3f& v)
{
    return OrvaneEngine::Layout::Vector3{v.x, v.y, v.z};
}

// Id 0 stands for a contact side without a collider.
int ContactColliderID(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}
} // namespace
} // namespace PhysicsModuleDetail
using namespace PhysicsModuleDetail;

// A component that is not a capsule collider is left alone, without a message.
void PhysicsModule::CapsuleColliderSetHeight(Orvane::Component& collider, float height)
{
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider))
        capsule->SetHeight(height);
}

MonoObject* PhysicsModule::ConvertContactToMono(Collision* collision)
{
    // The leading :: is needed: the bare name would find this method again and recurse without
    // end. CalculateRaycastTexcoord below is qualified for the same reason.
    return ::ConvertContactToMono(collision);
}

Vector2f PhysicsModule::CalculateRaycastTexcoord(Collider* collider, const Vector2f& barycentric,
                                                 const Vector3f& point, unsigned faceIndex, int texcoordChannel)
{
    return ::CalculateRaycastTexcoord(collider, barycentric, point, faceIndex, texcoordChannel);
}

// Writes the same four fields that GetRigidBodyState reads, so a state can be taken from one body
// and put on another; a field added to the struct needs a line in both.
void PhysicsModule::SetRigidBodyState(Rigidbody& body, const RigidBodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidBodyState(const Rigidbody& body, RigidBodyState* state)
{
    state->position = body.GetPosition();
    state->rotation = body.GetRotation();
    state->velocity = body.GetVelocity();
    state->angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidBodyVelocity(const Rigidbody& body)
{
    return body.GetVelocity();
}

int PhysicsModule::GetColliderMaterialInstanceID(Collider& collider)
{
    return collider.GetMaterial().GetInstanceID();
}

int PhysicsModule::GetColliderSharedMeshInstanceID(MeshCollider& collider)
{
    // The id comes from the reference itself, without resolving it to a Mesh pointer first.
    return collider.GetSharedMesh().GetInstanceID();
}

// The integer is cast to TransformType unchecked, so it has to be one of that enum's values. The
// returned handle does not show whether it is convex: the caller must remember, because the two
// kinds have separate release calls.
PhysicsModuleMesh* PhysicsModule::CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                             int transformType)
{
    return ToModuleMesh(CreatePxMeshFromOrvaneMesh(&mesh, convex, matrix, static_cast<TransformType>(transformType)));
}

void PhysicsModule::BakeNxMeshStreamFromOrvaneMesh(Mesh& mesh, bool convex, bool byteSwappedTarget,
                                                   std::vector<uint8_t>& out)
{
    BakePxMeshStreamFromOrvaneMesh(&mesh, convex, byteSwappedTarget, out);
}

// One stride serves all three arrays. A component that is not a cloth is ignored.
void PhysicsModule::SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component& component, void* vertices, void* normals,
                                                      void* tangents, size_t stride, bool readBack)
{
    auto* cloth = dynamic_cast<Orvane::Cloth*>(&component);
    if (cloth == nullptr)
        return;
    // The buffers are handed over before the optional read-back, which takes no arguments and so
    // depends on this call.
    cloth->SetUpSkinnedBuffers(vertices, normals, tangents, stride);
    if (readBack)
        cloth->ReadBackSkinnedBuffers();
}

void PhysicsModule::ReleaseHeightField(void* heightField)
{
    if (heightField != nullptr)
        static_cast<physx::PxHeightField*>(heightField)->release();
}

// The untyped argument must point to a PxHeightFieldDesc. The result is null without a kit;
// otherwise it is released through ReleaseHeightField.
void* PhysicsModule::CreateNxHeightField(void* heightFieldDesc)
{
    physx::PxPhysics* sdk = GetDynamicsSDK();
    if (sdk == nullptr || heightFieldDesc == nullptr)
        return nullptr;
    return sdk->createHeightField(*static_cast<const physx::PxHeightFieldDesc*>(heightFieldDesc));
}

void PhysicsModule::ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh)
{
    if (mesh != nullptr)
        ToPxTriangleMesh(mesh)->release();
}

void PhysicsModule::ReleaseNxConvexMesh(PhysicsModuleMesh* mesh)
{
    if (mesh != nullptr)
        ToPxConvexMesh(mesh)->release();
}

PhysicsModuleMesh* PhysicsModule::CreateNxMeshFromNxStream(bool convex, const void* data, size_t size)
{
    physx::PxPhysics* sdk = GetDynamicsSDK();
    // The stream's size is 32 bits: larger bytes are no cooked mesh (the reader would refuse them).
    if (sdk == nullptr || data == nullptr || size > 0xffffffffu)
        return nullptr;
    // The stream only reads the caller's bytes.
    MemoryStream stream(const_cast<unsigned char*>(static_cast<const unsigned char*>(data)),
                        static_cast<unsigned>(size));
    // The flag has to agree with how the bytes were cooked, since each kind of mesh has its own
    // reader.
    if (convex)
        return ToModuleMesh(sdk->createConvexMesh(stream));
    return ToModuleMesh(sdk->createTriangleMesh(stream));
}

// The cast back to the real type lets its destructor run; the stream must have been made with new.
// Null is harmless.
void PhysicsModule::DeleteMemoryStream(PhysicsModuleStream* stream)
{
    delete reinterpret_cast<MemoryStream*>(stream);
}

AABB PhysicsModule::GetClothWorldBounds(const Orvane::Component& component)
{
    const auto* cloth = dynamic_cast<const Orvane::Cloth*>(&component);
    return cloth != nullptr ? cloth->GetWorldBounds() : AABB();
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Standard downward gravity is the answer while no manager exists, so callers need no check of
    // their own.
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void InitializePhysicsModule()
{
    // A second set-up keeps the object the first one installed.
    if (gPhysicsModule != nullptr)
        return;
    gPhysicsModule = std::make_unique<PhysicsModule>();
    SetIPhysics(gPhysicsModule.get());
    PhysXRaycast::InitializeClass();
}

// Undoes the set-up from its last step backwards. Calling it without a set-up, or twice, finds no
// module object and skips the terrains.
void CleanupPhysicsModule()
{
    PhysXRaycast::CleanupClass();
    // Terrains that outlive the module would have no way left to free their height fields.
    if (gPhysicsModule != nullptr)
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->ReleaseHeightFields();
    // Cleared before the object is destroyed, so that the interface never points at freed memory.
    SetIPhysics(nullptr);
    gPhysicsModule.reset();
}

// Side 0 receives an unflipped record: it sees body and collider 1, the velocity negated and the
// normals as stored. A recorded velocity of (0, -3, 0) reaches side 0 as (0, 3, 0) and side 1
// unchanged, while side 1 gets the normals negated.
MonoObject* ConvertContactToMono(Collision* collision)
{
    if (collision == nullptr)
        return nullptr;
    // The other side is side 0 while the record is delivered to the second side.
    const int other = collision->flipped ? 0 : 1;
    const int self = 1 - other;
    ScriptRef<OrvaneEngine::Collision> result = Scripting::New<OrvaneEngine::Collision>();
    result->m_Impulse = ContactVectorToScript(collision->impulse);
    result->m_RelativeVelocity =
        ContactVectorToScript(collision->flipped ? collision->relativeVelocity : -collision->relativeVelocity);
    result->m_Rigidbody = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(collision->rigidbodies[other]));
    result->m_Collider = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(collision->colliders[other]));
    result->m_Contacts.reserve(collision->contacts.size());
    for (const ContactPoint& contact : collision->contacts)
    {
        OrvaneEngine::ContactPoint point;
        point.m_Point = ContactVectorToScript(contact.point);
        point.m_Normal = ContactVectorToScript(collision->flipped ? -contact.normal : contact.normal);
        point.m_ThisColliderInstanceID = ContactColliderID(contact.collider[self]);
        point.m_OtherColliderInstanceID = ContactColliderID(contact.collider[other]);
        result->m_Contacts.push_back(point);
    }
    return mono_orvane_object_register_new(result.Get());
}

Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  unsigned faceIndex, int texcoordChannel)
{
    const Vector2f none(0.0f, 0.0f);
    if (collider == nullptr)
        return none;
    if (collider->IsDerivedFrom(MeshCollider::kClassID))
    {
        Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh();
        uint32_t triangle[3];
        if (mesh == nullptr || !mesh->ExtractTriangle(faceIndex, triangle))
            return none;
        const VertexData& vertices = mesh->GetVertexData();
        // Only channel 1 can choose the second set. Any other channel number, or a mesh lacking
        // that set, falls back to the first; -1 remains when the mesh has neither usable set.
        int uvIndex = -1;
        if (texcoordChannel == 1 && vertices.HasChannel(kShaderChannelTexCoord1))
            uvIndex = 1;
        else if (vertices.HasChannel(kShaderChannelTexCoord0))
            uvIndex = 0;
        if (uvIndex < 0 || vertices.GetDataPtr() == nullptr)
            return none;
        const uint32_t count = mesh->GetVertexCount();
        // Besides guarding the lookups below, this rejects a mesh without vertices, since every
        // index is then too large; uvs[0] therefore exists.
        for (const uint32_t index : triangle)
            if (index >= count)
                return none;
        // The whole set is unpacked, two floats per vertex, to read three entries, so the cost
        // grows with the mesh's vertex count.
        std::vector<Vector2f> uvs(count);
        mesh->ExtractUvArray(uvIndex, &uvs[0].x, 2);
        // u weighs the second corner, v the third, and the first takes the rest: u 0.25 and v 0.5
        // leave w 0.25.
        const float u = barycentric.x, v = barycentric.y, w = 1.0f - (u + v);
        return uvs[triangle[0]] * w + uvs[triangle[1]] * u + uvs[triangle[2]] * v;
    }
    // Terrain colliders (class 154) belong to the terrain physics module, which knows their frame.
    constexpr ClassIDType kTerrainColliderClassID = static_cast<ClassIDType>(154);
    if (collider->IsDerivedFrom(kTerrainColliderClassID))
    {
        ITerrainPhysics* terrain = GetITerrainPhysics();
        Vector3f position, reciprocal;
        if (terrain == nullptr || !terrain->GetTerrainColliderTexcoordFrame(*collider, position, reciprocal))
            return none;
        // Height plays no part: x gives the first coordinate and z the second. With position.x 100
        // and reciprocal.x 0.002, a hit at x 350 gives 0.5. The result is not clamped to 0..1.
        return Vector2f((point.x - position.x) * reciprocal.x, (point.z - position.z) * reciprocal.z);
    }
    return none;
}
