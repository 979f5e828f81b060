#pragma once
// CircleCollider2D: a circle about the collider's offset whose radius follows the larger axis
// of the transform's world scale.
#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    ORVANE_DECLARE_OBJECT(CircleCollider2D, Collider2D, 58, "CircleCollider2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kMinRadius = 0.0001f;
    static constexpr float kMaxRadius = 1000000.0f;

    CircleCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float m_Radius;
};

void RegisterClass_CircleCollider2D();
