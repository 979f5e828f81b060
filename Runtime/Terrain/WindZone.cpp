/*
 * Turns a zone's settings into wind at a box, either as a plain vector or as a pulsing force. Both
 * queries look up a spherical zone's position, turn away a box out of reach and then take a
 * direction; the force also applies the pulse and the reach. Membership of the manager's list is
 * separate: the queries do not test for it.
 */
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/WindManager.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(WindZone, false)

WindZone::WindZone(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}

WindZone::~WindZone() = default;

void WindZone::AddToManager()
{
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    // Works through the node alone, so leaving the list never asks for, and so never creates, the
    // manager.
    m_Node.RemoveFromList();
}

namespace
{
// A zone read on its own, without a game object, sits at the origin unturned.
const Transform* ZoneTransform(const WindZone& zone)
{
    const Orvane::GameObject* go = zone.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

Vector3f ZonePosition(const WindZone& zone)
{
    const Transform* transform = ZoneTransform(zone);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

float WindZone::ReachFactor(const AABB& bounds, const Vector3f& position) const
{
    // Falls with the squared distance: at radius 20 a box 10 away gives 1 - 100 / 400 = 0.75, one
    // 20 away gives 0, and one farther off goes negative, which both callers turn away.
    const float s = CalculateSqrDistance(position, bounds);
    return 1.0f - s / (m_Radius * m_Radius);
}

Vector3f WindZone::Direction(const AABB& bounds, const Vector3f& position) const
{
    if (m_Mode == Spherical)
    {
        // To the point a quarter of the box's height above its centre (the height is twice the
        // y extent).
        const Vector3f target = bounds.GetCenter() + Vector3f(0.0f, bounds.GetExtent().y * 0.5f, 0.0f);
        return NormalizeSafe(target - position);
    }
    const Transform* transform = ZoneTransform(*this);
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    return NormalizeSafe(transform != nullptr ? RotateVectorByQuat(transform->GetRotation(), forward) : forward);
}

bool WindZone::ComputeWindVector(const AABB& bounds, Vector4f& out) const
{
    // Written as "not above 0" so that a radius of 0 (f not a number) reaches nothing.
    // Only a spherical zone's position matters (it is found through the hierarchy, so once).
    const Vector3f position = m_Mode == Spherical ? ZonePosition(*this) : Vector3f(0.0f, 0.0f, 0.0f);
    // On false, out keeps whatever the caller had in it.
    if (m_Mode == Spherical && !(ReachFactor(bounds, position) > 0.0f))
        return false;
    const Vector3f direction = Direction(bounds, position);
    out = Vector4f(direction.x, direction.y, direction.z, m_WindMain);
    return true;
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const float pi = 3.14159274f;
    const Vector3f& c = bounds.GetCenter();
    // At frequency 0.01 the first cosine repeats every 200 units of time. Moving 10 along x or z
    // shifts the phase by 1, so boxes apart do not sway in step.
    float phase = 0.1f * c.x + time * pi * m_WindPulseFrequency;
    phase += 0.1f * c.z;
    // With magnitude 0.5 the pulse stays between about 0.5 and 1.5.
    const float pulse =
        1.0f + m_WindPulseMagnitude * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
    float scale = pulse;
    const Vector3f position = m_Mode == Spherical ? ZonePosition(*this) : Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Mode == Spherical)
    {
        const float reach = ReachFactor(bounds, position);
        if (!(reach > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        scale *= reach;
    }
    const Vector3f direction = Direction(bounds, position);
    return Vector4f(direction.x * m_WindMain, direction.y * m_WindMain, direction.z * m_WindMain, m_WindTurbulence) *
           scale;
}

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    // m_Node is left out: it is list membership, not a setting.
    Super::Transfer(transfer);
    TRANSFER(m_Mode);
    TRANSFER(m_Radius);
    TRANSFER(m_WindMain);
    TRANSFER(m_WindTurbulence);
    TRANSFER(m_WindPulseMagnitude);
    TRANSFER(m_WindPulseFrequency);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(WindZone)

void RegisterClass_WindZone()
{
    RegisterInitializeClassCallback(WindZone::kClassID, &WindZone::RegisterClass, nullptr, nullptr, nullptr);
}
