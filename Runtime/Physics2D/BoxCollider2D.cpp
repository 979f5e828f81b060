/*
 * Turns a size and an offset into a four-cornered polygon fixture in the space of the body that
 * carries the collider. Creation moves the corners through the collider's matrix, has the result
 * validated as a polygon and hands it to the base class to finish. The size setter rebuilds the
 * collider itself, while resetting, fitting to bounds and loading only store values.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(BoxCollider2D, false)

void RegisterClass_BoxCollider2D()
{
    RegisterInitializeClassCallback(BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}

BoxCollider2D::BoxCollider2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Size(1.0f, 1.0f)
{
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets both, since std::max below would not reliably remove a NaN.
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
    {
        m_Size = Vector2f(1.0f, 1.0f);
        return;
    }
    m_Size.x = std::max(m_Size.x, kMinSize);
    m_Size.y = std::max(m_Size.y, kMinSize);
}

void BoxCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    // The extents are half sizes, hence the doubling; the bounds' centre becomes the offset.
    m_Size = Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f);
    StoreOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    // Tiny changes skip the costly rebuild. A NaN makes this comparison false, so it goes on to
    // the clamp below.
    if (SqrMagnitude(size - m_Size) <= Vector2f::epsilon * Vector2f::epsilon)
        return;
    // Written so that NaN stays out as well.
    m_Size.x = size.x >= kMinSize ? size.x : kMinSize;
    m_Size.y = size.y >= kMinSize ? size.y : kMinSize;
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, ignoredBody);
    const Vector2f h = m_Size * 0.5f;
    const Vector2f offset = GetOffset();
    // Counter-clockwise from the lower left. Size (2, 1) with offset (3, 0) spans x from 2 to 4
    // and y from -0.5 to 0.5 before the matrix is applied.
    const Vector2f corners[4] = {Vector2f(-h.x, -h.y), Vector2f(h.x, -h.y), Vector2f(h.x, h.y), Vector2f(-h.x, h.y)};
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f q = matrix.MultiplyPoint3(Vector3f(corners[i].x + offset.x, corners[i].y + offset.y, 0.0f));
        points[i].Set(q.x, q.y);
    }
    b2PolygonShape shape;
    if (!PolygonCollider2D::SetValidatedPolygon(points, 4, shape))
    {
        // A refused quad creates no fixture; the error state records why the collider has none.
        m_ErrorState = kNoShapes;
        return;
    }
    // Replaces the skin radius the shape's constructor takes from Box2D's compiled constant.
    shape.m_radius = g_Box2DTuning.polygonRadius;
    b2FixtureDef definition;
    definition.shape = &shape;
    definition.friction = 0.2f;
    FinalizeCreate(matrix, definition, body, nullptr, 0);
}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Size);
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        // Version 1 data kept the box's centre in its own field; it now lives in the base class's
        // offset.
        Vector2f center(0.0f, 0.0f);
        transfer.Transfer(center, "m_Center");
        StoreOffset(center);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)
