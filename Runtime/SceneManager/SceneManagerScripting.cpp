/*
 * Translates script calls, which name scenes by integer handle, into calls on the scene manager.
 * Each function resolves its handles first, raises a script exception for bad arguments and only
 * then changes anything. The lines after a raise use the checked pointers directly, so they rely
 * on the raise not returning. Refusals by the manager itself come back as false instead.
 */
#include "Runtime/SceneManager/SceneManagerScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace SceneManagerScripting
{
int GetSceneCount()
{
    return static_cast<int>(GetSceneManager().GetSceneCount());
}

int GetSceneCountInBuildSettings()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? static_cast<int>(settings->GetScenes().size()) : 0;
}

int GetActiveSceneHandle()
{
    const OrvaneScene* scene = GetSceneManager().GetActiveScene();
    // 0 stands for no scene here, as in the lookups by path and name.
    return scene != nullptr ? scene->GetHandle() : 0;
}

bool SetActiveScene(int handle)
{
    OrvaneScene* scene = GetSceneManager().GetScene(handle);
    if (scene == nullptr)
        Scripting::RaiseArgumentException("SceneManager.SetActiveScene failed; invalid scene");
    // Only scenes that are not loaded raise. One that is still loading passes this check, and the
    // manager then answers false, as it does for the scene that is already active.
    if (scene->GetLoadingState() == OrvaneScene::kNotLoaded)
        Scripting::RaiseArgumentException(
            "SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot be set active",
            scene->GetName().c_str());
    return GetSceneManager().SetActiveScene(*scene);
}

int GetSceneHandleByPath(const std::string& path)
{
    const OrvaneScene* scene = GetSceneManager().FindSceneByPath(path);
    return scene != nullptr ? scene->GetHandle() : 0;
}

int GetSceneHandleByName(const std::string& name)
{
    const OrvaneScene* scene = GetSceneManager().FindSceneByName(name);
    return scene != nullptr ? scene->GetHandle() : 0;
}

int GetSceneHandleAt(int index)
{
    RuntimeSceneManager& manager = GetSceneManager();
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= manager.GetSceneCount())
        Scripting::RaiseOutOfRangeException("Scene index \"%d\" is out of range.", index);
    return manager.GetSceneAt(static_cast<size_t>(index))->GetHandle();
}

PreloadManagerOperation* LoadSceneAsyncNameIndex(const std::string& name, int buildIndex, bool additive,
                                                 bool mustCompleteNextFrame)
{
    SceneBuildInfo info;
    // Resolving first means that a failed lookup returns before any scene is added to the
    // manager's list.
    if (!GetSceneBuildInfo(name, buildIndex, info))
        return nullptr;
    OrvaneScene* scene = nullptr;
    PreloadManagerOperation* operation = GetSceneManager().LoadSceneAsync(
        info.scenePath, info.levelPath, info.sharedAssetsPath, OrvaneGUID(), info.buildIndex,
        additive ? RuntimeSceneManager::kAdditive : RuntimeSceneManager::kSingle, mustCompleteNextFrame, scene);
    // The constructor named the scene after the last path component. The requested name replaces
    // it, so loading "Levels/Intro" can later be found or unloaded by that same string. A load by
    // index keeps the name derived from the path.
    if (buildIndex == -1)
        scene->SetName(name);
    return operation;
}

int CreateScene(const char* name)
{
    if (name == nullptr)
        Scripting::RaiseArgumentNullException("The input scene name cannot be null");
    if (name[0] == '\0')
        Scripting::RaiseArgumentException("The input scene name cannot be empty");
    // The lookup ignores case and covers scenes still loading, so "intro" is refused while "Intro"
    // is listed.
    if (GetSceneManager().FindSceneByName(name) != nullptr)
        Scripting::RaiseArgumentException("Scene with name \"%s\" already exists", name);
    OrvaneScene* scene = GetSceneManager().CreateScene();
    // The manager creates the scene with an empty name, so it cannot be found by this name until
    // now.
    scene->SetName(name);
    return scene->GetHandle();
}

bool UnloadScene(const std::string& name, int buildIndex)
{
    RuntimeSceneManager& manager = GetSceneManager();
    OrvaneScene* scene = buildIndex == -1 ? manager.FindSceneByName(name) : manager.FindSceneByBuildIndex(buildIndex);
    // False covers an unknown scene, one still loading and the last loaded one. On success the
    // scene object is deleted, and its handle no longer resolves.
    return scene != nullptr && manager.UnloadAndRemoveScene(*scene);
}

void MergeScenes(int sourceHandle, int destinationHandle)
{
    RuntimeSceneManager& manager = GetSceneManager();
    OrvaneScene* destination = manager.GetScene(destinationHandle);
    if (destination == nullptr)
        Scripting::RaiseArgumentException("DestinationScene is invalid");
    if (destination->GetLoadingState() == OrvaneScene::kNotLoaded)
        Scripting::RaiseArgumentException("Destination scene is not loaded");
    OrvaneScene* source = manager.GetScene(sourceHandle);
    if (source == nullptr)
        Scripting::RaiseArgumentException("Source scene is invalid");
    if (source->GetLoadingState() == OrvaneScene::kNotLoaded)
        Scripting::RaiseArgumentException("Source scene is not loaded");
    // Merging ends by unloading and removing the source, so a scene merged into itself would be
    // lost. Equal handles are therefore accepted and do nothing.
    if (source == destination)
        return;
    manager.MergeScenes(*source, *destination);
}

void MoveGameObjectToScene(Orvane::GameObject& gameObject, int sceneHandle)
{
    OrvaneScene* scene = GetSceneManager().GetScene(sceneHandle);
    if (scene == nullptr)
        Scripting::RaiseArgumentException("Destination scene is not valid");
    if (scene->GetLoadingState() == OrvaneScene::kNotLoaded)
        Scripting::RaiseArgumentException("Destination scene is not loaded");
    Transform* transform = gameObject.QueryComponentTransform();
    // Only roots are linked into a scene's list; a child belongs to its scene through its parent
    // and cannot be moved alone.
    if (transform == nullptr || transform->GetParent() != nullptr)
        Scripting::RaiseArgumentException("Gameobject is not a root in a scene");
    // The transform must be unlinked first, because AddRootToScene ignores one that is still in a
    // list and the move would silently do nothing.
    OrvaneScene::RemoveRootFromScene(*transform, true);
    OrvaneScene::AddRootToScene(*scene, *transform);
}
} // namespace SceneManagerScripting
