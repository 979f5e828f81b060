#pragma once
// Physics2DManager: the engine's IPhysics2D. It owns the update lists through which rigid
// bodies, effectors and breakable joints take part in each fixed step (nodes embedded in the
// components: enrolment never allocates), the interpolation list, and the ignored collider
// pairs; its fixed step writes body poses back to transforms parents first (64 depth lists),
// and its frame update interpolates or extrapolates them.
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Physics2D/ColliderPairMap.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;
class Effector2D;
class Joint2D;
class Rigidbody2D;
class RigidbodyMovementState2D;

class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void DynamicUpdate() override;

    // Clears (false) or sets the transform-changed bit of every collider class, so the
    // transforms the physics writes send no message to colliders.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    // Moves the body to the list of its transform's current depth (capped at 63).
    void AddRigidbodyUpdates(Rigidbody2D& body);
    void RemoveRigidbodyUpdates(Rigidbody2D& body);
    void AddEffectorUpdates(Effector2D& effector);
    void RemoveEffectorUpdates(Effector2D& effector);
    void AddJointBreakLimitUpdates(Joint2D& joint);
    void RemoveJointBreakLimitUpdates(Joint2D& joint);

    // Layer collisions: the settings' matrix, then every non-static body on either layer
    // refiltered.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

    // Ignored collider pairs.
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(Collider2D* a, Collider2D* b) const;
    void DestroyColliderIgnoreCollisions(Collider2D* collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.size(); }

    // Forwarders to the contact listener.
    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* body);

    // Tests: the depth list a body is in (-1 for none) and the interpolation list's length.
    int GetRigidbodyDepthList(const Rigidbody2D& body) const;
    size_t GetInterpolationCount() const { return m_InterpolationList.size_slow(); }

private:
    void WriteBackPoses();
    void BreakJoints(float dt);

    ColliderPairMap<unsigned int> m_IgnoredPairs;
    List<Rigidbody2D> m_RigidbodyLists[kDepthListCount];
    List<Effector2D> m_EffectorList;
    List<Joint2D> m_JointBreakLimitList;
    List<RigidbodyMovementState2D> m_InterpolationList;
    dynamic_array<int> m_TransformMessageClassIDs;
    bool m_TransformMessageEnabled = true;
    bool m_InterpolationListDirty = true;
};

// The registered manager (null before the module initialises).
Physics2DManager* GetPhysicsManager2DPtr();
Physics2DManager& GetPhysicsManager2D();
