#pragma once
// The 3D physics manager: the engine-wide physics settings stored in the global settings, the
// owner of every process-wide kit object (foundation, physics, cooking, the main scene and the
// hole and wheel materials), the scene's event receiver, and the per-step and per-frame work:
// the fixed step with its pose write-back, interpolation of bodies between steps, and the
// cloth pass. Collision filtering lives in PhysicsFiltering.cpp.
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace physx
{
class PxCooking;
}
namespace Orvane
{
class PhysicsQuery;
}
class Collider;
class PhysicMaterial;
class Rigidbody;
struct RigidbodyInterpolationInfo;
struct MessageIdentifier;

// Sends a trigger message between the trigger side a and the other side b: to a's object, to
// b's body's object (or b's), to b's own object as well when it is a trigger on another object
// than its body, and to a's body's object when that is not a's.
void SendTriggerEvent(Collider* a, Collider* b, const MessageIdentifier& message);

// A collider's set-up problem, reported by the next fixed step with where the collider is. The
// node belongs to the collider that queues it.
struct SetupError
{
    std::string message;
    Collider* collider = nullptr;
};

// The default material's reference, stored under the physic material's class name.
struct PhysicMaterialReference
{
    static const char* GetClassStringStatic() { return "PhysicMaterial"; }
};

class PhysicsManager : public GlobalGameManager, public physx::PxSimulationEventCallback
{
    ORVANE_DECLARE_OBJECT(PhysicsManager, GlobalGameManager, 55, "PhysicsManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kBodyListCount = 64;
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // ---- Process-wide kit objects ----
    static void InitializeClass();
    static void CleanupClass();
    static void CreateDynamicsScene(bool enableAdaptiveForce);
    static void CleanupDynamicsScene();
    // Its cloths let go of their kit cloths first.
    static void CleanupClothingScene();
    // After the world was destroyed: rebuilds the scene when no rigid actor is left in it.
    void RecreateScene();
    void SetupDefaultMaterial();
    // Every physic material's kit material is released; the materials are listed.
    static void ReleasePxMaterials(dynamic_array<PhysicMaterial*>& materials);
    void SetDefaultMaterialInstanceID(int instanceID) { m_DefaultMaterial.SetInstanceID(instanceID); }

    void AwakeFromLoad(AwakeFromLoadMode mode = kDefaultAwakeFromLoad) override;
    void Reset() override;
    void MainThreadCleanup() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Settings ----
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    void WakeUpScene();
    float GetBounceThreshold() const { return m_BounceThreshold; }
    void SetBounceThreshold(float threshold);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetDefaultContactOffset(float offset);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float threshold);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    void SetSleepVelocity(float) {}
    void SetSleepAngularVelocity(float) {}
    float GetSleepVelocity() const { return 0.0f; }
    float GetSleepAngularVelocity() const { return 0.0f; }
    PPtr<PhysicMaterialReference> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    double GetPhysicsTime() const { return m_PhysicsTime; }

    // ---- Scene queries (PhysicsQuery.cpp) ----
    Orvane::PhysicsQuery& GetPhysicsQuery() { return *m_PhysicsQuery; }

    // ---- Collision filtering (PhysicsFiltering.cpp) ----
    void IgnoreCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreCollision(int layer1, int layer2) const;

    // ---- The step (PhysicsStep.cpp) ----
    void FixedUpdate();
    void Update();
    void ResetInterpolatedTransformPosition();
    // The renderers with cloth skin for it; then the clothing scene steps by the frame's time
    // and every cloth reads its result back (the scene goes once it has no cloth left).
    void UpdateCloths();
    void FinishUpdatingCloths();
    void SimulateClothingScene(physx::PxScene& scene);
    // Made on first request, with the manager's gravity; null without a kit.
    physx::PxScene* GetClothingScene();
    void AddBody(int depth, ListNode<Rigidbody>& node);
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    List<RigidbodyInterpolationInfo>& GetInterpolationList() { return m_InterpolatedBodies; }
    // Queued set-up errors: every fixed step logs each with its collider's place and empties the
    // list, even without a kit.
    void AddSetupError(ListNode<SetupError>& node) { m_SetupErrors.push_back(node); }
    void ReportSetupErrors();
    bool HasSetupErrors() const { return !m_SetupErrors.empty(); }

