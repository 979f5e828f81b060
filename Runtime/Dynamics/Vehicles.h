#pragma once
// The vehicle simulation behind the wheel colliders: the process-wide registry of the bodies'
// kit vehicles that the fixed step walks, the per-step update (filter words restamped, one
// batch of suspension raycasts, then the kit's vehicle update), the raycasts' pre-filter, and
// the tire model installed on every wheel over the wheel collider's two friction curves.
#include "Platform/Physics3D/PxVehicle.h"

#include <vector>

struct WheelFrictionCurve;
class Collider;

extern std::vector<physx::PxVehicleWheels*> gVehicles;
extern std::vector<physx::PxVehicleWheelQueryResult> gVehicleWheelQueryResults;
extern std::vector<unsigned> gDirtyVehicles;
extern std::vector<bool> gDirtyVehiclesBitset;
extern unsigned gNumVehicleWheels;
extern void* gVehicleSceneQueryData;
extern unsigned gVehicleRaycastCapacity;
extern physx::PxBatchQuery* gVehicleBatchedSceneQuery;
extern physx::PxVehicleDrivableSurfaceToTireFrictionPairs* gVehicleFrictionPairs;

// The registry's containers and a raycast block for 128 wheels on the scene; released with it.
void CreateVehicleRegistry(physx::PxScene& scene);
void ReleaseVehicleRegistry();

// Registers a vehicle with its body's wheel query results and marks it dirty; returns its index.
unsigned AddVehicle(physx::PxVehicleWheels* vehicle, unsigned nbWheels, physx::PxWheelQueryResult* results);
// Its filter words are restamped at the next update.
void InvalidateVehicle(unsigned index);
// Unregisters (does not free) the vehicle; the last one moves into its place, and its body's
// index follows.
void RemoveVehicle(physx::PxVehicleWheels* vehicle, unsigned index);
// Restamps, grows the raycast block when needed, and steps every vehicle by timeStep.
void UpdateVehicles(float timeStep);
// The batch query's pre-filter: no hit on the wheel's own body, for a disabled wheel, on a
// trigger, an ignored layer pair or a shape with collisions disabled; otherwise a block.
physx::PxU32 VehicleWheelRaycastPreFilter(physx::PxFilterData queryFilter, physx::PxFilterData objectFilter,
                                          const void* constantBlock, physx::PxU32 constantBlockSize,
                                          physx::PxU8& hitFlags);
// Wheels touching the collider's shape lose that contact (the shape is going away).
void ResetWheelQueriesTouchingCollider(const Collider& collider);

// A friction curve's value at a slip magnitude: a cubic rise to (extremum slip, extremum value)
// with slope 0 there, a smooth step to the asymptote value, then flat.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);

// The tire forces of one wheel. shaderData is the wheel's WheelFrictionCurves (forward, then
// sideways). The longitudinal force follows the longitudinal slip's sign, the lateral force
// opposes the lateral slip; their combined grip is normalised to at most the extremum values
// (a curve whose extremum value is 0 drops out of that normalisation, so forces stay finite); the
// wheel torque is the longitudinal force against the wheel's radius. The surface friction,
// camber, speed, loads other than the tire load and gravity do not change the forces.
void VehicleComputeTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber,
                             float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                             float normalisedTireLoad, float tireLoad, float gravity, float recipGravity,
                             float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                             float& tireAlignMoment);
