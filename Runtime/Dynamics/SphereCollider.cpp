/*
 * Keeps a local radius and centre for one sphere and derives the kit's geometry, the world bounds
 * and the stored data from them. Creation and scale changes both size the shape through
 * GetScaledRadius, so it stays the one place where world scale meets the radius. The centre takes
 * another route: it goes through the pose helpers and GetGlobalCenter and is no part of the
 * geometry.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(SphereCollider, false)

using namespace physx;

SphereCollider::SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0.0f, 0.0f, 0.0f)
{
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The largest half extent becomes the radius, so extents of 1, 2 and 3 give 3. That covers
        // the box along each axis but not out to its corners.
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max({e.x, e.y, e.z}));
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // With no shape yet there is nothing to refresh, since Create reads the loaded fields itself.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float SphereCollider::GetScaledRadius(const Vector3f& scale) const
{
    // With radius 0.5, a scale of ones and a world scale of (2, -3, 0.5), the largest magnitude is
    // 3 and the result 1.5. A zero scale gives 1e-5 instead of an empty sphere.
    const Vector3f s = Scale(scale, GetGameObject().GetComponentTransform().GetWorldScaleLossy());
    const float largest = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return std::max(std::fabs(m_Radius * largest), 1e-5f);
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    return GetGameObject().GetComponentTransform().TransformPoint(m_Center);
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    FinalizeCreate(PxSphereGeometry(GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))), ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    // Needs an existing shape. The edit is made on a local copy and reaches the shape only through
    // setGeometry.
    PxGeometry geometry = m_Shape->getGeometry();
    geometry.radius = GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f));
    m_Shape->setGeometry(geometry);
}

void SphereCollider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix)
{
    GetPositionAndRotationUtility(transform, m_Center, matrix);
}

void SphereCollider::TransformChanged(int changeMask)
{
    PrimitiveTransformChanged(changeMask);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const float r = GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f));
    const Vector3f centre = GetGlobalCenter();
    // A centre scaled past the float range: the kit kept the shape's last pose, and so do the bounds.
    if (!IsFinite(centre) || !std::isfinite(r))
        return Super::GetBounds();
    return AABB(centre, Vector3f(r, r, r));
}

void SphereCollider::SetRadius(float radius)
{
    SetShapeDimension(m_Radius, radius, std::isfinite(radius), "The radius");
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    SetShapeCenter(m_Center, center);
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
    if (TransferFunction::IsReading())
    {
        // Runs on reading only, so that writing never alters the live component.
        if (!std::isfinite(m_Radius))
            m_Radius = 0.5f;
        RepairStoredCentre(m_Center);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

void RegisterClass_SphereCollider()
{
    RegisterInitializeClassCallback(SphereCollider::kClassID, &SphereCollider::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
