/*
 * Maps a radius, a total height and an axis index onto a PhysX capsule, which is described by a
 * radius and half the length of its cylinder. GetGlobalExtents does the scaling for creation,
 * resizing and bounds alike, and GetLocalRotation supplies the turn wherever a pose is built. The
 * axis index also picks which scale components count, so both SetDirection and reading clamp it
 * before it is used.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

ORVANE_IMPLEMENT_OBJECT(CapsuleCollider, false)

using namespace physx;

namespace CapsuleColliderDetail
{
namespace
{
// Floor for the world radius and cylinder length, so that a zero scale still gives positive
// values.
constexpr float kMinimum = 1e-5f;

// No axis index may leave the three axes.
int ClampDirection(int direction, const CapsuleCollider& collider)
{
    if (direction >= 0 && direction <= 2)
        return direction;
    // Clamping takes the nearest axis: -1 gives 0 and 7 gives 2.
    const int clamped = std::clamp(direction, 0, 2);
    DebugStringToFile(Format("The capsule direction %d of %s is not 0, 1 or 2; %d is used", direction,
                             GetSceneHierarchyPathDescriptive(const_cast<CapsuleCollider*>(&collider)).c_str(), clamped)
                          .c_str(),
                      0, "", __LINE__, kLogModeScriptWarning, collider.GetInstanceID());
    return clamped;
}
} // namespace
} // namespace CapsuleColliderDetail
using namespace CapsuleColliderDetail;

CapsuleCollider::CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0.0f, 0.0f, 0.0f)
{
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The capsule is fitted along Y: the wider horizontal half size is the radius and twice
        // the vertical one is the total height. Half sizes (0.5, 1, 0.3) give radius 0.5 and
        // height 2.
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(e.x, e.z));
        SetHeight(2.0f * e.y);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
    // The field is written directly and not through SetDirection, so the change of placement is
    // signalled here.
    m_Direction = 1;
    TransformChanged(kLocalPlacementChanged);
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kLocalPlacementChanged);
    }
    Super::AwakeFromLoad(mode);
}

std::pair<float, float> CapsuleCollider::GetGlobalExtents(const Vector3f& scale) const
{
    const Vector3f s = Scale(scale, GetGameObject().GetComponentTransform().GetWorldScaleLossy());
    // d is the axis along the capsule, a and b the two across it: direction 1 gives d = 1, a = 2,
    // b = 0.
    const int d = m_Direction, a = (d + 1) % 3, b = (d + 2) % 3;
    // In doubles, kept within the float range: a huge (or huge negative) radius or height times
    // the scale would otherwise give the kit an infinite half height.
    constexpr double most = std::numeric_limits<float>::max();
    const double height = std::max(std::fabs(static_cast<double>(m_Height) * s[d]), static_cast<double>(kMinimum));
    const double radius = static_cast<double>(m_Radius) * std::max(std::fabs(s[a]), std::fabs(s[b]));
    // Radius 0.5 and height 2 along Y at scale (1, 3, 2) give height 6, radius 0.5 * 2 = 1 and
    // length 6 - 2 = 4. A height no larger than the diameter leaves only the minimum length, so
    // the shape is almost a sphere.
    const double length = std::max(height - 2.0 * radius, static_cast<double>(kMinimum));
    return {static_cast<float>(std::clamp(radius, static_cast<double>(kMinimum), most)),
            static_cast<float>(std::min(length, most))};
}

Quaternionf CapsuleCollider::GetLocalRotation() const
{
    // Y takes a quarter turn about Z, and Z a quarter turn about Y. X lands on the negative side
    // of the target axis, which makes no difference because a capsule is the same at both ends.
    switch (m_Direction)
    {
    case 1:
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    case 2:
        return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    default:
        return Quaternionf::identity;
    }
}

Matrix4x4f CapsuleCollider::CalculateTransform() const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    Matrix4x4f matrix;
    // The product applies the local turn first and the object's rotation after it. The pose
    // carries no scale, since the scale is already in the extents.
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * GetLocalRotation());
    return matrix;
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    const auto [radius, length] = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    // PhysX wants half of the cylinder part without the caps, so a length of 4 is passed as 2.
    FinalizeCreate(PxCapsuleGeometry(radius, length * 0.5f), ignoreRigidbody);
}

void CapsuleCollider::UpdateGeometry()
{
    // Starting from the current geometry leaves everything but the radius and half height as it
    // was. A shape must already exist.
    PxGeometry geometry = m_Shape->getGeometry();
    const auto [radius, length] = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    geometry.radius = radius;
    geometry.halfHeight = length * 0.5f;
    m_Shape->setGeometry(geometry);
}

void CapsuleCollider::ScaleChanged()
{
    UpdateGeometry();
}

void CapsuleCollider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix)
{
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * GetLocalRotation());
}

void CapsuleCollider::TransformChanged(int changeMask)
{
    PrimitiveTransformChanged(changeMask);
}

AABB CapsuleCollider::GetBounds()
{
    // With a shape, the bounds are worked out from the transform and the fields rather than read
    // back from the kit.
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const Transform& transform = GetGameObject().GetComponentTransform();
    const auto [radius, length] = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    Vector3f axis(0.0f, 0.0f, 0.0f);
    axis[m_Direction] = length * 0.5f;
    const Vector3f rotated = transform.TransformDirection(axis);
    const Vector3f centre = transform.TransformPoint(m_Center);
    // The box around a capsule is the box around its inner segment, grown by the radius on each
    // axis. A half length of 2 that ends up along world X, with radius 1, gives an extent of (3,
    // 1, 1).
    const Vector3f extent(std::fabs(rotated.x) + radius, std::fabs(rotated.y) + radius, std::fabs(rotated.z) + radius);
    // A centre scaled past the float range: the kit kept the shape's last pose, and so do the bounds.
    if (!IsFinite(centre) || !IsFinite(extent))
        return Super::GetBounds();
    return AABB(centre, extent);
}

void CapsuleCollider::SetRadius(float radius)
{
    // The cylinder's length depends on the radius: the total length stays the height.
    SetShapeDimension(m_Radius, radius, std::isfinite(radius), "The radius");
}

void CapsuleCollider::SetHeight(float height)
{
    SetShapeDimension(m_Height, height, std::isfinite(height), "The height");
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    SetShapeCenter(m_Center, center);
}

void CapsuleCollider::SetDirection(int direction)
{
    direction = ClampDirection(direction, *this);
    if (direction != m_Direction)
        m_Direction = direction;
    // GetLocalRotation depends on the index, so the placement is signalled after the field has
    // been set.
    TransformChanged(kLocalPlacementChanged);
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
    if (TransferFunction::IsReading())
    {
        // Stored data can hold any integer, and the index is later used to subscript vectors, so
        // it has to be in range before any extents are computed.
        m_Direction = ClampDirection(m_Direction, *this);
        // Non-finite values fall back to the constructor's defaults. Finite ones are kept whatever
        // their size or sign, since GetGlobalExtents limits them when they are used.
        if (!std::isfinite(m_Radius))
            m_Radius = 0.5f;
        if (!std::isfinite(m_Height))
            m_Height = 1.0f;
        RepairStoredCentre(m_Center);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

void RegisterClass_CapsuleCollider()
{
    RegisterInitializeClassCallback(CapsuleCollider::kClassID, &CapsuleCollider::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
