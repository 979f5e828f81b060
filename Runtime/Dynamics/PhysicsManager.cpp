#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/Physics3D/PxCloth.h"
#include "Platform/Physics3D/PxExtensions.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsFiltering.h"
#include "Runtime/Dynamics/PhysicsGlue.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(PhysicsManager, false)

using namespace physx;

namespace PhysicsManagerDetail
{
namespace
{
// The one process-wide set of kit objects.
NovodexAllocator gAllocator;
ErrorStream gErrorStream;
PhysxJobDispatcher gCpuDispatcher;
PxFoundation* gFoundation = nullptr;
PxPhysics* gPhysicsSDK = nullptr;
PxCooking* gCooking = nullptr;
PxScene* gPhysicsScene = nullptr;
PxScene* gClothingScene = nullptr;
PxMaterial* s_HoleMaterial = nullptr;
PxMaterial* s_WheelMaterial = nullptr;

constexpr Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
constexpr float kDefaultBounceThreshold = 2.0f;
constexpr int kDefaultSolverIterations = 6;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int kCouldNotLoadMode = 0x8011;

// The player-loop forwarders reach the manager in the context, when there is one.
PhysicsManager* ManagerInContext()
{
    return GetPhysicsManagerPtr();
}
void PhysicsFixedUpdateForwarder()
{
    if (PhysicsManager* manager = ManagerInContext())
        manager->FixedUpdate();
}
void PhysicsUpdateForwarder()
{
    if (PhysicsManager* manager = ManagerInContext())
        manager->Update();
}
void PhysicsRefreshWhenPausedForwarder()
{
    (void)ManagerInContext();
}
void PhysicsSkinnedClothUpdateForwarder()
{
    if (PhysicsManager* manager = ManagerInContext())
    {
        manager->UpdateCloths();
        manager->FinishUpdatingCloths();
    }
}
void PhysicsResetInterpolatedTransformPositionForwarder()
{
    if (PhysicsManager* manager = ManagerInContext())
        manager->ResetInterpolatedTransformPosition();
}
void RecreateSceneForwarder()
{
    if (PhysicsManager* manager = ManagerInContext())
        manager->RecreateScene();
}

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Exactly 32 words: a shorter stored matrix lets the missing layers collide with everything,
// a longer one loses its extra words.
void FitLayerMatrix(std::vector<uint32_t>& matrix)
{
    if (matrix.size() == PhysicsManager::kLayerCount)
        return;
    DebugStringToFile("The stored layer collision matrix does not have 32 rows; it is fitted to 32", 0, "", __LINE__,
                      kLogModeLog);
    matrix.resize(PhysicsManager::kLayerCount, kAllLayers);
}
} // namespace
} // namespace PhysicsManagerDetail
using namespace PhysicsManagerDetail;

// ---- Construction ----

PhysicsManager::PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(kDefaultGravity), m_SleepThreshold(0.005f),
      m_DefaultContactOffset(0.01f), m_BounceThreshold(kDefaultBounceThreshold), m_QueriesHitTriggers(true),
      m_EnableAdaptiveForce(false), m_TransformMessageEnabled(true), m_SolverIterationCount(kDefaultSolverIterations),
      m_LayerCollisionMatrix(kLayerCount, kAllLayers), m_PhysicsTime(0.0), m_RigidbodyClassPresent(false),
      m_PhysicsQuery(std::make_unique<Orvane::PhysicsQuery>())
{
    if (gPhysicsSDK == nullptr)
        return;
    SetupDefaultMaterial();
    gPhysicsScene->setSimulationEventCallback(nullptr);
    gPhysicsScene->setSimulationEventCallback(this);
    dynamic_array<ClassIDType> colliders(kMemTempAlloc);
    Object::FindAllDerivedClasses(56, colliders, false);
    m_ColliderClasses.assign(colliders.begin(), colliders.end());
    m_RigidbodyClassPresent = Object::ClassIDToRTTI(54) != nullptr;
}

PhysicsManager::~PhysicsManager()
{
    if (gPhysicsScene != nullptr && gPhysicsScene->getSimulationEventCallback() == this)
        gPhysicsScene->setSimulationEventCallback(nullptr);
}

// ---- Process-wide kit objects ----

