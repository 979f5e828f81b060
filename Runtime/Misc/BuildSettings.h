#pragma once
// BuildSettings: what a build of the player contains, a global game manager loaded at
// start-up. Here the class with the switches the frame and the player read (whether scripts
// use mouse events, the engine version the data was made with); the whole serialised form
// is not built yet, so nothing of it is transferred.
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>

class BuildSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(BuildSettings, GlobalGameManager, 141, "BuildSettings")
public:
    // Registers the start of the preloaded plug-ins with the end of start-up.
    BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    // Derives the numeric version from the version string.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool GetUsesOnMouseEvents() const { return m_UsesOnMouseEvents; }
    void SetUsesOnMouseEvents(bool uses) { m_UsesOnMouseEvents = uses; }
    bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
    bool GetIsDebugBuild() const { return m_IsDebugBuild; }
    const std::string& GetVersion() const { return m_Version; }
    // Stores the version and its numeric value.
    void SetVersion(const std::string& version);
    uint32_t GetIntVersion() const { return m_IntVersion; }

private:
    bool m_EnableDynamicBatching = true;
    bool m_IsDebugBuild = true;
    bool m_UsesOnMouseEvents = true;
    std::string m_Version;
    uint32_t m_IntVersion = 0;
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

void RegisterClass_BuildSettings();
