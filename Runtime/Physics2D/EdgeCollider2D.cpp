/*
 * Builds an edge fixture for each segment of a polyline. New points arrive through SetPoints, from
 * a script, a reset or the collider update message, and trigger a rebuild; CreateInternal then
 * maps them into body space, drops near duplicates and hands the remaining segments to
 * FinalizeCreate. The source points in m_Points are never thinned, so the fixtures can have fewer
 * segments than GetEdgeCount reports.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/PointBuffer2D.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(EdgeCollider2D, false)

namespace
{
// The message carries the new points as a path.
void EdgeCollider2DUpdate(void* receiver, int, MessageData& data)
{
    // The sender must pass a dynamic_array of Vector2f, since the untyped data is reinterpreted
    // without a check.
    const auto* points = reinterpret_cast<const dynamic_array<Vector2f>*>(data.data);
    if (points == nullptr || points->empty())
        return;
    static_cast<EdgeCollider2D*>(static_cast<Object*>(receiver))->SetPoints(points->data(), points->size());
}
} // namespace

void RegisterClass_EdgeCollider2D()
{
    RegisterInitializeClassCallback(EdgeCollider2D::kClassID, &EdgeCollider2D::RegisterClass,
                                    &EdgeCollider2D::InitializeClass, nullptr, nullptr);
}

void EdgeCollider2D::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kUpdateCollider2D, &EdgeCollider2DUpdate, 100010);
}

EdgeCollider2D::EdgeCollider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode)
{
    m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

void EdgeCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    if (bounds.m_Extent.x < kMinSquaredPointDistance)
    {
        const Vector2f line[2] = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
        SetPoints(line, 2);
        return;
    }
    // A horizontal line through the middle of the box: centre (2, 1) with an x extent of 3 gives
    // (-1, 1) to (5, 1).
    const Vector2f line[2] = {Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y),
                              Vector2f(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y)};
    SetPoints(line, 2);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    // The result only tells whether there were enough points; a later failure to build shapes
    // shows in m_ErrorState instead.
    if (count < 2)
        return false;
    m_Points.assign(points, points + count);
    RecreateCollider(true, nullptr);
    return true;
}

// The output needs room for as many entries as m_Points has, because nothing may be dropped.
size_t EdgeCollider2D::TransformPoints(const Matrix4x4f& matrix, b2Vec2* out) const
{
    const Vector2f offset = GetOffset();
    size_t kept = 0;
    for (const Vector2f& point : m_Points)
    {
        // The offset is added before the matrix is applied, so it is scaled and rotated along with
        // the points.
        const Vector3f q = matrix.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
        // A point that is not finite would poison the broad phase: the line fails.
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return 0;
        const b2Vec2 mapped(q.x, q.y);
        // The comparison is with the last kept point, not the last source point, so small steps
        // add up. With x at 0, 0.005 and 0.010 the second is dropped (0.000025) and the third kept
        // (0.0001).
        if (kept > 0 && b2DistanceSquared(mapped, out[kept - 1]) <= kMinSquaredPointDistance)
            continue;
        out[kept++] = mapped;
    }
    return kept;
}

void EdgeCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    if (m_Points.size() < 2)
    {
        m_ErrorState = kNoShapes;
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, ignoredBody);
    PointBuffer2D buffer(m_Points.size(), (m_Points.size() * 8 + 23) / 16);
    b2Vec2* points = buffer.Data();
    const size_t kept = TransformPoints(matrix, points);
    // Fewer than two remain when the points nearly coincide or when one of them was not finite.
    bool valid = kept >= 2;
    for (size_t i = 1; valid && i < kept; ++i)
        valid = b2DistanceSquared(points[i - 1], points[i]) > kMinSquaredPointDistance;
    if (!valid)
    {
        m_ErrorState = kNoShapes;
        return;
    }
    // One two-sided edge per segment: 2.4's chain children collide from one side only.
    std::vector<b2EdgeShape> edges(kept - 1);
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    shapes.reserve(kept - 1);
    for (size_t i = 0; i + 1 < kept; ++i)
    {
        // The line stays open: 4 kept points give the 3 edges 0-1, 1-2 and 2-3.
        edges[i].SetTwoSided(points[i], points[i + 1]);
        edges[i].m_radius = g_Box2DTuning.polygonRadius;
        // These pointers stay valid because the edges vector has its full size from the start;
        // growing it in this loop would leave them dangling.
        shapes.push_back(&edges[i]);
    }
    b2FixtureDef definition;
    definition.friction = 0.2f;
    FinalizeCreate(matrix, definition, body, shapes.data(), shapes.size());
}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points", 16);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)
