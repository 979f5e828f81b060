/*
 * Stores the friction and bounciness of a 2D surface and keeps both within [0, kMaxValue], whether
 * they come from a setter or from data checked by CheckConsistency. Nothing here notifies
 * colliders of a change.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

#include <algorithm>

namespace
{
// Negative values and NaN give 0, since both fail the comparison: -0.5 becomes 0, 250000 becomes
// 100000.
float ClampPhysicsMaterial2DValue(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return std::min(value, PhysicsMaterial2D::kMaxValue);
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(PhysicsMaterial2D, false)

void RegisterClass_PhysicsMaterial2D()
{
    RegisterInitializeClassCallback(PhysicsMaterial2D::kClassID, &PhysicsMaterial2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Friction(0.4f), m_Bounciness(0.0f)
{
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = ClampPhysicsMaterial2DValue(m_Friction);
    m_Bounciness = ClampPhysicsMaterial2DValue(m_Bounciness);
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    m_Friction = ClampPhysicsMaterial2DValue(friction);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    m_Bounciness = ClampPhysicsMaterial2DValue(bounciness);
}

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The stored names differ from the field names, so they are spelled out; changing them would
    // stop existing data from loading.
    transfer.Transfer(m_Friction, "friction");
    transfer.Transfer(m_Bounciness, "bounciness");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
