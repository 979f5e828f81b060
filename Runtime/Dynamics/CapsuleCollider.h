#pragma once
// A capsule collider: radius, total height (caps included) and the local axis it lies along
// (0 X, 1 Y, 2 Z). The kit's capsules lie along their X axis, so a local rotation turns them.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Quaternion.h"

#include <utility>

class CapsuleCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(CapsuleCollider, Collider, 136, "CapsuleCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) override;
    void TransformChanged(int changeMask) override;
    AABB GetBounds() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    // Values outside 0..2 are clamped into it with a warning.
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // (world radius, world cylinder length).
    std::pair<float, float> GetGlobalExtents(const Vector3f& scale) const;
    Quaternionf GetLocalRotation() const;
    Matrix4x4f CalculateTransform() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UpdateGeometry();

    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

void RegisterClass_CapsuleCollider();
