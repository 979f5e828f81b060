/*
 * Keeps a box's centre and full edge lengths in local space and turns them into PhysX box
 * geometry. Create builds the shape from world half extents and ScaleChanged recomputes them for a
 * shape that exists, both through GetGlobalExtents, so the two agree on scaling. The setters pass
 * new values on to helpers of the base class, and reading stored data repairs non-finite ones.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(BoxCollider, false)

using namespace physx;

BoxCollider::BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f)
{
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The extent of an AABB is a half size, so bounds with extent (1, 2, 0.5) give a size of
        // (2, 4, 1).
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Transfer writes the fields without going through the setters, so a collider that already has
    // a shape runs them through here.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f BoxCollider::GetGlobalExtents(const Vector3f& scale) const
{
    const Vector3f s = Scale(scale, GetGameObject().GetComponentTransform().GetWorldScaleLossy());
    constexpr float kMinimum = 1.1920929e-07f;
    // A size of 2 under a scale of -3 gives |2 * -3 * 0.5| = 3. The sign of a mirrored scale drops
    // out, and a flat axis gets the minimum, since PhysX takes no box with a zero half extent.
    return Vector3f(std::max(std::fabs(m_Size.x * s.x * 0.5f), kMinimum),
                    std::max(std::fabs(m_Size.y * s.y * 0.5f), kMinimum),
                    std::max(std::fabs(m_Size.z * s.z * 0.5f), kMinimum));
}

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    const Vector3f e = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    FinalizeCreate(PxBoxGeometry(e.x, e.y, e.z), ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    // A shape must exist before this is called.
    PxGeometry geometry = m_Shape->getGeometry();
    const Vector3f e = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    geometry.halfExtents = PxVec3(e.x, e.y, e.z);
    m_Shape->setGeometry(geometry);
}

void BoxCollider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix)
{
    GetPositionAndRotationUtility(transform, m_Center, matrix);
}

void BoxCollider::TransformChanged(int changeMask)
{
    PrimitiveTransformChanged(changeMask);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    SetShapeDimension(m_Size, size, IsFinite(size), "The size");
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    SetShapeCenter(m_Center, center);
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        // Older data kept half sizes.
        Vector3f extents = m_Size * 0.5f;
        // Stored extents of 0.5 become a size of 1. Seeding the local from m_Size keeps the
        // current size if the read leaves it untouched.
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    if (TransferFunction::IsReading())
    {
        // Non-finite stored values would reach the kit as its geometry and pose.
        if (!IsFinite(m_Size))
            m_Size = Vector3f(1.0f, 1.0f, 1.0f);
        RepairStoredCentre(m_Center);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void RegisterClass_BoxCollider()
{
    RegisterInitializeClassCallback(BoxCollider::kClassID, &BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
}
