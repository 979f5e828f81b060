#include "Runtime/Misc/SceneUnloading.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/PreloadManager/PreloadManagerTiming.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

void CollectSceneGameObjects(dynamic_array<int>& out)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassGameObject, gameObjects, false);
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent() && (object->GetHideFlags() & 4) == 0)
            out.push_back(object->GetInstanceID());
    }
}

void UnloadGameScene()
{
    const uint64_t start = GetPreloadManagerTiming().clockNanoseconds();
    dynamic_array<int> sceneObjects(kMemTempAlloc);
    CollectSceneGameObjects(sceneObjects);
    for (int id : sceneObjects)
    {
        Orvane::GameObject* gameObject = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->QueryComponentTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject, false);
    }
    for (int id : sceneObjects)
        DestroyObjectHighLevel(Object::IDToPointer(id), false);
    GetSceneManager().UnloadAllScenesWithoutDestroyingGameObjects();
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    const float elapsedMs = static_cast<float>(GetPreloadManagerTiming().clockNanoseconds() - start) * 1e-9f * 1000.0f;
    printf_console("UnloadTime: %f ms\n", static_cast<double>(elapsedMs));
}

void CleanupAfterLoad()
{
    GlobalCallbacks::Get().cleanupAfterLoad.Invoke();
    if (gPlayerLoopCoreSteps.garbageCollectRenderBuffers != nullptr)
        gPlayerLoopCoreSteps.garbageCollectRenderBuffers(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearRepeatingLogMessageState();
    if (scripting_domain_get() != nullptr)
        scripting_gc_collect(scripting_gc_maxgeneration());
    if (gPlayerLoopCoreSteps.updateAllRenderers != nullptr)
        gPlayerLoopCoreSteps.updateAllRenderers();
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(16);
    if (gPlayerLoopCoreSteps.applyQualitySettings != nullptr)
        gPlayerLoopCoreSteps.applyQualitySettings();
}
