#pragma once
// Scenes and the scene manager. Several scenes can be loaded at once; the manager keeps the
// list, knows the active scene (new root objects and the per-scene settings belong to it),
// starts scene loads as queued operations, unloads scenes, keeps the objects marked to survive
// single-mode loads and resolves a scene name or build index into the files to load. A scene
// records its identity, its loading state, its four per-scene settings managers and the list
// of its root transforms.
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/OrvaneGUID.h"

#include <set>
#include <string>
#include <vector>

class Object;
class Transform;
class AwakeFromLoadQueue;
class GarbageCollectorThreadState;
class PreloadManagerOperation;

class OrvaneScene
{
public:
    enum LoadingState
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
    };
    enum
    {
        kLevelGameManagerCount = 4
    };

    OrvaneScene() = default;
    OrvaneScene(int handle, const std::string& path, const std::string& sharedAssetsPath, const OrvaneGUID& guid,
                int buildIndex);
    OrvaneScene(const OrvaneScene&) = delete;
    OrvaneScene& operator=(const OrvaneScene&) = delete;

    // Appends a transform that is not in a root list and records the scene in it.
    static void AddRootToScene(OrvaneScene& scene, Transform& transform);
    // Unlinks a transform that is in a root list; the recorded scene stays.
    static void RemoveRootFromScene(Transform& transform, bool flag);

    List<Transform>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const;
    void ClearRoots();
    // Destroys root game objects until none is left.
    void UnloadSceneObjects();

    int GetHandle() const { return m_Handle; }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    // The name is the path's last component without its extension.
    void SetPathAndGUID(const std::string& path, const OrvaneGUID& guid);
    const std::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    const OrvaneGUID& GetGUID() const { return m_GUID; }
    int GetBuildIndex() const { return m_BuildIndex; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == kLoaded; }

    // ---- Per-scene settings managers (manager-context slots 23 to 26) ----
    // Takes the managers of those classes from the awake queue's manager queue and creates the
    // ones that are missing.
    void ExtractLevelGameManagers(AwakeFromLoadQueue& queue);
    void CreateLevelGameManagers();
    void RegisterLevelGameManagersWithManagerContext();
    void UnloadLevelGameManagers();
    void MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state) const;
    int GetLevelGameManager(int index) const { return m_LevelGameManagers[index]; }

private:
    int m_Handle = 0;
    std::string m_Path;
    std::string m_Name;
    std::string m_SharedAssetsPath;
    OrvaneGUID m_GUID;
    int m_BuildIndex = -1;
    LoadingState m_LoadingState = kNotLoaded;
    int m_LevelGameManagers[kLevelGameManagerCount] = {};
    List<Transform> m_Roots;
};

struct SceneBuildInfo
{
    std::string scenePath;
    std::string levelPath;
    std::string sharedAssetsPath;
    int buildIndex = -1;
};

class RuntimeSceneManager
{
public:
    enum LoadingMode
    {
        kSingle = 0,
        kAdditive = 1,
        kFirstScene = 2,
    };

    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual OrvaneScene* GetScene(int handle);
    virtual void MergeScenes(OrvaneScene& source, OrvaneScene& destination);

    // ---- Loading ----
    // Loads and waits until the scene is loaded; the caller does not own the scene.
    OrvaneScene* LoadScene(const std::string& path, const std::string& levelPath, const std::string& sharedAssetsPath,
                           const OrvaneGUID& guid, int buildIndex, LoadingMode mode);
    // The queued operation, with one reference for the caller.
    PreloadManagerOperation* LoadSceneAsync(const std::string& path, const std::string& levelPath,
                                            const std::string& sharedAssetsPath, const OrvaneGUID& guid, int buildIndex,
                                            LoadingMode mode, bool mustCompleteNextFrame, OrvaneScene*& outScene);
    PreloadManagerOperation* LoadSceneAsyncInto(OrvaneScene& scene, const std::string& levelPath, LoadingMode mode,
                                                bool mustCompleteNextFrame);
    // A loaded, empty scene with its settings managers.
    OrvaneScene* CreateScene();
    void PrepareNewBootstrapScene();

    // ---- Unloading ----
    bool UnloadScene(OrvaneScene& scene);
    bool RemoveScene(OrvaneScene& scene);
    bool UnloadAndRemoveScene(OrvaneScene& scene);
    // Tells the scripts, drops every loaded scene without touching its objects and keeps the
    // scenes still loading.
    void UnloadAllScenesWithoutDestroyingGameObjects();

    // ---- Active scene ----
    bool SetActiveScene(OrvaneScene& scene);
    // Tests and start-up only: sets the active scene without checks or callbacks.
    void SetActiveScene(OrvaneScene* scene) { m_ActiveScene = scene; }
    // The active scene, else the scene whose load is being completed, else null.
    OrvaneScene* GetActiveScene() const;
    void BeginIntegrateMainThread(OrvaneScene* scene) { m_IntegrationStack.push_back(scene); }
    // Pops the top scene, makes it loaded, and active when no scene is.
    void EndIntegrateMainThread();
    // The top of the integration stack, or null.
    OrvaneScene* GetIntegratingScene() const
    {
        return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack.back();
    }

    // ---- Lookup ----
    size_t GetSceneCount() const { return m_Scenes.size(); }
    OrvaneScene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    bool ContainsScene(const OrvaneScene* scene) const;
    OrvaneScene* FindSceneByPath(const std::string& path) const;
    OrvaneScene* FindSceneByName(const std::string& name) const;
    OrvaneScene* FindSceneByBuildIndex(int buildIndex) const;

    // ---- Objects that survive single-mode loads ----
    bool DontDestroyOnLoad(Object& object);
    void CollectDontDestroyOnLoadObjects(std::set<int>& out);
    void ClearDontDestroyOnLoadList() { m_DontDestroyOnLoad.clear(); }
    const std::vector<int>& GetDontDestroyOnLoadList() const { return m_DontDestroyOnLoad; }

    // Tests only: no scenes, nothing kept.
    void ResetForTests();

private:
    std::vector<OrvaneScene*> m_Scenes;
    OrvaneScene* m_ActiveScene = nullptr;
    std::vector<OrvaneScene*> m_IntegrationStack;
    std::vector<int> m_DontDestroyOnLoad;
};

RuntimeSceneManager& GetSceneManager();
// The manager is made at run-time initialisation and destroyed at its clean-up (the start-up
// registry); the user data is not used.
void StaticInitializeRuntimeSceneManager(void* = nullptr);
void StaticDestroyRuntimeSceneManager(void* = nullptr);

// Resolves a scene name (buildIndex -1) or a build index into the files to load. False for an
// out-of-range index (silently) and for a name that is neither in the build list nor a
// loaded bundle's scene (with an error).
bool GetSceneBuildInfo(const std::string& name, int buildIndex, SceneBuildInfo& info);
bool GetHasLateBoundSceneFromAssetBundle(const std::string& name);
void MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state);
