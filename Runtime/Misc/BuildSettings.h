#pragma once
// BuildSettings: what a build of the player contains, a global game manager loaded at
// start-up. Here the class with the switches the frame and the player read (whether scripts
// use mouse events, the engine version the data was made with); the whole serialised form
// is not built yet, so nothing of it is transferred.
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>
#include <vector>

class BuildSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(BuildSettings, GlobalGameManager, 141, "BuildSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Registers the start of the preloaded plug-ins with the end of start-up.
    BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    // Derives the level names ("level%d" per scene) and the numeric version.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The scene paths in build order; the position is the build index.
    const std::vector<std::string>& GetScenes() const { return m_Scenes; }
    void SetScenes(const std::vector<std::string>& scenes);
    // "level<index>", or empty outside the level-name list.
    std::string GetScenePathName(int index) const;
    // The first scene whose last path component without extension, or else whose path without
    // extension and first component, equals the name ignoring case; -1 when none.
    int GetSceneIndex(const std::string& name) const;

    // Only the scene list is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool GetUsesOnMouseEvents() const { return m_UsesOnMouseEvents; }
    void SetUsesOnMouseEvents(bool uses) { m_UsesOnMouseEvents = uses; }
    bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
    bool GetIsDebugBuild() const { return m_IsDebugBuild; }
    const std::string& GetVersion() const { return m_Version; }
    // Stores the version and its numeric value.
    void SetVersion(const std::string& version);
    uint32_t GetIntVersion() const { return m_IntVersion; }

private:
    std::vector<std::string> m_Scenes;
    std::vector<std::string> m_LevelNames;
    bool m_EnableDynamicBatching = true;
    bool m_IsDebugBuild = true;
    bool m_UsesOnMouseEvents = true;
    std::string m_Version;
    uint32_t m_IntVersion = 0;
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

void RegisterClass_BuildSettings();
