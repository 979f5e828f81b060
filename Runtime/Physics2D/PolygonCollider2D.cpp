#include "Runtime/Physics2D/PolygonCollider2D.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Geometry/Tess2.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/PointBuffer2D.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(PolygonCollider2D, false)

namespace
{
// The message carries the new points of path 0.
void PolygonCollider2DUpdate(void* receiver, int, MessageData& data)
{
    const auto* points = reinterpret_cast<const Polygon2D::Path*>(data.data);
    if (points == nullptr)
        return;
    auto* collider = static_cast<PolygonCollider2D*>(static_cast<Object*>(receiver));
    collider->GetPoly().SetPath(0, *points);
    collider->RecreateCollider(true, nullptr);
}

// Box2D's own limits (b2_epsilon squared for an edge, b2_epsilon for the area).
constexpr float kMinSquaredEdgeLength = 1.4210855e-14f;
constexpr float kMinArea = 0.00000011920929f;

struct TessellatorDeleter
{
    void operator()(TESStesselator* tess) const { tessDeleteTess(tess); }
};
} // namespace

void RegisterClass_PolygonCollider2D()
{
    RegisterInitializeClassCallback(PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass,
                                    &PolygonCollider2D::InitializeClass, nullptr, nullptr);
}

void PolygonCollider2D::InitializeClass()
{
    RegisterAllowNameConversion("PolygonCollider2D", "m_Poly", "m_Points");
    Orvane::GameObject::RegisterMessageHandler(kClassID, kUpdateCollider2D, &PolygonCollider2DUpdate, 100010);
}

PolygonCollider2D::PolygonCollider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode)
{
    m_Points.Clear();
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    m_Points.Clear();
}

void PolygonCollider2D::SmartReset()
{
    Super::SmartReset();
    if (GetGameObjectPtr() == nullptr)
        return;
    auto* renderer =
        static_cast<SpriteRenderer*>(GetGameObject().QueryComponentExactTypeImplementation(SpriteRenderer::kClassID));
    if (renderer != nullptr)
    {
        if (Sprite* sprite = renderer->GetSprite())
        {
            m_Points.GenerateFrom(sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true);
            if (m_Points.GetPathCount() > 0)
                return;
        }
    }
    AABB bounds;
    float radius = 1.0f;
    Vector2f center(0.0f, 0.0f);
    if (CalculateLocalAABB(GetGameObject(), bounds))
    {
        const float larger = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        radius = larger > 0.0f ? larger : 1.0f;
        center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    m_Points.GenerateNSidedPolygon(5, Vector2f(radius, radius), center);
}

bool PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool rebuild)
{
    if (sides < 3)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with less than two sides.");
        return false;
    }
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f))
    {
        ErrorString("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return false;
    }
    if (!m_Points.GenerateNSidedPolygon(sides, scale, offset))
        return false;
    if (rebuild)
        RecreateCollider(true, nullptr);
    return true;
}

// ---- Validation: exactly what Box2D's polygon builder asserts ----

namespace
{
// One gift-wrapping step as Box2D takes it: from point ih, the point that no other lies to the
// right of (one exactly on the line wins when farther away), found by a scan in index order.
int WrapStep(const b2Vec2* welded, int n, int ih)
{
    const b2Vec2 current = welded[ih];
    int ie = 0;
    for (int j = 1; j < n; ++j)
    {
        if (ie == ih)
        {
            ie = j;
            continue;
        }
        const b2Vec2 r = welded[ie] - current;
        const b2Vec2 v = welded[j] - current;
        const float c = b2Cross(r, v);
        if (c < 0.0f)
            ie = j;
        if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
            ie = j;
    }
    return ie;
}

// Whether WrapStep from `from` ends at `to`: it does when every other point lies strictly to the
// left of the line from `from` to `to`. The scan takes `to` when it reaches it (its cross product
// with whatever it held is exactly the negation of one tested here, so below 0) and leaves it
// for every later point (above 0 here; the point `from` itself gives 0 and is never farther).
bool WrapsTo(const b2Vec2* welded, int n, int from, int to)
{
    const b2Vec2 p = welded[from];
    const b2Vec2 r = welded[to] - p;
    bool left = true;
    for (int j = 0; j < n; ++j)
    {
        if (j != from && j != to)
            left &= b2Cross(r, welded[j] - p) > 0.0f;
    }
    return left;
}

// Box2D's polygon builder's weld: each point is kept unless it lies within the weld distance of
// one already kept. Returns the kept count.
int WeldPoints(const b2Vec2* points, int count, b2Vec2* welded)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n && unique; ++j)
            unique = !(b2DistanceSquared(points[i], welded[j]) < PolygonCollider2D::kWeldSquaredDistance);
        if (unique)
            welded[n++] = points[i];
    }
    return n;
}

