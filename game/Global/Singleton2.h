// A registry of behaviours by type name, all on one kept host object: the first request for
// a type adds its component, later ones return it. The host survives scene loads and is
// destroyed when the application quits.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"

#include <map>
#include <string>

struct MonoImage;
struct MonoClass;

class Singleton2 : public OrvaneEngine::MonoBehaviour
{
public:
    // The component for the type name (a class of the game's scripts), added on first use;
    // null, with a warning, for a name that names no class.
    static OrvaneEngine::ObjectRef<> getInstance(const std::string& typeName);
    static bool IsCreatedInstance(const std::string& typeName);
    static void RemoveInstance(const std::string& typeName);
    static bool get_IsDestroying() { return s_IsDestroying; }

    void Awake();
    void Start();
    void Update() {}
    void OnApplicationQuit();

    static MonoClass* Register(MonoImage* image);
    static OrvaneEngine::GameObjectRef Host() { return s_Host; }
    static void ResetForTests();

    static constexpr const char* kHostName = "Singleton2Host";

private:
    static inline OrvaneEngine::GameObjectRef s_Host;
    static inline std::map<std::string, OrvaneEngine::ObjectRef<>> s_Components;
    static inline bool s_IsDestroying = false;
};
