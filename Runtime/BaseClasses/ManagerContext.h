#pragma once
// The manager context: one fixed table of 27 manager slots, each with the class it must
// hold, through which the engine reaches its global and level managers.
#include "Runtime/BaseClasses/BaseObject.h"

#include <string>

class ManagerContext
{
public:
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kScriptingManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshAreas = 15,
        kPhysics2DSettings = 16,
        kOrvaneAdsSettings = 17,
        kClusterInputManager = 18,
        kRuntimeInitializeOnLoadManager = 19,
        kCloudWebServicesManager = 20,
        kOrvaneAnalyticsManager = 21,
        kOrvaneConnectSettings = 22,
        kGlobalManagerCount = 23,
        kSceneSettings = 23,
        kRenderSettings = 24,
        kLightmapSettings = 25,
        kNavMeshSettings = 26,
        kManagerCount = 27,
    };

    Object* m_Managers[kManagerCount] = {};
    ClassIDType m_ManagerClassIDs[kManagerCount] = {};

    // Every class ID -1, then each filled from the slot's class name.
    void InitializeClasses();
    static const char* GetSlotClassName(int slot);
};

ManagerContext& GetManagerContext();
Object& GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
Object* GetGameManagerIfExists(int slot);
bool IsManagerContextAvailable(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
void ManagerContextInitializeClasses();
// Tests only: every slot empty.
void ResetManagerContextForTests();

// Start-up loaders of the global managers; empty on success, else the error text.
std::string PlayerLoadSettingsAndInput(const std::string& path);
std::string PlayerLoadGlobalManagers(const char* managersPath, const char* assetsPath, unsigned int slotMask);
