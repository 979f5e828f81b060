/*
 * Drives a car through its wheel colliders in two phases, motor torque and then brakes, and keeps
 * the visible wheels in line with the simulated ones. The fixed step counts itself, picks the
 * phase, sets the torques and logs the two transitions once each. The frame update only reads
 * wheel poses and moves meshes. Both collect the wheels afresh on each call, so wheels added or
 * removed at run time are picked up.
 */
#include "scripting-api/SampleVehicleDriver.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cmath>
#include <string>

namespace Samples
{
// Looks only at direct children of the car; a wheel collider deeper down is not found, and a child
// without one is skipped.
std::vector<OrvaneEngine::WheelColliderRef> SampleVehicleDriver::Wheels() const
{
    std::vector<OrvaneEngine::WheelColliderRef> wheels;
    const Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this);
    if (self == nullptr)
        return wheels;
    const Transform& car = self->GetComponentTransform();
    for (int i = 0; i < car.GetChildrenCount(); ++i)
        if (auto* wheel = car.GetChild(i).GetGameObject().QueryComponent<WheelCollider>())
            wheels.push_back(OrvaneEngine::WheelColliderRef::From(wheel));
    return wheels;
}

void SampleVehicleDriver::FixedUpdate()
{
    Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this);
    if (self == nullptr)
        return;
    // Steps, not a sum of step lengths, so the switch falls on the same step every run.
    const float dt = OrvaneEngine::Time::get_fixedDeltaTime();
    // With a step of 0.02 s this is 2.0 / 0.02 = 100, so calls 1 to 100 drive (counter 0 to 99)
    // and call 101 is the first to brake. A step of zero gives 0, which brakes at once.
    const int driveSteps = dt > 0.0f ? static_cast<int>(std::lround(kDriveSeconds / dt)) : 0;
    const bool braking = m_FixedSteps >= driveSteps;
    ++m_FixedSteps;
    for (const OrvaneEngine::WheelColliderRef& wheel : Wheels())
    {
        // Both torques are written on each step, so the one not in use is cleared when the phase
        // changes.
        wheel.set_motorTorque(braking ? 0.0f : kMotorTorque);
        wheel.set_brakeTorque(braking ? kBrakeTorque : 0.0f);
    }
    const Vector3f position = self->GetComponentTransform().GetPosition();
    if (braking && !m_Braking)
    {
        m_Braking = true;
        OrvaneEngine::Debug::Log(Format("SampleVehicleDriver: %s brakes at x = %.2f", self->GetName(), position.x));
    }
    const auto* body = self->QueryComponent<Rigidbody>();
    // Tested after the braking flag is set, so a car already at rest can log both lines in one
    // step. Without the flag, the standing start would count as a stop.
    if (m_Braking && !m_Stopped && body != nullptr && Magnitude(body->GetVelocity()) < kRestSpeed)
    {
        m_Stopped = true;
        OrvaneEngine::Debug::Log(Format("SampleVehicleDriver: %s stopped at x = %.2f", self->GetName(), position.x));
    }
}

void SampleVehicleDriver::Update()
{
    for (const OrvaneEngine::WheelColliderRef& wheel : Wheels())
    {
        // A wheel without its slot yet writes no pose; the all-zero rotation, which no pose has,
        // shows that.
        OrvaneEngine::Vector3 position;
        OrvaneEngine::Quaternion rotation(0.0f, 0.0f, 0.0f, 0.0f);
        wheel.GetWorldPose(position, rotation);
        auto* native = static_cast<WheelCollider*>(wheel.GetCachedPtr());
        Transform& own = native->GetGameObject().GetComponentTransform();
        // Skips wheels with no mesh child and wheels whose rotation is still the zero set above.
        if (own.GetChildrenCount() == 0 || (rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f &&
                                             rotation.w == 0.0f))
            continue;
        // The pose goes to the child, in world space, so the wheel object that carries the
        // collider stays where it is.
        own.GetChild(0).SetPositionAndRotation(Vector3f(position.x, position.y, position.z),
                                               Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w));
    }
}

MonoClass* RegisterSampleVehicleDriver(MonoImage* image)
{
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    return ManagedClassBuilder(image, "Samples", "SampleVehicleDriver")
        .Parent(mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour"))
        .CppType<SampleVehicleDriver>()
        .Method<&SampleVehicleDriver::FixedUpdate>("FixedUpdate")
        .Method<&SampleVehicleDriver::Update>("Update");
}
} // namespace Samples
