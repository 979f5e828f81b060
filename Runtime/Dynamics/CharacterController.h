#pragma once
// A character controller: an upright capsule the kit moves by collide and slide, never pushed by
// the simulation. Scripts move it by displacement (Move) or by speed with gravity (SimpleMove),
// read whether it stands on ground and its velocity, and hear "OnControllerColliderHit" for
// each shape a move touched. Only the Y scale sizes its height and only X and Z its radius.
#include "Platform/Physics3D/PxCharacter.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <utility>
#include <vector>

class PhysicsManager;
class Transform;
struct MonoObject;
struct RootMotionData;

// One hit of a move as a handler of "OnControllerColliderHit" receives it.
struct ControllerColliderHit
{
    class CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f moveDirection = Vector3f(0.0f, 0.0f, 0.0f);
    float moveLength = 0.0f;
    bool push = false;
};

// The script form of a hit ("OrvaneEngine.ControllerColliderHit"), with the collector's
// reference; null for null.
MonoObject* ConvertControllerHitToMono(const ControllerColliderHit* hit);

// The moves' query filter: its controller's own shape, pairs the layer matrix or the ignore
// lists keep apart, and colliders on the controller's object or below it never block.
class ControllerContactFilter final : public physx::PxQueryFilterCallback
{
public:
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData,
                                           const physx::PxQueryHit& hit) override;
    // A move's candidates are many and its character's side stays as it is through the kit's
    // move (handlers run after it): the move takes that side once. Outside a move each test
    // takes it afresh.
    void BeginMove();
    void EndMove();
    physx::PxShape* m_Shape = nullptr;

private:
    struct CharacterSide
    {
        const PhysicsManager* manager = nullptr;
        const Orvane::GameObject* object = nullptr;
        const Transform* transform = nullptr;
        // The character's layer (−1 for none) and the layers it collides with, as a mask.
        int layer = -1;
        uint32_t collides = 0;
        // Set when no rule past the layer matrix can keep a candidate out during the move: no
        // collider holds an ignore list, nothing hangs below the character and its object holds
        // no collider but the character, whose only shape is the filter's own. Then a candidate
        // asked with the character's own filter data is answered from its layer alone, without
        // reading the collider it names. `low`/`high` are the character's filter words 1 and 3.
        bool layerOnly = false;
        uint32_t low = 0, high = 0;
    };
    CharacterSide TakeCharacterSide() const;
    // `preFilter` past its own shape and the layer-only answer: every rule, in order.
    physx::PxQueryHitType::Enum PreFilterByRules(const physx::PxFilterData& filterData,
                                                 const physx::PxShape* shape) const;
    CharacterSide m_Move;
    bool m_InMove = false;
};

// Records the hits of the running move for its controller's object.
class ControllerHitReport final : public physx::PxUserControllerHitReport
{
public:
    struct RecordedControllerColliderHit
    {
        Collider* collider;
        Vector3f point, normal, moveDirection;
        float moveLength;
    };
    void onShapeHit(const physx::PxControllerShapeHit& hit) override;
    void onControllerHit(const physx::PxControllersHit& hit) override;
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}
    std::vector<RecordedControllerColliderHit> m_RecordedHits;

private:
    void onHit(const physx::PxControllerHit& hit, Collider* collider);
};

class ControllerFilterCallback final : public physx::PxControllerFilterCallback
{
public:
    bool filter(const physx::PxController& a, const physx::PxController& b) override;
};

class CharacterController : public Collider
{
    ORVANE_DECLARE_OBJECT(CharacterController, Collider, 143, "CharacterController")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    CharacterController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CharacterController() override;
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override;
    void SmartReset() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    // The collision flags (1 sides, 2 above, 4 below); 0 without a controller.
    int Move(const Vector3f& motion);
    // True when grounded afterwards.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_LastCollisionFlags & 4) != 0; }
    int GetCollisionFlags() const { return m_LastCollisionFlags; }
    Vector3f GetVelocity() const { return m_Velocity; }
    void ApplyRootMotionBuiltin(RootMotionData* rootMotion);

    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float limit);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width);
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float distance);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    // (world radius, world cylinder height).
    std::pair<float, float> GetGlobalExtents() const;
    physx::PxController* GetController() const { return m_Controller; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool ArePropertiesValidExplainErrors();
    void Resize();
    bool RefuseMotion(const Vector3f& value, const char* what) const;
    // Whether the centre's world point, its offset from the object and the world extents are all
    // finite: an object scaled or placed near the float limit may overflow them.
    bool PlacementFinite() const;
    // As PlacementFinite, with an error naming the object when not: the kit then keeps the last
    // placement it was given, and the object stays where it is.
    bool RefusePlacement() const;

    physx::PxController* m_Controller = nullptr;
    ControllerContactFilter m_ContactFilter;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LastSimpleVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    int m_LastCollisionFlags = 0;
    double m_LastMoveTime = 0.0;
};

// The process-wide controller manager on the physics scene.
void CreateControllerManager();
// On a new physics scene: a manager there replaces the old one (nothing when none exists).
void UpdateControllerManager();
void CleanupControllerManager();
physx::PxControllerManager* GetControllerManager();

void RegisterClass_CharacterController();
