#pragma once
// The wheel collider: no shape of its own but one wheel slot of the kit vehicle that its
// attached rigid body owns. Its settings go into the slot's suspension, wheel and tire data;
// the vehicle update casts its suspension ray and applies the forces of the tire function over
// its two friction curves. Scripts drive it with motor and brake torque and a steer angle.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointValues.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace physx
{
class PxVehicleNoDrive;
}

// A tire's grip against slip: rising to the extremum, then settling to the asymptote; the force
// is the curve's value times the stiffness.
struct WheelFrictionCurve
{
    DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
    float m_ExtremumSlip = 0.0f;
    float m_ExtremumValue = 0.0f;
    float m_AsymptoteSlip = 0.0f;
    float m_AsymptoteValue = 0.0f;
    float m_Stiffness = 0.0f;
    bool operator==(const WheelFrictionCurve&) const = default;
};

// The forward curve followed by the sideways curve: the tire function reads both as its shader
// data.
struct WheelFrictionCurves
{
    WheelFrictionCurve forward;
    WheelFrictionCurve sideways;
};

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ExtremumSlip);
    TRANSFER(m_ExtremumValue);
    TRANSFER(m_AsymptoteSlip);
    TRANSFER(m_AsymptoteValue);
    TRANSFER(m_Stiffness);
}

// A wheel's ground contact as scripts see it.
struct WheelHit
{
    Vector3f point, normal, forwardDir, sidewaysDir;
    float force = 0.0f, forwardSlip = 0.0f, sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(WheelCollider, Collider, 146, "WheelCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kMaxWheelsPerVehicle = 20;

    WheelCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WheelCollider() override;
    static void InitializeClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsTrigger() const override { return false; }
    Rigidbody* GetRigidbody() const override { return m_Body; }
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void CreatePhysXObjIfNeeded() override;
    void TransformChanged(int changeMask) override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetForceAppPointDistance(float distance);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetWheelDampingRate(float rate);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Curves.forward; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Curves.sideways; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    float GetRpm() const;
    float GetSprungMass() const;
    void GetLocalPose(Vector3f& position, Quaternionf& rotation) const;
    void GetWorldPose(Vector3f* position, Quaternionf* rotation) const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;
    float GetGlobalForceAppPointDistance() const;
    int GetWheelIndex() const { return m_WheelIndex; }
    void SetupWheelLayer();

    // Recomputes every enabled slot's centre offsets and sprung mass from the body's total mass.
    static void UpdateVehicleSpringCMOffsetsAndMasses(Rigidbody& body, physx::PxVehicleNoDrive& vehicle,
                                                      float totalMass);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void FinalizeWheelCreate(const Rigidbody* ignore);
    void AddWheelToRecreatedVehicle(Rigidbody& body);
    void AddWheelToExistingVehicle(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, unsigned slot);
    void ComputeWheelCentreOfMassOffset();
    // The slot's vehicle when the collider has a slot, the body an actor and a vehicle.
    physx::PxVehicleNoDrive* LiveVehicle() const;
    void WakeVehicle() const;
    void WriteSuspensionTravel(physx::PxVehicleNoDrive& vehicle) const;
    void WriteForcePoints(physx::PxVehicleNoDrive& vehicle) const;
    bool RefuseNonFiniteWheel(bool finite, const char* what) const;

    Vector3f m_Center;
    float m_Radius;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance;
    float m_ForceAppPointDistance;
    float m_Mass;
    float m_WheelDampingRate;
    WheelFrictionCurves m_Curves; // forward then sideways, read by the tire function as one block
    Rigidbody* m_Body = nullptr;
    int m_WheelIndex = -1;
};

void RegisterClass_WheelCollider();
