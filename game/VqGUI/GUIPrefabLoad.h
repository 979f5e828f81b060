// Instantiates a list of UI prefabs under its own object, keeping track of the copies so that a
// second load replaces them (or, with keep loaded set, leaves them and makes nothing).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"

#include <optional>
#include <vector>

struct MonoImage;
struct MonoClass;

// Whether the handle's object is a game object (a prefab may also be a lone component).
bool IsGameObjectHandle(const OrvaneEngine::ObjectRefBase& handle);

class GUIPrefabLoad : public OrvaneEngine::MonoBehaviour
{
public:
    // Nothing when keep loaded is set; else the copies of every prefab, in prefab order.
    std::optional<std::vector<OrvaneEngine::GameObjectRef>> LoadPrefab();
    std::vector<OrvaneEngine::GameObjectRef> AddAllPrefabObject();
    // The copy when the prefab is a game object; an index beyond the instance list appends.
    OrvaneEngine::GameObjectRef AddPrefabObject(const OrvaneEngine::ObjectRef<>& prefab, int index);
    void DelPrefabObject(int index);
    void DelAllPrefabObject();

    std::vector<OrvaneEngine::ObjectRef<>> prefabs;
    std::vector<OrvaneEngine::ObjectRef<>> instances;
    bool trackInstances = true;
    bool keepLoaded = false;

    static MonoClass* Register(MonoImage* image);
};
