#include "scripting-api/GameObjectRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <vector>

namespace
{
using OrvaneEngine::ObjectRefBase;

Orvane::GameObject& GameObjectOrRaise(OrvaneEngine::Object* self)
{
    return static_cast<Orvane::GameObject&>(ObjectRefBase::NativeObjectOrRaise(self));
}

// The tag's number; the name is checked before the handle.
unsigned int ExtractTagThrowingForGameObject(MonoString* name)
{
    if (name == nullptr)
        Scripting::RaiseNullException("Tag: tag name is null.");
    const int tag = GetTagManager().StringToTag(name->text);
    if (tag == -1)
        Scripting::RaiseMonoException("Tag: %s is not defined.", name->text.c_str());
    return static_cast<unsigned int>(tag);
}

MonoObject* SearchComponents(OrvaneEngine::Object* self, MonoObject* type, bool recursive, bool single,
                             bool includeInactive, bool reverse, bool typedResult, MonoObject* resultList = nullptr)
{
    return OrvaneEngine::SearchComponentsOf(GameObjectOrRaise(self), type, recursive, single, includeInactive, reverse,
                                            typedResult, resultList);
}

MonoObject* GameObject_Internal_CreateGameObject(MonoString* name)
{
    return MonoCreateGameObject(name != nullptr ? name->text.c_str() : nullptr);
}

MonoObject* GameObject_CreatePrimitive(int type)
{
    Orvane::GameObject* made = ::CreatePrimitive(type);
    return made != nullptr ? Scripting::ScriptingWrapperFor(made) : nullptr;
}

MonoObject* GameObject_get_transform(OrvaneEngine::Object* self)
{
    Orvane::GameObject& go = GameObjectOrRaise(self);
    return go.GetComponentCount() > 0 ? Scripting::ScriptingWrapperFor(go.GetComponentPtrAtIndex(0)) : nullptr;
}

MonoObject* GameObject_GetComponent(OrvaneEngine::Object* self, MonoObject* type)
{
    return SearchComponents(self, type, false, true, true, false, true);
}

// The found handle goes into the slot that ends at the given address, as the caller's frame
// lays it out.
void GameObject_GetComponentFastPath(OrvaneEngine::Object* self, MonoObject* type, void* oneFurtherThanResultValue)
{
    Orvane::GameObject& go = GameObjectOrRaise(self);
    MonoObject** slot = static_cast<MonoObject**>(oneFurtherThanResultValue) - 1;
    *slot = ScriptingGetComponentsOfTypeFromGameObjectFastPath(&go, type);
}

MonoObject* GameObject_GetComponentByName(OrvaneEngine::Object* self, MonoString* name)
{
    Orvane::GameObject& go = GameObjectOrRaise(self);
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(go, name != nullptr ? name->text : std::string());
}

MonoObject* GameObject_GetComponentInChildren(OrvaneEngine::Object* self, MonoObject* type, bool includeInactive)
{
    return SearchComponents(self, type, true, true, includeInactive, false, true);
}

MonoObject* GameObject_GetComponentInParent(OrvaneEngine::Object* self, MonoObject* type)
{
    return SearchComponents(self, type, true, true, false, true, true);
}

MonoObject* GameObject_GetComponentsInternal(OrvaneEngine::Object* self, MonoObject* type,
                                             bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                                             bool reverse, MonoObject* resultList)
{
    return SearchComponents(self, type, recursive, false, includeInactive, reverse, useSearchTypeAsArrayReturnType,
                            resultList);
}

MonoObject* GameObject_Internal_AddComponentWithType(OrvaneEngine::Object* self, MonoObject* type)
{
    return MonoAddComponentWithType(GameObjectOrRaise(self), type);
}

MonoObject* GameObject_AddComponentInternal(OrvaneEngine::Object* self, MonoString* className)
{
    return MonoAddComponent(GameObjectOrRaise(self), className != nullptr ? className->text.c_str() : "");
}

int GameObject_get_layer(OrvaneEngine::Object* self)
{
    return static_cast<int>(GameObjectOrRaise(self).GetLayer());
}

void GameObject_set_layer(OrvaneEngine::Object* self, int layer)
{
    GameObjectOrRaise(self).SetLayer(layer);
}

MonoString* GameObject_get_tag(OrvaneEngine::Object* self)
{
    const std::string& name = GetTagManager().TagToString(GameObjectOrRaise(self).GetTag());
    if (name.empty())
        Scripting::RaiseMonoException("GameObject has undefined tag!");
    return mono_string_new_len(mono_domain_get(), name.data(), name.size());
}

void GameObject_set_tag(OrvaneEngine::Object* self, MonoString* tag)
{
    if (self == nullptr)
        ObjectRefBase::RaiseNullReference();
    const unsigned int number = ExtractTagThrowingForGameObject(tag);
    GameObjectOrRaise(self).SetTag(number);
}

bool GameObject_CompareTag(OrvaneEngine::Object* self, MonoString* tag)
{
    if (self == nullptr)
        ObjectRefBase::RaiseNullReference();
    const unsigned int number = ExtractTagThrowingForGameObject(tag);
    return GameObjectOrRaise(self).GetTag() == number;
}

bool GameObject_get_activeSelf(OrvaneEngine::Object* self)
{
    return GameObjectOrRaise(self).IsSelfActive();
}

bool GameObject_get_activeInHierarchy(OrvaneEngine::Object* self)
{
    return GameObjectOrRaise(self).IsActive();
}

void GameObject_SetActive(OrvaneEngine::Object* self, bool value)
{
    GameObjectOrRaise(self).SetSelfActive(value);
}

bool GameObject_get_isStatic(OrvaneEngine::Object* self)
{
    (void)GameObjectOrRaise(self);
    return false;
}

void GameObject_set_isStatic(OrvaneEngine::Object* self, bool)
{
    (void)GameObjectOrRaise(self);
}

bool GameObject_get_isStaticBatchable(OrvaneEngine::Object* self)
{
    return GameObjectOrRaise(self).IsStaticBatchable();
}

void GameObject_SetActiveRecursively(OrvaneEngine::Object* self, bool state)
{
    GameObjectOrRaise(self).SetActiveRecursivelyDeprecated(state);
}

void GameObject_INTERNAL_get_scene(OrvaneEngine::Object* self, OrvaneEngine::Scene& value)
{
    Orvane::GameObject& go = GameObjectOrRaise(self);
    Transform* transform = go.QueryComponent<Transform>();
    OrvaneScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
    value.m_Handle = scene != nullptr ? scene->GetHandle() : 0;
}

std::string MessageName(MonoString* name)
{
    return name != nullptr ? name->text : std::string();
}

void GameObject_SendMessage(OrvaneEngine::Object* self, MonoString* methodName, MonoObject* value, int options)
{
    Scripting::SendScriptingMessage(GameObjectOrRaise(self), MessageName(methodName), value, options);
}

void GameObject_SendMessageUpwards(OrvaneEngine::Object* self, MonoString* methodName, MonoObject* value, int options)
{
    Scripting::SendScriptingMessageUpwards(GameObjectOrRaise(self), MessageName(methodName), value, options);
}

void GameObject_BroadcastMessage(OrvaneEngine::Object* self, MonoString* methodName, MonoObject* value, int options)
{
    Scripting::BroadcastScriptingMessage(GameObjectOrRaise(self), MessageName(methodName), value, options);
}

MonoObject* GameObject_Find(MonoString* path)
{
    Transform* found = FindActiveTransformWithPath(path != nullptr ? path->text.c_str() : "");
    return found != nullptr ? Scripting::ScriptingWrapperFor(found->GetGameObjectPtr()) : nullptr;
}

MonoObject* GameObject_FindGameObjectWithTag(MonoString* tag)
{
    const unsigned int number = ExtractTagThrowingForGameObject(tag);
    Orvane::GameObjectManager::GameObjectList& tagged = Orvane::GetGameObjectManager().m_TaggedNodes;
    for (ListNode<Orvane::GameObject>* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == number)
            return Scripting::ScriptingWrapperFor(node->GetData());
    return nullptr;
}

MonoArray* GameObject_FindGameObjectsWithTag(MonoString* tag)
{
    const unsigned int number = ExtractTagThrowingForGameObject(tag);
    std::vector<MonoObject*> found;
    Orvane::GameObjectManager::GameObjectList& tagged = Orvane::GetGameObjectManager().m_TaggedNodes;
    for (ListNode<Orvane::GameObject>* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == number)
            found.push_back(Scripting::ScriptingWrapperFor(node->GetData()));
    return Scripting::CreateScriptingArrayFromScriptingObjects(
        found.data(), static_cast<int>(found.size()), GetScriptingManager().ClassIDToScriptingClass(kClassGameObject));
}

// Script strings for the calls, released once the call returns.
ScriptRef<MonoString> ScriptText(const std::string& text)
{
    return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}

OrvaneEngine::ObjectRef<> ObjectHandle(MonoObject* wrapper)
{
    return OrvaneEngine::ObjectRef<>(static_cast<OrvaneEngine::Object*>(wrapper));
}

OrvaneEngine::GameObjectRef GameObjectHandle(MonoObject* wrapper)
{
    return OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(wrapper));
}

