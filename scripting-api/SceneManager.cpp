/*
 * Connects the script-side scene types to the engine's scene manager. The file-local functions at
 * the top are the natives: they take a plain handle or managed strings, look the scene up anew on
 * each call and give a neutral result when it is gone. The Scene and SceneManager members below
 * wrap natives or call the scripting layer directly, converting handles to Scene values and C++
 * strings to managed ones. Loads by name and by index, blocking or not, meet in one native that
 * returns an operation handle. Registration binds the natives under the names the managed classes
 * use.
 */
#include "scripting-api/SceneManager.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/SceneManager/SceneManagerScripting.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ScriptString.h"

namespace
{
using OrvaneEngine::Scene;

// Texts of the two argument exceptions that the root object query raises.
constexpr const char* kInvalidSceneMessage = "The scene is invalid.";
constexpr const char* kSceneNotLoadedMessage = "The scene is not loaded.";

// Handle 0 names no scene, even if a caller made one up.
OrvaneScene* SceneOf(int handle)
{
    return handle != 0 ? GetSceneManager().GetScene(handle) : nullptr;
}

// The accessor to read is passed as a member pointer, so path and name share the null check. A
// missing scene gives null, whereas a scene with an empty text gives an empty string; callers can
// tell the two apart.
MonoString* TextOrNull(const OrvaneScene* scene, const std::string& (OrvaneScene::*field)() const)
{
    if (scene == nullptr)
        return nullptr;
    const std::string& text = (scene->*field)();
    return mono_string_new_len(mono_domain_get(), text.data(), text.size());
}

bool Scene_IsValidInternal(int handle)
{
    return SceneOf(handle) != nullptr;
}

MonoString* Scene_GetPathInternal(int handle)
{
    return TextOrNull(SceneOf(handle), &OrvaneScene::GetPath);
}

MonoString* Scene_GetNameInternal(int handle)
{
    return TextOrNull(SceneOf(handle), &OrvaneScene::GetName);
}

bool Scene_GetIsLoadedInternal(int handle)
{
    const OrvaneScene* scene = SceneOf(handle);
    return scene != nullptr && scene->IsLoaded();
}

int Scene_GetBuildIndexInternal(int handle)
{
    const OrvaneScene* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

// Ignores the handle and reports the same constant as the inline Scene::get_isDirty.
bool Scene_GetIsDirtyInternal(int)
{
    return false;
}

int Scene_GetRootCountInternal(int handle)
{
    const OrvaneScene* scene = SceneOf(handle);
    return scene != nullptr ? static_cast<int>(scene->GetRootCount()) : 0;
}

// Appends to the list without clearing it and returns quietly for a missing scene. Emptying the
// list and raising the exceptions is left to Scene::GetRootGameObjects.
void Scene_GetRootGameObjectsInternal(int handle, std::vector<OrvaneEngine::GameObjectRef>& out)
{
    OrvaneScene* scene = SceneOf(handle);
    if (scene == nullptr)
        return;
    List<Transform>& roots = scene->GetRoots();
    for (ListNode<Transform>* node = roots.begin(); node != roots.end(); node = node->GetNext())
    {
        // The list links transforms, while scripts expect game objects, so each node is mapped to
        // its owner's script wrapper, in root order.
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(&node->GetData()->GetGameObject());
        out.emplace_back(static_cast<OrvaneEngine::Object*>(wrapper));
    }
}

MonoObject* LoadSceneAsyncNameIndexInternal(MonoString* sceneName, int sceneBuildIndex, bool isAdditive,
                                            bool mustCompleteNextFrame)
{
    // A null name is passed on as an empty one. Callers that load by index send an empty name, and
    // callers that load by name send -1 as the index.
    PreloadManagerOperation* operation = SceneManagerScripting::LoadSceneAsyncNameIndex(
        sceneName != nullptr ? sceneName->text : std::string(), sceneBuildIndex, isAdditive, mustCompleteNextFrame);
    ScriptRef<OrvaneEngine::AsyncOperation> handle = OrvaneEngine::WrapAsyncOperation(operation);
    // No handle means there is no operation to follow; the caller receives null.
    if (!handle)
        return nullptr;
    // Handed back as a borrowed object the collector keeps until the caller holds it.
    mono_orvane_object_register_new(handle.Get());
    return handle.Get();
}

int SceneManager_get_sceneCount()
{
    return SceneManagerScripting::GetSceneCount();
}

int SceneManager_get_sceneCountInBuildSettings()
{
    return SceneManagerScripting::GetSceneCountInBuildSettings();
}

// Follows the same convention as the load: either the name is empty or the index is -1, and a null
// name counts as empty.
bool UnloadSceneNameIndexInternal(MonoString* sceneName, int sceneBuildIndex)
{
    return SceneManagerScripting::UnloadScene(sceneName != nullptr ? sceneName->text : std::string(), sceneBuildIndex);
}

// Takes the scene by pointer and raises if the script object has no native object behind it, so
// the reference below is bound only to a live one.
void MoveGameObjectToScene(OrvaneEngine::Object* go, const Scene* scene)
{
    auto& gameObject = static_cast<Orvane::GameObject&>(OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(go));
    SceneManagerScripting::MoveGameObjectToScene(gameObject, scene->m_Handle);
}

} // namespace

namespace OrvaneEngine
{
// ---- Scene ----

bool Scene::IsValid() const
{
    return Scene_IsValidInternal(m_Handle);
}

ScriptRef<MonoString> Scene::get_path() const
{
    return Scene_GetPathInternal(m_Handle);
}

ScriptRef<MonoString> Scene::get_name() const
{
    return Scene_GetNameInternal(m_Handle);
}

bool Scene::get_isLoaded() const
{
    return Scene_GetIsLoadedInternal(m_Handle);
}

int Scene::get_buildIndex() const
{
    return Scene_GetBuildIndexInternal(m_Handle);
}

int Scene::get_rootCount() const
{
    return Scene_GetRootCountInternal(m_Handle);
}

void Scene::GetRootGameObjects(std::vector<GameObjectRef>& rootGameObjects) const
{
    // Read before the checks because a missing scene simply counts 0. The capacity only grows, so
    // a list that a caller reuses is not reallocated while it is large enough.
    const size_t count = static_cast<size_t>(get_rootCount());
    if (rootGameObjects.capacity() < count)
        rootGameObjects.reserve(count);
    // Cleared ahead of the checks, so the caller's list is empty even when an exception is raised
    // below.
    rootGameObjects.clear();
    if (!IsValid())
        Scripting::RaiseArgumentException("%s", kInvalidSceneMessage);
    // Comes after the validity test because a missing scene also reports itself as not loaded and
    // would get the wrong message.
    if (!get_isLoaded())
        Scripting::RaiseArgumentException("%s", kSceneNotLoadedMessage);
    if (count == 0)
        return;
    Scene_GetRootGameObjectsInternal(m_Handle, rootGameObjects);
}

// Fills a temporary list through the overload above, which also raises its exceptions before an
// array is made. A loaded scene without roots gives an array of length 0, not null.
ScriptRef<MonoArray> Scene::GetRootGameObjects() const
{
    std::vector<GameObjectRef> roots;
    GetRootGameObjects(roots);
    // The elements are object references, hence the pointer size, and they are stored through the
    // scripting helper instead of being written raw.
    ScriptingArrayPtr array = scripting_array_new(EngineClass("GameObject"), static_cast<int>(sizeof(void*)),
                                                  static_cast<intptr_t>(roots.size()));
    for (size_t i = 0; i < roots.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<intptr_t>(i), roots[i].GetWrapper());
    return ScriptRef<MonoArray>(array);
}

void Scene::Register()
{
    // A scene is a value type whose natives take its handle first.
    InternalCallBinder<int>("OrvaneEngine.SceneManagement.Scene")
        .Instance<&Scene_IsValidInternal>("IsValidInternal")
        .Instance<&Scene_GetPathInternal>("GetPathInternal")
        .Instance<&Scene_GetNameInternal>("GetNameInternal")
        .Instance<&Scene_GetIsLoadedInternal>("GetIsLoadedInternal")
        .Instance<&Scene_GetBuildIndexInternal>("GetBuildIndexInternal")
        .Instance<&Scene_GetIsDirtyInternal>("GetIsDirtyInternal")
        .Instance<&Scene_GetRootCountInternal>("GetRootCountInternal")
        .Instance<&Scene_GetRootGameObjectsInternal>("GetRootGameObjectsInternal");
}

// ---- SceneManager ----

int SceneManager::get_sceneCount()
{
    return SceneManager_get_sceneCount();
}

int SceneManager::get_sceneCountInBuildSettings()
{
    return SceneManager_get_sceneCountInBuildSettings();
}

Scene SceneManager::GetActiveScene()
{
    return Scene{SceneManagerScripting::GetActiveSceneHandle()};
}

bool SceneManager::SetActiveScene(Scene scene)
{
    return SceneManagerScripting::SetActiveScene(scene.m_Handle);
}

Scene SceneManager::GetSceneByPath(const std::string& scenePath)
{
    return Scene{SceneManagerScripting::GetSceneHandleByPath(scenePath)};
}

Scene SceneManager::GetSceneByName(const std::string& name)
{
    return Scene{SceneManagerScripting::GetSceneHandleByName(name)};
}

Scene SceneManager::GetSceneAt(int index)
{
    return Scene{SceneManagerScripting::GetSceneHandleAt(index)};
}

// Builds an array of values, not of references: the element size is that of Scene and the handles
// are written straight into the array's storage. The managed struct must therefore keep the same
// layout as the C++ one.
ScriptRef<MonoArray> SceneManager::GetAllScenes()
{
    const int count = get_sceneCount();
    // Finds the managed class by C++ type, which relies on the CppType link made in
    // SceneManager::Register.
    MonoClass* sceneClass = mono_orvane_class_for_cpp_type(typeid(Scene));
    ScriptingArrayPtr array = scripting_array_new(sceneClass, static_cast<int>(sizeof(Scene)), count);
    auto* scenes = reinterpret_cast<Scene*>(array->data.get());
    for (int i = 0; i < count; ++i)
        scenes[i] = GetSceneAt(i);
    return ScriptRef<MonoArray>(array);
}

void SceneManager::LoadScene(const std::string& sceneName, LoadSceneMode mode)
{
    // The index -1 leaves the choice to the name. The final true asks for completion in the next
    // frame, and the returned operation is dropped, since this call has nothing to hand back.
    LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, true);
}

void SceneManager::LoadScene(int sceneBuildIndex, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(std::string(), sceneBuildIndex, mode == LoadSceneMode::Additive, true);
}

ScriptRef<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& sceneName, LoadSceneMode mode)
{
    // Differs from LoadScene in the last argument, which does not demand completion in the next
    // frame, and in returning the operation.
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, false);
}

