/*
 * Finds engine resources in the default resources file by class and name. InitializeResources
 * builds a table from the static lists, gets an instance ID for each entry from the persistent
 * manager and sorts by name, then class; GetResource searches that table and turns the ID into an
 * object. The search relies on the sort, so entries may not be added after it without sorting
 * again. Script calls come in through the functions at the end, which translate the script type to
 * a class ID and check the result against that type.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

const char* const kDefaultResourcesPath = "Library/orvane default resources";

namespace
{
BuiltinResourceManager* gBuiltinResourceManager = nullptr;
bool s_AreResourcesInitialized = false;

// Ties the singleton to the run-time's start and end through the two static callbacks.
RegisterRuntimeInitializeAndCleanup s_BuiltinResourceManagerCallbacks(&BuiltinResourceManager::StaticInitialize,
                                                                      &BuiltinResourceManager::StaticDestroy, 0);

constexpr ClassIDType kShader = 48, kTexture2D = 28, kMaterial = 21, kFont = 128, kMesh = 43, kMonoBehaviour = 114,
                      kMonoScript = 115;

// One object in the resources file. The file ID is what the instance ID is obtained from, so it
// has to agree with the file's contents. The name alone is not unique: "Arial.ttf" is listed as a
// material, a font and a texture, and only the class tells them apart.
struct BuiltinEntry
{
    int64_t fileID;
    const char* name;
    ClassIDType classID;
};

// Registration order; the table is sorted afterwards.
constexpr BuiltinEntry kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", kShader},
    {62, "Camera-DepthNormalTexture.shader", kShader},
    {64, "Internal-PrePassCollectShadows.shader", kShader},
    {65, "Internal-CombineDepthNormals.shader", kShader},
    {66, "Internal-BlitCopy.shader", kShader},
    {68, "Internal-Clear.shader", kShader},
    {69, "Internal-Colored.shader", kShader},
    {102, "Internal-Flare.shader", kShader},
    {105, "Internal-Halo.shader", kShader},
    {10001, "Soft.psd", kTexture2D},
    {9000, "Internal-GUITextureClip.shader", kShader},
    {9001, "Internal-GUITextureClipText.shader", kShader},
    {9002, "Internal-GUITexture.shader", kShader},
    {9003, "Internal-GUITextureBlit.shader", kShader},
    {10100, "Arial.ttf", kMaterial},
    {10101, "Font.shader", kShader},
    {10102, "Arial.ttf", kFont},
    {10103, "Arial.ttf", kTexture2D},
    {10202, "Cube.fbx", kMesh},
    {10206, "New-Cylinder.fbx", kMesh},
    {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh},
    {10209, "New-Plane.fbx", kMesh},
    {10210, "Quad.fbx", kMesh},
    {10211, "icosphere.fbx", kMesh},
    {10212, "icosahedron.fbx", kMesh},
    {10213, "pyramid.fbx", kMesh},
    {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh},
    {10204, "Plane.fbx", kMesh},
    {10205, "Capsule.fbx", kMesh},
    {10401, "EscToExit_back.png", kTexture2D},
    {10402, "EscToExit_text.png", kTexture2D},
    {10411, "WarningSign.psd", kTexture2D},
    {10753, "Sprites-Default.shader", kShader},
    {10754, "Sprites-Default.mat", kMaterial},
    {11000, "GameSkin/GameSkin.guiskin", kMonoBehaviour},
    {11998, "DeveloperConsole", kMonoScript},
    {11999, "UserAuthorizationDialog", kMonoScript},
    {12001, "GUISkin", kMonoScript},
    // The cube processing of reflection probes.
    {10790, "Internal-CubeBlend.shader", kShader},
    {10791, "Internal-CubeBlur.shader", kShader},
    {10792, "Internal-CubeCopy.shader", kShader},
    // The deferred paths' light and reflection shaders, named by the graphics settings.
    {10793, "Internal-DeferredShading.shader", kShader},
    {10794, "Internal-DeferredReflections.shader", kShader},
    {10795, "Internal-PrePassLighting.shader", kShader},
};

// The default skin's textures, file IDs 11001 onwards.
constexpr const char* kGameSkinTextures[] = {
    "GameSkin/box.png",
    "GameSkin/button active.png",
    "GameSkin/button hover.png",
    "GameSkin/button on hover.png",
    "GameSkin/button on.png",
    "GameSkin/button.png",
    "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png",
    "GameSkin/horizontalslider.png",
    "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png",
    "GameSkin/slidert humb hover.png",
    "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png",
    "GameSkin/toggle on hover.png",
    "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png",
    "GameSkin/toggle.png",
    "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png",
    "GameSkin/verticalslider.png",
    "GameSkin/window on.png",
    "GameSkin/window.png",
    "GameSkin/textfield.png",
    "GameSkin/textfield on.png",
    "GameSkin/textfield hover.png",
};

// What other modules ask for while their classes initialise, before graphics start.
constexpr const char* kEarlyNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
                                       "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader"};

// The comparison is exact, including case and extension.
bool IsEarlyName(const char* name)
{
    for (const char* early : kEarlyNames)
    {
        if (std::strcmp(early, name) == 0)
            return true;
    }
    return false;
}

// The order shared by the sort and the binary search, which must not drift apart. The three
// "Arial.ttf" entries sort by class as 21, 28, 128, so a search for class 28 lands on the second.
bool ResourceLess(const BuiltinResourceManager::Resource& a, const char* name, ClassIDType classID)
{
    const int order = std::strcmp(a.name, name);
    return order < 0 || (order == 0 && a.classID < classID);
}
} // namespace

void BuiltinResourceManager::StaticInitialize(void*)
{
    // A manager already made on first use is kept rather than replaced, while the flag below
    // starts again from false.
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = new BuiltinResourceManager();
    s_AreResourcesInitialized = false;
}

void BuiltinResourceManager::StaticDestroy(void*)
{
    delete gBuiltinResourceManager;
    gBuiltinResourceManager = nullptr;
    s_AreResourcesInitialized = false;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Code that runs without the run-time (tools, tests) gets the singleton on first use.
    if (gBuiltinResourceManager == nullptr)
        BuiltinResourceManager::StaticInitialize();
    return *gBuiltinResourceManager;
}

void BuiltinResourceManager::InitializeAllResources()
{
    GetBuiltinResourceManager().InitializeResources();
    // Set after the table is filled, so true is not reported while it is still being built.
    s_AreResourcesInitialized = true;
}

void BuiltinResourceManager::DestroyAllResources()
{
    // Tests the pointer instead of calling the accessor, which would create a manager just to
    // empty it.
    if (gBuiltinResourceManager != nullptr)
        gBuiltinResourceManager->DestroyResources();
}

bool BuiltinResourceManager::AreResourcesInitialized()
{
    return s_AreResourcesInitialized;
}

void BuiltinResourceManager::InitializeResources()
{
    // Set before the loop, since RegisterResourceInternal combines this path with each file ID.
    m_ResourcePath = kDefaultResourcesPath;
    m_AllowResourceManagerAccess = true;
    // Starting from an empty table lets a repeated call rebuild it without duplicate entries.
    m_Resources.clear();
    for (const BuiltinEntry& entry : kBuiltinResources)
    {
        RegisterResourceInternal(entry.fileID, entry.name, entry.classID);
        // The skin's textures follow the skin itself.
        if (entry.fileID == 11000)
        {
            // IDs are handed out by position in the list: its 26 names take 11001 to 11026.
            // Inserting or reordering a name shifts the IDs of those after it.
            int64_t fileID = 11001;
            for (const char* texture : kGameSkinTextures)
                RegisterResourceInternal(fileID++, texture, kTexture2D);
        }
    }
    // Stable, so entries equal in name and class would keep their registration order and the
    // search would return the one registered first.
    std::stable_sort(m_Resources.begin(), m_Resources.end(),
                     [](const Resource& a, const Resource& b) { return ResourceLess(a, b.name, b.classID); });
}

void BuiltinResourceManager::RegisterResourceInternal(int64_t fileID, const char* name, ClassIDType classID)
{
    IPersistentManager* persistent = GetPersistentManagerPtr();
    // Without a persistent manager the entry is still recorded, but with ID 0, which GetResource
    // treats as not found.
    const int instanceID =
        persistent != nullptr ? persistent->GetInstanceIDFromPathAndFileID(m_ResourcePath, fileID) : 0;
    m_Resources.push_back(Resource{name, classID, fileID, instanceID});
}

int BuiltinResourceManager::GetResourceInstanceID(ClassIDType classID, const char* name) const
{
    // Yields the first entry that does not sort before the key, which may be a different resource
    // or the end of the table; hence the full comparison below. The class has to be equal here, so
    // asking for a base class finds nothing.
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                               [classID](const Resource& a, const char* key) { return ResourceLess(a, key, classID); });
    if (it == m_Resources.end() || it->classID != classID || std::strcmp(it->name, name) != 0)
        return 0;
    return it->instanceID;
}

Object* BuiltinResourceManager::GetResource(ClassIDType classID, const char* name)
{
    // While access is not yet allowed, other names get null without an error message. Early names
    // go on to the lookup and are reported like any other if it fails.
    if (!m_AllowResourceManagerAccess && !IsEarlyName(name))
        return nullptr;
    const int instanceID = GetResourceInstanceID(classID, name);
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    // The object that comes back is checked as well, since the class in the table is only what the
    // static list claims. An object of a derived class is accepted.
    if (object != nullptr && Object::IsDerivedFromClassID(object->GetClassID(), classID))
        return object;
    ErrorString((std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyResources()
{
    for (const Resource& resource : m_Resources)
    {
        // Only entries whose object currently exists are destroyed; the others have nothing to
        // free.
        if (Object* object = Object::IDToPointer(resource.instanceID))
            DestroySingleObject(object);
    }
    // From here on lookups return 0 until InitializeResources fills the table again.
    m_Resources.clear();
}

// Resolves a script type and a name to a script wrapper. Null is returned when the type has no
// engine class, the resource cannot be had, or its wrapper is not of the requested type; an empty
// path raises an argument exception.
ScriptingObjectPtr GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager, ScriptingObjectPtr type,
                                                          const std::string& path)
{
    if (path.empty())
        Scripting::RaiseArgumentException("Invalid path");
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    // A type that is no engine class names no built-in resource.
    const int classID = klass != nullptr ? Scripting::GetClassIDFromScriptingClass(klass) : -1;
    if (classID < 0)
        return nullptr;
    Object* object = manager.GetResource(classID, path.c_str());
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    // The class ID is coarser than the script type: the skin, for instance, is listed only under
    // the general behaviour class. The wrapper's own class therefore has to be checked against the
    // type that was asked for.
    if (wrapper == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
        return nullptr;
    return wrapper;
}

ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingObjectPtr type, const std::string& path)
{
    return GetScriptingBuiltinResourceFromManager(GetBuiltinResourceManager(), type, path);
}
