/*
 * Declares the sphere component: two private fields, overrides that let the base collider drive
 * creation, scaling, posing and bounds, and accessors for scripts.
 */
#pragma once
// A sphere collider: a radius scaled by the largest axis of the world scale, and a centre.
#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(SphereCollider, Collider, 135, "SphereCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode);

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
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // Multiplies the argument into the object's world scale axis by axis before taking the
    // largest; the collider itself passes ones.
    float GetScaledRadius(const Vector3f& scale) const;
    Vector3f GetGlobalCenter() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Before world scale. Its sign does not affect the size, as GetScaledRadius takes the
    // magnitude.
    float m_Radius;
    Vector3f m_Center;
};

void RegisterClass_SphereCollider();
