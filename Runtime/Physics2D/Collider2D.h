#pragma once
// Collider2D: the abstract 2D collider. It chooses the Box2D body its fixtures hang on (its own
// rigid body, an ancestor's, or the world's static ground body), computes the matrix that
// carries its local geometry into that body's space, and creates, rebuilds and destroys the
// fixtures with its material, density, trigger flag and user data. The shape classes only turn
// their geometry into Box2D shapes (CreateInternal) and hand them to FinalizeCreate.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
struct b2AABB;
struct b2Transform;
class Effector2D;
class PhysicsMaterial2D;
class Rigidbody2D;

class Collider2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Collider2D, Behaviour, 53, "Collider2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum ErrorState : int
    {
        kNoError = 0,
        kNoShapes = 1,
        kShapesDropped = 2,
    };
    static constexpr float kMaxDensity = 1000000.0f;

    Collider2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();

    // Builds the shapes of the geometry on the body CalculateColliderTransformation chooses.
    virtual void CreateInternal(Rigidbody2D* ignoredBody) = 0;

    // Rebuilding, refiltering and removal are virtual so that test stand-ins can observe them.
    // Removes the fixtures and builds them again on the body they now belong to; ignoredBody
    // is a rigid body on its way out that must not be chosen.
    virtual void RecreateCollider(bool keepContacts, Rigidbody2D* ignoredBody);
    // Removes the fixtures; keepContacts lets a pair that touches again continue as stay.
    virtual void Cleanup(bool keepContacts);
    // Refilters the fixtures and wakes their body, so Box2D asks the filter again.
    virtual void RecalculateContacts();

    void WakeAllBodyContacts();
    void UpdateColliderMaterialState();
    void TransformChanged(int mask);
    // The body the fixtures belong on and the matrix from local geometry to that body's space.
    void CalculateColliderTransformation(b2Body*& body, Matrix4x4f& matrix, Rigidbody2D* ignoredBody) const;
    // One fixture per shape of shapes (count given), or one of definition's own shape.
    void FinalizeCreate(const Matrix4x4f& matrix, b2FixtureDef& definition, b2Body* body, const b2Shape* const* shapes,
                        size_t shapeCount);

    // ---- Settings ----
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset);

    // ---- Queries ----
    Rigidbody2D* GetAttachedRigidbody(bool searchHierarchy) const;
    b2Body* GetAttachedBody() const;
    AABB GetBounds() const;
    static void GetAdjustedShapeAABB(const b2Shape& shape, int child, const b2Transform& transform, b2AABB& out);
    bool OverlapPoint(const Vector2f& point) const;
    bool IsTouching(Collider2D* other);
    bool IsTouchingLayers(int mask);
    void GetColliderMaterialState(float& friction, float& bounciness) const;

    // A fixture's mass, local centre and inertia about the body origin at the density the
    // collider gave it. Box2D holds every collider fixture at density 0, so that its own mass
    // pass (run inside CreateFixture, DestroyFixture, SetType and SetFixedRotation) never meets
    // the cancellation of a piece far from its body origin; the rigid body's mass rule reads
    // these instead. False for a fixture that is not this collider's.
    bool GetFixtureMass(const b2Fixture* fixture, float& mass, Vector2f& center, float& inertia) const;
    // A fixture's area (its mass at density 1) and local centre of mass; false for a fixture
    // the collider does not hold.
    bool GetFixtureArea(const b2Fixture* fixture, float& area, Vector2f& center) const;
    float GetFixtureDensity() const { return m_FixtureDensity; }

    int GetErrorState() const { return m_ErrorState; }
    // The script-visible shape count.
    virtual size_t GetShapeCount() const { return m_Fixtures.size(); }
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetColliderMatrix() const { return m_ColliderMatrix; }
    // The effector of the collider's game object, cached when the collider wakes and when
    // components come and go; held by instance ID, so an effector torn down first (as at
    // shut-down, where objects go in any order) reads as none rather than as a freed object.
    Effector2D* GetEffector() const;
    void SetEffector(Effector2D* effector);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Stores the offset without rebuilding (old data, fitting); non-finite becomes (0, 0).
    void StoreOffset(const Vector2f& offset);

    int m_ErrorState = kNoError;

private:
    float m_Density;
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    Vector2f m_Offset;

    struct FixtureMass
    {
        float mass;
        Vector2f center;
        float inertia;
    };

    dynamic_array<b2Fixture*> m_Fixtures;
    dynamic_array<FixtureMass> m_FixtureMasses; // per fixture, at density 1
    float m_FixtureDensity = 1.0f;
    Matrix4x4f m_ColliderMatrix;
    Vector3f m_RigidbodyScale;
    int m_EffectorID = 0;
};

void RegisterClass_Collider2D();
