// The 3D physics components and materials arrive in loaded scenes and bundles: any bytes are
// read as a rigid body, a box, sphere or capsule collider, a physic material or a constant
// force (streamed, byte-swapped, or checked against the class's own tree, optionally as stored
// by version 1), repaired by the consistency pass and awoken on a body that is then stepped
// once. Nothing reads past the data, every stored size, radius, centre, mass and drag the kit
// receives is finite, the capsule's direction names one of the three axes, and the body's pose
// and bounds stay finite.
// A mesh collider's mesh reference names a missing object or, later, a mesh without vertices:
// neither gives it a shape, and a concave one on the moving body never gets one.
// A character controller, created in the scene, is moved ten times by motions made from the
// bytes: its place stays finite whatever sizes, offsets and slope limits it was read with.
// A hinge, fixed, spring, character or configurable joint is read on a body, connected to a second body (and, refused,
// to its own), created and stepped once: every value the kit joint holds is finite.
// A terrain collider read from the bytes ("m_TerrainData" naming a missing object) gets no
// shape; then set over an asset whose heights and tree places (NaN, infinite and huge among
// them; the last byte / 4 is the tree count) come from the bytes, it has a shape, at most one
// tree actor per grid cell, and survives a step, a height change and the asset's destruction flag.
// A wheel collider read from the bytes goes on a body with three plain wheels over the ground and
// is stepped 20 times: no non-finite value reaches the kit's wheel slot or the body.
// A cloth read from the bytes (its settings, coefficient arrays of any length, collider lists
// naming missing or wrong-class objects) goes on a skinned 10 × 10 grid and runs five frames,
// its skinned stream's stride (12 to 43 bytes) and normals (present or absent) chosen by the
// last byte: no non-finite value reaches the kit cloth and nothing is read outside the stream.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 3-5 the class: rigid body,
// box, sphere, capsule, material, constant force, mesh collider, character controller; with bit
// 6 set, bits 3-5 the joint: hinge, fixed, spring, character, configurable, 5 the wheel
// collider or 6 the cloth; bit 7 the terrain collider instead), then the data.
#include "FuzzObjectReads.h"
#include "Platform/Physics3D/PxCloth.h"
#include "Platform/Physics3D/PxJoint.h"
#include "Platform/Physics3D/PxVehicle.h"
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Dynamics/Testing/ClothGrid.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace FuzzPhysicsComponents
{
namespace
{
using FuzzObjectReads::Require;

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPhysicsWorld(&RegisterClass_TerrainCollider);
    InitializePhysicsModule();
    InitializeModule_Terrain();
    SetupTerrainPhysicsModule();
}

// The body's pose and every shape's world bounds are finite after one step.
void StepAndCheck(Rigidbody& body)
{
    GetFixedBehaviourManager().Update();
    GetPhysicsManager().FixedUpdate();
    GetPhysicsManager().Update();
    physx::PxRigidDynamic* actor = body.GetActor();
    if (actor == nullptr)
        return;
    const physx::PxTransform pose = actor->getGlobalPose();
    Require(std::isfinite(pose.p.x) && std::isfinite(pose.p.y) && std::isfinite(pose.p.z));
    Require(std::isfinite(pose.q.x) && std::isfinite(pose.q.y) && std::isfinite(pose.q.z) && std::isfinite(pose.q.w));
    physx::PxShape* shapes[8];
    const physx::PxU32 count = actor->getShapes(shapes, 8, 0);
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(
            shapes[i]->getGeometry(), MultiplyPoses(pose, shapes[i]->getLocalPose()), 1.0f);
        Require(std::isfinite(bounds.minimum.x) && std::isfinite(bounds.maximum.y) && std::isfinite(bounds.maximum.z));
    }
}

// Reads the bytes into the component of the class on a fresh body, repairs and awakes it.
template<class T>
T& ReadComponent(Orvane::GameObject& go, const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    T& component = *go.QueryComponent<T>();
    component.Deactivate(Orvane::kNormalDeactivate);
    FuzzObjectReads::Read(component, bytes, selector & 3, (selector & 4) != 0);
    component.SetGameObjectInternal(&go);
    component.CheckConsistency();
    component.AwakeFromLoad(kDefaultAwakeFromLoad);
    return component;
}

