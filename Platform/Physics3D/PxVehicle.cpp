/*
 * Simulates wheeled vehicles on one rigid body each, with rays standing in for wheel contact. A
 * vehicle is allocated with a fixed slot count, and its settings, running state and controls are
 * arrays indexed by the same slot. Per frame, the raycast pass stores a ground plane on each wheel
 * it hits, and the update pass then turns those planes into suspension and tire forces, wheel spin
 * and new body velocities. The raycasts must come first, because the update reads whatever planes
 * the last pass left. The sprung-mass solver stands apart and helps a caller fill in the
 * suspension data.
 */
#include "Platform/Physics3D/PxVehicle.h"

#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitMirror.h"

#include <cmath>
#include <vector>

namespace physx
{
namespace vehiclekit
{
// Solves the symmetric positive semi-definite system a·x = b by elimination in the given order
// (no row exchanges, so earlier constraints win): a row whose pivot vanishes depends on the rows
// before it (the mass sum comes first) and is dropped, its unknown 0.
void SolveDroppingDependent(const double a[3][3], const double b[3], double x[3])
{
    // Augmented copy with the right side in column 3. The caller's matrix stays intact, since its
    // diagonal is still needed to scale the pivot test.
    double m[3][4];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[r][c] = a[r][c];
        m[r][3] = b[r];
    }
    bool kept[3] = {false, false, false};
    for (int col = 0; col < 3; ++col)
    {
        // The tolerance grows with the original diagonal, so rounding residue from large
        // coordinates still counts as zero. Written as a negated comparison, it also drops a NaN
        // pivot.
        if (!(std::fabs(m[col][col]) > 1e-9 * (1.0 + std::fabs(a[col][col]))))
            continue;
        kept[col] = true;
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed. Coefficients left in a dropped column do no harm, as that unknown is 0.
        for (int r = 0; r < 3; ++r)
        {
            if (r == col || m[r][col] == 0.0)
                continue;
            const double f = m[r][col] / m[col][col];
            for (int c = 0; c < 4; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    for (int col = 0; col < 3; ++col)
        x[col] = kept[col] ? m[col][3] / m[col][col] : 0.0;
}
} // namespace vehiclekit

// Works by correcting an even split. Example with gravity on y, a total of 300 and two wheels at z
// = 1 and z = -2 from the centre of mass, both at x = 0: the even split is 150 each, the x row is
// all zero and is dropped, and the solve gives lambda 16.67 for the sum and 33.33 for z. The
// masses become 200 and 100, which balance since 200 * 1 = 100 * 2. Both arrays need
// nbSprungMasses entries.
void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass,
                                  PxReal totalMass, PxU32 gravityDirection, PxReal* sprungMasses)
{
    if (nbSprungMasses == 0)
        return;
    // The two axes across gravity.
    const int u = gravityDirection == 0 ? 1 : 0;
    // Gives the pairs y and z for gravity on x, x and z for y, x and y for z. A value above 2 is
    // treated like y.
    const int v = gravityDirection == 2 ? 1 : 2;
    const auto coordinate = [](const PxVec3& p, int axis) { return double(axis == 0 ? p.x : axis == 1 ? p.y : p.z); };
    const double n = nbSprungMasses;
    const double even = totalMass / n;
    // Rows of the constraints, relative to the centre of mass: Σm = M, Σm·du = 0, Σm·dv = 0.
    std::vector<double> rows[3];
    for (auto& row : rows)
        row.resize(nbSprungMasses);
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
    {
        rows[0][i] = 1.0;
        rows[1][i] = coordinate(sprungMassCoordinates[i], u) - coordinate(centreOfMass, u);
        rows[2][i] = coordinate(sprungMassCoordinates[i], v) - coordinate(centreOfMass, v);
    }
    // m = even + Aᵀλ with A·Aᵀ·λ = b − A·even: the least change from an even split.
    double a[3][3] = {};
    double b[3] = {};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            for (PxU32 i = 0; i < nbSprungMasses; ++i)
                a[r][c] += rows[r][i] * rows[c][i];
        double moment = 0.0;
        for (PxU32 i = 0; i < nbSprungMasses; ++i)
            moment += rows[r][i] * even;
        // What the even split still misses. The sum row comes out as zero apart from rounding, so
        // the correction is driven by the two moments.
        b[r] = (r == 0 ? double(totalMass) : 0.0) - moment;
    }
    double lambda[3];
    vehiclekit::SolveDroppingDependent(a, b, lambda);
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
        sprungMasses[i] =
            static_cast<PxReal>(even + rows[0][i] * lambda[0] + rows[1][i] * lambda[1] + rows[2][i] * lambda[2]);
}

PxVehicleWheelsSimData* PxVehicleWheelsSimData::allocate(PxU32 nbWheels)
{
    auto* data = kit::New<PxVehicleWheelsSimData>("PxVehicleWheelsSimData");
    data->m_Wheels.resize(nbWheels);
    return data;
}

// Only for an object made by allocate. The settings a vehicle holds are a member of it and are
// destroyed with the vehicle.
void PxVehicleWheelsSimData::free()
{
    kit::Delete(this);
}

// A count of 0 becomes 1, because the update divides the timestep by the count.
void PxVehicleWheelsSimData::setSubStepCount(PxReal thresholdLongitudinalSpeed, PxU32 lowForwardSpeedSubStepCount,
                                             PxU32 highForwardSpeedSubStepCount)
{
    m_SubStepThreshold = thresholdLongitudinalSpeed;
    m_SubStepsBelow = lowForwardSpeedSubStepCount > 0 ? lowForwardSpeedSubStepCount : 1;
    m_SubStepsAbove = highForwardSpeedSubStepCount > 0 ? highForwardSpeedSubStepCount : 1;
}

// Both slots must exist, as nothing checks the indices. Settings shared by the whole vehicle, such
// as the sub-step counts and the minimum slip denominator, are not carried over.
void PxVehicleWheelsSimData::copy(const PxVehicleWheelsSimData& src, PxU32 srcWheel, PxU32 wheel)
{
    // The whole slot is assigned below, so the destination's filter is saved first and put back
    // after.
    const PxFilterData filter = m_Wheels[wheel].queryFilter;
    m_Wheels[wheel] = src.m_Wheels[srcWheel];
    m_Wheels[wheel].queryFilter = filter;
}

// Stops the wheels and forgets their ground, which leaves them in the air until the next raycast
// pass. User data, shader data and the tire function survive.
void PxVehicleWheelsDynData::setToRestState()
{
    for (Wheel& wheel : m_Wheels)
    {
        wheel.speed = 0.0f;
        wheel.angle = 0.0f;
        wheel.hasPlane = false;
        wheel.shape = nullptr;
        wheel.actor = nullptr;
    }
}

// Both arrays must keep the same length, since the stepper walks the settings and indexes the
// state with the same slot number.
void PxVehicleWheels::Allocate(PxU32 nbWheels)
{
    mWheelsSimData.m_Wheels.resize(nbWheels);
    mWheelsDynData.m_Wheels.resize(nbWheels);
}

// The constructor is private, so the object is built in place here on raw kit memory. That is why
// free runs the destructor by hand before releasing the block. The controls get the same slot
// count as the wheel arrays.
PxVehicleNoDrive* PxVehicleNoDrive::allocate(PxU32 nbWheels)
{
    auto* vehicle = new (kit::Allocate(sizeof(PxVehicleNoDrive), "PxVehicleNoDrive")) PxVehicleNoDrive();
    vehicle->Allocate(nbWheels);
    vehicle->m_Controls.resize(nbWheels);
    return vehicle;
}

void PxVehicleNoDrive::free()
{
    this->~PxVehicleNoDrive();
    kit::Free(this);
}

// Stores the actor as a plain pointer, which free does not release. The settings are copied, so
// later changes to wheelsData do not reach the vehicle.
void PxVehicleNoDrive::setup(PxPhysics*, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData)
{
    m_Actor = actor;
    // The slot count from allocate wins over the source's. Without the resize, a source with more
    // slots would send the stepper past the end of the state and control arrays. Extra source
    // slots are cut off and missing ones get default values.
    const size_t count = mWheelsSimData.m_Wheels.size();
    mWheelsSimData = wheelsData;
    mWheelsSimData.m_Wheels.resize(count);
}

// Clears the torques and steer angles too, but leaves the actor's own velocities alone.
void PxVehicleNoDrive::setToRestState()
{
    mWheelsDynData.setToRestState();
    for (Control& control : m_Controls)
        control = Control();
}

namespace vehiclekit
{
// Lateral slip is the angle of the contact's sideways against its forward speed; below this
// forward speed the angle is taken against this speed instead, so a wheel at rest does not
// read a sideways creep as a right-angle skid.
constexpr PxReal kMinLatSlipDenominator = 1.0f;

// The frame that wheel offsets are given in: the actor's rotation about its centre of mass.
btTransform CentreOfMassFrame(const PxRigidDynamic& actor)
{
    const btTransform pose = ToBullet(actor.getGlobalPose());
    // The origin is the centre of mass in world space, while the axes stay the actor's and not the
    // principal axes of inertia.
    return btTransform(pose.getBasis(), pose * ToBullet(actor.getCMassLocalPose().p));
}

// Turns the torque into the principal axes, divides by the inertia there and turns it back; the
// transpose serves as the inverse of a rotation. An axis with no inertia gets no rotation: a local
// torque of (4, 3, 8) with inertia (2, 0, 4) gives (2, 0, 2).
btVector3 ApplyInverseInertia(const PxRigidDynamic& actor, const btMatrix3x3& actorBasis, const btVector3& torque)
{
    const btMatrix3x3 principal = actorBasis * ToBullet(actor.getCMassLocalPose()).getBasis();
    const PxVec3 inertia = actor.getMassSpaceInertiaTensor();
    btVector3 local = principal.transpose() * torque;
    local = btVector3(inertia.x > 0.0f ? local.x() / inertia.x : 0.0f, inertia.y > 0.0f ? local.y() / inertia.y : 0.0f,
                      inertia.z > 0.0f ? local.z() / inertia.z : 0.0f);
    return principal * local;
}

// Moves the wheel speed by a torque without letting it cross the target speed (the tire's
// torque pulls the wheel towards rolling with the ground and must not overshoot it).
PxReal TowardsWithoutCrossing(PxReal speed, PxReal change, PxReal target)
{
    const PxReal next = speed + change;
    // A negative product means the two speeds lie on opposite sides of the target. From 10 with a
    // change of -8 and a target of 5, the next speed would be 2, so 5 is returned. Moving away
    // from the target is not limited.
    if ((speed - target) * (next - target) < 0.0f)
        return target;
    return next;
}
} // namespace vehiclekit

// Holds the two passes in one type so that the vehicle classes can befriend it and let it reach
// their private slots.
struct VehicleStepper
{
    static void Raycasts(PxBatchQuery& batch, PxU32 nbVehicles, PxVehicleWheels** vehicles, PxU32 capacity,
                         const bool* selected)
    {
        // Records which vehicle and slot each queued ray belongs to; entry r matches result r.
        std::vector<std::pair<PxVehicleWheels*, PxU32>> cast;
        for (PxU32 v = 0; v < nbVehicles; ++v)
        {
            PxVehicleWheels* vehicle = vehicles[v];
            // A vehicle that is not selected keeps the planes of its earlier raycast, and the
            // update goes on using them.
            if (vehicle == nullptr || (selected != nullptr && !selected[v]))
                continue;
            // Cleared before anything can skip a wheel, so a disabled wheel, one over capacity or
            // one whose ray misses does not keep an old plane.
            for (auto& wheel : vehicle->mWheelsDynData.m_Wheels)
                wheel.hasPlane = false;
            const PxRigidDynamic* actor = vehicle->m_Actor;
            if (actor == nullptr)
                continue;
            const btTransform frame = vehiclekit::CentreOfMassFrame(*actor);
            const auto& wheels = vehicle->mWheelsSimData.m_Wheels;
            for (PxU32 i = 0; i < wheels.size(); ++i)
            {
                const auto& wheel = wheels[i];
                // The capacity is shared by the vehicles of this call. The loop goes on instead of
                // stopping, so later vehicles still get their old planes cleared.
                if (wheel.disabled || cast.size() >= capacity)
                    continue;
                const btVector3 dir = frame.getBasis() * ToBullet(wheel.travelDir);
                // The ray starts at the wheel centre's place under full compression and reaches
                // the bottom of the wheel at full droop. With a compression of 0.3, a droop of 0.1
                // and a radius of 0.35 it is 0.75 long.
                const btVector3 start =
                    frame * (ToBullet(wheel.centreOffset) - ToBullet(wheel.travelDir) * wheel.suspension.mMaxCompression);
                const PxReal length =
                    wheel.suspension.mMaxCompression + wheel.suspension.mMaxDroop + wheel.wheel.mRadius;
                // The negated comparisons also refuse NaN, and a zero direction could not be
                // normalized.
                if (!(dir.length2() > 0.0f) || !(length > 0.0f) || !std::isfinite(length))
                    continue;
                // These two calls must stay together; a ray queued without its entry would shift
                // the later hits onto the wrong wheels.
                batch.raycast(FromBullet(start), FromBullet(dir.normalized()), length, wheel.queryFilter);
                cast.emplace_back(vehicle, i);
            }
        }
        const PxU32 written = batch.execute();
        const auto* results = static_cast<const PxRaycastQueryResult*>(batch.getDesc().queryMemory.userRaycastResultBuffer);
        for (PxU32 r = 0; r < written && r < cast.size(); ++r)
        {
            if (!results[r].hasBlock)
                continue;
            auto& wheel = cast[r].first->mWheelsDynData.m_Wheels[cast[r].second];
            wheel.hasPlane = true;
            wheel.planePoint = results[r].block.position;
            wheel.planeNormal = results[r].block.normal;
            wheel.shape = results[r].block.shape;
            wheel.actor = results[r].block.actor;
        }
    }