ScriptRef<AsyncOperation> SceneManager::LoadSceneAsync(int sceneBuildIndex, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(std::string(), sceneBuildIndex, mode == LoadSceneMode::Additive, false);
}

ScriptRef<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(const std::string& sceneName,
                                                                        int sceneBuildIndex, bool isAdditive,
                                                                        bool mustCompleteNextFrame)
{
    // The leading :: selects the file-local native instead of this member of the same name. The
    // temporary string reference lives until the end of the full expression, so the managed name
    // is held throughout the call.
    return static_cast<AsyncOperation*>(::LoadSceneAsyncNameIndexInternal(
        NewScriptString(sceneName).Get(), sceneBuildIndex, isAdditive, mustCompleteNextFrame));
}

Scene SceneManager::CreateScene(const char* sceneName)
{
    return Scene{SceneManagerScripting::CreateScene(sceneName)};
}

bool SceneManager::UnloadScene(int sceneBuildIndex)
{
    // The empty name leaves the index to pick the scene; the overload below does the reverse with
    // -1.
    return UnloadSceneNameIndexInternal(NewScriptString("").Get(), sceneBuildIndex);
}

bool SceneManager::UnloadScene(const std::string& sceneName)
{
    return UnloadSceneNameIndexInternal(NewScriptString(sceneName).Get(), -1);
}

