#pragma once
// Pushes and turns its game object's rigid body by the same amounts every fixed step, from the
// fixed behaviour list before the scripts of the default order.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    ORVANE_DECLARE_OBJECT(ConstantForce, Behaviour, 75, "ConstantForce")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Before fixed-update scripts of the default order 0.
    static constexpr int kExecutionOrder = -1;

    ConstantForce(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    Vector3f m_Force, m_RelativeForce, m_Torque, m_RelativeTorque;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    BehaviourListNode m_FixedUpdateNode;
};

void RegisterClass_ConstantForce();