// A motion component in [-2, 2] from one byte.
float MotionPart(const dynamic_array<uint8_t>& bytes, size_t index)
{
    return bytes.empty() ? 0.0f : (static_cast<float>(bytes[index % bytes.size()]) - 127.5f) / 63.75f;
}

void FuzzCharacterController(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Orvane::GameObject& go = CreateGameObject("character", "Transform", "CharacterController", nullptr);
    CharacterController& controller = ReadComponent<CharacterController>(go, bytes, selector);
    Require(std::isfinite(controller.GetHeight()) && std::isfinite(controller.GetRadius()));
    Require(std::isfinite(controller.GetSlopeLimit()) && std::isfinite(controller.GetStepOffset()));
    Require(std::isfinite(controller.GetSkinWidth()) && Finite(controller.GetCenter()));
    for (size_t i = 0; i < 10; ++i)
    {
        controller.Move(Vector3f(MotionPart(bytes, 3 * i), MotionPart(bytes, 3 * i + 1), MotionPart(bytes, 3 * i + 2)));
        if (physx::PxController* kit = controller.GetController())
        {
            const physx::PxExtendedVec3& at = kit->getPosition();
            Require(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        }
    }
    FuzzObjectReads::WriteBack(controller);
    DestroyObjectHighLevel(&go, true);
}

void FuzzBody(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Orvane::GameObject& go = CreateGameObject("body", "Transform", "Rigidbody", "BoxCollider", nullptr);
    Rigidbody& body = ReadComponent<Rigidbody>(go, bytes, selector);
    Require(std::isfinite(body.GetMass()) && body.GetMass() > 0.0f);
    Require(std::isfinite(body.GetDrag()) && std::isfinite(body.GetAngularDrag()));
    Require(body.GetInterpolation() <= 2);
    StepAndCheck(body);
    FuzzObjectReads::WriteBack(body);
    DestroyObjectHighLevel(&go, true);
}

template<class T>
void FuzzCollider(const dynamic_array<uint8_t>& bytes, uint8_t selector, const char* className)
{
    Orvane::GameObject& go = CreateGameObject("collider", "Transform", "Rigidbody", className, nullptr);
    T& collider = ReadComponent<T>(go, bytes, selector);
    Require(Finite(collider.GetCenter()));
    if constexpr (std::is_same_v<T, BoxCollider>)
        Require(Finite(collider.GetSize()));
    else
        Require(std::isfinite(collider.GetRadius()));
    if constexpr (std::is_same_v<T, CapsuleCollider>)
        Require(std::isfinite(collider.GetHeight()) && collider.GetDirection() >= 0 && collider.GetDirection() <= 2);
    StepAndCheck(*go.QueryComponent<Rigidbody>());
    FuzzObjectReads::WriteBack(collider);
    DestroyObjectHighLevel(&go, true);
}

void FuzzMaterial(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    auto* material = static_cast<PhysicMaterial*>(
        Object::Produce(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*material, bytes, selector & 3, (selector & 4) != 0);
    material->CheckConsistency();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Require(std::isfinite(material->GetDynamicFriction()) && std::isfinite(material->GetStaticFriction()));
    Require(material->GetBounciness() >= 0.0f && material->GetBounciness() <= 1.0f);
    Require(material->GetBounceCombine() >= 0 && material->GetBounceCombine() <= 3);
    Orvane::GameObject& go = CreateGameObject("ball", "Transform", "Rigidbody", "SphereCollider", nullptr);
    go.QueryComponent<SphereCollider>()->SetMaterial(PPtr<PhysicMaterial>(material));
    StepAndCheck(*go.QueryComponent<Rigidbody>());
    FuzzObjectReads::WriteBack(*material);
    DestroyObjectHighLevel(&go, true);
    DestroySingleObject(material);
}

void FuzzConstantForce(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Orvane::GameObject& go =
        CreateGameObject("pushed", "Transform", "Rigidbody", "BoxCollider", "ConstantForce", nullptr);
    ConstantForce& force = ReadComponent<ConstantForce>(go, bytes, selector);
    Require(Finite(force.m_Force) && Finite(force.m_RelativeForce) && Finite(force.m_Torque) &&
            Finite(force.m_RelativeTorque));
    StepAndCheck(*go.QueryComponent<Rigidbody>());
    FuzzObjectReads::WriteBack(force);
    DestroyObjectHighLevel(&go, true);
}
void FuzzMeshCollider(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Orvane::GameObject& go = CreateGameObject("mesh", "Transform", "Rigidbody", "MeshCollider", nullptr);
    MeshCollider& collider = ReadComponent<MeshCollider>(go, bytes, selector);
    Rigidbody& body = *go.QueryComponent<Rigidbody>();
    if (!collider.GetConvex())
        Require(collider.GetShape() == nullptr);
    StepAndCheck(body);
    static Mesh* empty = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    collider.SetSharedMesh(PPtr<Mesh>(empty));
    Require(collider.GetShape() == nullptr);
    StepAndCheck(body);
    FuzzObjectReads::WriteBack(collider);
    DestroyObjectHighLevel(&go, true);
}
// The float whose bits start at byte index (cyclically): any value, NaN and infinities included.
float FloatAt(const dynamic_array<uint8_t>& bytes, size_t index)
{
    uint8_t raw[4];
    for (size_t k = 0; k < 4; ++k)
        raw[k] = bytes[(index + k) % bytes.size()];
    float value;
    std::memcpy(&value, raw, sizeof(value));
    return value;
}

void FuzzTerrainCollider(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    if (bytes.empty())
        return;
    Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "TerrainCollider", nullptr);
    TerrainCollider& collider = ReadComponent<TerrainCollider>(go, bytes, selector);
    if (collider.GetTerrainData() == nullptr)
        Require(collider.GetShape() == nullptr);

    auto* data = static_cast<TerrainData*>(
        Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Heightmap& map = data->GetHeightmap();
    map.SetSize(Vector3f(64, 20, 64));
    std::vector<float> heights(size_t(map.GetWidth()) * size_t(map.GetHeightResolution()));
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = FloatAt(bytes, i);
    map.SetHeights(0, 0, map.GetWidth(), map.GetHeightResolution(), heights.data(), heights.size(), false);

    Orvane::GameObject& prefab = CreateGameObject("tree", "Transform", "BoxCollider", "SphereCollider", nullptr);
    prefab.GetComponentTransform().SetPosition(Vector3f(0, -1000, 0));
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    const size_t count = size_t(bytes[bytes.size() - 1]) * 4;
    for (size_t i = 0; i < count; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f(FloatAt(bytes, 3 * i), FloatAt(bytes, 3 * i + 1), FloatAt(bytes, 3 * i + 2));
        tree.widthScale = FloatAt(bytes, 5 * i + 1);
        tree.heightScale = FloatAt(bytes, 7 * i + 2);
        tree.index = (bytes[i % bytes.size()] & 3) == 3 ? -1 : 0;
        trees.GetInstances().push_back(tree);
    }
    collider.SetTerrainData(PPtr<TerrainData>(data));
    if (collider.GetEnabled())
    {
        Require(collider.GetShape() != nullptr);
        const size_t side = size_t(TerrainCollider::TreeGridSize(count));
        Require(collider.GetTreeActors().size() <= side * side);
    }
    GetPhysicsManager().FixedUpdate();
    map.SetHeights(0, 0, 4, 4, heights.data(), heights.size(), false);
    MessageData message;
    message.SetInt(256);
    go.SendMessageAny(kTerrainChanged, message);
    Require(collider.GetShape() == nullptr && collider.GetTreeActors().empty());
    FuzzObjectReads::WriteBack(collider);
    DestroyObjectHighLevel(&go, true);
    DestroyObjectHighLevel(&prefab, true);
    DestroySingleObject(data);
}

bool FinitePose(const physx::PxTransform& pose)
{
    return std::isfinite(pose.p.x) && std::isfinite(pose.p.y) && std::isfinite(pose.p.z) && std::isfinite(pose.q.x) &&
           std::isfinite(pose.q.y) && std::isfinite(pose.q.z) && std::isfinite(pose.q.w);
}

// What the kit joint holds is finite (break limits at most the largest float).
void CheckKitJoint(const physx::PxJoint* joint)
{
    if (joint == nullptr)
        return;
    for (auto index : {physx::PxJointActorIndex::eACTOR0, physx::PxJointActorIndex::eACTOR1})
        Require(FinitePose(joint->getLocalPose(index)));
    float force = 0.0f, torque = 0.0f;
    joint->getBreakForce(force, torque);
    Require(std::isfinite(force) && std::isfinite(torque));
    if (const auto* revolute = dynamic_cast<const physx::PxRevoluteJoint*>(joint))
    {
        const physx::PxJointAngularLimitPair& limit = revolute->getLimit();
        Require(std::isfinite(limit.lower) && std::isfinite(limit.upper) && std::isfinite(limit.contactDistance));
        Require(std::isfinite(revolute->getDriveVelocity()));
    }
    if (const auto* d6 = dynamic_cast<const physx::PxD6Joint*>(joint))
    {
        const physx::PxD6JointDrive drive = d6->getDrive(physx::PxD6Drive::eTWIST);
        Require(std::isfinite(drive.stiffness) && std::isfinite(drive.damping));
        Require(FinitePose(d6->getDrivePosition()));
    }
    if (const auto* distance = dynamic_cast<const physx::PxDistanceJoint*>(joint))
        Require(std::isfinite(distance->getMinDistance()) && std::isfinite(distance->getMaxDistance()) &&
                std::isfinite(distance->getStiffness()) && std::isfinite(distance->getTolerance()));
}

template<class T>
void FuzzJoint(const dynamic_array<uint8_t>& bytes, uint8_t selector, const char* className)
{
    Orvane::GameObject& other = CreateGameObject("other", "Transform", "Rigidbody", "BoxCollider", nullptr);
    other.GetComponentTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    Orvane::GameObject& go = CreateGameObject("joint", "Transform", "Rigidbody", "BoxCollider", className, nullptr);
    T& joint = ReadComponent<T>(go, bytes, selector);
    Require(Finite(joint.GetAnchor()) && Finite(joint.GetAxis()) && Finite(joint.GetConnectedAnchor()));
    Require(!std::isnan(joint.GetBreakForce()) && !std::isnan(joint.GetBreakTorque()));
    CheckKitJoint(joint.GetPxJoint());
    Rigidbody& own = *go.QueryComponent<Rigidbody>();
    joint.SetConnectedBody(PPtr<Rigidbody>(other.QueryComponent<Rigidbody>()));
    joint.SetConnectedBody(PPtr<Rigidbody>(&own)); // refused: the body stays the other one
    CheckKitJoint(joint.GetPxJoint());
    // A joint whose limits the step passes breaks and is destroyed there.
    const int id = joint.GetInstanceID();
    StepAndCheck(own);
    StepAndCheck(*other.QueryComponent<Rigidbody>());
    if (InstanceIDToObject(id) != nullptr)
        FuzzObjectReads::WriteBack(joint);
    DestroyObjectHighLevel(&go, true);
    DestroyObjectHighLevel(&other, true);
}
void CheckWheelSlot(const physx::PxVehicleNoDrive& vehicle, physx::PxU32 slot)
{
    const physx::PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    const physx::PxVehicleWheelData& wheel = sim.getWheelData(slot);
    const physx::PxVehicleSuspensionData& suspension = sim.getSuspensionData(slot);
    Require(std::isfinite(wheel.mRadius) && wheel.mRadius > 0.0f && std::isfinite(wheel.mMOI));
    Require(std::isfinite(wheel.mMass) && wheel.mMass > 0.0f && std::isfinite(wheel.mDampingRate));
    Require(std::isfinite(suspension.mSpringStrength) && std::isfinite(suspension.mSpringDamperRate));
    Require(std::isfinite(suspension.mMaxCompression) && std::isfinite(suspension.mMaxDroop));
    Require(std::isfinite(suspension.mSprungMass) && suspension.mSprungMass > 0.0f);
    const physx::PxVec3 offset = sim.getWheelCentreOffset(slot);
    Require(std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z));
    Require(std::isfinite(vehicle.mWheelsDynData.getWheelRotationSpeed(slot)));
}

void FuzzWheelCollider(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Orvane::GameObject& car = CreateGameObject("car", "Transform", "Rigidbody", "BoxCollider", nullptr);
    car.GetComponentTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Orvane::GameObject& ground = CreateGameObject("ground", "Transform", "BoxCollider", nullptr);
    ground.GetComponentTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    const Vector3f corners[4] = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
    WheelCollider* fuzzed = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        Orvane::GameObject& go = CreateGameObject("wheel", "Transform", "WheelCollider", nullptr);
        go.GetComponentTransform().SetParent(&car.GetComponentTransform(), Transform::kLocalPositionStays);
        go.GetComponentTransform().SetLocalPosition(corners[i]);
        if (i == 0)
            fuzzed = &ReadComponent<WheelCollider>(go, bytes, selector);
    }
    Rigidbody& body = *car.QueryComponent<Rigidbody>();
    Require(std::isfinite(fuzzed->GetRadius()) && std::isfinite(fuzzed->GetSuspensionDistance()));
    Require(fuzzed->GetSuspensionSpring().targetPosition >= 0.0f && fuzzed->GetSuspensionSpring().targetPosition <= 1.0f);
    fuzzed->SetMotorTorque(MotionPart(bytes, 0) * 100.0f);
    fuzzed->SetSteerAngle(MotionPart(bytes, 1) * 30.0f);
    for (int step = 0; step < 20; ++step)
    {
        StepAndCheck(body);
        if (physx::PxVehicleNoDrive* vehicle = body.GetVehicle())
            for (physx::PxU32 slot = 0; slot < vehicle->getNbWheels(); ++slot)
                if (!vehicle->mWheelsSimData.getIsWheelDisabled(slot))
                    CheckWheelSlot(*vehicle, slot);
        if (physx::PxRigidDynamic* actor = body.GetActor())
        {
            const physx::PxVec3 v = actor->getLinearVelocity();
            Require(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
    }
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    fuzzed->GetWorldPose(&position, &rotation);
    Require(Finite(position));
    FuzzObjectReads::WriteBack(*fuzzed);
    DestroyObjectHighLevel(&car, true);
    DestroyObjectHighLevel(&ground, true);
}
bool Finite(const physx::PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckKitCloth(physx::PxCloth* cloth)
{
    if (cloth == nullptr)
        return;
    Require(Finite(cloth->getExternalAcceleration()));
    Require(std::isfinite(cloth->getSolverFrequency()) && cloth->getSolverFrequency() >= 1.0f);
    Require(std::isfinite(cloth->getInertiaScale()) && std::isfinite(cloth->getFrictionCoefficient()));
    Require(std::isfinite(cloth->getSleepLinearVelocity()) && std::isfinite(cloth->getCollisionMassScale()));
    for (const physx::PxClothCollisionSphere& sphere : cloth->getCollisionSpheres())
        Require(Finite(sphere.pos) && std::isfinite(sphere.radius));
    std::vector<physx::PxClothParticleMotionConstraint> motion(cloth->getNbMotionConstraints());
    cloth->getMotionConstraints(motion.data());
    for (const physx::PxClothParticleMotionConstraint& c : motion)
        Require(Finite(c.pos) && !std::isnan(c.radius));
    physx::PxClothParticleData* data = cloth->lockParticleData();
    Require(data != nullptr);
    for (physx::PxU32 i = 0; i < cloth->getNbParticles(); ++i)
        Require(Finite(data->particles[i].pos));
    data->unlock();
}

void FuzzCloth(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Mesh& mesh = ClothGridTesting::MakeClothGrid(10, 0.1f);
    Orvane::GameObject& ball = CreateGameObject("ball", "Transform", "SphereCollider", nullptr);
    Orvane::GameObject& go = CreateGameObject("cloth", "Transform", "SkinnedMeshRenderer", nullptr);
    go.QueryComponent<SkinnedMeshRenderer>()->SetMesh(&mesh);
    AddComponent(go, "Cloth");
    Orvane::Cloth& cloth = ReadComponent<Orvane::Cloth>(go, bytes, selector);
    // The lists as a script would set them, and the stored ones again.
    const std::vector<Orvane::Cloth::SpherePair> spheres = {
        {PPtr<SphereCollider>(ball.QueryComponent<SphereCollider>()), PPtr<SphereCollider>()}};
    if (!bytes.empty() && (bytes.back() & 0x40) != 0)
        cloth.SetSphereColliders(&spheres);
    CheckKitCloth(cloth.GetKitCloth());
    // The renderer's stream: the grid's vertices at the chosen stride, with or without normals.
    const uint8_t choice = bytes.empty() ? 0 : bytes.back();
    const bool normals = (choice & 0x20) != 0;
    const size_t stride = 12 + (choice & 0x1F);
    std::vector<uint8_t> stream(mesh.GetVertexCount() * stride);
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
    {
        std::memcpy(stream.data() + i * stride, &positions[i], 12);
        if (normals && stride >= 24)
        {
            const Vector3f n(0.0f, 0.0f, 1.0f);
            std::memcpy(stream.data() + i * stride + 12, &n, 12);
        }
    }
    for (int frame = 0; frame < 5; ++frame)
    {
        cloth.LateUpdate();
        cloth.SetUpSkinnedBuffers(stream.data(), normals ? stream.data() + 12 : nullptr, nullptr, stride);
        CheckKitCloth(cloth.GetKitCloth());
        if (physx::PxScene* scene = GetClothingSceneIfExists())
        {
            scene->simulate(1.0f / 60.0f);
            scene->fetchResults(true);
        }
        cloth.ReadBackSkinnedBuffers();
        CheckKitCloth(cloth.GetKitCloth());
    }
    FuzzObjectReads::WriteBack(cloth);
    DestroyObjectHighLevel(&go, true);
    DestroyObjectHighLevel(&ball, true);
    DestroySingleObject(&mesh);
}
} // namespace
} // namespace FuzzPhysicsComponents

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace F = FuzzPhysicsComponents;
    F::StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const uint8_t selector = data[0];
    if ((selector & 0x80) != 0)
    {
        F::FuzzTerrainCollider(bytes, selector);
        return 0;
    }
    if ((selector & 0x40) != 0)
    {
        switch ((selector >> 3) & 7)
        {
        case 1:
            F::FuzzJoint<FixedJoint>(bytes, selector, "FixedJoint");
            break;
        case 2:
            F::FuzzJoint<SpringJoint>(bytes, selector, "SpringJoint");
            break;
        case 3:
            F::FuzzJoint<CharacterJoint>(bytes, selector, "CharacterJoint");
            break;
        case 4:
            F::FuzzJoint<ConfigurableJoint>(bytes, selector, "ConfigurableJoint");
            break;
        case 5:
            F::FuzzWheelCollider(bytes, selector);
            break;
        case 6:
            F::FuzzCloth(bytes, selector);
            break;
        default:
            F::FuzzJoint<HingeJoint>(bytes, selector, "HingeJoint");
            break;
        }
        return 0;
    }
    switch ((selector >> 3) & 7)
    {
    case 0:
        F::FuzzBody(bytes, selector);
        break;
    case 1:
        F::FuzzCollider<BoxCollider>(bytes, selector, "BoxCollider");
        break;
    case 2:
        F::FuzzCollider<SphereCollider>(bytes, selector, "SphereCollider");
        break;
    case 3:
        F::FuzzCollider<CapsuleCollider>(bytes, selector, "CapsuleCollider");
        break;
    case 4:
        F::FuzzMaterial(bytes, selector);
        break;
    case 6:
        F::FuzzMeshCollider(bytes, selector);
        break;
    case 7:
        F::FuzzCharacterController(bytes, selector);
        break;
    default:
        F::FuzzConstantForce(bytes, selector);
        break;
    }
    return 0;
}
