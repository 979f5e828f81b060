#pragma once
// SceneManager: the scripts' control of the loaded scenes: loads by name or build index, in
// single mode (the new scene replaces the others, except what DontDestroyOnLoad kept) or
// additively, scene creation, unloading, merging, the active scene and moving roots between
// scenes. A scene that cannot be found logs an error and gives no operation; refusals of bad
// handles and names raise script exceptions.
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/Scene.h"

#include <string>

namespace OrvaneEngine
{
class GameObjectRef;

enum class LoadSceneMode : int
{
    Single = 0,
    Additive = 1,
};

struct SceneManager
{
    static int get_sceneCount();
    static int get_sceneCountInBuildSettings();
    static Scene GetActiveScene();
    // True when the scene became active now.
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByPath(const std::string& scenePath);
    static Scene GetSceneByName(const std::string& name);
    // Outside 0 to sceneCount - 1: "IndexOutOfRangeException".
    static Scene GetSceneAt(int index);
    static ScriptRef<MonoArray> GetAllScenes();

    // The load completes during the next frame.
    static void LoadScene(const std::string& sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Null when the scene is not found.
    static ScriptRef<AsyncOperation> LoadSceneAsync(const std::string& sceneName,
                                                    LoadSceneMode mode = LoadSceneMode::Single);
    static ScriptRef<AsyncOperation> LoadSceneAsync(int sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static ScriptRef<AsyncOperation> LoadSceneAsyncNameIndexInternal(const std::string& sceneName, int sceneBuildIndex,
                                                                     bool isAdditive, bool mustCompleteNextFrame);

    // An empty, loaded scene; a null, empty or used name raises.
    static Scene CreateScene(const char* sceneName);
    // Whether a scene of that build index, or name, was unloaded.
    static bool UnloadScene(int sceneBuildIndex);
    static bool UnloadScene(const std::string& sceneName);
    // The source's roots join the destination and the source goes.
    static void MergeScenes(Scene sourceScene, Scene destinationScene);
    static void MoveGameObjectToScene(const GameObjectRef& go, Scene scene);

    static void Register();
};
} // namespace OrvaneEngine