ScriptRef<MonoArray> ArrayOf(MonoObject* found)
{
    return ScriptRef<MonoArray>(static_cast<MonoArray*>(found));
}
} // namespace

namespace OrvaneEngine
{
MonoObject* SearchComponentsOf(Orvane::GameObject& gameObject, MonoObject* type, bool recursive, bool single,
                               bool includeInactive, bool reverse, bool typedResult, MonoObject* resultList)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = &gameObject;
    args.type = type;
    args.resultList = resultList;
    args.recursive = recursive;
    args.single = single;
    args.includeInactive = includeInactive;
    args.direction = reverse ? 1 : 0;
    args.useSearchTypeAsArrayReturnType = typedResult;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

GameObjectRef GameObjectRef::New()
{
    return GameObjectHandle(GameObject_Internal_CreateGameObject(nullptr));
}

GameObjectRef GameObjectRef::New(const std::string& name)
{
    return GameObjectHandle(GameObject_Internal_CreateGameObject(ScriptText(name).Get()));
}

GameObjectRef GameObjectRef::New(const std::string& name, std::initializer_list<MonoObject*> componentTypes)
{
    GameObjectRef made = New(name);
    for (MonoObject* type : componentTypes)
        made.AddComponent(type);
    return made;
}

GameObjectRef GameObjectRef::CreatePrimitive(PrimitiveType type)
{
    return GameObjectHandle(GameObject_CreatePrimitive(static_cast<int>(type)));
}

ObjectRef<> GameObjectRef::get_transform() const
{
    return ObjectHandle(GameObject_get_transform(GetWrapper()));
}

ObjectRef<> GameObjectRef::GetComponent(MonoObject* type) const
{
    return ObjectHandle(GameObject_GetComponent(GetWrapper(), type));
}

MonoObject* GameObjectRef::TypeObjectOf(const std::type_info& type)
{
    return scripting_class_get_object(mono_orvane_class_for_cpp_type(type));
}

ObjectRef<> GameObjectRef::GetComponentFastPath(const std::type_info& type) const
{
    MonoObject* found[1] = {nullptr};
    GameObject_GetComponentFastPath(GetWrapper(), TypeObjectOf(type), found + 1);
    return ObjectHandle(found[0]);
}

ObjectRef<> GameObjectRef::GetComponent(const std::string& className) const
{
    return ObjectHandle(GameObject_GetComponentByName(GetWrapper(), ScriptText(className).Get()));
}

ObjectRef<> GameObjectRef::GetComponentInChildren(MonoObject* type, bool includeInactive) const
{
    return ObjectHandle(GameObject_GetComponentInChildren(GetWrapper(), type, includeInactive));
}

ObjectRef<> GameObjectRef::GetComponentInParent(MonoObject* type) const
{
    return ObjectHandle(GameObject_GetComponentInParent(GetWrapper(), type));
}

ScriptRef<MonoArray> GameObjectRef::GetComponents(MonoObject* type) const
{
    return SearchAll(type, false, false, true, false, nullptr);
}

ScriptRef<MonoArray> GameObjectRef::GetComponentsInChildren(MonoObject* type, bool includeInactive) const
{
    return SearchAll(type, false, true, includeInactive, false, nullptr);
}

ScriptRef<MonoArray> GameObjectRef::GetComponentsInParent(MonoObject* type, bool includeInactive) const
{
    return SearchAll(type, false, true, includeInactive, true, nullptr);
}

ScriptRef<MonoArray> GameObjectRef::SearchAll(MonoObject* type, bool typedResult, bool recursive, bool includeInactive,
                                              bool reverse, MonoObject* results) const
{
    MonoObject* found =
        GameObject_GetComponentsInternal(GetWrapper(), type, typedResult, recursive, includeInactive, reverse, results);
    return results != nullptr ? nullptr : ArrayOf(found);
}

ObjectRef<> GameObjectRef::OfClass(const ObjectRef<>& handle, const std::type_info& type)
{
    MonoClass* klass = mono_orvane_class_for_cpp_type(type);
    MonoObject* wrapper = handle.GetWrapper();
    if (wrapper == nullptr || klass == nullptr ||
        !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return nullptr;
    return handle;
}

void GameObjectRef::SetActiveRecursively(bool state) const
{
    GameObject_SetActiveRecursively(GetWrapper(), state);
}

Scene GameObjectRef::get_scene() const
{
    Scene scene;
    GameObject_INTERNAL_get_scene(GetWrapper(), scene);
    return scene;
}

ObjectRef<> GameObjectRef::AddComponent(const std::string& className) const
{
    return ObjectHandle(GameObject_AddComponentInternal(GetWrapper(), ScriptText(className).Get()));
}

ObjectRef<> GameObjectRef::AddComponent(MonoObject* type) const
{
    return ObjectHandle(GameObject_Internal_AddComponentWithType(GetWrapper(), type));
}

int GameObjectRef::get_layer() const
{
    return GameObject_get_layer(GetWrapper());
}

void GameObjectRef::set_layer(int layer) const
{
    GameObject_set_layer(GetWrapper(), layer);
}

std::string GameObjectRef::get_tag() const
{
    ScriptRef<MonoString> tag(GameObject_get_tag(GetWrapper()));
    return tag->text;
}

void GameObjectRef::set_tag(const char* tag) const
{
    GameObject_set_tag(GetWrapper(), tag != nullptr ? ScriptText(tag).Get() : nullptr);
}

bool GameObjectRef::CompareTag(const char* tag) const
{
    return GameObject_CompareTag(GetWrapper(), tag != nullptr ? ScriptText(tag).Get() : nullptr);
}

bool GameObjectRef::get_activeSelf() const
{
    return GameObject_get_activeSelf(GetWrapper());
}

bool GameObjectRef::get_activeInHierarchy() const
{
    return GameObject_get_activeInHierarchy(GetWrapper());
}

void GameObjectRef::SetActive(bool value) const
{
    GameObject_SetActive(GetWrapper(), value);
}

bool GameObjectRef::get_active() const
{
    return GameObject_get_activeInHierarchy(GetWrapper());
}

void GameObjectRef::set_active(bool value) const
{
    GameObject_SetActive(GetWrapper(), value);
}

bool GameObjectRef::get_isStaticBatchable() const
{
    return GameObject_get_isStaticBatchable(GetWrapper());
}

void GameObjectRef::SendMessage(const std::string& methodName, const SendMessageValue& value,
                                SendMessageOptions options) const
{
    GameObject_SendMessage(GetWrapper(), ScriptText(methodName).Get(), BoxSendMessageValue(value).Get(),
                           static_cast<int>(options));
}

void GameObjectRef::SendMessageUpwards(const std::string& methodName, const SendMessageValue& value,
                                       SendMessageOptions options) const
{
    GameObject_SendMessageUpwards(GetWrapper(), ScriptText(methodName).Get(), BoxSendMessageValue(value).Get(),
                                  static_cast<int>(options));
}

void GameObjectRef::BroadcastMessage(const std::string& methodName, const SendMessageValue& value,
                                     SendMessageOptions options) const
{
    GameObject_BroadcastMessage(GetWrapper(), ScriptText(methodName).Get(), BoxSendMessageValue(value).Get(),
                                static_cast<int>(options));
}

GameObjectRef GameObjectRef::Find(const std::string& path)
{
    return GameObjectHandle(GameObject_Find(ScriptText(path).Get()));
}

GameObjectRef GameObjectRef::FindGameObjectWithTag(const char* tag)
{
    return GameObjectHandle(GameObject_FindGameObjectWithTag(tag != nullptr ? ScriptText(tag).Get() : nullptr));
}

ScriptRef<MonoArray> GameObjectRef::FindGameObjectsWithTag(const char* tag)
{
    return GameObject_FindGameObjectsWithTag(tag != nullptr ? ScriptText(tag).Get() : nullptr);
}

void GameObjectRef::Register()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.GameObject")
        .Static<&GameObject_Internal_CreateGameObject>("Internal_CreateGameObject")
        .Static<&GameObject_CreatePrimitive>("CreatePrimitive")
        .Instance<&GameObject_get_transform>("get_transform")
        .Instance<&GameObject_GetComponent>("GetComponent")
        .Instance<&GameObject_GetComponentFastPath>("GetComponentFastPath")
        .Instance<&GameObject_GetComponentByName>("GetComponentByName")
        .Instance<&GameObject_GetComponentInChildren>("GetComponentInChildren")
        .Instance<&GameObject_GetComponentInParent>("GetComponentInParent")
        .Instance<&GameObject_GetComponentsInternal>("GetComponentsInternal")
        .Instance<&GameObject_Internal_AddComponentWithType>("Internal_AddComponentWithType")
        .Instance<&GameObject_AddComponentInternal>("AddComponentInternal")
        .Instance<&GameObject_get_layer>("get_layer")
        .Instance<&GameObject_set_layer>("set_layer")
        .Instance<&GameObject_get_tag>("get_tag")
        .Instance<&GameObject_set_tag>("set_tag")
        .Instance<&GameObject_CompareTag>("CompareTag")
        .Instance<&GameObject_get_activeSelf>("get_activeSelf")
        .Instance<&GameObject_get_activeInHierarchy>("get_activeInHierarchy")
        .Instance<&GameObject_get_activeInHierarchy>("get_active")
        .Instance<&GameObject_SetActive>("set_active")
        .Instance<&GameObject_SetActive>("SetActive")
        .Instance<&GameObject_SetActiveRecursively>("SetActiveRecursively")
        .Instance<&GameObject_get_isStatic>("get_isStatic")
        .Instance<&GameObject_set_isStatic>("set_isStatic")
        .Instance<&GameObject_get_isStaticBatchable>("get_isStaticBatchable")
        .Instance<&GameObject_INTERNAL_get_scene>("INTERNAL_get_scene")
        .Instance<&GameObject_SendMessage>("SendMessage")
        .Instance<&GameObject_SendMessageUpwards>("SendMessageUpwards")
        .Instance<&GameObject_BroadcastMessage>("BroadcastMessage")
        .Static<&GameObject_Find>("Find")
        .Static<&GameObject_FindGameObjectWithTag>("FindGameObjectWithTag")
        .Static<&GameObject_FindGameObjectsWithTag>("FindGameObjectsWithTag");
}
} // namespace OrvaneEngine
