#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <set>

namespace
{
// The persistent manager's load lock for one scope.
class SceneLoadLockScope
{
public:
    explicit SceneLoadLockScope(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~SceneLoadLockScope() { m_Manager.Unlock(); }
    SceneLoadLockScope(const SceneLoadLockScope&) = delete;
    SceneLoadLockScope& operator=(const SceneLoadLockScope&) = delete;

private:
    PersistentManager& m_Manager;
};
} // namespace

LoadSceneOperation::LoadSceneOperation(OrvaneScene& scene, const std::string& levelPath,
                                       RuntimeSceneManager::LoadingMode mode, bool mustCompleteNextFrame)
    : m_Scene(&scene), m_LevelPath(levelPath), m_SharedAssetsPath(scene.GetSharedAssetsPath()),
      m_AwakeQueue(kMemSceneManager), m_LoadingMode(mode), m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    RuntimeSceneManager& manager = GetSceneManager();
    if (m_Scene != nullptr && manager.ContainsScene(m_Scene) && m_Scene->GetLoadingState() == OrvaneScene::kLoading)
        manager.RemoveScene(*m_Scene);
}

// ---- Loading thread ----

void LoadSceneOperation::Perform()
{
    if (SubstanceSystem* substance = GetSubstanceSystemPtr())
        substance->IncrementStartedLoads();
    PersistentManager& manager = GetPersistentManager();

    // The scene's preload list: the PreloadData at local ID 1 of its shared assets.
    dynamic_array<int> preloadList(kMemSceneManager);
    if (!m_SharedAssetsPath.empty())
    {
        const int preloadID = manager.GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, 1);
        LockObjectCreation();
        Object* object = Object::IDToPointer(preloadID);
        UnlockObjectCreation();
        if (object == nullptr)
            object = manager.ReadObjectThreaded(preloadID);
        if (PreloadData* preload = dynamic_object_cast<PreloadData>(object))
        {
            preload->GetInstanceIDArray(preloadList);
            std::vector<ConstantString> dependencies;
            for (const std::string& name : preload->GetDependencies())
                dependencies.emplace_back(name.c_str(), kMemSceneManager);
            GetAssetBundleManager().CollectPreloadDataDependencies(nullptr, dependencies, false, preloadList);
        }
    }

    std::string error = manager.GetLoadErrorMessageFromPath(m_LevelPath);
    if (error.empty() && !manager.IsStreamLoaded(m_LevelPath))
        error = Format("Unknown error occurred while loading '%s'.", m_LevelPath.c_str());
    if (!error.empty())
        ErrorString(error.c_str());

    // The level's objects, without the global managers it may hold.
    std::vector<int64_t> keptIDs;
    std::vector<size_t> awakePositions;
    {
        SceneLoadLockScope lock(manager);
        std::vector<int64_t> allIDs;
        std::vector<int> classIDs;
        manager.GetAllFileIDsAndClassIDsFromPath(m_LevelPath, allIDs, classIDs);
        for (size_t i = 0; i < allIDs.size(); ++i)
        {
            if (Object::IsDerivedFromClassID(classIDs[i], kClassGlobalGameManager))
                continue;
            if (!IsTimeslicableAsset(classIDs[i]))
                awakePositions.push_back(keptIDs.size());
            keptIDs.push_back(allIDs[i]);
        }
    }

    LoadProgress progress;
    progress.progress = GetProgressPointer();
    progress.scale = 0.9f;
    progress.totalItems = static_cast<float>(preloadList.size() + keptIDs.size());
    progress.callbacks.push_back({&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &m_TimeSliceQueue});

    manager.LoadObjectsThreaded(preloadList.data(), static_cast<int>(preloadList.size()), progress);
    preloadList.clear();
    if (!m_SharedAssetsPath.empty())
        manager.LoadFileCompletelyThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, progress);
    ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceQueue);

    {
        SceneLoadLockScope lock(manager);
        std::vector<int> instanceIDs(keptIDs.size(), 0);
        if (!keptIDs.empty())
            manager.LoadFileCompletelyThreaded(m_LevelPath, keptIDs.data(), instanceIDs.data(),
                                               static_cast<int>(keptIDs.size()), true, progress);
        std::vector<int> awakeIDs;
        awakeIDs.reserve(awakePositions.size());
        for (size_t position : awakePositions)
            awakeIDs.push_back(instanceIDs[position]);
        manager.ExtractAwakeFromLoadQueue(awakeIDs.data(), static_cast<int>(awakeIDs.size()), m_AwakeQueue);
        ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceQueue);
        UnloadStreams(true);
    }
    SetProgress(0.9f);
}

