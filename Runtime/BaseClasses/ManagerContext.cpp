/*
 * Keeps one process-wide table of manager objects indexed by slot and fills it from serialized
 * files at player start. A slot number indexes the class names, the class IDs and the manager
 * pointers alike, and also gives the object's file-local ID. The class IDs must be looked up
 * before either loader runs, since both skip slots whose ID is -1. Both loaders return an empty
 * string on success and an error text otherwise.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/Format.h"

namespace
{
ManagerContext gContext;

// The order is part of the data format: index 2, "TagManager", is read from file-local ID 3, so
// moving a name makes its slot load another object.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "OrvaneAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "OrvaneAnalyticsManager",
    "OrvaneConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

// The object of file-local ID (slot + 1) of a file, loaded when needed.
Object* LoadManagerOfSlot(IPersistentManager* manager, const std::string& path, int slot)
{
    if (manager == nullptr)
        return nullptr;
    const int instanceID = manager->GetInstanceIDFromPathAndFileID(path, slot + 1);
    return InstanceIDToObject(instanceID);
}
} // namespace

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = Object::StringToClassID(kSlotClassNames[i]);
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

ManagerContext& GetManagerContext()
{
    return gContext;
}

Object& GetManagerFromContext(int slot)
{
    // The slot must be in range and already filled; GetManagerPtrFromContext answers null for both
    // cases instead.
    return *gContext.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return slot >= 0 && slot < ManagerContext::kManagerCount ? gContext.m_Managers[slot] : nullptr;
}

Object* GetGameManagerIfExists(int slot)
{
    return GetManagerPtrFromContext(slot);
}

bool IsManagerContextAvailable(int slot)
{
    return GetManagerPtrFromContext(slot) != nullptr;
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    // An out-of-range slot is ignored, and null empties a slot. The pointer it replaces is dropped
    // without being deleted.
    if (slot >= 0 && slot < ManagerContext::kManagerCount)
        gContext.m_Managers[slot] = manager;
}

void ManagerContextInitializeClasses()
{
    gContext.InitializeClasses();
}

void ResetManagerContextForTests()
{
    // The class IDs stay, so managers can be loaded again without another InitializeClasses.
    for (Object*& manager : gContext.m_Managers)
        manager = nullptr;
}

std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    static const int kEarlySlots[] = {
        ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
        ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
        ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};
    IPersistentManager* manager = GetPersistentManagerPtr();
    for (int slot : kEarlySlots)
    {
        // A settings class this build does not have yet (graphics, quality) has nothing to
        // load into; its slot stays empty rather than failing every start-up.
        if (gContext.m_ManagerClassIDs[slot] == -1)
            continue;
        Object* object = LoadManagerOfSlot(manager, path, slot);
        gContext.m_Managers[slot] = object;
        // The first failure ends the loop, leaving later slots untouched. A null persistent
        // manager ends here too, as its lookup gives null.
        if (object == nullptr || !object->IsDerivedFrom(gContext.m_ManagerClassIDs[slot]))
        {
            return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                          "with mismatching\r\neditor and platform support versions.",
                          kSlotClassNames[slot], slot);
        }
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* managersPath, const char* assetsPath, unsigned int slotMask)
{
    IPersistentManager* manager = GetPersistentManagerPtr();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        // Bit n selects slot n: a mask of 0x5 loads slots 0 and 2, and the others keep their
        // pointers.
        if ((slotMask & (1u << slot)) == 0 || gContext.m_ManagerClassIDs[slot] == -1)
            continue;
        // Unlike in PlayerLoadSettingsAndInput, a manager that comes back null is no error here;
        // its slot is just left null.
        gContext.m_Managers[slot] = LoadManagerOfSlot(manager, managersPath, slot);
    }

    // Slot 0 here only means file-local ID 1 of the assets file; the result enters no manager
    // slot. An object of another class also counts as missing.
    PreloadData* preload = dynamic_object_cast<PreloadData>(LoadManagerOfSlot(manager, assetsPath, 0));
    if (preload == nullptr)
        return "PreloadData is missing. It should always be there.";

    dynamic_array<int> instanceIDs(kMemTempAlloc);
    preload->GetInstanceIDArray(instanceIDs);
    if (manager != nullptr)
        manager->LoadObjectsThreaded(instanceIDs.data(), static_cast<int>(instanceIDs.size()));
    if (manager == nullptr || manager->LoadFileCompletely(assetsPath) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    // Reached only once the whole assets file has loaded; both error returns above skip it.
    manager->DoneLoadingManagers();
    return std::string();
}
