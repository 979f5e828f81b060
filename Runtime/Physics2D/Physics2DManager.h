#pragma once
// Physics2DManager: the engine's IPhysics2D. It owns the update lists through which rigid
// bodies, effectors and breakable joints take part in each fixed step (nodes embedded in the
// components: enrolment never allocates), the interpolation list, and the ignored collider
// pairs; its fixed step writes body poses back to transforms parents first (64 depth lists),
// and its frame update interpolates or extrapolates them.
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/ColliderPairMap.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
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
    bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit) override;
    Orvane::GameObject* GetGameObjectForRaycastHit(const RaycastHit2D& hit) override;
    size_t BatchIntersect(const Physics2DBatchRaycast* raycasts, size_t count, Physics2DBatchHit* results,
                          int layerMask, size_t maxResults) override;
    MonoObject* ConvertCollision2DToScripting(Collision2D* record) override;

    // ---- Queries (Physics2DQueries.cpp). The fixed-array forms copy the first capacity hits;
    // the All forms fill the caller's growable array. Every form returns its count. ----
    size_t Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, bool forceStartInColliders, RaycastHit2D* results, size_t capacity);
    size_t RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                      float maxDepth, bool forceStartInColliders, dynamic_array<RaycastHit2D>& results);
    size_t Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    bool forceStartInColliders, RaycastHit2D* results, size_t capacity);
    size_t LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                       bool forceStartInColliders, dynamic_array<RaycastHit2D>& results);
    size_t CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                      float minDepth, float maxDepth, RaycastHit2D* results, size_t capacity);
    size_t CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                         float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& results);
    // angle in degrees.
    size_t BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                   int layerMask, float minDepth, float maxDepth, RaycastHit2D* results, size_t capacity);
    size_t BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                      float distance, int layerMask, float minDepth, float maxDepth,
                      dynamic_array<RaycastHit2D>& results);
    size_t GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              RaycastHit2D* results, size_t capacity);
    size_t GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                 dynamic_array<RaycastHit2D>& results);
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
    size_t OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                           dynamic_array<Collider2D*>& results);
    Collider2D* OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth);
    size_t OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                            dynamic_array<Collider2D*>& results);
    Collider2D* OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth,
                            float maxDepth);
    size_t OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                          dynamic_array<Collider2D*>& results);
    bool IsTouching(Collider2D* a, Collider2D* b) const;
    bool IsTouchingLayers(Collider2D* collider, int layerMask) const;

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
