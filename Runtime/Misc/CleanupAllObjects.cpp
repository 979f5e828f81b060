#include "Runtime/Misc/CleanupAllObjects.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Hide flag 4 marks objects kept alive across scene loads without being persistent.
constexpr int kCleanupKeptAliveHideFlag = 4;

// Instance IDs taken before the pass: a visit may destroy other objects, so each is looked up
// again and skipped when it no longer resolves.
template<class Visit>
void CleanupForEachLiveObject(ClassIDType classID, Visit visit)
{
    dynamic_array<int> ids;
    Object::FindInstanceIDsOfType(classID, ids, true);
    for (int id : ids)
    {
        if (Object* object = Object::IDToPointer(id))
            visit(*object);
    }
}

void CleanupDestroySceneGameObjects(bool includeKeptAlive)
{
    CleanupForEachLiveObject(kClassGameObject,
                             [includeKeptAlive](Object& gameObject)
                             {
                                 if (gameObject.IsPersistent())
                                     return;
                                 if (!includeKeptAlive && (gameObject.GetHideFlags() & kCleanupKeptAliveHideFlag) != 0)
                                     return;
                                 DestroyObjectHighLevel(&gameObject, false);
                             });
}

void CleanupDeleteObjects(bool keepKeptAlive, bool keepManagers)
{
    CleanupForEachLiveObject(kClassObject,
                             [keepKeptAlive, keepManagers](Object& object)
                             {
                                 if (keepKeptAlive && (object.GetHideFlags() & kCleanupKeptAliveHideFlag) != 0)
                                     return;
                                 if (keepManagers && object.IsDerivedFrom(kClassGameManager))
                                     return;
                                 delete_object_internal(&object);
                             });
}
} // namespace

void CleanupAllObjects()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.shutdownBeforeCleanupAllObjects.Invoke();

    CleanupDestroySceneGameObjects(false);
    CleanupDestroySceneGameObjects(true);

    LockObjectCreation();
    // Caches that point into fonts, materials and render textures go before those objects do.
    TextRenderingPrivate::TextMeshGenerator::Flush();
    if (IsRenderBufferManagerCreated())
        CleanupRenderBufferManager();
    DidClearAllTempRenderTextures();

    CleanupDeleteObjects(true, true);
    callbacks.shutdownAfterFirstDeletionPass.Invoke();
    CleanupDeleteObjects(false, true);

    // The player settings in slot 0 outlive the other managers: they are deleted with the rest.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        if (IPersistentManager* persistent = GetPersistentManagerPtr())
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        delete_object_internal(manager);
        SetManagerPtrInContext(slot, nullptr);
    }

    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    CleanupDeleteObjects(false, false);
    FinishAllCaptureScreenshot();
    UnlockObjectCreation();
}
