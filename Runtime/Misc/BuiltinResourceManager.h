#pragma once
// BuiltinResourceManager: the process-wide map from (class, name) to the objects of the
// engine's built-in resource file ("Library/orvane default resources"): the renderer's
// shaders, the default font, the primitive meshes, the default sprite material, the GUI's
// default skin and a few textures. Entries only name the objects; each is loaded from the
// file on its first fetch. Graphics start-up fills the table, graphics clean-up empties it.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        ClassIDType classID;
        int64_t fileID;
        int instanceID;
    };

    // Created and destroyed with the run-time (the start-up registry).
    static void StaticInitialize(void* = nullptr);
    static void StaticDestroy(void* = nullptr);
    // InitializeResources on the singleton; every name may be fetched afterwards.
    static void InitializeAllResources();
    // Destroys every loaded built-in object and empties the table.
    static void DestroyAllResources();
    static bool AreResourcesInitialized();

    // Sets the file, registers the table and sorts it by (name, class).
    void InitializeResources();
    void RegisterResourceInternal(int64_t fileID, const char* name, ClassIDType classID);
    // 0 when (classID, name) is not registered.
    int GetResourceInstanceID(ClassIDType classID, const char* name) const;
    // The loaded object, or null (logged unless the name may not be fetched yet).
    Object* GetResource(ClassIDType classID, const char* name);

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }

private:
    void DestroyResources();

    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
    bool m_AllowResourceManagerAccess = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// The script-facing fetch of a built-in resource: the wrapper of the resource named path whose
// engine class is that of the managed type, or null when there is none or its wrapper is not
// of that type. An empty path raises an argument exception into the script caller.
ScriptingObjectPtr GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager, ScriptingObjectPtr type,
                                                          const std::string& path);
ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingObjectPtr type, const std::string& path);

// The built-in resource file, relative to the application's library folder.
extern const char* const kDefaultResourcesPath;