    static void Update(PxReal dt, const PxVec3& gravity, PxVehicleWheels& vehicle, PxVehicleWheelQueryResult* queryResults)
    {
        PxRigidDynamic* actor = vehicle.m_Actor;
        // Also refuses a NaN timestep. The caller's result entries are left untouched on this
        // path.
        if (actor == nullptr || !(dt > 0.0f))
            return;
        // The cast is unchecked, so a vehicle passed here must be a PxVehicleNoDrive.
        auto* noDrive = static_cast<PxVehicleNoDrive*>(&vehicle);
        auto& sim = vehicle.mWheelsSimData;
        auto& dyn = vehicle.mWheelsDynData;
        // The pose is taken once and holds for the whole timestep. Sub-steps advance only
        // velocities and wheel spin, so the suspension travel stays the same while damping and
        // slip change.
        const btTransform frame = vehiclekit::CentreOfMassFrame(*actor);
        const btMatrix3x3& basis = frame.getBasis();
        const btVector3 com = frame.getOrigin();
        btVector3 linear = ToBullet(actor->getLinearVelocity());
        btVector3 angular = ToBullet(actor->getAngularVelocity());
        const PxReal mass = actor->getMass();
        const PxReal invMass = mass > 0.0f ? 1.0f / mass : 0.0f;

        bool driven = false;
        for (const auto& control : noDrive->m_Controls)
            driven = driven || control.drive != 0.0f;
        // A sleeping body without drive torque keeps its velocity, yet its wheels are still
        // stepped and its results still filled.
        const bool asleep = actor->isSleeping() && !driven;

        // Forward is the actor's local +z. The absolute value makes reversing choose sub-steps in
        // the same way.
        const PxReal forwardSpeed = std::fabs(linear.dot(basis * btVector3(0.0f, 0.0f, 1.0f)));
        const PxU32 steps = sim.getSubStepCount(forwardSpeed > sim.m_SubStepThreshold);
        const PxReal h = dt / static_cast<PxReal>(steps);
        PxWheelQueryResult* results = queryResults != nullptr ? queryResults->wheelQueryResults : nullptr;
        const PxU32 nbResults = queryResults != nullptr ? queryResults->nbWheelQueryResults : 0;

        for (PxU32 step = 0; step < steps; ++step)
        {
            // Summed over the wheels before the velocity changes, so each wheel in a sub-step sees
            // the same body motion and slot order does not favour any of them.
            btVector3 force(0.0f, 0.0f, 0.0f), torque(0.0f, 0.0f, 0.0f);
            for (PxU32 i = 0; i < sim.m_Wheels.size(); ++i)
            {
                const auto& wheel = sim.m_Wheels[i];
                auto& state = dyn.m_Wheels[i];
                const auto& control = noDrive->m_Controls[i];
                // Skips the result as well, so the caller's entry for a disabled slot keeps its
                // old contents.
                if (wheel.disabled)
                    continue;
                PxWheelQueryResult result;
                const btVector3 dir = (basis * ToBullet(wheel.travelDir)).normalized();
                const btVector3 start =
                    frame * (ToBullet(wheel.centreOffset) - ToBullet(wheel.travelDir) * wheel.suspension.mMaxCompression);
                const PxReal radius = wheel.wheel.mRadius;
                result.suspLineStart = FromBullet(start);
                result.suspLineDir = FromBullet(dir);
                result.suspLineLength = wheel.suspension.mMaxCompression + wheel.suspension.mMaxDroop + radius;
                result.steerAngle = control.steer;
                // Without contact the wheel hangs at full droop; the contact branch below
                // overwrites this.
                result.suspJounce = -wheel.suspension.mMaxDroop;

                // In the air the torque stays zero, so the pull towards the target speed changes
                // nothing.
                PxReal tireTorque = 0.0f, targetSpeed = state.speed;
                const btVector3 normal = ToBullet(state.planeNormal);
                const PxReal facing = dir.dot(normal);
                // Facing is negative when the suspension points into the ground. The margin keeps
                // the divisions below away from zero for a plane nearly parallel to the travel.
                if (state.hasPlane && facing < -1e-4f)
                {
                    const PxReal toPlane = (ToBullet(state.planePoint) - start).dot(normal) / facing;
                    // Distance along the travel at which the wheel centre sits one radius from the
                    // plane; dividing by the facing allows for slopes. On flat ground 0.6 below
                    // the start, a radius of 0.35 gives 0.25, and with a maximum compression of
                    // 0.3 the jounce is 0.05. At 0.8 it is -0.15, past a droop of 0.1, so the
                    // wheel does not touch.
                    const PxReal centre = toPlane - radius / -facing;
                    const PxReal jounce = wheel.suspension.mMaxCompression - centre;
                    if (jounce >= -wheel.suspension.mMaxDroop)
                    {
                        // Travel ends at full compression, so ground pushed in further adds no
                        // spring force.
                        const PxReal clamped = jounce < wheel.suspension.mMaxCompression ? jounce : wheel.suspension.mMaxCompression;
                        const btVector3 wheelCentre = start + dir * (wheel.suspension.mMaxCompression - clamped);
                        const btVector3 contact = wheelCentre - normal * radius;
                        const btVector3 suspPoint = frame * ToBullet(wheel.suspForcePoint);
                        const btVector3 tirePoint = frame * ToBullet(wheel.tireForcePoint);
                        const btVector3 suspVelocity = linear + angular.cross(suspPoint - com);
                        // Positive while the body moves along the travel towards the ground, so
                        // the damper adds force in compression and takes it away in rebound.
                        const PxReal jounceSpeed = suspVelocity.dot(dir);
                        PxReal spring = wheel.suspension.mSpringStrength * clamped +
                                        wheel.suspension.mSpringDamperRate * jounceSpeed;
                        // The suspension can push but not pull. A wheel between rest and full
                        // droop may thus count as touching the ground with zero load.
                        if (!(spring > 0.0f))
                            spring = 0.0f;
                        const btVector3 suspForce = -dir * spring;

                        // Steering turns about the actor's local y, and a positive angle swings
                        // forward from +z towards +x.
                        const btQuaternion steer(btVector3(0.0f, 1.0f, 0.0f), control.steer);
                        const btVector3 forward = basis * btMatrix3x3(steer) * btVector3(0.0f, 0.0f, 1.0f);
                        btVector3 longDir = forward - normal * forward.dot(normal);
                        if (longDir.length2() < 1e-8f)
                            longDir = basis * btVector3(0.0f, 0.0f, 1.0f);
                        longDir.normalize();
                        const btVector3 latDir = normal.cross(longDir).normalized();
                        const btVector3 contactVelocity = linear + angular.cross(contact - com);
                        const PxReal longSpeed = contactVelocity.dot(longDir);
                        const PxReal latSpeed = contactVelocity.dot(latDir);
                        // The floor keeps slip bounded near standstill. With a wheel speed of 10,
                        // a radius of 0.35, a ground speed of 3 and a floor of 4, slip is (3.5 -
                        // 3) / 4 = 0.125; positive means the tread outruns the ground.
                        const PxReal longDenominator = std::fmax(std::fabs(longSpeed), sim.m_MinLongSlipDenominator);
                        const PxReal longSlip = (state.speed * radius - longSpeed) / longDenominator;
                        const PxReal latSlip =
                            std::atan(latSpeed / std::fmax(std::fabs(longSpeed), vehiclekit::kMinLatSlipDenominator));

                        PxReal wheelTorque = 0.0f, longForce = 0.0f, latForce = 0.0f, align = 0.0f;
                        // The outputs start at zero, so without a tire function the wheel has
                        // suspension but no grip. The radius test guards the reciprocal. The
                        // spring force is passed as the tire load, and gravity as a fixed 9.81,
                        // whatever vector the update was given.
                        if (dyn.m_TireFunction != nullptr && radius > 0.0f)
                            dyn.m_TireFunction(state.shaderData, 1.0f, longSlip, latSlip, 0.0f, state.speed, radius,
                                               1.0f / radius, wheel.suspension.mSprungMass * 9.81f, 1.0f, spring, 9.81f,
                                               1.0f / 9.81f, wheelTorque, longForce, latForce, align);
                        // One non-finite output discards the whole tire result, so it cannot
                        // spread into the body's velocity.
                        if (!std::isfinite(longForce) || !std::isfinite(latForce) || !std::isfinite(wheelTorque))
                            longForce = latForce = wheelTorque = 0.0f;
                        const btVector3 tireForce = longDir * longForce + latDir * latForce;
                        force += suspForce + tireForce;
                        // Suspension and tire forces act at their own configured points, not at
                        // the contact, so those offsets decide how much the body pitches and
                        // rolls.
                        torque += (suspPoint - com).cross(suspForce) + (tirePoint - com).cross(tireForce);
                        tireTorque = wheelTorque;
                        // The spin at which longitudinal slip is zero, and so the limit for the
                        // tire torque.
                        targetSpeed = radius > 0.0f ? longSpeed / radius : 0.0f;

                        result.isInAir = false;
                        result.suspJounce = clamped;
                        result.suspSpringForce = spring;
                        result.tireContactPoint = FromBullet(contact);
                        result.tireContactNormal = FromBullet(normal);
                        result.tireContactShape = state.shape;
                        result.tireContactActor = state.actor;
                        result.tireSurfaceType = 0;
                        result.tireSurfaceMaterial = state.shape != nullptr ? state.shape->getMaterial() : nullptr;
                        result.tireFriction = 1.0f;
                        result.tireLongitudinalDir = FromBullet(longDir);
                        result.tireLateralDir = FromBullet(latDir);
                        result.longitudinalSlip = longSlip;
                        result.lateralSlip = latSlip;
                    }
                }

                // The wheel's spin: drive and damping, then the tire's pull towards rolling,
                // then the brake, which stops the wheel but never turns it back.
                const PxReal inertia = wheel.wheel.mMOI > 0.0f ? wheel.wheel.mMOI : 1.0f;
                PxReal speed = state.speed;
                // Damping divides instead of subtracting, so it cannot reverse the wheel however
                // long the step. With a damping term of 3, a speed of 8 becomes 2, where
                // subtracting would give -16.
                speed = (speed + control.drive * h / inertia) / (1.0f + wheel.wheel.mDampingRate * h / inertia);
                speed = vehiclekit::TowardsWithoutCrossing(speed, tireTorque * h / inertia, targetSpeed);
                const PxReal brake = std::fabs(control.brake) * h / inertia;
                // Running last lets a strong brake hold the wheel against drive and tire torque. A
                // brake step of 3 turns a speed of 2 into 0 and -5 into -2.
                speed = std::fabs(speed) <= brake ? 0.0f : speed - std::copysign(brake, speed);
                state.speed = std::isfinite(speed) ? speed : 0.0f;
                // The remainder keeps its sign, so a wheel rolling backwards can have a negative
                // angle.
                state.angle = std::fmod(state.angle + state.speed * h, 6.2831855f);

                // Only the last sub-step reports, and slots beyond the caller's array are left
                // out. Slip and forces come from the velocities before that sub-step's own change.
                if (step + 1 == steps && results != nullptr && i < nbResults)
                {
                    // Compression moves the wheel against the travel direction. The rotation spins
                    // about the axle first and then steers, so the axle turns with the steering.
                    const btVector3 local = ToBullet(wheel.centreOffset) - ToBullet(wheel.travelDir) * result.suspJounce;
                    const btQuaternion rotation = btQuaternion(btVector3(0.0f, 1.0f, 0.0f), control.steer) *
                                                  btQuaternion(btVector3(1.0f, 0.0f, 0.0f), state.angle);
                    result.localPose = PxTransform(FromBullet(local),
                                                   PxQuat(rotation.x(), rotation.y(), rotation.z(), rotation.w()));
                    results[i] = result;
                }
            }
            if (!asleep)
            {
                // Gravity takes part in the sub-steps so the dampers see the body's real motion;
                // the scene applies it again in its own step, so it is taken out below.
                linear += (force * invMass + ToBullet(gravity)) * h;
                angular += vehiclekit::ApplyInverseInertia(*actor, basis, torque) * h;
            }
        }
        // If either velocity is no longer finite, neither is written and the actor keeps what it
        // had.
        if (!asleep && std::isfinite(linear.length2()) && std::isfinite(angular.length2()))
        {
            // The sub-steps together added gravity * dt, which is exactly what is removed here.
            actor->setLinearVelocity(FromBullet(linear - ToBullet(gravity) * dt), false);
            actor->setAngularVelocity(FromBullet(angular), false);
        }
        // Drive torque on any slot, even a disabled one, wakes the body.
        if (driven)
            actor->wakeUp();
    }
};

// Call this before PxVehicleUpdates in a frame. Hits are read from the result buffer in the batch
// query's own descriptor, so that buffer must hold the rays cast here.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleWheels** vehicles,
                                 PxU32 nbSceneQueryResults, PxRaycastQueryResult*, const bool* vehiclesToRaycast)
{
    if (batchQuery == nullptr || vehicles == nullptr)
        return;
    VehicleStepper::Raycasts(*batchQuery, nbVehicles, vehicles, nbSceneQueryResults, vehiclesToRaycast);
}

// The result array runs parallel to the vehicles. A null vehicle is skipped without shifting the
// others, and its entry is not written.
void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity, const PxVehicleDrivableSurfaceToTireFrictionPairs&,
                      PxU32 nbVehicles, PxVehicleWheels** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults,
                      void*)
{
    for (PxU32 v = 0; v < nbVehicles; ++v)
        if (vehicles[v] != nullptr)
            VehicleStepper::Update(timestep, gravity, *vehicles[v],
                                   vehicleWheelQueryResults != nullptr ? &vehicleWheelQueryResults[v] : nullptr);
}
} // namespace physx
