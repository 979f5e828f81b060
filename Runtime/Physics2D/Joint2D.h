#pragma once
// Joint2D: the abstract 2D joint. What the world's step and the rigid body need of it: its
// break limits and reaction, its enrolment in the manager's break-limit list, and rebuilding
// or dropping its Box2D joint when a body changes.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LinkedList.h"

#include <limits>

class Joint2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Joint2D, Behaviour, 230, "Joint2D")
public:
    Joint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_BreakLimitNode(this) {}

    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    virtual Vector2f GetReactionForce(float dt) const = 0;
    virtual float GetReactionTorque(float dt) const = 0;
    virtual void ReCreate(bool resetReferenceAngle) = 0;
    virtual void Cleanup(bool resetReferenceAngle) = 0;

    ListNode<Joint2D>& GetBreakLimitNode() { return m_BreakLimitNode; }

protected:
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();

private:
    ListNode<Joint2D> m_BreakLimitNode;
};

void RegisterClass_Joint2D();
