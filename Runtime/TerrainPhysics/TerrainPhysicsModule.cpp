/*
 * Connects the terrain collider to the rest of the engine: it registers the class, installs the
 * module object behind the terrain physics interface and answers the calls made through it.
 * RegisterModule_TerrainPhysics hands the set-up and clean-up functions to the module manager.
 */
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

void TerrainPhysicsModule::AttachTerrainCollider(Orvane::GameObject& gameObject, TerrainData& terrainData)
{
    // If the component cannot be added, the object is left without a collider and no error is
    // raised here.
    if (auto* collider = dynamic_object_cast<TerrainCollider>(AddComponent(gameObject, "TerrainCollider")))
        collider->SetTerrainData(&terrainData);
}

bool TerrainPhysicsModule::GetTerrainColliderTexcoordFrame(const Collider& collider, Vector3f& position,
                                                           Vector3f& reciprocal)
{
    // On false, neither output is written.
    if (!collider.IsDerivedFrom(TerrainCollider::kClassID) || collider.GetGameObjectPtr() == nullptr)
        return false;
    const auto& terrain = static_cast<const TerrainCollider&>(collider);
    position = terrain.GetGameObject().GetComponentTransform().GetPosition();
    // The caller gets a texture coordinate as (hit - position) * reciprocal in x and z.
    reciprocal = terrain.GetInvSize();
    return true;
}

void SetupTerrainPhysicsModule()
{
    // Module set-up can run twice; the second run keeps the module the first one made.
    if (GetITerrainPhysics() == nullptr)
        SetITerrainPhysics(new TerrainPhysicsModule());
}

void CleanupTerrainPhysicsModule()
{
    // Deleting null does nothing, so a second clean-up is harmless; the null set below lets a
    // later set-up make a new module.
    delete GetITerrainPhysics();
    SetITerrainPhysics(nullptr);
}

namespace
{
void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext&)
{
    RegisterClass_TerrainCollider();
}
void RegisterModuleICalls_TerrainPhysics() {}
} // namespace

void RegisterModule_TerrainPhysics()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_TerrainPhysics, &RegisterModuleICalls_TerrainPhysics,
                                        &SetupTerrainPhysicsModule, &CleanupTerrainPhysicsModule);
}
