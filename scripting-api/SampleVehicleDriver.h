#pragma once
// The vehicle sample's behaviour, on the car's object. Through the wheel colliders' script face
// it drives every wheel with motor torque for the first 2 s of simulated time (counted in fixed
// steps), then takes the torque off and brakes; every frame it places each wheel's mesh (the
// first child of the wheel's object) at the pose the wheel reports. It logs
// "SampleVehicleDriver: NAME brakes at x = X" once when braking starts and
// "SampleVehicleDriver: NAME stopped at x = X" once the braked car has come to rest.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Physics/WheelCollider.h"

#include <vector>

namespace Samples
{
struct SampleVehicleDriver : OrvaneEngine::MonoBehaviour
{
    static constexpr float kDriveSeconds = 2.0f;
    static constexpr float kMotorTorque = 300.0f; // N·m on each wheel
    static constexpr float kBrakeTorque = 3000.0f;
    static constexpr float kRestSpeed = 0.01f; // m/s

    void FixedUpdate();
    void Update();

    int m_FixedSteps = 0;
    bool m_Braking = false;
    bool m_Stopped = false;

private:
    // The wheel colliders on the car's children, in child order.
    std::vector<OrvaneEngine::WheelColliderRef> Wheels() const;
};

// The class "Samples.SampleVehicleDriver" in the given assembly image.
MonoClass* RegisterSampleVehicleDriver(MonoImage* image);
} // namespace Samples