    // ---- Kit events: the scene calls them inside fetchResults ----
    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onWake(physx::PxActor** actors, physx::PxU32 count) override;
    void onSleep(physx::PxActor** actors, physx::PxU32 count) override;
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                   physx::PxU32 count) override;
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;

    // ---- Reports (PhysicsReports.cpp): delivered after the step's write-back ----
    struct RecordedTrigger
    {
        physx::PxU32 status; // 4 touch found, 16 touch lost
        Collider* trigger;
        Collider* other;
    };
    struct ShapePair
    {
        const physx::PxShape* first;
        const physx::PxShape* second;
        bool operator<(const ShapePair& other) const;
    };
    struct TriggerStayState
    {
        uint8_t erasePending = 0;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    using TriggerStayStates = std::map<ShapePair, TriggerStayState>;
    struct RecordedJointBreak
    {
        int jointInstanceID;
        float breakForce; // the joint's linear force when it broke
    };

    void ProcessRecordedReports();
    void ProcessTriggerEnterExits();
    void ProcessTriggerStays();
    void ProcessContacts();
    void ProcessJointBreaks();
    void ExecuteDeferredTriggerErase();
    // Pairs waiting in the enter cache start getting stay messages when the collider's or the
    // body's object gains trigger-stay receivers.
    void AddToTriggerStayStatesIfRequired(Collider& collider);
    void AddToTriggerStayStatesIfRequired(Rigidbody& body);
    // A disabled or deactivated collider, or a deactivated body, leaves both maps at the end of
    // the step, without exit messages.
    void RemoveFromTriggerEnterCacheIfRequired(Collider& collider);
    void RemoveFromTriggerEnterCacheIfRequired(Rigidbody& body);
    void ClearTriggerStates();
    const TriggerStayStates& GetTriggerStayStates() const { return m_TriggerStayStates; }
    const TriggerStayStates& GetTriggerEnterCache() const { return m_TriggerEnterCache; }

private:
    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_TransformMessageEnabled;
    PPtr<PhysicMaterialReference> m_DefaultMaterial;
    int m_SolverIterationCount;
    std::vector<ClassIDType> m_ColliderClasses;
    List<RigidbodyInterpolationInfo> m_InterpolatedBodies;
    List<Rigidbody> m_SortedBodies[kBodyListCount];
    List<SetupError> m_SetupErrors;
    std::vector<int> m_SkinnedCloths; // instance ids, so a renderer gone between the two calls is skipped
    std::vector<uint32_t> m_LayerCollisionMatrix;
    double m_PhysicsTime;
    bool m_RigidbodyClassPresent;

    std::unique_ptr<Orvane::PhysicsQuery> m_PhysicsQuery;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    std::vector<Collision> m_RecordedContacts;
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    TriggerStayStates m_TriggerStayStates;
    TriggerStayStates m_TriggerEnterCache;
    std::vector<ShapePair> m_TriggerStayErase;
    std::vector<ShapePair> m_TriggerEnterErase;
};

// The manager in its context slot; GetPhysicsManagerPtr is null while there is none.
PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();
// Null while the kit could not be started.
physx::PxPhysics* GetDynamicsSDK();
physx::PxScene* GetDynamicsScene();
// Null until a cloth asked for it.
physx::PxScene* GetClothingSceneIfExists();
physx::PxCooking* GetCooking();
// SDK material 0, the material of every shape without a physic material.
physx::PxMaterial* GetDefaultPxMaterial();
physx::PxMaterial* GetHoleMaterial();
physx::PxMaterial* GetWheelMaterial();
inline bool GetPvdVisualizeConstraints()
{
    return false;
}

void RegisterClass_PhysicsManager();
