#pragma once
// The kit's vehicles: wheels without shapes on a dynamic actor. Each update casts one ray per
// wheel down the suspension, then, in a fixed number of sub-steps, runs per wheel a suspension
// spring-damper along the body's travel direction, the slips from the contact point's velocity
// and the wheel's rotation speed, the installed tire function for the forces, and the wheel's
// rotation from drive, brake, damping and tire torques; the forces change the body's velocity
// at the force application points. Sub-steps: below the vehicle's forward-speed threshold it
// takes the "below" count, above it the "above" count (5 and 1 unless set).
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/PxFoundation.h"
#include "Platform/Physics3D/PxPhysics.h"

#include <vector>

namespace physx
{
// Splits totalMass over the wheels at the coordinates (body frame) so that the masses sum to the
// total and balance about the centre of mass in the plane across the gravity axis (0 x, 1 y,
// 2 z): the split nearest an even one that does. Where the wheels cannot balance it in a
// direction (all on one line through it, say), that direction is left out; where balance needs
// a wheel to pull, its mass comes out negative and the caller decides.
void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass,
                                  PxReal totalMass, PxU32 gravityDirection, PxReal* sprungMasses);

struct PxVehicleWheelData
{
    PxReal mRadius = 0.0f, mWidth = 0.0f, mMass = 20.0f, mMOI = 1.0f, mDampingRate = 0.25f;
    PxReal mMaxBrakeTorque = 1500.0f, mMaxHandBrakeTorque = 0.0f, mMaxSteer = 0.0f, mToeAngle = 0.0f;
};
struct PxVehicleSuspensionData
{
    PxReal mSpringStrength = 0.0f, mSpringDamperRate = 0.0f, mMaxCompression = 0.3f, mMaxDroop = 0.1f;
    PxReal mSprungMass = 0.0f, mCamberAtRest = 0.0f, mCamberAtMaxCompression = 0.0f, mCamberAtMaxDroop = 0.0f;
};
struct PxVehicleTireData
{
    PxReal mLatStiffX = 2.0f, mLatStiffY = 0.3125f, mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    PxReal mCamberStiffnessPerUnitGravity = 100.0f;
    PxReal mFrictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    PxU32 mType = 0;
};
struct PxVehicleTireLoadFilterData
{
    PxReal mMinNormalisedLoad = 0.0f, mMinFilteredNormalisedLoad = 0.2308f;
    PxReal mMaxNormalisedLoad = 3.0f, mMaxFilteredNormalisedLoad = 3.0f;
};

// The tire-force callback: shader data, tire friction, longitudinal and lateral slip, camber,
// wheel speed, radius and its reciprocal, rest load, normalised load, load, gravity and its
// reciprocal; then wheel torque, longitudinal and lateral force and aligning moment.
using PxVehicleComputeTireForce = void (*)(const void* shaderData, PxReal tireFriction, PxReal longSlip, PxReal latSlip,
                                           PxReal camber, PxReal wheelOmega, PxReal wheelRadius, PxReal recipWheelRadius,
                                           PxReal restTireLoad, PxReal normalisedTireLoad, PxReal tireLoad, PxReal gravity,
                                           PxReal recipGravity, PxReal& wheelTorque, PxReal& tireLongForceMag,
                                           PxReal& tireLatForceMag, PxReal& tireAlignMoment);

// What a vehicle's wheels are made of, per slot. Offsets are from the centre of mass in the
// actor's frame.
class PxVehicleWheelsSimData
{
public:
    static PxVehicleWheelsSimData* allocate(PxU32 nbWheels);
    void free();
    PxU32 getNbWheels() const { return static_cast<PxU32>(m_Wheels.size()); }