void LoadSceneOperation::UnloadStreams(bool)
{
    PersistentManager& manager = GetPersistentManager();
    for (const std::string* path : {&m_LevelPath, &m_SharedAssetsPath})
    {
        if (!path->empty() && !manager.HasMemoryOrCachedSerializedFile(*path))
            manager.UnloadStream(*path, true);
    }
}

void LoadSceneOperation::CleanupMemory()
{
    m_AwakeQueue.Clear();
    m_TimeSliceQueue.FreeBlocks();
}

// ---- Main thread ----

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    if (m_OneFrameDelayDone || GetStatus() != kPerformed)
        return true;
    // Activation waits one more step after everything is integrated.
    m_OneFrameDelayDone = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& manager = GetSceneManager();
    manager.BeginIntegrateMainThread(m_Scene);
    LoadOperation::IntegrateMainThread();
    switch (m_LoadingMode)
    {
    case RuntimeSceneManager::kSingle:
        PlayerLoadSceneFromThread();
        break;
    case RuntimeSceneManager::kAdditive:
        PostLoadSceneAdditive();
        break;
    case RuntimeSceneManager::kFirstScene:
        CompleteLoadFirstScene();
        break;
    }
    manager.EndIntegrateMainThread();
    m_Scene = nullptr;
    CleanupMemory();
    SetProgress(1.0f);
}

void LoadSceneOperation::CompleteAwakeSequence()
{
    m_Scene->ExtractLevelGameManagers(m_AwakeQueue);
    if (m_LoadingMode != RuntimeSceneManager::kAdditive)
        m_Scene->RegisterLevelGameManagersWithManagerContext();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    const int handle = m_Scene->GetHandle();
    callbacks.beforeSceneAwakeFromLoad.Invoke(handle, m_AwakeQueue, static_cast<int>(m_LoadingMode));
    m_AwakeQueue.PersistentManagerAwakeFromLoad();
    callbacks.afterSceneAwakeFromLoad.Invoke(handle, m_AwakeQueue, static_cast<int>(m_LoadingMode));
}

void LoadSceneOperation::PostLoadSceneAdditive()
{
    m_AwakeQueue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence();
}

void LoadSceneOperation::CompletePreloadManagerLoadScene()
{
    if (gPlayerLoopCoreSteps.resetInput != nullptr)
        gPlayerLoopCoreSteps.resetInput();
    m_AwakeQueue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence();
    CleanupAfterLoad();
}

void LoadSceneOperation::PlayerLoadSceneFromThread()
{
    if (gPlayerLoopCoreSteps.hideKeyboardOnScreen != nullptr)
        gPlayerLoopCoreSteps.hideKeyboardOnScreen();

    // Mark what is kept, and everything it references, for the unload.
    std::set<int> kept;
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    std::vector<int> marked;
    for (int id : kept)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || (object->GetHideFlags() & 4) != 0)
            continue;
        object->Object::SetHideFlags(object->GetHideFlags() | 4);
        marked.push_back(id);
    }
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadGameScene();
    for (int id : marked)
    {
        if (Object* object = Object::IDToPointer(id))
            object->Object::SetHideFlags(object->GetHideFlags() & ~4);
    }

    CompletePreloadManagerLoadScene();
    if (m_LoadingMode != RuntimeSceneManager::kFirstScene)
    {
        MessageData data;
        data.SetInt(m_Scene->GetBuildIndex());
        SendMessageToEveryone(kSceneWasLoaded, data);
    }
    GlobalCallbacks::Get().didLoadPlayerScene.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingScene();
}

void LoadSceneOperation::CompleteLoadFirstScene()
{
    PlayerLoadSceneFromThread();
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}
