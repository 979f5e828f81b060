/*
 * Ties the navigation manager's life to this class and the loading of navigation data to the
 * scenes. Initializing the class creates the manager and registers three engine hooks; cleaning up
 * removes the hooks and then destroys the manager. The load hook picks the settings object that
 * speaks for the scene and passes its data to the manager under the scene's number, by which the
 * unload hook later releases it. Each hook fetches the manager anew and does nothing when there is
 * none.
 */
#include "Runtime/AI/Internal/NavMeshSettings.h"

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// The modes that add a loaded scene to those already open bring their own settings.
bool IsAdditiveLoad(int loadingMode)
{
    return loadingMode == 1 || loadingMode == 5;
}

// Goes through the queues in order and takes the first settings object that resolves; an entry
// whose ID gives no such object is passed over. Null means the scene brings no settings, and
// NavMeshLoadScene then loads nothing.
NavMeshSettings* FirstSettingsIn(const AwakeFromLoadQueue& queue)
{
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
    {
        for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(q))
        {
            if (item.classID != NavMeshSettings::kClassID)
                continue;
            if (auto* settings = dynamic_object_cast<NavMeshSettings>(Object::IDToPointer(item.instanceID)))
                return settings;
        }
    }
    return nullptr;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(NavMeshSettings, false)

void RegisterClass_NavMeshSettings()
{
    RegisterInitializeClassCallback(NavMeshSettings::kClassID, &NavMeshSettings::RegisterClass,
                                    &NavMeshSettings::InitializeClass, nullptr, &NavMeshSettings::CleanupClass);
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    return dynamic_object_cast<NavMeshSettings>(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didUnloadScene.Register(&NavMeshUnloadScene);
    // Before the scene's objects wake: its agents join the crowd as they wake, on the mesh their
    // scene brings, instead of each warning that there is none and joining once it loads.
    callbacks.beforeSceneAwakeFromLoad.Register(&NavMeshLoadScene);
    callbacks.garbageCollectSharedAssets.Register(&NavMeshGarbageCollect);
}

// Takes the steps of InitializeClass back in reverse: the hooks go first, since they work on the
// manager destroyed last.
void NavMeshSettings::CleanupClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didUnloadScene.Unregister(&NavMeshUnloadScene);
    callbacks.beforeSceneAwakeFromLoad.Unregister(&NavMeshLoadScene);
    callbacks.garbageCollectSharedAssets.Unregister(&NavMeshGarbageCollect);
    CleanupNavMeshManager();
}

NavMeshData* NavMeshSettings::GetNavMeshData() const
{
    return m_NavMeshData;
}

bool NavMeshSettings::ShouldWriteForBuild() const
{
    return GetNavMeshData() != nullptr;
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_NavMeshData);
}

// In an additive load the context's settings are not the new scene's own, so those are looked up
// among the objects waiting to wake.
void NavMeshLoadScene(int scene, AwakeFromLoadQueue& queue, int loadingMode)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // Other modes use the context's settings; without them there is nothing to load.
    NavMeshSettings* settings = IsAdditiveLoad(loadingMode) ? FirstSettingsIn(queue) : GetNavMeshSettingsPtr();
    if (manager == nullptr || settings == nullptr)
        return;
    manager->LoadNavMeshData(scene, settings->GetNavMeshData());
}

void NavMeshUnloadScene(int scene)
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnloadNavMeshData(scene);
}

// The mesh's tiles read their bytes from the loaded data, so collecting a data while its layer
// exists would pull the memory from under the mesh. Marking it as a root keeps it even when no
// object refers to it any more.
void NavMeshGarbageCollect(GarbageCollectorThreadState& state)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    // The index is a position in layer order, not a layer key: with layers 1 and 3 loaded it runs
    // over 0 and 1.
    for (int i = 0, n = manager->GetLayerCount(); i < n; ++i)
        MarkInstanceIDAsRoot(manager->GetNavMeshDataInstanceID(i), state);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