    void setWheelData(PxU32 id, const PxVehicleWheelData& data) { m_Wheels[id].wheel = data; }
    const PxVehicleWheelData& getWheelData(PxU32 id) const { return m_Wheels[id].wheel; }
    void setSuspensionData(PxU32 id, const PxVehicleSuspensionData& data) { m_Wheels[id].suspension = data; }
    const PxVehicleSuspensionData& getSuspensionData(PxU32 id) const { return m_Wheels[id].suspension; }
    void setTireData(PxU32 id, const PxVehicleTireData& data) { m_Wheels[id].tire = data; }
    const PxVehicleTireData& getTireData(PxU32 id) const { return m_Wheels[id].tire; }
    void setSuspTravelDirection(PxU32 id, const PxVec3& dir) { m_Wheels[id].travelDir = dir; }
    const PxVec3& getSuspTravelDirection(PxU32 id) const { return m_Wheels[id].travelDir; }
    void setWheelCentreOffset(PxU32 id, const PxVec3& offset) { m_Wheels[id].centreOffset = offset; }
    const PxVec3& getWheelCentreOffset(PxU32 id) const { return m_Wheels[id].centreOffset; }
    void setSuspForceAppPointOffset(PxU32 id, const PxVec3& offset) { m_Wheels[id].suspForcePoint = offset; }
    const PxVec3& getSuspForceAppPointOffset(PxU32 id) const { return m_Wheels[id].suspForcePoint; }
    void setTireForceAppPointOffset(PxU32 id, const PxVec3& offset) { m_Wheels[id].tireForcePoint = offset; }
    const PxVec3& getTireForceAppPointOffset(PxU32 id) const { return m_Wheels[id].tireForcePoint; }
    void setSceneQueryFilterData(PxU32 id, const PxFilterData& data) { m_Wheels[id].queryFilter = data; }
    const PxFilterData& getSceneQueryFilterData(PxU32 id) const { return m_Wheels[id].queryFilter; }
    void setWheelShapeMapping(PxU32 id, PxI32 shape) { m_Wheels[id].shapeMapping = shape; }
    PxI32 getWheelShapeMapping(PxU32 id) const { return m_Wheels[id].shapeMapping; }
    void setMinLongSlipDenominator(PxReal value) { m_MinLongSlipDenominator = value; }
    PxReal getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void setTireLoadFilterData(const PxVehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }
    const PxVehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }
    void setSubStepCount(PxReal thresholdLongitudinalSpeed, PxU32 lowForwardSpeedSubStepCount,
                         PxU32 highForwardSpeedSubStepCount);
    PxReal getSubStepThreshold() const { return m_SubStepThreshold; }
    PxU32 getSubStepCount(bool aboveThreshold) const { return aboveThreshold ? m_SubStepsAbove : m_SubStepsBelow; }
    void disableWheel(PxU32 id) { m_Wheels[id].disabled = true; }
    void enableWheel(PxU32 id) { m_Wheels[id].disabled = false; }
    bool getIsWheelDisabled(PxU32 id) const { return m_Wheels[id].disabled; }
    // Copies one slot of src (wheel, suspension, tire data, offsets, direction, shape mapping,
    // enabled state; not the query filter data) into slot wheel.
    void copy(const PxVehicleWheelsSimData& src, PxU32 srcWheel, PxU32 wheel);

private:
    friend class PxVehicleWheels;
    friend class PxVehicleNoDrive;
    friend struct VehicleStepper;
    struct Wheel
    {
        PxVehicleWheelData wheel;
        PxVehicleSuspensionData suspension;
        PxVehicleTireData tire;
        PxVec3 travelDir{0.0f, -1.0f, 0.0f};
        PxVec3 centreOffset, suspForcePoint, tireForcePoint;
        PxFilterData queryFilter;
        PxI32 shapeMapping = -1;
        bool disabled = false;
    };
    std::vector<Wheel> m_Wheels;
    PxReal m_MinLongSlipDenominator = 4.0f;
    PxVehicleTireLoadFilterData m_TireLoadFilter;
    PxReal m_SubStepThreshold = 5.0f;
    PxU32 m_SubStepsBelow = 5, m_SubStepsAbove = 1;
};