// The index of the point the builder's wrap starts from: largest x, lowest y of ties.
template<int kCount>
int RightmostPoint(const b2Vec2* points, int count)
{
    const int n = kCount > 0 ? kCount : count;
    int i0 = 0;
    float x0 = points[0].x;
    for (int i = 1; i < n; ++i)
    {
        const float x = points[i].x;
        const bool right = x > x0 || (x == x0 && points[i].y < points[i0].y);
        i0 = right ? i : i0;
        x0 = right ? x : x0;
    }
    return i0;
}

// The hull Box2D's polygon builder makes of the points (welded, then gift-wrapped from the
// rightmost point, lowest of ties), written to hull; returns its vertex count, or 0 where the
// builder would assert on the points or the wrap.
int WrappedHull(const b2Vec2* points, int count, b2Vec2* hull)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return 0;
    b2Vec2 welded[b2_maxPolygonVertices];
    const int n = WeldPoints(points, count, welded);
    if (n < 3)
        return 0;
    const int i0 = RightmostPoint<0>(welded, n);
    int m = 0;
    int ih = i0;
    for (;;)
    {
        if (m >= b2_maxPolygonVertices)
            return 0;
        hull[m] = welded[ih];
        // Pieces usually come convex and in order, so the next hull point is the point's
        // neighbour; that is proved without the scan's chain of dependent steps.
        const int next = ih + 1 < n ? ih + 1 : 0;
        const int previous = ih > 0 ? ih - 1 : n - 1;
        int ie = next;
        if (!WrapsTo(welded, n, ih, next))
            ie = WrapsTo(welded, n, ih, previous) ? previous : WrapStep(welded, n, ih);
        ++m;
        ih = ie;
        if (ie == i0)
            break;
    }
    return m < 3 ? 0 : m;
}

// The checks of a wrapped hull (every edge long enough, both areas above the limit) and, when they
// pass and shape is given, the shape Box2D's builder makes of it: the vertices, each edge's
// normal (b2Cross(edge, 1), normalised) and the centroid of triangles fanned from the first
// vertex, each with the builder's own operations in its order so that the bits are the same.
// kCount > 0 fixes the count (m then equals it) so that every loop has a known length.
template<int kCount>
bool FinishHull(const b2Vec2* hull, int m, b2PolygonShape* shape)
{
    const int count = kCount > 0 ? kCount : m;
    float area = 0.0f;
    float referenceArea = 0.0f;
    const b2Vec2 s = hull[0];
    const b2Vec2 p1 = hull[0] - s;
    const float inv3 = 1.0f / 3.0f;
    b2Vec2 c(0.0f, 0.0f);
    b2Vec2 edges[b2_maxPolygonVertices];
    bool longEnough = true;
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2 a = hull[i];
        const b2Vec2 b = hull[i + 1 < count ? i + 1 : 0];
        edges[i] = b - a;
        longEnough &= edges[i].LengthSquared() > kMinSquaredEdgeLength;
        area += 0.5f * b2Cross(a, b);
        // Box2D measures the area from the first vertex: both must pass. These are also the
        // centroid's fan triangles (its e1 and e2 are p2 and p3 exactly, as p1 is zero).
        const b2Vec2 p2 = a - s;
        const b2Vec2 p3 = b - s;
        const float triangleArea = 0.5f * b2Cross(p2, p3);
        referenceArea += triangleArea;
        c += triangleArea * inv3 * (p1 + p2 + p3);
    }
    if (!(longEnough && std::isfinite(area) && area > kMinArea && std::isfinite(referenceArea) &&
          referenceArea > kMinArea))
        return false;
    if (shape == nullptr)
        return true;
    shape->m_count = count;
    for (int i = 0; i < count; ++i)
        shape->m_vertices[i] = hull[i];
    for (int i = 0; i < count; ++i)
    {
        // b2Vec2::Normalize, written out: the compiler kept it out of line in the fixed-count
        // forms.
        b2Vec2 normal = b2Cross(edges[i], 1.0f);
        const float length = b2Sqrt(normal.x * normal.x + normal.y * normal.y);
        if (!(length < b2_epsilon))
        {
            const float invLength = 1.0f / length;
            normal.x *= invLength;
            normal.y *= invLength;
        }
        shape->m_normals[i] = normal;
    }
    shape->m_centroid = (1.0f / referenceArea) * c + s;
    return true;
}

bool WrapAndFinish(const b2Vec2* points, int count, b2PolygonShape* shape)
{
    b2Vec2 hull[b2_maxPolygonVertices];
    const int m = WrappedHull(points, count, hull);
    return m != 0 && FinishHull<0>(hull, m, shape);
}

