#pragma once
// The checks the scene-management scripting API puts in front of the scene manager. Scenes are
// seen by their handles; refusals raise script exceptions with fixed texts.
#include <string>

class PreloadManagerOperation;
namespace Orvane
{
class GameObject;
}

namespace SceneManagerScripting
{
int GetSceneCount();
int GetSceneCountInBuildSettings();
int GetActiveSceneHandle();
bool SetActiveScene(int handle);
// 0 when none.
int GetSceneHandleByPath(const std::string& path);
int GetSceneHandleByName(const std::string& name);
int GetSceneHandleAt(int index);
// Null when the scene cannot be resolved; otherwise the operation with one reference for the
// caller. Loading by name (build index -1) names the new scene after the given name.
PreloadManagerOperation* LoadSceneAsyncNameIndex(const std::string& name, int buildIndex, bool additive,
                                                 bool mustCompleteNextFrame);
int CreateScene(const char* name);
bool UnloadScene(const std::string& name, int buildIndex);
void MergeScenes(int sourceHandle, int destinationHandle);
void MoveGameObjectToScene(Orvane::GameObject& gameObject, int sceneHandle);
} // namespace SceneManagerScripting