// What changes while a vehicle drives, per slot.
class PxVehicleWheelsDynData
{
public:
    void setWheelRotationSpeed(PxU32 id, PxReal speed) { m_Wheels[id].speed = speed; }
    PxReal getWheelRotationSpeed(PxU32 id) const { return m_Wheels[id].speed; }
    void setWheelRotationAngle(PxU32 id, PxReal angle) { m_Wheels[id].angle = angle; }
    PxReal getWheelRotationAngle(PxU32 id) const { return m_Wheels[id].angle; }
    void setUserData(PxU32 id, void* data) { m_Wheels[id].userData = data; }
    void* getUserData(PxU32 id) const { return m_Wheels[id].userData; }
    void setTireForceShaderData(PxU32 id, const void* data) { m_Wheels[id].shaderData = data; }
    const void* getTireForceShaderData(PxU32 id) const { return m_Wheels[id].shaderData; }
    void setTireForceShaderFunction(PxVehicleComputeTireForce function) { m_TireFunction = function; }
    PxVehicleComputeTireForce getTireForceShaderFunction() const { return m_TireFunction; }
    PxU32 getNbWheels() const { return static_cast<PxU32>(m_Wheels.size()); }
    void setToRestState();

private:
    friend class PxVehicleWheels;
    friend struct VehicleStepper;
    struct Wheel
    {
        PxReal speed = 0.0f, angle = 0.0f;
        void* userData = nullptr;
        const void* shaderData = nullptr;
        // The last raycast's ground plane, while it has one.
        bool hasPlane = false;
        PxVec3 planePoint, planeNormal;
        PxShape* shape = nullptr;
        PxRigidActor* actor = nullptr;
    };
    std::vector<Wheel> m_Wheels;
    PxVehicleComputeTireForce m_TireFunction = nullptr;
};

class PxVehicleWheels
{
public:
    PxVehicleWheelsSimData mWheelsSimData;
    PxVehicleWheelsDynData mWheelsDynData;
    PxRigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    PxU32 getNbWheels() const { return mWheelsSimData.getNbWheels(); }

protected:
    friend struct VehicleStepper;
    PxVehicleWheels() = default;
    void Allocate(PxU32 nbWheels);
    PxRigidDynamic* m_Actor = nullptr;
};

// A vehicle whose wheels are driven, braked and steered one by one.
class PxVehicleNoDrive : public PxVehicleWheels
{
public:
    static PxVehicleNoDrive* allocate(PxU32 nbWheels);
    void free();
    void setup(PxPhysics* physics, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData);
    void setToRestState();
    void setDriveTorque(PxU32 id, PxReal torque) { m_Controls[id].drive = torque; }
    PxReal getDriveTorque(PxU32 id) const { return m_Controls[id].drive; }
    void setBrakeTorque(PxU32 id, PxReal torque) { m_Controls[id].brake = torque; }
    PxReal getBrakeTorque(PxU32 id) const { return m_Controls[id].brake; }
    void setSteerAngle(PxU32 id, PxReal angle) { m_Controls[id].steer = angle; }
    PxReal getSteerAngle(PxU32 id) const { return m_Controls[id].steer; }

private:
    friend struct VehicleStepper;
    PxVehicleNoDrive() = default;
    struct Control
    {
        PxReal drive = 0.0f, brake = 0.0f, steer = 0.0f;
    };
    std::vector<Control> m_Controls;
};

struct PxWheelQueryResult
{
    PxVec3 suspLineStart, suspLineDir;
    PxReal suspLineLength = 0.0f;
    bool isInAir = true;
    PxRigidActor* tireContactActor = nullptr;
    PxShape* tireContactShape = nullptr;
    const PxMaterial* tireSurfaceMaterial = nullptr;
    PxU32 tireSurfaceType = 0xFFFFFFFFu;
    PxVec3 tireContactPoint, tireContactNormal;
    PxReal tireFriction = 0.0f, suspJounce = 0.0f, suspSpringForce = 0.0f;
    PxVec3 tireLongitudinalDir, tireLateralDir;
    PxReal longitudinalSlip = 0.0f, lateralSlip = 0.0f, steerAngle = 0.0f;
    PxTransform localPose;
};
struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    PxU32 nbWheelQueryResults = 0;
};

// One ray per enabled wheel of the vehicles (or of those whose entry in vehiclesToRaycast is
// true), in vehicle and slot order, through the batch query with each wheel's scene-query filter
// data; the hits are kept on the vehicles for the next update. Rays beyond the
// nbSceneQueryResults slots are not cast: those wheels are in the air.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleWheels** vehicles,
                                 PxU32 nbSceneQueryResults, PxRaycastQueryResult* sceneQueryResults,
                                 const bool* vehiclesToRaycast = nullptr);
// Steps every vehicle by timestep and fills its wheel query results (one entry per slot).
void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& vehicleDrivableSurfaceToTireFrictionPairs,
                      PxU32 nbVehicles, PxVehicleWheels** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults,
                      void* vehicleConcurrentUpdates = nullptr);
} // namespace physx
