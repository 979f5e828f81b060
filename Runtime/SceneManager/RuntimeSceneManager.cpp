/*
 * Owns the loaded and loading scenes, decides which one is active and turns load requests into
 * queued operations. A load adds a scene in the loading state, and EndIntegrateMainThread later
 * marks it loaded and activates it if no scene is active. Unloading works in two stages:
 * UnloadScene destroys the contents, then RemoveScene deletes the scene object. The list owns its
 * scenes, while the active pointer and the integration stack only borrow them, so removal has to
 * clear both. The end of the code resolves names and build indices into file paths.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

RuntimeSceneManager::RuntimeSceneManager()
{
    // Settings managers are referenced by ID from the scenes, so this callback reports them as
    // roots to the shared-asset collection.
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(&MarkLevelGameManagerDependencies);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // Unregistering comes first so that no collection can walk the scene list while it is being
    // deleted.
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(&MarkLevelGameManagerDependencies);
    ResetForTests();
}

void RuntimeSceneManager::ResetForTests()
{
    for (OrvaneScene* scene : m_Scenes)
    {
        // The list is emptied before its scene is deleted; the objects themselves are not
        // destroyed here.
        scene->ClearRoots();
        delete scene;
    }
    m_Scenes.clear();
    m_ActiveScene = nullptr;
    m_IntegrationStack.clear();
    m_DontDestroyOnLoad.clear();
}

// ---- Loading ----

OrvaneScene* RuntimeSceneManager::LoadScene(const std::string& path, const std::string& levelPath,
                                            const std::string& sharedAssetsPath, const OrvaneGUID& guid, int buildIndex,
                                            LoadingMode mode)
{
    // LoadSceneAsync sets this pointer before it returns, so it is valid during the wait. The
    // scene belongs to m_Scenes, and only the operation's reference has to be released.
    OrvaneScene* scene = nullptr;
    PreloadManagerOperation* operation =
        LoadSceneAsync(path, levelPath, sharedAssetsPath, guid, buildIndex, mode, true, scene);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    return scene;
}

PreloadManagerOperation* RuntimeSceneManager::LoadSceneAsync(const std::string& path, const std::string& levelPath,
                                                             const std::string& sharedAssetsPath,
                                                             const OrvaneGUID& guid, int buildIndex, LoadingMode mode,
                                                             bool mustCompleteNextFrame, OrvaneScene*& outScene)
{
    OrvaneScene* scene = new OrvaneScene(AllocateNextLowestInstanceID(), path, sharedAssetsPath, guid, buildIndex);
    // The scene joins the list before its load has run, so lookups can already return it in the
    // loading state.
    m_Scenes.push_back(scene);
    outScene = scene;
    return LoadSceneAsyncInto(*scene, levelPath, mode, mustCompleteNextFrame);
}

PreloadManagerOperation* RuntimeSceneManager::LoadSceneAsyncInto(OrvaneScene& scene, const std::string& levelPath,
                                                                 LoadingMode mode, bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation = new LoadSceneOperation(scene, levelPath, mode, mustCompleteNextFrame);
    // The state is set before queueing, so the scene already counts as loading when the operation
    // enters the queue. UnloadScene refuses scenes in this state, which keeps the operation's
    // scene from being unloaded under it.
    scene.SetLoadingState(OrvaneScene::kLoading);
    GetPreloadManager().AddToQueue(operation);
    // A single-mode load also creates an unused-asset clean-up after the load has been queued.
    // Nothing here waits for it, so its reference is dropped at once.
    if (mode == kSingle)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    return operation;
}

OrvaneScene* RuntimeSceneManager::CreateScene()
{
    OrvaneScene* scene = new OrvaneScene(AllocateNextLowestInstanceID(), "", "", OrvaneGUID(), -1);
    m_Scenes.push_back(scene);
    // The settings managers must exist before the scene is activated, because activation copies
    // them into the manager context. The new scene is loaded but not active; the caller decides
    // that.
    scene->CreateLevelGameManagers();
    scene->SetLoadingState(OrvaneScene::kLoaded);
    return scene;
}

void RuntimeSceneManager::PrepareNewBootstrapScene()
{
    SetActiveScene(*CreateScene());
}

// ---- Unloading ----

bool RuntimeSceneManager::UnloadScene(OrvaneScene& scene)
{
    // ContainsScene compares addresses only. A scene that is not loaded counts as success, so
    // UnloadAndRemoveScene can still delete it, whereas a loading scene is refused.
    if (!ContainsScene(&scene))
        return false;
    if (scene.GetLoadingState() == OrvaneScene::kNotLoaded)
        return true;
    if (scene.GetLoadingState() == OrvaneScene::kLoading)
        return false;
    // The scene itself is loaded at this point and is part of the count, so 1 means that no other
    // loaded scene could take over.
    const size_t loaded = static_cast<size_t>(
        std::count_if(m_Scenes.begin(), m_Scenes.end(), [](const OrvaneScene* s) { return s->IsLoaded(); }));
    if (loaded == 1)
    {
        WarningString(Format("Unloading the last scene %s(build index: %d), is not supported. Please use "
                             "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                             scene.GetName().c_str(), scene.GetBuildIndex())
                          .c_str());
        return false;
    }
    // The active role passes to the first other loaded scene in list order before anything is
    // destroyed. The context then points at the new scene's managers, and activeSceneChanged
    // listeners receive a previous scene that still exists. The count above guarantees a
    // candidate.
    if (m_ActiveScene == &scene)
    {
        for (OrvaneScene* other : m_Scenes)
        {
            if (other != &scene && other->IsLoaded())
            {
                SetActiveScene(*other);
                break;
            }
        }
    }
    scene.UnloadSceneObjects();
    // Listeners run after the root objects are gone but while the scene is still listed under its
    // handle and its settings managers exist.
    GlobalCallbacks::Get().didUnloadScene.Invoke(scene.GetHandle());
    scene.UnloadLevelGameManagers();
    scene.SetLoadingState(OrvaneScene::kNotLoaded);
    return true;
}

bool RuntimeSceneManager::RemoveScene(OrvaneScene& scene)
{
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    if (it == m_Scenes.end())
        return false;
    m_Scenes.erase(it);
    if (m_ActiveScene == &scene)
        m_ActiveScene = nullptr;
    // The integration stack holds plain pointers, so each entry for this scene has to go before
    // the delete.
    m_IntegrationStack.erase(std::remove(m_IntegrationStack.begin(), m_IntegrationStack.end(), &scene),
                             m_IntegrationStack.end());
    // The caller's reference is dead from here on.
    delete &scene;
    return true;
}

bool RuntimeSceneManager::UnloadAndRemoveScene(OrvaneScene& scene)
{
    // The short circuit keeps a scene whose unload was refused, so false can mean that the scene
    // is still listed and intact.
    return UnloadScene(scene) && RemoveScene(scene);
}

void RuntimeSceneManager::UnloadAllScenesWithoutDestroyingGameObjects()
{
    // The callbacks run in a pass of their own, before any scene is deleted, so a listener can
    // still look up the scenes by handle.
    for (OrvaneScene* scene : m_Scenes)
    {
        if (scene->IsLoaded())
            GlobalCallbacks::Get().didUnloadScene.Invoke(scene->GetHandle());
    }
    std::vector<OrvaneScene*> kept;
    for (OrvaneScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == OrvaneScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->IsLoaded())
        {
            scene->UnloadLevelGameManagers();
            // Emptying the list without destroying its roots lets the objects outlive the scene.
            scene->ClearRoots();
        }
        delete scene;
    }
    // Only scenes still loading remain. With the active pointer cleared, the next one to finish
    // integration becomes active.
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::MergeScenes(OrvaneScene& source, OrvaneScene& destination)
{
    // The recorded scene is changed while the roots can still be walked through the source,
    // because the splice empties that list.
    for (ListNode<Transform>* node = source.GetRoots().begin(); node != source.GetRoots().end(); node = node->GetNext())
        node->GetData()->SetRootScene(&destination);
    destination.GetRoots().splice_back(source.GetRoots());
    // The source has no roots left, so its unload destroys no moved objects, only its settings
    // managers.
    UnloadAndRemoveScene(source);
}

// ---- Active scene ----

bool RuntimeSceneManager::SetActiveScene(OrvaneScene& scene)
{
    // Activating the current scene again returns false, so listeners are not told of a change that
    // did not happen.
    if (!scene.IsLoaded() || m_ActiveScene == &scene)
        return false;
    OrvaneScene* previous = m_ActiveScene;
    // The pointer and the manager context are updated before the callback, so listeners already
    // see the new scene. The previous scene may be null.
    m_ActiveScene = &scene;
    scene.RegisterLevelGameManagersWithManagerContext();
    GlobalCallbacks::Get().activeSceneChanged.Invoke(previous, &scene);
    return true;
}

OrvaneScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    // During the first load no scene is active yet, so the one being integrated stands in for it.
    return GetIntegratingScene();
}

void RuntimeSceneManager::EndIntegrateMainThread()
{
    if (m_IntegrationStack.empty())
        return;
    OrvaneScene* scene = m_IntegrationStack.back();
    m_IntegrationStack.pop_back();
    // The state must change first, since SetActiveScene refuses a scene that is not loaded.
    scene->SetLoadingState(OrvaneScene::kLoaded);
    if (m_ActiveScene == nullptr)
        SetActiveScene(*scene);
}

// ---- Lookup ----

bool RuntimeSceneManager::ContainsScene(const OrvaneScene* scene) const
{
    return std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end();
}

OrvaneScene* RuntimeSceneManager::GetScene(int handle)
{
    for (OrvaneScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

OrvaneScene* RuntimeSceneManager::FindSceneByPath(const std::string& path) const
{
    for (OrvaneScene* scene : m_Scenes)
    {
        if (scene->GetPath() == path)
            return scene;
    }
    return nullptr;
}

OrvaneScene* RuntimeSceneManager::FindSceneByName(const std::string& name) const
{
    const std::string key = GetLastPathNameComponent(name);
    // A name without a directory part is compared with last components only: "intro" finds a scene
    // named "Levels/Intro". A name with a directory part must match the whole scene name, so
    // "Levels/Intro" does not find "Intro". Case is ignored both ways.
    const bool keyOnly = key == name;
    for (OrvaneScene* scene : m_Scenes)
    {
        const std::string candidate = keyOnly ? GetLastPathNameComponent(scene->GetName()) : scene->GetName();
        if (StrICmp(candidate, keyOnly ? key : name) == 0)
            return scene;
    }
    return nullptr;
}

OrvaneScene* RuntimeSceneManager::FindSceneByBuildIndex(int buildIndex) const
{
    for (OrvaneScene* scene : m_Scenes)
    {
        // Several scenes can share a build index; the first in list order is returned.
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    }
    return nullptr;
}

// ---- Objects that survive single-mode loads ----

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    Orvane::GameObject* gameObject = dynamic_object_cast<Orvane::GameObject>(&object);
    if (gameObject == nullptr)
    {
        // A component stands for the game object it sits on.
        if (auto* component = dynamic_object_cast<Orvane::Component>(&object))
            gameObject = component->GetGameObjectPtr();
    }
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    if (gameObject == nullptr || (transform != nullptr && transform->GetParent() != nullptr))
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    // The instance ID is stored instead of a pointer, so CollectDontDestroyOnLoadObjects can
    // detect objects that have since been destroyed.
    m_DontDestroyOnLoad.push_back(gameObject->GetInstanceID());
    // Off the root list, the object is out of reach of UnloadSceneObjects, which destroys only
    // linked roots.
    if (transform != nullptr)
        OrvaneScene::RemoveRootFromScene(*transform, true);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int>& out)
{
    out.clear();
    for (size_t i = 0; i < m_DontDestroyOnLoad.size();)
    {
        Object* object = InstanceIDToObject(m_DontDestroyOnLoad[i]);
        if (object == nullptr)
        {
            // A dead entry is overwritten by the last one and the index stays put, so the moved
            // entry is checked next. For IDs 10, 20, 30 with 20 dead, the list becomes 10, 30 and
            // index 1 is examined again. The order of the list is not kept.
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        // Adds the object itself too; an object already collected is not followed again.
        CollectPPtrs(*object, out);
        ++i;
    }
}

namespace
{
RuntimeSceneManager* gSceneManager = nullptr;
RegisterRuntimeInitializeAndCleanup s_SceneManagerCallbacks(&StaticInitializeRuntimeSceneManager,
                                                            &StaticDestroyRuntimeSceneManager, 0);
} // namespace

void StaticInitializeRuntimeSceneManager(void*)
{
    // A manager already made by GetSceneManager on first use is kept, along with its scenes.
    if (gSceneManager == nullptr)
        gSceneManager = new RuntimeSceneManager();
}

void StaticDestroyRuntimeSceneManager(void*)
{
    delete gSceneManager;
    gSceneManager = nullptr;
}

RuntimeSceneManager& GetSceneManager()
{
    // Code that runs without the run-time (tools, most tests) gets the manager on first use.
    if (gSceneManager == nullptr)
        StaticInitializeRuntimeSceneManager();
    return *gSceneManager;
}

void MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state)
{
    RuntimeSceneManager& manager = GetSceneManager();
    // Inactive and loading scenes are included, since their settings managers are not in the
    // context but must survive too.
    for (size_t i = 0; i < manager.GetSceneCount(); ++i)
        manager.GetSceneAt(i)->MarkLevelGameManagerDependencies(state);
}

// ---- Build information ----

bool GetHasLateBoundSceneFromAssetBundle(const std::string& name)
{
    const std::string path = GetAssetBundleManager().GetAssetBundleScenePath(name);
    PersistentManager* manager = GetPersistentManagerIfExists();
    // Knowing the bundle path is not enough: its serialized file must also be in memory or cached.
    return !path.empty() && manager != nullptr && manager->HasMemoryOrCachedSerializedFile(path);
}

bool GetSceneBuildInfo(const std::string& name, int buildIndex, SceneBuildInfo& info)
{
    // The reset keeps values from an earlier call out of the result and leaves both paths empty
    // for the check below.
    info = SceneBuildInfo();
    const BuildSettings* settings = GetBuildSettingsPtr();
    const int sceneCount = settings != nullptr ? static_cast<int>(settings->GetScenes().size()) : 0;
    if (buildIndex == -1)
    {
        // Loaded bundles are asked before the build list, so a bundle scene wins when both know
        // the name. Its build index stays -1.
        if (GetHasLateBoundSceneFromAssetBundle(name))
        {
            info.scenePath = GetAssetBundleManager().GetAssetBundleScenePath(name);
            info.levelPath = info.scenePath;
            info.sharedAssetsPath = info.scenePath + ".sharedAssets";
            return true;
        }
        info.buildIndex = settings != nullptr ? settings->GetSceneIndex(name) : -1;
        if (info.buildIndex >= 0 && info.buildIndex < sceneCount)
        {
            info.scenePath = settings->GetScenes()[static_cast<size_t>(info.buildIndex)];
            info.levelPath = settings->GetScenePathName(info.buildIndex);
        }
    }
    else
    {
        // The unsigned comparison rejects negative indices as well: -2 becomes a huge value.
        // Without build settings the count is 0, so each index is refused here and settings is not
        // dereferenced below.
        if (static_cast<unsigned>(buildIndex) >= static_cast<unsigned>(sceneCount))
            return false;
        info.buildIndex = buildIndex;
        info.scenePath = settings->GetScenes()[static_cast<size_t>(buildIndex)];
        info.levelPath = settings->GetScenePathName(buildIndex);
    }
    if (info.scenePath.empty() && info.levelPath.empty())
    {
        ErrorString(Format("Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or "
                           "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                           "File->Build Settings...",
                           name.c_str(), buildIndex)
                        .c_str());
        return false;
    }
    // Build scenes take the file by index, so index 3 gives "sharedassets3.assets".
    info.sharedAssetsPath = Format("sharedassets%d.assets", info.buildIndex);
    return true;
}
