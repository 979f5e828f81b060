/*
 * Keeps a world force, a body-relative force and a torque and adds them to the sibling Rigidbody2D
 * in FixedUpdate. Values set by script pass through AcceptFinite, which logs a warning and leaves
 * the old value in place when the input is not finite. Transfer writes the same fields without
 * that check, so CheckConsistency replaces non-finite ones with zero.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(PhysicsUpdateBehaviour2D)
ORVANE_IMPLEMENT_OBJECT(ConstantForce2D, false)

void RegisterClass_PhysicsUpdateBehaviour2D()
{
    RegisterInitializeClassCallback(PhysicsUpdateBehaviour2D::kClassID, &PhysicsUpdateBehaviour2D::RegisterClass,
                                    nullptr, nullptr, nullptr);
}

void RegisterClass_ConstantForce2D()
{
    RegisterInitializeClassCallback(ConstantForce2D::kClassID, &ConstantForce2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void ConstantForce2D::Reset()
{
    Super::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The vector is replaced as a whole, so a finite component beside a bad one is lost too: (NaN,
    // 5) becomes (0, 0).
    if (!IsFiniteVector2(m_Force))
        m_Force = Vector2f(0.0f, 0.0f);
    if (!IsFiniteVector2(m_RelativeForce))
        m_RelativeForce = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

void ConstantForce2D::FixedUpdate()
{
    // The body is looked up on each step and no pointer is kept, so adding or removing one between
    // steps needs no bookkeeping here.
    auto* body =
        static_cast<Rigidbody2D*>(GetGameObject().QueryComponentExactTypeImplementation(Rigidbody2D::kClassID));
    if (body == nullptr)
        return;
    body->AddForce(m_Force, kForceMode2DForce);
    body->AddRelativeForce(m_RelativeForce, kForceMode2DForce);
    // The torque is stored in degree units and converted only here: a stored 180 is passed on as
    // about 3.14.
    body->AddTorque(m_Torque * kPhysics2DDegreesToRadians, kForceMode2DForce);
}

bool ConstantForce2D::AcceptFinite(bool finite, const char* what) const
{
    if (!finite)
    {
        char message[128];
        snprintf(message, sizeof(message), "ConstantForce2D.%s: the value is not finite and is ignored.", what);
        DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    }
    return finite;
}

void ConstantForce2D::SetForce(const Vector2f& force)
{
    if (AcceptFinite(IsFiniteVector2(force), "force"))
        m_Force = force;
}

void ConstantForce2D::SetRelativeForce(const Vector2f& force)
{
    if (AcceptFinite(IsFiniteVector2(force), "relativeForce"))
        m_RelativeForce = force;
}

void ConstantForce2D::SetTorque(float torque)
{
    if (AcceptFinite(std::isfinite(torque), "torque"))
        m_Torque = torque;
}

template<class TransferFunction>
void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Force);
    TRANSFER(m_RelativeForce);
    TRANSFER(m_Torque);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ConstantForce2D)
