/*
 * Ties a wheel component to one slot of the vehicle owned by the rigidbody above it. Creation
 * finds the body, makes its actor, and then reuses a disabled slot or rebuilds the vehicle with
 * one slot more; cleanup disables the slot and frees the vehicle with its last wheel. Setters
 * store a value and, while the wheel is live, also write it to the slot and mostly wake the body.
 * Readers take their answers from the slot or from the body's wheel query results. Both m_Body and
 * m_WheelIndex are needed to reach the slot, and LiveVehicle checks them.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include "Platform/Physics3D/PxVehicle.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <memory>

ORVANE_IMPLEMENT_OBJECT(WheelCollider, false)

using namespace physx;

namespace WheelColliderDetail
{
// Floor for radius, suspension distance, mass and sprung mass, so that none of them reaches the
// kit as zero. SetSteerAngle also treats smaller angles as none.
constexpr float kMinSize = 0.00001f;
// Sizes past this (stored or scaled) are taken as this, so that the wheel's moment, its ray and
// its forces stay finite.
constexpr float kMaxSize = 100000.0f;
constexpr float kMaxMoment = 1e30f;

// The wheel's moment of inertia as a solid disc, at most kMaxMoment (a huge stored mass would
// make it infinite).
float WheelMoment(float mass, float radius)
{
    // A mass of 20 and a radius of 0.5 give 0.5 * 20 * 0.25 = 2.5.
    return std::min(0.5f * mass * radius * radius, kMaxMoment);
}

constexpr float kMinDampingRate = 0.001f;
constexpr float kPi = 3.1415927f;
constexpr int kWarningMode = 512;
// Shared by the constructor, both resets and the repair of loaded values, so that they all agree
// on the defaults.
const WheelFrictionCurve kForwardDefault{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
const WheelFrictionCurve kSidewaysDefault{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
// Straight down in the body's space, so a positive distance along it lowers the wheel.
const PxVec3 kTravelDirection(0.0f, -1.0f, 0.0f);

// A curve is accepted or replaced as a whole: one non-finite field condemns all five.
bool IsFiniteCurve(const WheelFrictionCurve& c)
{
    return std::isfinite(c.m_ExtremumSlip) && std::isfinite(c.m_ExtremumValue) && std::isfinite(c.m_AsymptoteSlip) &&
           std::isfinite(c.m_AsymptoteValue) && std::isfinite(c.m_Stiffness);
}

PxVec3 Scaled(const PxVec3& v, float s)
{
    return PxVec3(v.x * s, v.y * s, v.z * s);
}
PxVec3 Sum(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

PxWheelQueryResult DefaultWheelQueryResult()
{
    return PxWheelQueryResult();
}

// The message system passes an untyped receiver. The cast holds because InitializeClass registers
// these handlers under this class's ID.
void WheelLayerChanged(void* receiver, int, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->SetupWheelLayer();
}
void WheelForceRecreate(void* receiver, int, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->CreateWithoutIgnoreAttach();
}
void WheelTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<WheelCollider*>(receiver)->TransformChanged(data.GetInt());
}
} // namespace WheelColliderDetail
using namespace WheelColliderDetail;

WheelCollider::WheelCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Radius(0.5f), m_SuspensionDistance(0.3f),
      m_ForceAppPointDistance(0.0f), m_Mass(20.0f), m_WheelDampingRate(0.25f)
{
    m_Curves.forward = kForwardDefault;
    m_Curves.sideways = kSidewaysDefault;
}

// The qualified call names this class's version, as virtual dispatch no longer reaches further
// derived classes here. After an earlier cleanup it finds m_WheelIndex at -1 and touches no
// vehicle.
WheelCollider::~WheelCollider()
{
    WheelCollider::Cleanup();
}

void WheelCollider::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &WheelLayerChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kForceRecreateCollider, &WheelForceRecreate, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &WheelTransformChanged,
                                               MessageIdentifier::kInt);
}

// The slot is given up before the base class cleans up, while the body can still be reached
// through m_Body.
void WheelCollider::MainThreadCleanup()
{
    WheelCollider::Cleanup();
    Super::MainThreadCleanup();
}

// Writes the fields only and leaves a live slot as it is. SmartReset is the variant that goes
// through the setters and so reaches the vehicle.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = 0.5f;
    m_SuspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_Curves.forward = kForwardDefault;
    m_Curves.sideways = kSidewaysDefault;
}

void WheelCollider::SmartReset()
{
    Super::SmartReset();
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    SetRadius(0.5f);
    SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(kForwardDefault);
    SetSidewaysFriction(kSidewaysDefault);
}

// Replaces non-finite loaded values by the defaults and then applies the limits the setters apply.
// Negative radii and distances may stay, since the GetGlobal functions take their magnitude.
void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded values never reach the kit unclamped.
    if (!std::isfinite(m_SuspensionSpring.targetPosition))
        m_SuspensionSpring.targetPosition = 0.5f;
    // Finiteness is tested first because std::clamp hands NaN through. A stored 1.7 becomes 1, a
    // stored NaN becomes 0.5.
    m_SuspensionSpring.targetPosition = std::clamp(m_SuspensionSpring.targetPosition, 0.0f, 1.0f);
    if (!std::isfinite(m_SuspensionSpring.spring))
        m_SuspensionSpring.spring = 35000.0f;
    if (!std::isfinite(m_SuspensionSpring.damper))
        m_SuspensionSpring.damper = 4500.0f;
    RepairStoredCentre(m_Center);
    if (!std::isfinite(m_Radius))
        m_Radius = 0.5f;
    if (!std::isfinite(m_SuspensionDistance))
        m_SuspensionDistance = 0.3f;
    if (!std::isfinite(m_ForceAppPointDistance))
        m_ForceAppPointDistance = 0.0f;
    m_Mass = std::isfinite(m_Mass) ? std::max(m_Mass, kMinSize) : 20.0f;
    m_WheelDampingRate = std::isfinite(m_WheelDampingRate) ? std::max(m_WheelDampingRate, kMinDampingRate) : 0.25f;
    if (!IsFiniteCurve(m_Curves.forward))
        m_Curves.forward = kForwardDefault;
    if (!IsFiniteCurve(m_Curves.sideways))
        m_Curves.sideways = kSidewaysDefault;
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A wheel without a slot needs nothing here, as AddWheelToExistingVehicle reads the stored
    // fields when the slot is filled.
    if (LiveVehicle() != nullptr)
    {
        // Every stored value goes to the slot again (the setters would skip unchanged ones).
        ComputeWheelCentreOfMassOffset();
        PxVehicleNoDrive& vehicle = *LiveVehicle();
        PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        // The slot's data is read, changed and written back whole, so that fields not stored in
        // this component, such as the width and the maximum brake torque, survive.
        PxVehicleWheelData wheel = sim.getWheelData(slot);
        wheel.mRadius = GetGlobalRadius();
        wheel.mMass = m_Mass;
        wheel.mMOI = WheelMoment(m_Mass, wheel.mRadius);
        wheel.mDampingRate = m_WheelDampingRate;
        sim.setWheelData(slot, wheel);
        PxVehicleSuspensionData suspension = sim.getSuspensionData(slot);
        suspension.mSpringStrength = m_SuspensionSpring.spring;
        suspension.mSpringDamperRate = m_SuspensionSpring.damper;
        sim.setSuspensionData(slot, suspension);
        // Reads the slot's suspension afresh, so it has to follow the write above; placed between
        // that read and write, its travel would be overwritten by the older copy.
        WriteSuspensionTravel(vehicle);
        WriteForcePoints(vehicle);
        // The load on every wheel depends on where the others are, so the whole vehicle is
        // redistributed, not just this slot.
        UpdateVehicleSpringCMOffsetsAndMasses(*m_Body, vehicle, m_Body->GetMass());
        WakeVehicle();
    }
    Super::AwakeFromLoad(mode);
}

void WheelCollider::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

// ---- Sizes ----

float WheelCollider::GetGlobalRadius() const
{
    // Only the y scale counts, so a wheel stays round under uneven scaling. A radius of 0.5 at a
    // scale of -2 gives 1.
    const float scale = std::fabs(GetGameObject().GetComponentTransform().GetWorldScaleLossy().y);
    return std::clamp(std::fabs(m_Radius * scale), kMinSize, kMaxSize);
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    const float scale = std::fabs(GetGameObject().GetComponentTransform().GetWorldScaleLossy().y);
    return std::clamp(std::fabs(m_SuspensionDistance * scale), kMinSize, kMaxSize);
}

float WheelCollider::GetGlobalForceAppPointDistance() const
{
    // Unlike the other sizes this one keeps its sign, since the point may lie on either side of
    // the wheel's lowest point.
    return std::clamp(m_ForceAppPointDistance *
                          std::fabs(GetGameObject().GetComponentTransform().GetWorldScaleLossy().y),
                      -kMaxSize, kMaxSize);
}

// ---- Slots ----

PxVehicleNoDrive* WheelCollider::LiveVehicle() const
{
    // The gate for access to the slot: it returns null unless the wheel has a slot, the body has
    // an actor and a vehicle, and the slot is within that vehicle. Setters then just store their
    // value and readers return a neutral one.
    if (m_WheelIndex < 0 || m_Body == nullptr || m_Body->GetActor() == nullptr)
        return nullptr;
    PxVehicleNoDrive* vehicle = m_Body->GetVehicle();
    if (vehicle == nullptr || static_cast<PxU32>(m_WheelIndex) >= vehicle->getNbWheels())
        return nullptr;
    return vehicle;
}

void WheelCollider::WakeVehicle() const
{
    // A sleeping body would not react to a changed setting. The scene is checked first because
    // PhysX allows wakeUp only on an actor that is in one.
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
        if (PxRigidDynamic* actor = vehicle->getRigidDynamicActor())
            if (actor->getScene() != nullptr)
                actor->wakeUp();
}

void WheelCollider::WriteSuspensionTravel(PxVehicleNoDrive& vehicle) const
{
    const auto slot = static_cast<PxU32>(m_WheelIndex);
    const float distance = GetGlobalSuspensionDistance();
    PxVehicleSuspensionData suspension = vehicle.mWheelsSimData.getSuspensionData(slot);
    // The target position splits the travel around the rest pose: a distance of 0.3 with a target
    // of 0.25 leaves 0.225 for compression and 0.075 for droop. The two always add up to the
    // distance.
    suspension.mMaxCompression = distance * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.mMaxDroop = distance * m_SuspensionSpring.targetPosition;
    vehicle.mWheelsSimData.setSuspensionData(slot, suspension);
}

void WheelCollider::WriteForcePoints(PxVehicleNoDrive& vehicle) const
{
    const auto slot = static_cast<PxU32>(m_WheelIndex);
    PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    // With the direction pointing down, a radius of 0.5 and a distance of 0 put the point 0.5
    // below the wheel's centre; a distance of 0.5 raises it to the centre. It depends on the
    // centre offset and the radius, so it is rewritten after either changes.
    const PxVec3 point =
        Sum(sim.getWheelCentreOffset(slot),
            Scaled(sim.getSuspTravelDirection(slot), GetGlobalRadius() - GetGlobalForceAppPointDistance()));
    sim.setTireForceAppPointOffset(slot, point);
    sim.setSuspForceAppPointOffset(slot, point);
}

void WheelCollider::ComputeWheelCentreOfMassOffset()
{
    // Asks the body directly instead of using LiveVehicle, and relies on m_WheelIndex being a slot
    // of that vehicle.
    PxVehicleNoDrive* vehicle = m_Body != nullptr ? m_Body->GetVehicle() : nullptr;
    if (vehicle == nullptr || m_WheelIndex < 0)
        return;
    const auto slot = static_cast<PxU32>(m_WheelIndex);
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const float distance = GetGlobalSuspensionDistance();
    const PxVec3 dir = sim.getSuspTravelDirection(slot);
    // The attachment point and the centre of mass are both taken to world space, and their
    // difference is then turned back into the body's axes. The body's scale thus does not enter
    // the result a second time.
    const Vector3f attachment = GetGameObject().GetComponentTransform().TransformPoint(m_Center);
    const Transform& bodyTransform = m_Body->GetGameObject().GetComponentTransform();
    const Quaternionf bodyRotation = bodyTransform.GetRotation();
    const Vector3f centreOfMass =
        bodyTransform.GetPosition() + RotateVectorByQuat(bodyRotation, m_Body->GetCenterOfMass());
    const Vector3f local = RotateVectorByQuat(Inverse(bodyRotation), attachment - centreOfMass);
    // m_Center marks the wheel at full compression, while the kit wants the rest position, which
    // is lower by the compression travel: 0.15 for a distance of 0.3 and a target of 0.5.
    const PxVec3 offset = Sum(ToPx(local), Scaled(dir, distance * (1.0f - m_SuspensionSpring.targetPosition)));
    sim.setWheelCentreOffset(slot, offset);
    WriteForcePoints(*vehicle);
}

// Refreshes the offsets of all enabled wheels and shares the body's mass among them. It is called
// whenever a wheel is added or moved, since one wheel's place changes the load on the others.
void WheelCollider::UpdateVehicleSpringCMOffsetsAndMasses(Rigidbody& body, PxVehicleNoDrive& vehicle, float totalMass)
{
    PxVec3 offsets[kMaxWheelsPerVehicle];
    PxU32 slots[kMaxWheelsPerVehicle];
    PxU32 count = 0;
    PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    for (PxU32 slot = 0; slot < sim.getNbWheels() && count < kMaxWheelsPerVehicle; ++slot)
    {
        // Disabled slots carry no load. Skipping them makes the local arrays denser than the
        // slots, so slots[] remembers which slot each entry came from.
        if (sim.getIsWheelDisabled(slot))
            continue;
        // The user data is the wheel that owns the slot. It computes its own offset from its own
        // transform, so the mass shares use current positions.
        if (auto* wheel = static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(slot)))
            wheel->ComputeWheelCentreOfMassOffset();
        offsets[count] = sim.getWheelCentreOffset(slot);
        slots[count] = slot;
        ++count;
    }
    (void)body;
    if (count == 0)
        return;
    PxReal masses[kMaxWheelsPerVehicle];
    // The argument 1 names the y axis as the direction of gravity. The shares are chosen so that
    // they balance about the centre of mass.
    PxVehicleComputeSprungMasses(count, offsets, PxVec3(), totalMass, 1, masses);
    // A centre of mass outside the wheels' span gives a negative share: wheels at 1 and 3 along
    // one side of it would need 1.5 and -0.5 of the mass. Equal shares are used then, such as 375
    // each for 1500 on four wheels.
    if (std::any_of(masses, masses + count, [](PxReal m) { return m < 0.0f; }))
        std::fill(masses, masses + count, totalMass / static_cast<float>(count));
    for (PxU32 i = 0; i < count; ++i)
    {
        PxVehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        suspension.mSprungMass = std::max(masses[i], kMinSize);
        sim.setSuspensionData(slots[i], suspension);
    }
}

// Fills one slot completely, whether it is a reused one or the extra one of a rebuilt vehicle. The
// body must already hold this vehicle and its index, because the steps below read both back from
// it.
void WheelCollider::AddWheelToExistingVehicle(Rigidbody& body, PxVehicleNoDrive& vehicle, unsigned slot)
{
    PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    sim.enableWheel(slot);
    // This is a setting of the whole vehicle, not of the slot: five sub-steps below a forward
    // speed of 5, one above it.
    sim.setSubStepCount(5.0f, 5, 1);
    // Set before anything is computed, since the offset and mass functions find the slot through
    // it.
    m_WheelIndex = static_cast<int>(slot);
    const float distance = GetGlobalSuspensionDistance();
    PxVehicleSuspensionData suspension;
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    suspension.mMaxCompression = distance * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.mMaxDroop = distance * m_SuspensionSpring.targetPosition;
    // A placeholder that keeps the data valid; the redistribution at the end replaces it with this
    // wheel's share.
    suspension.mSprungMass = body.GetMass();
    sim.setSuspensionData(slot, suspension);
    PxVehicleWheelData wheel;
    wheel.mRadius = GetGlobalRadius();
    wheel.mWidth = 0.1f;
    wheel.mMass = std::max(m_Mass, kMinSize);
    wheel.mMOI = WheelMoment(wheel.mMass, wheel.mRadius);
    wheel.mDampingRate = 0.25f;
    wheel.mMaxBrakeTorque = 1500.0f;
    sim.setWheelData(slot, wheel);
    PxVehicleTireData tire;
    // VehicleComputeTireForce does not read these stiffnesses. Grip is tuned through the friction
    // curves.
    tire.mLatStiffX = 2.0f;
    tire.mLatStiffY = 17.904930f;
    tire.mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    tire.mCamberStiffnessPerUnitGravity = 5.7295775f;
    sim.setTireData(slot, tire);
    // Must precede the offset computation, which reads the direction back from the slot.
    sim.setSuspTravelDirection(slot, kTravelDirection);
    ComputeWheelCentreOfMassOffset();
    // Lets UpdateVehicleSpringCMOffsetsAndMasses get from the slot to this component, so it has to
    // be set before that call. Cleanup clears it again.
    vehicle.mWheelsDynData.setUserData(slot, this);
    // With -1 no shape is mapped to the wheel, so the kit has no shape to pose for it.
    sim.setWheelShapeMapping(slot, -1);
    PxFilterData filter;
    // The words follow the layout VehicleWheelRaycastPreFilter reads: the layer in word0, this
    // collider's address split over word1 and word3, and the vehicle index plus one in the upper
    // half of word2, so index 0 gives 0x10000.
    filter.word0 = GetGameObject().GetLayer();
    SelfPointerToWords(filter.word1, filter.word3);
    filter.word2 = static_cast<PxU32>(body.GetVehicleIndex() + 1) << 16;
    sim.setSceneQueryFilterData(slot, filter);
    UpdateVehicleSpringCMOffsetsAndMasses(body, vehicle, body.GetMass());
    // The slot holds the address of m_Curves, not a copy. The friction setters therefore need no
    // slot write, and the slot must be disabled before this object goes away.
    vehicle.mWheelsDynData.setTireForceShaderData(slot, &m_Curves);
}

// A kit vehicle's wheel count is fixed when it is allocated, so one more wheel means a new
// vehicle. The old one's slots are carried over under the same numbers, which keeps m_WheelIndex
// valid in the other wheels, and the old vehicle is freed last because it is read until then.
void WheelCollider::AddWheelToRecreatedVehicle(Rigidbody& body)
{
    PxVehicleNoDrive* old = body.GetVehicle();
    // Read now, because SetVehicleIndex below overwrites it and the old vehicle still has to be
    // unregistered under it.
    const int oldIndex = body.GetVehicleIndex();
    const PxU32 n = old != nullptr ? old->getNbWheels() : 0;
    // The limit also protects the fixed arrays in UpdateVehicleSpringCMOffsetsAndMasses. On
    // refusal the wheel keeps no slot and the body's vehicle is unchanged.
    if (n >= kMaxWheelsPerVehicle)
    {
        ErrorStringObject("Could not create wheel collider.  Maximum number of wheels per actor is 20.",
                          GetInstanceID());
        return;
    }
    PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(n + 1);
    std::unique_ptr<PxWheelQueryResult[]> results(new PxWheelQueryResult[n + 1]);
    for (PxU32 i = 0; i <= n; ++i)
        results[i] = DefaultWheelQueryResult();
    // The last step's results are carried over, so the other wheels still report their ground
    // contact until the next update. The copy comes before the body's array is replaced.
    if (old != nullptr && body.GetVehicleData() != nullptr)
        std::copy(body.GetVehicleData(), body.GetVehicleData() + n, results.get());
    // The body takes ownership of the array below, while the registry keeps this plain pointer to
    // it.
    PxWheelQueryResult* resultsPtr = results.get();
    body.SetVehicleData(std::move(results));
    body.SetVehicle(vehicle);
    // The old vehicle is still registered, so the new one gets the last index for the time being.
    const unsigned index = AddVehicle(vehicle, n + 1, resultsPtr);
    body.SetVehicleIndex(static_cast<int>(index));
    m_WheelIndex = static_cast<int>(n);

    PxVehicleWheelsSimData* sim = PxVehicleWheelsSimData::allocate(n + 1);
    sim->setMinLongSlipDenominator(4.0f);
    if (old != nullptr)
    {
        sim->setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
        for (PxU32 i = 0; i < n; ++i)
        {
            sim->copy(old->mWheelsSimData, i, i);
            PxFilterData filter = old->mWheelsSimData.getSceneQueryFilterData(i);
            // The copied words name the old vehicle's index. The lower half with its flags is kept
            // and the upper half gets the new one.
            filter.word2 = (filter.word2 & 0xFFFFu) | ((index + 1) << 16);
            sim->setSceneQueryFilterData(i, filter);
        }
    }
    // The new slot is filled on the vehicle's own data, which setup then takes over whole.
    vehicle->setup(GetDynamicsSDK(), body.GetActor(), *sim);
    // The setup call has copied the data, so this temporary can go.
    sim->free();
    // With no old vehicle n is 0, so this loop and the later one never touch the null pointer. The
    // owners have to be in place before the new wheel is added, because the mass sharing asks each
    // of them for its offset.
    for (PxU32 i = 0; i < n; ++i)
        vehicle->mWheelsDynData.setUserData(i, old->mWheelsDynData.getUserData(i));
    AddWheelToExistingVehicle(body, *vehicle, n);
    // A separate copy is passed, since setup writes the very data it would otherwise be reading
    // from.
    const PxVehicleWheelsSimData filled = vehicle->mWheelsSimData;
    vehicle->setup(GetDynamicsSDK(), body.GetActor(), filled);
    // Zeroes the wheels' motion, so the old rotation speeds and angles are restored only
    // afterwards; earlier they would be lost.
    vehicle->setToRestState();
    for (PxU32 i = 0; i < n; ++i)
    {
        vehicle->mWheelsDynData.setWheelRotationSpeed(i, old->mWheelsDynData.getWheelRotationSpeed(i));
        vehicle->mWheelsDynData.setWheelRotationAngle(i, old->mWheelsDynData.getWheelRotationAngle(i));
        // Each carried slot keeps pointing at the curves of the wheel that owns it.
        vehicle->mWheelsDynData.setTireForceShaderData(i, old->mWheelsDynData.getTireForceShaderData(i));
    }
    vehicle->mWheelsDynData.setTireForceShaderData(n, &m_Curves);
    vehicle->mWheelsDynData.setTireForceShaderFunction(&VehicleComputeTireForce);
    if (old != nullptr)
    {
        // Done after setup, since the registry finds the moved vehicle's body through its actor.
        // The new vehicle is last in the list, so it moves into the old one's place, and the
        // body's index is corrected there.
        RemoveVehicle(old, static_cast<unsigned>(oldIndex));
        old->free();
    }
}

// Gives the wheel a slot, preferring one that a removed wheel left behind: that avoids rebuilding
// the vehicle and leaves the running state of the other wheels alone.
void WheelCollider::FinalizeWheelCreate(const Rigidbody* ignore)
{
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    if (body == nullptr)
        return;
    // The actor has to exist before the vehicle, which is set up on it.
    body->Create(true);
    m_Body = body;
    if (body->GetActor() == nullptr)
    {
        ErrorStringObject(
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
            GetInstanceID());
        return;
    }
    if (PxVehicleNoDrive* vehicle = body->GetVehicle())
        for (PxU32 slot = 0; slot < vehicle->getNbWheels(); ++slot)
            if (vehicle->mWheelsSimData.getIsWheelDisabled(slot))
            {
                AddWheelToExistingVehicle(*body, *vehicle, slot);
                // The body's shapes and the refilled slot get the vehicle's number again at the
                // next update.
                InvalidateVehicle(static_cast<unsigned>(body->GetVehicleIndex()));
                return;
            }
    AddWheelToRecreatedVehicle(*body);
}

// Replaces any slot the wheel already has. Without a rigidbody it only warns and stays without
// one, which the other methods tolerate.
void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_WheelIndex >= 0)
        Cleanup();
    if (FindNewAttachedRigidbody(ignoreRigidbody) == nullptr)
    {
        DebugStringToFile("WheelCollider requires an attached Rigidbody to function.", 0, "", __LINE__, kWarningMode,
                          GetInstanceID());
        return;
    }
    FinalizeWheelCreate(ignoreRigidbody);
}

// Creates the wheel only if it has no slot and its object is active and enabled, so repeated calls
// do no harm.
void WheelCollider::CreatePhysXObjIfNeeded()
{
    if (m_WheelIndex < 0 && GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}

// Gives the slot back without renumbering the others: it stays in the vehicle, disabled, until a
// new wheel takes it or the last wheel leaves. A second call does nothing.
void WheelCollider::Cleanup()
{
    if (m_WheelIndex >= 0 && m_Body != nullptr)
        if (PxVehicleNoDrive* vehicle = m_Body->GetVehicle())
        {
            const auto slot = static_cast<PxU32>(m_WheelIndex);
            if (slot < vehicle->getNbWheels())
            {
                // The owner pointer is cleared so that nothing reaches this component through the
                // slot once it is gone.
                vehicle->mWheelsDynData.setUserData(slot, nullptr);
                vehicle->mWheelsSimData.disableWheel(slot);
                // Zero words make the pre-filter turn down every hit for this slot.
                vehicle->mWheelsSimData.setSceneQueryFilterData(slot, PxFilterData());
            }
            // The vehicle is freed only when no slot is enabled: with four wheels, the first three
            // removals keep it and the fourth frees it.
            bool anyEnabled = false;
            for (PxU32 i = 0; i < vehicle->getNbWheels(); ++i)
                anyEnabled = anyEnabled || !vehicle->mWheelsSimData.getIsWheelDisabled(i);
            if (!anyEnabled)
            {
                // Unregistering comes before freeing, because RemoveVehicle still asks the vehicle
                // for its wheel count.
                if (m_Body->GetVehicleIndex() >= 0)
                    RemoveVehicle(vehicle, static_cast<unsigned>(m_Body->GetVehicleIndex()));
                vehicle->free();
                m_Body->SetVehicle(nullptr);
                m_Body->SetVehicleIndex(-1);
            }
        }
    m_Body = nullptr;
    m_WheelIndex = -1;
}

// Brings the slot in line with a moved, scaled or reparented transform. SetCenter uses it too, as
// a new centre has the same effect as a move.
void WheelCollider::TransformChanged(int changeMask)
{
    if ((changeMask & kParentingChanged) != 0)
    {
        // Only a different body calls for a new slot; reparenting below the same body keeps the
        // present one.
        if (FindNewAttachedRigidbody(nullptr) != m_Body)
            RecreateCollider(nullptr);
        return;
    }
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    // All offsets are measured from the body's centre of mass, so they are renewed before the mass
    // is shared out again.
    ComputeWheelCentreOfMassOffset();
    UpdateVehicleSpringCMOffsetsAndMasses(*m_Body, *vehicle, m_Body->GetMass());
    // Radius and travel depend on the transform's scale alone, so a mere move or turn skips them.
    // The inertia has to follow the radius.
    if ((changeMask & kScaleChanged) != 0)
    {
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        PxVehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mRadius = GetGlobalRadius();
        wheel.mMOI = WheelMoment(wheel.mMass, wheel.mRadius);
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WriteSuspensionTravel(*vehicle);
    }
    WakeVehicle();
}

// Only word0 holds the layer; the collider address and the vehicle index in the other words stay
// as they are. The pre-filter sees the change at the next raycast.
void WheelCollider::SetupWheelLayer()
{
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        PxFilterData filter = vehicle->mWheelsSimData.getSceneQueryFilterData(slot);
        filter.word0 = GetGameObject().GetLayer();
        vehicle->mWheelsSimData.setSceneQueryFilterData(slot, filter);
    }
}

// ---- Settings ----

bool WheelCollider::RefuseNonFiniteWheel(bool finite, const char* what) const
{
    return RefuseNonFinite(finite, what);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    // A refused or unchanged centre returns early, which also spares the body from being woken for
    // nothing.
    if (RefuseCentre(center) || center == m_Center)
        return;
    m_Center = center;
    TransformChanged(kPositionChanged | kRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    if (RefuseNonFiniteWheel(std::isfinite(radius), "The radius") || radius == m_Radius)
        return;
    m_Radius = radius;
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        // The force points hang on the radius, so they move with it. The function uses the stored
        // radius, which is already the new one here, and not the slot's.
        WriteForcePoints(*vehicle);
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        PxVehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mRadius = GetGlobalRadius();
        wheel.mMOI = WheelMoment(wheel.mMass, wheel.mRadius);
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WakeVehicle();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (RefuseNonFiniteWheel(std::isfinite(spring.spring) && std::isfinite(spring.damper) &&
                                 std::isfinite(spring.targetPosition),
                             "The suspension spring"))
        return;
    // Clamping comes before the comparison: setting a target of 1.5 when 1 is stored counts as no
    // change.
    JointSpring clamped = spring;
    clamped.targetPosition = std::clamp(clamped.targetPosition, 0.0f, 1.0f);
    if (clamped.spring == m_SuspensionSpring.spring && clamped.damper == m_SuspensionSpring.damper &&
        clamped.targetPosition == m_SuspensionSpring.targetPosition)
        return;
    m_SuspensionSpring = clamped;
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        // The target position shifts the rest point, so the centre offset changes along with the
        // spring itself.
        ComputeWheelCentreOfMassOffset();
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        PxVehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(slot);
        suspension.mSpringStrength = m_SuspensionSpring.spring;
        suspension.mSpringDamperRate = m_SuspensionSpring.damper;
        vehicle->mWheelsSimData.setSuspensionData(slot, suspension);
        WriteSuspensionTravel(*vehicle);
        WakeVehicle();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (RefuseNonFiniteWheel(std::isfinite(distance), "The suspension distance") || distance == m_SuspensionDistance)
        return;
    m_SuspensionDistance = distance;
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        // Both the rest position and the split of the travel derive from the distance, so both are
        // rewritten.
        ComputeWheelCentreOfMassOffset();
        WriteSuspensionTravel(*vehicle);
        WakeVehicle();
    }
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (RefuseNonFiniteWheel(std::isfinite(distance), "The force application point distance") ||
        distance == m_ForceAppPointDistance)
        return;
    m_ForceAppPointDistance = distance;
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        WriteForcePoints(*vehicle);
        WakeVehicle();
    }
}

void WheelCollider::SetMass(float mass)
{
    if (RefuseNonFiniteWheel(std::isfinite(mass), "The wheel mass"))
        return;
    // Raised to the floor before the comparison, so that setting -3 twice changes the slot just
    // once.
    mass = std::max(mass, kMinSize);
    if (mass == m_Mass)
        return;
    m_Mass = mass;
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        PxVehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mMass = m_Mass;
        const float radius = GetGlobalRadius();
        wheel.mMOI = WheelMoment(m_Mass, radius);
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WakeVehicle();
    }
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (RefuseNonFiniteWheel(std::isfinite(rate), "The wheel damping rate"))
        return;
    // Rates below 0.001, negative ones included, are stored as 0.001, so GetWheelDampingRate style
    // reads of the field see the limited value.
    rate = std::max(rate, kMinDampingRate);
    if (rate == m_WheelDampingRate)
        return;
    m_WheelDampingRate = rate;
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        const auto slot = static_cast<PxU32>(m_WheelIndex);
        PxVehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mDampingRate = m_WheelDampingRate;
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WakeVehicle();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (RefuseNonFiniteWheel(IsFiniteCurve(curve), "The forward friction") || curve == m_Curves.forward)
        return;
    // The tire function reads this member through the slot's pointer, so waking the body is all
    // that is left to do.
    m_Curves.forward = curve;
    WakeVehicle();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (RefuseNonFiniteWheel(IsFiniteCurve(curve), "The sideways friction") || curve == m_Curves.sideways)
        return;
    m_Curves.sideways = curve;
    WakeVehicle();
}

// ---- Driving and reading ----

void WheelCollider::SetMotorTorque(float torque)
{
    if (RefuseNonFiniteWheel(std::isfinite(torque), "The motor torque"))
        return;
    // The torque lives only in the vehicle, not in a field: without a live slot the call has no
    // effect, and GetMotorTorque returns 0.
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        vehicle->setDriveTorque(static_cast<PxU32>(m_WheelIndex), torque);
        WakeVehicle();
    }
}

float WheelCollider::GetMotorTorque() const
{
    const PxVehicleNoDrive* vehicle = LiveVehicle();
    return vehicle != nullptr ? vehicle->getDriveTorque(static_cast<PxU32>(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (RefuseNonFiniteWheel(std::isfinite(torque), "The brake torque"))
        return;
    // Like the motor torque, this is kept by the vehicle alone and is dropped when the wheel has
    // no slot.
    if (PxVehicleNoDrive* vehicle = LiveVehicle())
    {
        vehicle->setBrakeTorque(static_cast<PxU32>(m_WheelIndex), torque);
        WakeVehicle();
    }
}

float WheelCollider::GetBrakeTorque() const
{
    const PxVehicleNoDrive* vehicle = LiveVehicle();
    return vehicle != nullptr ? vehicle->getBrakeTorque(static_cast<PxU32>(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    // A non-finite angle is taken as straight ahead here, where the other setters refuse the value
    // and keep the old one.
    if (!std::isfinite(degrees))
        degrees = 0.0f;
    degrees = std::clamp(degrees, -360.0f, 360.0f);
    if (std::fabs(degrees) < kMinSize)
        degrees = 0.0f;
    // The kit wants radians: 90 degrees give 90 / 360 * 2 * pi, about 1.5708.
    vehicle->setSteerAngle(static_cast<PxU32>(m_WheelIndex), degrees / 360.0f * 2.0f * kPi);
}

float WheelCollider::GetSteerAngle() const
{
    const PxVehicleNoDrive* vehicle = LiveVehicle();
    // The reverse of SetSteerAngle: 1.5708 * 0.5 / pi * 360 gives 90 again. The result is the
    // clamped angle, not necessarily the one that was passed in.
    return vehicle != nullptr ? vehicle->getSteerAngle(static_cast<PxU32>(m_WheelIndex)) * 0.5f / kPi * 360.0f : 0.0f;
}

bool WheelCollider::IsGrounded() const
{
    // The body's results are indexed by slot, so the slot has to be valid before the array is
    // read. They date from the last update.
    if (LiveVehicle() == nullptr || m_Body->GetVehicleData() == nullptr)
        return false;
    return !m_Body->GetVehicleData()[m_WheelIndex].isInAir;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    if (LiveVehicle() == nullptr || m_Body->GetVehicleData() == nullptr)
        return false;
    const PxWheelQueryResult& result = m_Body->GetVehicleData()[m_WheelIndex];
    // No contact shape means no ground, and hit is then left unwritten.
    // ResetWheelQueriesTouchingCollider clears the shape when its collider goes, so the userData
    // read below never follows a dead one.
    if (result.tireContactShape == nullptr)
        return false;
    hit.point = FromPx(result.tireContactPoint);
    hit.normal = FromPx(result.tireContactNormal);
    hit.forwardDir = FromPx(result.tireLongitudinalDir);
    hit.sidewaysDir = FromPx(result.tireLateralDir);
    hit.force = result.suspSpringForce;
    hit.forwardSlip = result.longitudinalSlip;
    hit.sidewaysSlip = result.lateralSlip;
    hit.collider = static_cast<Collider*>(result.tireContactShape->userData);
    return true;
}

float WheelCollider::GetRpm() const
{
    const PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return 0.0f;
    // From radians per second to turns per minute: 31.416 / 6.2831855 * 60 is about 300. The sign
    // tells the direction of rotation.
    return vehicle->mWheelsDynData.getWheelRotationSpeed(static_cast<PxU32>(m_WheelIndex)) / 6.2831855f * 60.0f;
}

float WheelCollider::GetSprungMass() const
{
    const PxVehicleNoDrive* vehicle = LiveVehicle();
    // This is the share set by the last redistribution, so it changes when other wheels of the
    // vehicle come, go or move.
    return vehicle != nullptr ? vehicle->mWheelsSimData.getSuspensionData(static_cast<PxU32>(m_WheelIndex)).mSprungMass
                              : 0.0f;
}

void WheelCollider::GetLocalPose(Vector3f& position, Quaternionf& rotation) const
{
    const PxVehicleNoDrive* vehicle = LiveVehicle();
    // Without a vehicle or results the outputs are left as the caller passed them.
    if (vehicle == nullptr || m_Body->GetVehicleData() == nullptr)
        return;
    const auto slot = static_cast<PxU32>(m_WheelIndex);
    const PxWheelQueryResult& result = m_Body->GetVehicleData()[slot];
    // The jounce is measured from the rest position and works against the downward travel, hence
    // the minus: 0.05 of compression puts the wheel 0.05 above rest.
    const PxVec3 offset = Sum(vehicle->mWheelsSimData.getWheelCentreOffset(slot),
                              Scaled(vehicle->mWheelsSimData.getSuspTravelDirection(slot), -result.suspJounce));
    // The offset counts from the centre of mass, so adding that centre gives a position relative
    // to the body's origin.
    position = FromPx(offset) + m_Body->GetCenterOfMass();
    // The right factor acts first: the wheel rolls about its own axle, and the rolled wheel is
    // then turned by the steering angle.
    rotation = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), result.steerAngle) *
               AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), vehicle->mWheelsDynData.getWheelRotationAngle(slot));
}

void WheelCollider::GetWorldPose(Vector3f* position, Quaternionf* rotation) const
{
    if (LiveVehicle() == nullptr)
        return;
    Vector3f localPosition;
    Quaternionf localRotation;
    GetLocalPose(localPosition, localRotation);
    const Transform& bodyTransform = m_Body->GetGameObject().GetComponentTransform();
    const Quaternionf bodyRotation = bodyTransform.GetRotation();
    // Either pointer may be null if the caller wants just one half of the pose. The body's scale
    // is left out, as it was when the offset was computed.
    if (position != nullptr)
        *position = bodyTransform.GetPosition() + RotateVectorByQuat(bodyRotation, localPosition);
    if (rotation != nullptr)
        *rotation = bodyRotation * localRotation;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold)
{
    PxVehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
        return;
    // Every fixed step runs each wheel once per sub-step, so a count past this bound is no setting
    // of the simulation but a step that never ends (a script passing int.MaxValue).
    constexpr int kMaxVehicleSubsteps = 1000;
    // Written as a negated comparison so that a NaN threshold is refused too. The counts are
    // checked while signed, because a negative one would turn into a huge number in the casts
    // below.
    if (!(speedThreshold > 0.0f) || stepsBelowThreshold <= 0 || stepsAboveThreshold <= 0 ||
        stepsBelowThreshold > kMaxVehicleSubsteps || stepsAboveThreshold > kMaxVehicleSubsteps)
    {
        ErrorStringObject("Invalid configuration of vehicle substeps.", GetInstanceID());
        return;
    }
    // Applies to the vehicle as a whole, so calling it on one wheel changes the sub-steps for all
    // wheels of the body.
    vehicle->mWheelsSimData.setSubStepCount(speedThreshold, static_cast<PxU32>(stepsBelowThreshold),
                                            static_cast<PxU32>(stepsAboveThreshold));
}

// ---- Stored form ----

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The component's fields, then the wheel's own: no material and no trigger flag.
    Orvane::Component::Transfer(transfer);
    // The names are part of the stored data and differ from the members for the two curves, so
    // renaming a member must not change its string.
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kSimpleEditorMask);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kSimpleEditorMask);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kSimpleEditorMask);
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", kSimpleEditorMask);
    transfer.Transfer(m_Mass, "m_Mass", kSimpleEditorMask);
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", kSimpleEditorMask);
    transfer.Transfer(m_Curves.forward, "m_ForwardFriction");
    transfer.Transfer(m_Curves.sideways, "m_SidewaysFriction");
    // The collider base's own transfer is bypassed above, so the enabled flag has to be written
    // here.
    transfer.Transfer(EnabledField(), "m_Enabled", kHideInEditorMask | (1u << 8));
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

void RegisterClass_WheelCollider()
{
    RegisterInitializeClassCallback(WheelCollider::kClassID, &WheelCollider::RegisterClass,
                                    &WheelCollider::InitializeClass, nullptr, nullptr);
}
