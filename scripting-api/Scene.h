#pragma once
// Scene: a script's value naming one scene of the scene manager by its handle (the scene's
// run-time instance ID, negative and even); 0 names none. Every member asks the scene manager
// again, so a value outlives its scene harmlessly: it just stops being valid.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class GameObjectRef;

struct Scene
{
    int m_Handle = 0;

    int get_handle() const { return m_Handle; }
    bool IsValid() const;
    // Null for an invalid scene.
    ScriptRef<MonoString> get_path() const;
    ScriptRef<MonoString> get_name() const;
    bool get_isLoaded() const;
    // -1 for an invalid scene and for one not in the build settings.
    int get_buildIndex() const;
    bool get_isDirty() const { return false; }
    int get_rootCount() const;
    // The root game objects in root order; an invalid or unloaded scene raises "ArgumentException".
    ScriptRef<MonoArray> GetRootGameObjects() const;
    void GetRootGameObjects(std::vector<GameObjectRef>& rootGameObjects) const;

    int GetHashCode() const { return m_Handle; }
    bool Equals(const Scene& other) const { return m_Handle == other.m_Handle; }
    friend bool operator==(const Scene& a, const Scene& b) { return a.m_Handle == b.m_Handle; }
    friend bool operator!=(const Scene& a, const Scene& b) { return a.m_Handle != b.m_Handle; }

    static void Register();
};
} // namespace OrvaneEngine
