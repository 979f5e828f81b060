#pragma once
// PolygonCollider2D: any number of closed outlines, possibly concave, nested (an inner path
// cuts a hole) or overlapping (odd winding), split into convex pieces by the tessellator.
// Every piece is validated before Box2D sees it, so its asserts can never be reached from
// stored or script geometry.
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Polygon2D.h"

#include <memory>

struct b2Vec2;
class b2PolygonShape;

class PolygonCollider2D : public Collider2D
{
    ORVANE_DECLARE_OBJECT(PolygonCollider2D, Collider2D, 60, "PolygonCollider2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Points closer than 0.0025 to the previous one are welded.
    static constexpr float kWeldSquaredDistance = 0.00000625f;

    PolygonCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;
    static void InitializeClass();

    Polygon2D& GetPoly() { return m_Points; }
    const Polygon2D& GetPoly() const { return m_Points; }
    // Replaces the paths by one regular polygon; rebuilds when asked. Fewer than 3 sides, a scale
    // axis not above 0, or what the polygon itself refuses, logs and keeps the paths (false).
    bool CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool rebuild);
    void RefreshPoly() { RecreateCollider(true, nullptr); }

    // True only when Box2D's polygon builder accepts the points.
    static bool ValidatePolygonShape(const b2Vec2* points, int count);
    // When ValidatePolygonShape accepts the points, makes shape exactly what b2PolygonShape::Set
    // would make of them (its skin radius untouched) and returns true; otherwise false and the
    // shape is left as it was.
    static bool SetValidatedPolygon(const b2Vec2* points, int count, b2PolygonShape& shape);
    // Whether b lies on the segment from a to c, going on the same way: dropping it leaves the
    // outline as it was (|cross| at most 1e-6 of the two lengths' product).
    static bool RunsStraightThrough(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c);
    // A cheaper test, false only where RunsStraightThrough is certainly false.
    static bool MayRunStraightThrough(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c);
    // Convex pieces of every path in body space, listed in shapes; error state 2 when pieces
    // were dropped. Returns the block holding the listed shapes (null when none was built).
    std::unique_ptr<b2PolygonShape[]> ExtractConvexShapes(const Matrix4x4f& matrix,
                                                          dynamic_array<const b2Shape*>& shapes);
    // Path mapped into body space (q = M (p + offset)); non-finite or beyond 1e6 fails the
    // whole path (0). Returns the kept count.
    static size_t TransformPoints(const Polygon2D::Path& path, const Matrix4x4f& matrix, const Vector2f& offset,
                                  b2Vec2* out);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Polygon2D m_Points;
};

void RegisterClass_PolygonCollider2D();
