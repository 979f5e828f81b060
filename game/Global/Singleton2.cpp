/*
 * Keeps script components in a map by type name, all attached to one host object that is created
 * on demand. Lookups go to the map first, and only a miss resolves the class and adds a component.
 * The map has meaning only while the host lives, so creating a new host or quitting empties it.
 */
#include "game/Global/Singleton2.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/GameScripts.h"
#include "game/Global/LogModule.h"
#include "scripting-api/MonoBehaviourRef.h"

using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::ObjectRefBase;

ObjectRef<> Singleton2::getInstance(const std::string& typeName)
{
    if (!s_Host)
    {
        LogModule::Info("Singleton2: creating the host {0}", kHostName);
        // A host destroyed behind our back took its components with it.
        s_Components.clear();
        s_Host = GameObjectRef::New(kHostName);
        s_Host.AddComponent<Singleton2>();
    }
    const auto known = s_Components.find(typeName);
    if (known != s_Components.end())
        return known->second;
    MonoClass* klass = FindGameScriptClass(typeName);
    // An unknown name is not remembered, so each request looks it up and warns again.
    if (klass == nullptr)
    {
        LogModule::Warn("Singleton2: no type named {0}", typeName);
        return ObjectRef<>();
    }
    ObjectRef<> component = s_Host.AddComponent(TypeObjectOfClass(klass));
    s_Components.emplace(typeName, component);
    return component;
}

bool Singleton2::IsCreatedInstance(const std::string& typeName)
{
    // The host is tested too because entries can outlast a host that was destroyed elsewhere; they
    // are cleared only at the next getInstance.
    return s_Host && s_Components.count(typeName) != 0;
}

void Singleton2::RemoveInstance(const std::string& typeName)
{
    if (!s_Host)
        return;
    const auto known = s_Components.find(typeName);
    if (known == s_Components.end())
        return;
    // Destroys only this component; the host and the others stay, and the next getInstance for the
    // name adds a fresh one.
    ObjectRefBase::Destroy(known->second);
    s_Components.erase(known);
    LogModule::Warn("Singleton2: removed the instance of {0}", typeName);
}

void Singleton2::Awake()
{
    LogModule::Info("Singleton2: awake");
    ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

void Singleton2::Start()
{
    LogModule::Info("Singleton2: started");
}

void Singleton2::OnApplicationQuit()
{
    LogModule::Info("Singleton2: application quits");
    if (s_Host)
        ObjectRefBase::Destroy(s_Host);
    s_Host = GameObjectRef();
    s_Components.clear();
    s_IsDestroying = true;
}

MonoClass* Singleton2::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "Singleton2")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<Singleton2>()
        .Method<&Singleton2::Awake>("Awake")
        .Method<&Singleton2::Start>("Start")
        .Method<&Singleton2::Update>("Update")
        .Method<&Singleton2::OnApplicationQuit>("OnApplicationQuit");
}

// Forgets the host without destroying the object, unlike OnApplicationQuit.
void Singleton2::ResetForTests()
{
    s_Host = GameObjectRef();
    s_Components.clear();
    s_IsDestroying = false;
}
