#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>

namespace
{
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

Orvane::GameObject& CreateGameObjectImpl(const std::string& name, bool activate, int hideFlags,
                                         const char* firstComponent, va_list components)
{
    auto* go =
        static_cast<Orvane::GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name.c_str());
    go->SetHideFlags(hideFlags);
    if (activate)
        go->Activate();
    else
        go->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (const char* className = firstComponent; className != nullptr; className = va_arg(components, const char*))
        AddComponent(*go, className, nullptr);
    return *go;
}

void DestroyGameObjectRecursive(Orvane::GameObject& go)
{
    if (Transform* transform = go.QueryComponentTransform())
    {
        while (transform->GetChildrenCount() > 0)
        {
            Transform& child = transform->GetChild(transform->GetChildrenCount() - 1);
            child.RemoveFromParent(false);
            child.GetParentPtrInternal() = nullptr;
            if (child.GetGameObjectPtr() != nullptr)
                DestroyGameObjectRecursive(child.GetGameObject());
        }
    }
    while (go.GetComponentCount() > 0)
    {
        Orvane::Component* component = go.GetComponentPtrAtIndex(go.GetComponentCount() - 1);
        go.GetComponentContainerInternal().pop_back();
        if (component != nullptr)
        {
            component->SetGameObjectInternal(nullptr);
            DestroySingleObject(component);
        }
    }
    DestroySingleObject(&go);
}
} // namespace

Orvane::GameObject& CreateGameObject(const std::string& name, const char* componentClassName, ...)
{
    va_list components;
    va_start(components, componentClassName);
    Orvane::GameObject& go = CreateGameObjectImpl(name, true, 0, componentClassName, components);
    va_end(components);
    return go;
}

Orvane::GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags,
                                                  const char* componentClassName, ...)
{
    va_list components;
    va_start(components, componentClassName);
    Orvane::GameObject& go = CreateGameObjectImpl(name, activate, hideFlags, componentClassName, components);
    va_end(components);
    return go;
}

Orvane::Component* AddComponent(Orvane::GameObject& gameObject, const char* className, std::string* error)
{
    const ClassIDType classID = Object::StringToClassID(className);
    if (classID == -1)
    {
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
        return nullptr;
    }
    return AddComponent(gameObject, classID, nullptr, error);
}

Orvane::Component* AddComponent(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr scriptClass,
                                std::string* error)
{
    const char* className = Object::ClassIDToString(classID);
    if (!Object::IsDerivedFromClassID(classID, kClassComponent))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return nullptr;
    }
    if (gameObject.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return nullptr;
    }
    Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti != nullptr && rtti->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               className, className));
        return nullptr;
    }
    // A game object carries exactly one transform.
    if (Object::IsDerivedFromClassID(classID, kClassTransform))
    {
        if (Transform* existing = gameObject.QueryComponentTransform())
        {
            SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the "
                                   "game object!",
                                   className, gameObject.GetName()));
            (void)existing;
            return nullptr;
        }
    }
    return AddComponentUnchecked(gameObject, classID, scriptClass, error);
}

Orvane::Component* AddComponentUnchecked(Orvane::GameObject& gameObject, ClassIDType classID, ScriptingClassPtr,
                                         std::string* error)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    auto* component = dynamic_object_cast<Orvane::Component>(object);
    if (component == nullptr)
    {
        if (object != nullptr)
            DestroySingleObject(object);
        SetError(error,
                 Format("Can't add component because class '%s' doesn't exist!", Object::ClassIDToString(classID)));
        return nullptr;
    }
    component->Reset();
    gameObject.AddComponentInternal(component);
    return component;
}

void FindConflictingComponents(ClassIDType, dynamic_array<ClassIDType>&) {}

void DestroyObjectHighLevel(Object* object, bool)
{
    if (object == nullptr)
        return;
    if (GetDisableImmediateDestruction())
    {
        ErrorString("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                    "event callbacks or OnValidate. You must use Destroy instead.");
        return;
    }
    if (auto* go = dynamic_object_cast<Orvane::GameObject>(object))
    {
        go->WillDestroyGameObject();
        if (Transform* transform = go->QueryComponentTransform())
            transform->RemoveFromParent(true);
        DestroyGameObjectRecursive(*go);
        return;
    }
    if (auto* component = dynamic_object_cast<Orvane::Component>(object))
    {
        if (Orvane::GameObject* go = component->GetGameObjectPtr())
        {
            const int index = go->GetComponentIndex(component);
            if (index >= 0)
                go->RemoveComponentAtIndex(index);
        }
    }
    DestroySingleObject(object);
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    // By instance ID, so a receiver may destroy any game object, itself included.
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    Object::FindInstanceIDsOfType(kClassGameObject, instanceIDs, false);
    for (int instanceID : instanceIDs)
    {
        Orvane::GameObject* go = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(instanceID));
        if (go != nullptr && go->IsActive())
            go->SendMessageAny(message, data);
    }
}
