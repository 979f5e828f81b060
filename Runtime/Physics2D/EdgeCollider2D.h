#pragma once
// EdgeCollider2D: an open line through two or more points. Box2D 2.4's chain edges collide
// from one side only, so each kept segment becomes a two-sided edge fixture of its own; the
// collider still answers one shape (the one chain it stands for).
#include "Runtime/Physics2D/Collider2D.h"

#include <vector>

struct b2Vec2;

class EdgeCollider2D : public Collider2D
{
    ORVANE_DECLARE_OBJECT(EdgeCollider2D, Collider2D, 68, "EdgeCollider2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Points closer than this (squared) to the previously kept one are dropped.
    static constexpr float kMinSquaredPointDistance = 0.000050249997f;

    EdgeCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;
    size_t GetShapeCount() const override { return GetFixtures().empty() ? 0 : 1; }
    static void InitializeClass();

    const std::vector<Vector2f>& GetPoints() const { return m_Points; }
    // Fewer than 2 points: false, nothing changes.
    bool SetPoints(const Vector2f* points, size_t count);
    size_t GetEdgeCount() const { return m_Points.empty() ? 0 : m_Points.size() - 1; }

    // The points mapped into body space (non-finite ones fail the whole line: 0), dropping
    // those too close to the previous kept one. Returns the kept count.
    size_t TransformPoints(const Matrix4x4f& matrix, b2Vec2* out) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::vector<Vector2f> m_Points;
};

void RegisterClass_EdgeCollider2D();
