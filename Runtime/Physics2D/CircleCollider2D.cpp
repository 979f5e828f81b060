/*
 * Supplies Collider2D with a single circle fixture. CreateInternal places the offset in the space
 * of the chosen body, scales the radius and hands the shape to the base class's FinalizeCreate.
 * The radius is clamped on each way in, and SetRadius rebuilds a live fixture because its size is
 * fixed when it is built.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(CircleCollider2D, false)

namespace
{
float ClampRadius(float radius)
{
    // The negated test sends NaN to the minimum along with negative and tiny values: -3 and NaN
    // both give 0.0001.
    if (!(radius >= CircleCollider2D::kMinRadius))
        return CircleCollider2D::kMinRadius;
    return std::min(radius, CircleCollider2D::kMaxRadius);
}
} // namespace

void RegisterClass_CircleCollider2D()
{
    RegisterInitializeClassCallback(CircleCollider2D::kClassID, &CircleCollider2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

CircleCollider2D::CircleCollider2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Radius(0.5f)
{
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
}

void CircleCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    // The larger half-size is taken, so a box with extents (1, 0.5) gets a radius of 1. Without
    // local bounds the values from the base reset stand.
    m_Radius = ClampRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.y));
    StoreOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

void CircleCollider2D::SetRadius(float radius)
{
    // NaN fails this comparison as well, so it leaves the stored radius alone.
    if (!(std::fabs(radius - m_Radius) > 0.000001f))
        return;
    m_Radius = ClampRadius(radius);
    // A collider without fixtures uses the radius when it is next built.
    if (!GetFixtures().empty())
        RecreateCollider(true, nullptr);
}

void CircleCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, ignoredBody);
    const Vector2f offset = GetOffset();
    const Vector3f center = matrix.MultiplyPoint3(Vector3f(offset.x, offset.y, 0.0f));
    const Vector3f scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    // Clamped again after scaling, so a zero scale still yields a valid circle. Radius 0.5 at
    // scale (2, -3) becomes 1.5; the sign of a mirrored axis is ignored.
    const float radius = ClampRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    // A centre that is not finite would poison the broad phase.
    if (!std::isfinite(center.x) || !std::isfinite(center.y))
    {
        m_ErrorState = kNoShapes;
        return;
    }
    b2CircleShape shape;
    shape.m_p.Set(center.x, center.y);
    shape.m_radius = radius;
    b2FixtureDef definition;
    definition.shape = &shape;
    // FinalizeCreate overwrites this with the friction of the material.
    definition.friction = 0.2f;
    FinalizeCreate(matrix, definition, body, nullptr, 0);
}

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Radius);
    // Version 1 data held the offset as m_Center. It replaces whatever the base class read, and is
    // stored without a rebuild.
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        Vector2f center(0.0f, 0.0f);
        transfer.Transfer(center, "m_Center");
        StoreOffset(center);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)
