#pragma once
// The abstract collider: one kit shape while active and enabled, hung on the actor of the
// nearest active rigid body on its game object or up its parents, or on a static actor of its
// own. The derived classes give the geometry, its scale rules and their local placement; the
// base keeps attachment, the filter words the pair filter reads, triggers, the material, the
// ignore list, bounds, the closest point and single-collider ray casts.
#include "Platform/Physics3D/PxFoundation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"

#include <vector>

namespace physx
{
class PxShape;
class PxRigidActor;
class PxMaterial;
struct PxGeometry;
} // namespace physx
class PhysicMaterial;
class Rigidbody;
class Ray;
class Transform;

// Filter word0 report bits from a game object's supported-message mask.
physx::PxU32 ContactReportBits(int supportedMessages);

class Collider : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Collider, Orvane::Component, 56, "Collider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // The farthest a primitive's centre may sit from its object along each axis. A body's mass
    // frame sits at its shapes' centre and is turned to their principal axes; the kit turns it
    // back each step in floats, and a centre near the float limit overflows there, leaving the
    // body's pose NaN. The kit simulates no shape larger than this either.
    static constexpr float kMaxCentre = 1e16f;

    // The colliders' own change bit: their centre or direction moved.
    static constexpr int kLocalPlacementChanged = static_cast<int>(0x80000000u);

    Collider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Collider() override;
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetRigidbody() const;
    virtual AABB GetBounds();
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    virtual void CreatePhysXObjIfNeeded();
    // The shape's world matrix (the base: the transform's position and rotation).
    virtual void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix);
    virtual void TransformChanged(int changeMask);
    virtual void FetchPoseFromTransform();

    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    physx::PxMaterial* GetPxMaterial() const;
    void SetContactOffset(float offset);
    float GetContactOffset() const { return m_ContactOffset; }

    void IgnoreCollision(Collider* other, bool ignore);
    bool ShouldIgnoreCollision(const Collider* other) const;
    const std::vector<Collider*>& GetIgnoredColliders() const { return m_IgnoredColliders; }
    // Whether some collider other than `self` (which may be null) ignores any other: while none
    // does, a filter need not read a candidate collider to know it ignores nothing.
    static bool OthersHoldIgnoreLists(const Collider* self);

    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);

    void RecreateCollider(const Rigidbody* ignore);
    void CreateWithoutIgnoreAttach();
    void RigidbodyMassDistributionChanged();
    void SetupLayer();
    void SetDisableCollision(bool disable);
    bool GetRelativePositionAndRotation(const Transform& bodyTransform, Matrix4x4f& out);

    physx::PxShape* GetShape() const { return m_Shape; }
    // The collider's address in two filter words (low and high halves on this 64-bit host).
    void SelfPointerToWords(physx::PxU32& a, physx::PxU32& b) const;
    static Collider* WordsToPointer(physx::PxU32 a, physx::PxU32 b);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    void FinalizeCreate(const physx::PxGeometry& geometry, const Rigidbody* ignore);
    void CreateShapeInternal(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int collisionDetectionMode,
                             bool disableCollision);
    void GetPositionAndRotationUtility(const Transform& transform, const Vector3f& centre, Matrix4x4f& matrix);
    void FetchPoseFromTransformUtility(const Vector3f& centre);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignore) const;
    // The primitives' reaction to a transform change after the base's: new scale, new local
    // pose on a body (and its mass refreshed when needed), or the static actor moved.
    void PrimitiveTransformChanged(int changeMask);
    bool IsActiveAndEnabled() const;
    // The shape's world pose: its actor's pose times its local pose.
    physx::PxTransform GetShapeWorldPose() const;
    // Non-finite script values are refused with an error naming the collider.
    bool RefuseNonFinite(bool finite, const char* what) const;
    bool RefuseCentre(const Vector3f& centre) const;
    // The primitives' setters. A size (radius, height, edge lengths) reaches a live shape as new
    // geometry and a new mass distribution; a centre as a new local placement.
    template<class T>
    void SetShapeDimension(T& field, const T& value, bool finite, const char* what)
    {
        if (RefuseNonFinite(finite, what))
            return;
        field = value;
        if (m_Shape == nullptr)
            return;
        ScaleChanged();
        RigidbodyMassDistributionChanged();
    }
    void SetShapeCenter(Vector3f& field, const Vector3f& center);
    // A stored centre the shape can be placed at: a non-finite one reads as the object's origin,
    // and so, with an error, does one past the simulation's reach (see kMaxCentre).
    void RepairStoredCentre(Vector3f& centre) const;
    // For a derived class's stored form that places the enabled flag itself.
    bool& EnabledField() { return m_Enabled; }

    physx::PxShape* m_Shape = nullptr;

private:
    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    std::vector<Collider*> m_IgnoredColliders; // ascending by address
    // Becoming empty or non-empty is counted in the colliders-with-lists count (Collider.cpp).
    void IgnoreListChanged(bool wasEmpty);
    float m_ContactOffset;
};

// Sets the shape's local pose from the matrix and wakes a simulated dynamic actor.
void SetShapeLocalPoseAndWakeUpActor(physx::PxShape* shape, physx::PxRigidActor* actor, const Matrix4x4f& matrix);

void RegisterClass_Collider();
