/*
 * Applies four stored vectors to the Rigidbody of the same game object on every fixed step.
 * AddToManager and RemoveFromManager link and unlink the list node through which FixedUpdate is
 * reached. The body is looked up afresh on each step, so no pointer to it is kept between steps.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Utilities/LogAssert.h"

ORVANE_IMPLEMENT_OBJECT(ConstantForce, false)

ConstantForce::ConstantForce(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Force(0.0f, 0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f, 0.0f),
      m_Torque(0.0f, 0.0f, 0.0f), m_RelativeTorque(0.0f, 0.0f, 0.0f), m_FixedUpdateNode(this)
{
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::FixedUpdate()
{
    auto* body =
        static_cast<Rigidbody*>(GetGameObject().QueryComponentExactTypeImplementation(Rigidbody::kClassID));
    if (body == nullptr)
    {
        // Logged again on every step for as long as the body is missing.
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    // The four calls add up: a world-space force and a relative one both act in the same step.
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
    // One bad component zeroes its whole vector, as FixedUpdate passes the values on untested. The
    // other vectors are kept.
    if (TransferFunction::IsReading())
        for (Vector3f* v : {&m_Force, &m_RelativeForce, &m_Torque, &m_RelativeTorque})
            if (!IsFinite(*v))
                *v = Vector3f(0.0f, 0.0f, 0.0f);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

void RegisterClass_ConstantForce()
{
    RegisterInitializeClassCallback(ConstantForce::kClassID, &ConstantForce::RegisterClass, nullptr, nullptr, nullptr);
}