void PhysicsManager::InitializeClass()
{
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    gFoundation = PxCreateFoundation(PX_PHYSICS_VERSION, gAllocator, gErrorStream);
    if (gFoundation == nullptr)
    {
        DebugStringToFile("Couldn't load physics", 0, "", __LINE__, kCouldNotLoadMode);
        return;
    }
    gFoundation->setErrorLevel(0xFFFFFF7Du);
    PxTolerancesScale scale;
    gPhysicsSDK = PxCreateBasePhysics(PX_PHYSICS_VERSION, *gFoundation, scale, false, nullptr);
    if (gPhysicsSDK == nullptr)
    {
        // Nothing half-made is kept: every later operation sees no kit at all.
        DebugStringToFile("Couldn't load physics", 0, "", __LINE__, kCouldNotLoadMode);
        gFoundation->release();
        gFoundation = nullptr;
        return;
    }
    PxRegisterArticulations(*gPhysicsSDK);
    PxRegisterHeightFields(*gPhysicsSDK);
    PxRegisterCloth(*gPhysicsSDK);
    PxRegisterParticles(*gPhysicsSDK);
    if (!PxInitExtensions(*gPhysicsSDK))
        DebugStringToFile("PxInitExtensions failed!", 0, "", __LINE__, kCouldNotLoadMode);
    PxCookingParams cooking(scale);
    cooking.targetPlatform = PxPlatform::eARM;
    gCooking = PxCreateCooking(PX_PHYSICS_VERSION, *gFoundation, cooking);
    PxInitVehicleSDK(*gPhysicsSDK, nullptr);
    CreateDynamicsScene(false);
    CreateControllerManager();

    gPlayerLoopCallbacks.PhysicsFixedUpdate = &PhysicsFixedUpdateForwarder;
    gPlayerLoopCallbacks.PhysicsUpdate = &PhysicsUpdateForwarder;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = &PhysicsRefreshWhenPausedForwarder;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = &PhysicsSkinnedClothUpdateForwarder;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition =
        &PhysicsResetInterpolatedTransformPositionForwarder;
    GlobalCallbacks::Get().didDestroyWorld.Register(&RecreateSceneForwarder);
}

void PhysicsManager::CleanupClass()
{
    GlobalCallbacks::Get().didDestroyWorld.Unregister(&RecreateSceneForwarder);
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = nullptr;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = nullptr;
    if (gPhysicsSDK == nullptr)
        return;
    // Height fields are the kit's memory: terrains give theirs back while it can free them.
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ReleaseHeightFields();
    dynamic_array<PhysicMaterial*> materials(kMemTempAlloc);
    ReleasePxMaterials(materials);
    gPhysicsScene->setSimulationEventCallback(nullptr);
    // The controllers' actors live in the scene: the manager goes first.
    CleanupControllerManager();
    CleanupDynamicsScene();
    gVehicles = {};
    gVehicleWheelQueryResults = {};
    gDirtyVehicles = {};
    if (gCooking != nullptr)
        gCooking->release();
    gCooking = nullptr;
    PxCloseExtensions();
    PxCloseVehicleSDK(nullptr);
    // The physics object frees the materials it made.
    gPhysicsSDK->release();
    gPhysicsSDK = nullptr;
    s_HoleMaterial = nullptr;
    s_WheelMaterial = nullptr;
    gFoundation->release();
    gFoundation = nullptr;
}

void PhysicsManager::CreateDynamicsScene(bool enableAdaptiveForce)
{
    const PxTolerancesScale& scale = gPhysicsSDK->getTolerancesScale();
    PxSceneDesc desc(scale);
    desc.gravity = PxVec3(kDefaultGravity.x, kDefaultGravity.y, kDefaultGravity.z);
    desc.filterShader = &SimulationFilterShader;
    desc.broadPhaseType = 0;
    desc.meshContactMargin = 0.01f * scale.length;
    desc.frictionType = 0;
    desc.contactCorrelationDistance = 0.025f * scale.length;
    desc.bounceThresholdVelocity = 0.2f * scale.speed;
    desc.frictionOffsetThreshold = 0.04f * scale.length;
    desc.flags = PxSceneFlag::eENABLE_CCD | (enableAdaptiveForce ? PxSceneFlag::eADAPTIVE_FORCE : 0u);
    desc.cpuDispatcher = &gCpuDispatcher;
    desc.staticStructure = 1;
    desc.dynamicStructure = 1;
    desc.dynamicTreeRebuildRateHint = 100;
    desc.solverBatchSize = 128;
    desc.nbContactDataBlocks = 0;
    desc.maxNbContactDataBlocks = 65536;
    desc.contactReportStreamBufferSize = 8192;
    desc.ccdMaxPasses = 1;
    desc.wakeCounterResetValue = 0.4f;
    gPhysicsScene = gPhysicsSDK->createScene(desc);
    gPhysicsScene->setGravity(desc.gravity);
    UpdateControllerManager();

    if (s_HoleMaterial == nullptr)
        s_HoleMaterial = gPhysicsSDK->createMaterial(1.0f, 1.0f, 0.01f);
    else
    {
        s_HoleMaterial->setStaticFriction(1.0f);
        s_HoleMaterial->setDynamicFriction(1.0f);
        s_HoleMaterial->setRestitution(0.01f);
    }
    if (s_WheelMaterial == nullptr)
        s_WheelMaterial = gPhysicsSDK->createMaterial(0.0f, 0.0f, 1.0f);
    else
    {
        s_WheelMaterial->setStaticFriction(0.0f);
        s_WheelMaterial->setDynamicFriction(0.0f);
        s_WheelMaterial->setRestitution(1.0f);
    }
    s_WheelMaterial->setFlag(PxMaterialFlag::eDISABLE_FRICTION, true);

    CreateVehicleRegistry(*gPhysicsScene);
}