// kCount points as the tessellator gives its pieces: convex, in counter-clockwise order. When no
// two are welded and every edge k -> k + 1 has all other points strictly to its left, the weld
// keeps them all and each step of the wrap proves the next neighbour (WrapsTo), so the hull is
// the points in order from the rightmost; otherwise the general path decides. Every test here
// is one the general path makes on the same values; only the loops have a known length.
template<int kCount>
bool SetConvexPiece(const b2Vec2* points, b2PolygonShape& shape)
{
    bool inOrder = true;
    for (int i = 0; i < kCount; ++i)
    {
        for (int j = i + 1; j < kCount; ++j)
            inOrder &= !(b2DistanceSquared(points[i], points[j]) < PolygonCollider2D::kWeldSquaredDistance);
    }
    for (int k = 0; k < kCount; ++k)
    {
        const int to = k + 1 < kCount ? k + 1 : 0;
        const b2Vec2 from = points[k];
        const b2Vec2 r = points[to] - from;
        for (int j = 0; j < kCount; ++j)
        {
            if (j != k && j != to)
                inOrder &= b2Cross(r, points[j] - from) > 0.0f;
        }
    }
    if (!inOrder)
        return WrapAndFinish(points, kCount, &shape);
    const int i0 = RightmostPoint<kCount>(points, kCount);
    b2Vec2 hull[kCount];
    for (int i = 0; i < kCount; ++i)
        hull[i] = points[i0 + i < kCount ? i0 + i : i0 + i - kCount];
    return FinishHull<kCount>(hull, kCount, &shape);
}
} // namespace

bool PolygonCollider2D::ValidatePolygonShape(const b2Vec2* points, int count)
{
    return WrapAndFinish(points, count, nullptr);
}

bool PolygonCollider2D::SetValidatedPolygon(const b2Vec2* points, int count, b2PolygonShape& shape)
{
    // Box2D's builder would weld and wrap the points again; the hull found while validating them
    // is the one it would find, so the shape is finished from it. One branch on the count gives
    // each piece size loops of known length.
    switch (count)
    {
    case 3:
        return SetConvexPiece<3>(points, shape);
    case 4:
        return SetConvexPiece<4>(points, shape);
    case 5:
        return SetConvexPiece<5>(points, shape);
    case 6:
        return SetConvexPiece<6>(points, shape);
    case 7:
        return SetConvexPiece<7>(points, shape);
    case 8:
        return SetConvexPiece<8>(points, shape);
    default:
        return WrapAndFinish(points, count, &shape);
    }
}

// ---- Decomposition ----

bool PolygonCollider2D::RunsStraightThrough(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c)
{
    const b2Vec2 in = b - a;
    const b2Vec2 out = c - b;
    const double cross = double(in.x) * out.y - double(in.y) * out.x;
    const double dot = double(in.x) * out.x + double(in.y) * out.y;
    return dot > 0.0 && std::fabs(cross) <= 1e-6 * std::sqrt(double(in.LengthSquared()) * out.LengthSquared());
}

bool PolygonCollider2D::MayRunStraightThrough(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c)
{
    // The same cross product, compared squared without the root: where cross² exceeds
    // 1.0000001e-12 · lengths, |cross| exceeds the rounded bound (the roundings on both sides
    // move them by a few parts in 1e16).
    const b2Vec2 in = b - a;
    const b2Vec2 out = c - b;
    const double cross = double(in.x) * out.y - double(in.y) * out.x;
    const double dot = double(in.x) * out.x + double(in.y) * out.y;
    return dot > 0.0 && !(cross * cross > 1.0000001e-12 * (double(in.LengthSquared()) * out.LengthSquared()));
}

namespace
{
// Whether some point of the closed outline lies straight between its neighbours.
bool HasStraightPoint(const b2Vec2* points, size_t count)
{
    b2Vec2 a = points[count - 1];
    b2Vec2 b = points[0];
    for (size_t i = 1; i <= count; ++i)
    {
        const b2Vec2 c = points[i < count ? i : 0];
        if (PolygonCollider2D::MayRunStraightThrough(a, b, c) && PolygonCollider2D::RunsStraightThrough(a, b, c))
            return true;
        a = b;
        b = c;
    }
    return false;
}

// Drops the points of the closed outline that lie straight between their neighbours; returns the
// count kept. The tessellator loops without end on long runs of such points along an edge
// another edge crosses, and they add nothing to the outline's shape.
size_t DropStraightRuns(b2Vec2* points, size_t count)
{
    // Outlines seldom have such points; where none does, every test below would fail and the
    // outline would stay as it is.
    if (count < 3 || !HasStraightPoint(points, count))
        return count;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        points[kept++] = points[i];
        while (kept >= 3 &&
               PolygonCollider2D::RunsStraightThrough(points[kept - 3], points[kept - 2], points[kept - 1]))
        {
            points[kept - 2] = points[kept - 1];
            --kept;
        }
    }
    // The outline is closed: its ends are neighbours too.
    size_t first = 0;
    while (kept - first >= 3 &&
           PolygonCollider2D::RunsStraightThrough(points[kept - 2], points[kept - 1], points[first]))
        --kept;
    while (kept - first >= 3 &&
           PolygonCollider2D::RunsStraightThrough(points[kept - 1], points[first], points[first + 1]))
        ++first;
    if (first != 0)
        std::copy(points + first, points + kept, points);
    return kept - first;
}
// A coordinate this close to 0 becomes 0. The tessellator's sweep loops without end on an
// outline with denormal coordinates (products of such values lose their digits and its order
// tests contradict each other); a millionth of a nanometre means nothing to the physics.
float SnapTinyCoordinate(float value)
{
    constexpr float kTinyCoordinate = 1e-15f;
    return std::fabs(value) < kTinyCoordinate ? 0.0f : value;
}
} // namespace

