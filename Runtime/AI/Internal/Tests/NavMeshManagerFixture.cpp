/*
 * Builds and takes down the engine state that the navigation tests run on, and supplies the clock,
 * link ends, links and data assets they use. SetUp registers the module, starts the object model
 * with its classes and puts reset areas in their slot; TearDown undoes this in an order that lets
 * components leave the manager first. The helpers create objects in that running model, so they
 * can be called only between the two.
 */
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"

#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"

#include <string>
#include <vector>

namespace NavMeshManagerTesting
{
namespace
{
// Class registration goes through the module manager, so a module has to be registered there
// before the object model calls this.
void RegisterNavMeshTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}
} // namespace

NavMeshParams DefaultParams()
{
    NavMeshParams params;
    params.tileSize = 16.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.25f;
    return params;
}

void StartClock(int framesPerSecond)
{
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    time->ResetTime(true);
    time->SetCaptureFramerate(framesPerSecond);
    // The clock goes into the context slot, where the manager's frame looks it up; a test stops
    // time by setting the slot to null. At the default rate a frame lasts 1 / 50 = 0.02 s.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Update();
    time->Update();
}

Transform& MakePoint(const char* name, const Vector3f& at)
{
    Transform& transform = ObjectModelTesting::MakeGameObject(name).GetComponentTransform();
    transform.SetPosition(at);
    return transform;
}

OffMeshLink& MakeLink(const char* name, const Vector3f& start, const Vector3f& end)
{
    auto& link = ObjectModelTesting::Get<OffMeshLink>(ObjectModelTesting::MakeGameObject(name, "OffMeshLink"));
    link.SetStartTransform(&MakePoint((std::string(name) + " start").c_str(), start));
    link.SetEndTransform(&MakePoint((std::string(name) + " end").c_str(), end));
    // Comes after both ends are set, because the connection is built from their positions.
    link.UpdatePositions();
    return link;
}

void NavMeshManagerTest::SetUp()
{
    ObjectModelTesting::Journal().clear();
    ModuleManager::ResetForTests();
    // Has to follow the reset, which would drop the registration, and precede the object model,
    // whose start registers the classes and then initializes the modules.
    RegisterModule_AI();
    InitializeObjectModel(&RegisterNavMeshTestClasses, [] { ModuleManager::Get().m_InitializeModule.Invoke(); });
    m_Areas =
        static_cast<NavMeshAreas*>(Object::Produce(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Areas->Reset();
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, m_Areas);
}

void NavMeshManagerTest::TearDown()
{
    // Game objects go the engine's way first, so their components leave the manager; the
    // object model's stop deletes what is left without that protocol.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Orvane::GameObject::kClassID, objects, false);
    // Instance IDs are kept instead of pointers: destroying one object may take others with it,
    // and an ID that no longer resolves is then simply passed over. Children are not listed, since
    // they go with their root.
    std::vector<int> roots;
    for (Object* object : objects)
    {
        const Transform* transform = static_cast<Orvane::GameObject*>(object)->QueryComponentTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            roots.push_back(object->GetInstanceID());
    }
    for (int id : roots)
    {
        if (Object* root = Object::IDToPointer(id))
            DestroyObjectHighLevel(root, true);
    }
    // The slots are emptied before the object model deletes what they point to, so no slot is left
    // with a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, nullptr);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
    ObjectModelTesting::StopObjectModel();
    ModuleManager::Get().m_CleanupModule.Invoke();
    ModuleManager::ResetForTests();
}

// The data is produced but not loaded. It belongs to the object model, so a test need not delete
// it, though it may destroy it early. Tiles keep the order of the descriptions, which tests use to
// index them.
NavMeshData& NavMeshManagerTest::MakeData(const char* name, const std::vector<navmeshtiles::TileDescription>& tiles,
                                          const NavMeshParams& params)
{
    auto* data =
        static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    data->SetName(name);
    data->SetNavMeshParams(params);
    for (const navmeshtiles::TileDescription& description : tiles)
    {
        NavMeshTileData tile;
        tile.m_MeshData = navmeshtiles::BuildTileBlob(description);
        data->GetNavMeshTiles().push_back(std::move(tile));
    }
    return *data;
}
} // namespace NavMeshManagerTesting