void PhysicsManager::CleanupClothingScene()
{
    if (gClothingScene == nullptr)
        return;
    gClothingScene->fetchResults(false);
    // The cloths let go of their kit cloths before the scene frees them.
    std::vector<PxActor*> cloths(gClothingScene->getNbActors(PxActorTypeSelectionFlag::eCLOTH));
    gClothingScene->getActors(PxActorTypeSelectionFlag::eCLOTH, cloths.data(), PxU32(cloths.size()));
    for (PxActor* actor : cloths)
        if (auto* cloth = static_cast<Orvane::Cloth*>(actor->userData))
            cloth->Cleanup();
    gClothingScene->release();
    gClothingScene = nullptr;
}

void PhysicsManager::CleanupDynamicsScene()
{
    ReleaseVehicleRegistry();
    CleanupClothingScene();
    if (gPhysicsScene != nullptr)
        gPhysicsScene->release();
    gPhysicsScene = nullptr;
}

void PhysicsManager::RecreateScene()
{
    if (gPhysicsSDK == nullptr)
        return;
    gPhysicsScene->fetchResults(true);
    if (gPhysicsScene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC) != 0 ||
        gPhysicsScene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC) != 0)
        return;
    gPhysicsScene->setSimulationEventCallback(nullptr);
    ClearTriggerStates();
    dynamic_array<PhysicMaterial*> materials(kMemTempAlloc);
    ReleasePxMaterials(materials);
    CleanupDynamicsScene();
    CreateDynamicsScene(m_EnableAdaptiveForce);
    gPhysicsScene->setSimulationEventCallback(nullptr);
    gPhysicsScene->setSimulationEventCallback(this);
    for (PhysicMaterial* material : materials)
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsManager::ReleasePxMaterials(dynamic_array<PhysicMaterial*>& materials)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(PhysicMaterial::kClassID, found, false);
    for (Object* object : found)
    {
        auto* material = static_cast<PhysicMaterial*>(object);
        material->ReleasePxMaterial();
        materials.push_back(material);
    }
}

void PhysicsManager::SetupDefaultMaterial()
{
    if (auto* stored = dynamic_object_cast<PhysicMaterial>(Object::IDToPointer(m_DefaultMaterial.GetInstanceID())))
    {
        stored->CopyMaterialToDefault();
        return;
    }
    if (PxMaterial* material = GetDefaultPxMaterial())
    {
        material->setDynamicFriction(0.6f);
        material->setStaticFriction(0.6f);
        material->setRestitution(0.0f);
    }
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    FitLayerMatrix(m_LayerCollisionMatrix);
    if (gPhysicsSDK == nullptr)
        return;
    gPhysicsScene->setGravity(PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    gPhysicsScene->setBounceThresholdVelocity(m_BounceThreshold);
    if (GetPhysicsManagerPtr() != nullptr)
        SetupDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    ClearTriggerStates();
    if (gPhysicsSDK == nullptr)
        return;
    m_BounceThreshold = kDefaultBounceThreshold;
    m_Gravity = kDefaultGravity;
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    m_SolverIterationCount = kDefaultSolverIterations;
}

void PhysicsManager::MainThreadCleanup()
{
    m_InterpolatedBodies.clear();
    for (List<Rigidbody>& list : m_SortedBodies)
        list.clear();
    if (gPhysicsScene != nullptr && gPhysicsScene->getSimulationEventCallback() == this)
        gPhysicsScene->setSimulationEventCallback(nullptr);
    Super::MainThreadCleanup();
}

// ---- Settings ----

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (!IsFiniteVector(gravity))
    {
        ErrorString("Physics.gravity must be finite; the current gravity is kept");
        return;
    }
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    if (gClothingScene != nullptr)
        gClothingScene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
    if (gPhysicsScene == nullptr)
        return;
    gPhysicsScene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
    WakeUpScene();
}