size_t PolygonCollider2D::TransformPoints(const Polygon2D::Path& path, const Matrix4x4f& matrix, const Vector2f& offset,
                                          b2Vec2* out)
{
    size_t kept = 0;
    for (const Vector2f& p : path)
    {
        const Vector3f q = matrix.MultiplyPoint3(Vector3f(p.x + offset.x, p.y + offset.y, 0.0f));
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
            q.x * q.x + q.y * q.y + q.z * q.z > 1e12f)
            return 0;
        const b2Vec2 mapped(SnapTinyCoordinate(q.x), SnapTinyCoordinate(q.y));
        if (kept > 0 && b2DistanceSquared(mapped, out[kept - 1]) <= kWeldSquaredDistance)
            continue;
        out[kept++] = mapped;
    }
    return kept;
}

std::unique_ptr<b2PolygonShape[]> PolygonCollider2D::ExtractConvexShapes(const Matrix4x4f& matrix,
                                                                         dynamic_array<const b2Shape*>& shapes)
{
    std::unique_ptr<TESStesselator, TessellatorDeleter> tess(tessNewTess(nullptr));
    if (!tess)
        return nullptr;
    bool added = false;
    for (size_t index = 0; index < m_Points.GetPathCount(); ++index)
    {
        const Polygon2D::Path& path = m_Points.GetPath(index);
        if (path.size() <= 2)
            continue;
        PointBuffer2D buffer(path.size(), (path.size() * 8 + 15) / 16);
        size_t count = TransformPoints(path, matrix, GetOffset(), buffer.Data());
        if (count <= 2)
            continue;
        count = DropStraightRuns(buffer.Data(), count);
        if (count <= 2)
            continue;
        tessAddContour(tess.get(), 2, buffer.Data(), 8, static_cast<int>(count));
        added = true;
    }
    if (!added)
        return nullptr;
    if (tessTesselate(tess.get(), TESS_WINDING_ODD, TESS_POLYGONS, b2_maxPolygonVertices, 2, nullptr) == 0)
        return nullptr;
    const int elementCount = tessGetElementCount(tess.get());
    if (elementCount <= 0)
        return nullptr;
    const TESSreal* vertices = tessGetVertices(tess.get());
    const TESSindex* elements = tessGetElements(tess.get());
    auto block = std::make_unique<b2PolygonShape[]>(static_cast<size_t>(elementCount));
    shapes.reserve(shapes.size() + static_cast<size_t>(elementCount));
    size_t built = 0;
    for (int e = 0; e < elementCount; ++e)
    {
        const TESSindex* corners = elements + e * b2_maxPolygonVertices;
        b2Vec2 piece[b2_maxPolygonVertices];
        int n = 0;
        for (int k = 0; k < b2_maxPolygonVertices && corners[k] != TESS_UNDEF; ++k)
        {
            const b2Vec2 v(vertices[corners[k] * 2], vertices[corners[k] * 2 + 1]);
            if (n > 0 && b2DistanceSquared(v, piece[n - 1]) <= kWeldSquaredDistance)
                continue;
            piece[n++] = v;
        }
        b2PolygonShape& shape = block[built];
        if (n < 3 || !SetValidatedPolygon(piece, n, shape))
        {
            m_ErrorState = kShapesDropped;
            continue;
        }
        ++built;
        shape.m_radius = g_Box2DTuning.polygonRadius;
        shapes.push_back(&shape);
    }
    if (built == 0)
        return nullptr;
    return block;
}

void PolygonCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
    {
        m_ErrorState = kNoShapes;
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, ignoredBody);
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    const std::unique_ptr<b2PolygonShape[]> block = ExtractConvexShapes(matrix, shapes);
    if (block == nullptr)
    {
        m_ErrorState = kNoShapes;
        return;
    }
    b2FixtureDef definition;
    definition.friction = 0.2f;
    FinalizeCreate(matrix, definition, body, shapes.data(), shapes.size());
}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points", 16);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
