#pragma once
// BoxCollider2D: a rectangle of a size about the collider's offset, carried into its body's
// space as a quad (a tilted or sheared transform makes it a parallelogram).
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    ORVANE_DECLARE_OBJECT(BoxCollider2D, Collider2D, 61, "BoxCollider2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kMinSize = 0.0001f;

    BoxCollider2D(MemLabelIdentifier label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Vector2f m_Size;
};

void RegisterClass_BoxCollider2D();
