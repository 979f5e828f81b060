#pragma once
// BuildSettings: what a build of the player contains (scenes in build order, early plug-ins,
// build switches, the engine version, the layout hashes of classes and scripts the data was
// built against, preferred rendering APIs), a global game manager loaded at start-up.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <map>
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

    // The recorded layout hash, or the zero hash when the class or script is not listed.
    Hash128 GetHashOfClass(int classID) const;
    Hash128 GetHashOfScript(const Hash128& script) const;
    void SetHashOfClass(int classID, const Hash128& hash) { m_RuntimeClassHashes[classID] = hash; }
    void SetHashOfScript(const Hash128& script, const Hash128& hash) { m_ScriptHashes[script] = hash; }

    const std::vector<std::string>& GetPreloadedPlugins() const { return m_PreloadedPlugins; }
    // Renderer codes in order of preference (8 OpenGL ES 2.0, 11 OpenGL ES 3, 16 Metal).
    const std::vector<int>& GetGraphicsAPIs() const { return m_GraphicsAPIs; }

private:
    std::vector<std::string> m_Scenes;
    std::vector<std::string> m_LevelNames;
    std::vector<std::string> m_PreloadedPlugins;
    // Ordered containers: a file stored out of key order still looks up right.
    std::map<int, Hash128> m_RuntimeClassHashes;
    std::map<Hash128, Hash128> m_ScriptHashes;
    std::vector<int> m_GraphicsAPIs;
    bool m_EnableDynamicBatching = true;
    bool m_IsDebugBuild = true;
    bool m_UsesOnMouseEvents = true;
    std::string m_Version;
    uint32_t m_IntVersion = 0;
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

void RegisterClass_BuildSettings();
