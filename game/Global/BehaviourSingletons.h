// Holders of one behaviour per type, offered to the game code beside Singleton<T>.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Resources.h"

#include <string>

// A behaviour base that registers each new object of T as the instance of T. The holder does
// not keep the object alive: Get is null after Release, and stale once the object is destroyed.
template<class T>
class MonoBehaviourSingleton : public OrvaneEngine::MonoBehaviour
{
public:
    // Kept as the base while T is still being constructed; cast when asked for.
    MonoBehaviourSingleton() { s_Instance = this; }
    ~MonoBehaviourSingleton() override
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }
    static T* Get() { return static_cast<T*>(s_Instance); }
    static void Release() { s_Instance = nullptr; }

private:
    static inline MonoBehaviourSingleton* s_Instance = nullptr;
};

// A behaviour of type T added to a given object on request; Release destroys it.
template<class T>
class MonoBehaviourCreateSingleton
{
public:
    static OrvaneEngine::ObjectRef<T> Create(const OrvaneEngine::GameObjectRef& gameObject)
    {
        s_Instance = gameObject.AddComponent<T>();
        return s_Instance;
    }
    static OrvaneEngine::ObjectRef<T> Get() { return s_Instance; }
    static void Release()
    {
        OrvaneEngine::ObjectRefBase::Destroy(s_Instance);
        s_Instance = OrvaneEngine::ObjectRef<T>();
    }

private:
    static inline OrvaneEngine::ObjectRef<T> s_Instance;
};

// A data object of type T loaded from the build's resources on request; Release only forgets
// it (the asset stays loaded for whoever else holds it).
template<class T>
class ScriptableObjectCreateSingleton
{
public:
    static OrvaneEngine::ObjectRef<T> Create(const std::string& path)
    {
        s_Instance = OrvaneEngine::Resources::Load<T>(path);
        return s_Instance;
    }
    static OrvaneEngine::ObjectRef<T> Get() { return s_Instance; }
    static void Release() { s_Instance = OrvaneEngine::ObjectRef<T>(); }

private:
    static inline OrvaneEngine::ObjectRef<T> s_Instance;
};

// The first behaviour of exactly type T among the loaded objects, else a new one on an object of
// its own (named name) that outlives scene loads.
template<class T>
T* FindOrCreateKeptBehaviour(const char* name)
{
    const OrvaneEngine::ObjectRef<> found =
        OrvaneEngine::ObjectRef<>::FindObjectOfType(OrvaneEngine::AssetBundleRef::TypeOf(typeid(T)));
    if (found)
        return static_cast<T*>(found.GetWrapper());
    OrvaneEngine::GameObjectRef host = OrvaneEngine::GameObjectRef::New(name);
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(host);
    return host.AddComponent<T>().GetWrapper();
}
