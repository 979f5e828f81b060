#pragma once
// A box collider: a centre offset and full edge lengths in the collider's local space, scaled
// by the transform's world scale into the kit's half extents.
#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(BoxCollider, Collider, 65, "BoxCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) override;
    void TransformChanged(int changeMask) override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // World half extents: |size * scale * lossy scale| / 2, at least 2^-23 on each axis.
    Vector3f GetGlobalExtents(const Vector3f& scale) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

void RegisterClass_BoxCollider();