void SceneManager::MergeScenes(Scene sourceScene, Scene destinationScene)
{
    SceneManagerScripting::MergeScenes(sourceScene.m_Handle, destinationScene.m_Handle);
}

void SceneManager::MoveGameObjectToScene(const GameObjectRef& go, Scene scene)
{
    // Checked here so that an empty reference raises the null reference exception before the
    // native is entered.
    if (go.GetWrapper() == nullptr)
        ObjectRefBase::RaiseNullReference();
    ::MoveGameObjectToScene(go.GetWrapper(), &scene);
}

void SceneManager::Register()
{
    // Declares Scene as a sealed value type of the C++ struct's size and links it to the C++ type.
    // Scene's own natives are bound at the end, by the nested Register call.
    EngineClassBuilder("OrvaneEngine.SceneManagement", "Scene").ValueType(sizeof(Scene)).Sealed().CppType<Scene>();
    InternalCallBinder<void>("OrvaneEngine.SceneManagement.SceneManager")
        .Static<&SceneManager_get_sceneCount>("get_sceneCount")
        .Static<&SceneManager_get_sceneCountInBuildSettings>("get_sceneCountInBuildSettings")
        .Static<&::LoadSceneAsyncNameIndexInternal>("LoadSceneAsyncNameIndexInternal")
        .Static<&UnloadSceneNameIndexInternal>("UnloadSceneNameIndexInternal")
        .Static<&::MoveGameObjectToScene>("INTERNAL_CALL_MoveGameObjectToScene");
    Scene::Register();
}
} // namespace OrvaneEngine