void PhysicsManager::WakeUpScene()
{
    for (List<Rigidbody>& list : m_SortedBodies)
        for (ListNode<Rigidbody>* node = list.begin(); node != list.end(); node = node->GetNext())
            if (PxRigidDynamic* actor = node->GetData()->GetActor())
                actor->wakeUp();
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (gPhysicsSDK == nullptr || threshold == m_BounceThreshold)
        return;
    if (!std::isfinite(threshold))
    {
        ErrorString("Physics.bounceThreshold must be finite; the current value is kept");
        return;
    }
    m_BounceThreshold = threshold;
    gPhysicsScene->setBounceThresholdVelocity(threshold);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (gPhysicsSDK == nullptr)
        return;
    if (!(offset > 0.0f) || !std::isfinite(offset))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    if (gPhysicsSDK != nullptr)
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (gPhysicsSDK != nullptr)
        m_SolverIterationCount = std::clamp(count, 1, 100);
}

// ---- Kit events ----
// Reports and their messages to scripts are recorded here and delivered after the write-back.

void PhysicsManager::onWake(PxActor**, PxU32) {}
void PhysicsManager::onSleep(PxActor**, PxU32) {}

// ---- Accessors ----

PhysicsManager& GetPhysicsManager()
{
    return static_cast<PhysicsManager&>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return dynamic_object_cast<PhysicsManager>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

PxPhysics* GetDynamicsSDK()
{
    return gPhysicsSDK;
}

PxScene* GetDynamicsScene()
{
    return gPhysicsScene;
}

PxScene* GetClothingSceneIfExists()
{
    return gClothingScene;
}

PxScene* PhysicsManager::GetClothingScene()
{
    if (gPhysicsSDK == nullptr)
        return nullptr;
    if (gClothingScene == nullptr)
    {
        const PxTolerancesScale& scale = gPhysicsSDK->getTolerancesScale();
        PxSceneDesc desc(scale);
        desc.gravity = PxVec3(0.0f, 0.0f, 0.0f);
        desc.filterShader = &PxDefaultSimulationFilterShader;
        desc.meshContactMargin = 0.01f * scale.length;
        desc.contactCorrelationDistance = 0.025f * scale.length;
        desc.bounceThresholdVelocity = 0.2f * scale.speed;
        desc.frictionOffsetThreshold = 0.04f * scale.length;
        desc.flags = 0;
        desc.cpuDispatcher = &gCpuDispatcher;
        gClothingScene = gPhysicsSDK->createScene(desc);
        if (gClothingScene == nullptr)
            return nullptr;
    }
    gClothingScene->setGravity(PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    return gClothingScene;
}

PxCooking* GetCooking()
{
    return gCooking;
}

PxMaterial* GetDefaultPxMaterial()
{
    PxMaterial* material = nullptr;
    if (gPhysicsSDK == nullptr || gPhysicsSDK->getMaterials(&material, 1, 0) != 1)
        return nullptr;
    return material;
}

PxMaterial* GetHoleMaterial()
{
    return s_HoleMaterial;
}

PxMaterial* GetWheelMaterial()
{
    return s_WheelMaterial;
}

void RegisterClass_PhysicsManager()
{
    RegisterInitializeClassCallback(PhysicsManager::kClassID, &PhysicsManager::RegisterClass,
                                    &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
}

// ---- Stored form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    Vector3f gravity = m_Gravity;
    transfer.Transfer(gravity, "m_Gravity", kSimpleEditorMask);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSimpleEditorMask);
    float bounceThreshold = m_BounceThreshold;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold", kSimpleEditorMask);
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
    if (!TransferFunction::IsReading())
        return;
    // Stored values go through the setters' rules: what is refused keeps the current value.
    if (IsFiniteVector(gravity))
        m_Gravity = gravity;
    else
        ErrorString("The stored gravity is not finite; the current gravity is kept");
    if (std::isfinite(bounceThreshold))
        m_BounceThreshold = bounceThreshold;
    else
        ErrorString("The stored bounce threshold is not finite; the current value is kept");
    if (gPhysicsSDK != nullptr)
        m_SleepThreshold = sleepThreshold;
    SetDefaultContactOffset(contactOffset);
    SetSolverIterationCount(iterations);
    FitLayerMatrix(m_LayerCollisionMatrix);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
