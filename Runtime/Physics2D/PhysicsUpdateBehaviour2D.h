#pragma once
// PhysicsUpdateBehaviour2D: a behaviour that pushes forces into its game object's 2D rigid body
// from the fixed-update pass, before the scripts of the default order.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(PhysicsUpdateBehaviour2D, Behaviour, 246, "PhysicsUpdateBehaviour2D")
public:
    static constexpr int kExecutionOrder = -1;

    PhysicsUpdateBehaviour2D(MemLabelIdentifier label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_FixedUpdateNode(this)
    {
    }

    void AddToManager() override { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder); }
    void RemoveFromManager() override { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }
    bool IsInFixedUpdate() const { return m_FixedUpdateNode.IsInList(); }

private:
    BehaviourListNode m_FixedUpdateNode;
};

void RegisterClass_PhysicsUpdateBehaviour2D();
