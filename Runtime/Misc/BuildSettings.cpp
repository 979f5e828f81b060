/*
 * Holds the build's settings and keeps two derived values in step with them: the level names and
 * the numeric version are not part of Transfer, so AwakeFromLoad computes them again after a load,
 * and SetScenes goes through the same path. Scene lookups use the position in the scene list as
 * the build index, and the two hash lookups share one helper.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

ORVANE_IMPLEMENT_OBJECT(BuildSettings, false)

BuildSettings::BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    SetVersion("1.6.0");
    // Once, however many build settings objects come and go.
    CallbackArray& callbacks = GlobalCallbacks::Get().initializedPreloadedPlugins;
    if (!callbacks.IsRegistered(&PluginsInitializePreloadedPlugins))
        callbacks.Register(&PluginsInitializePreloadedPlugins);
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_LevelNames.resize(m_Scenes.size());
    // One name per scene, by position: three scenes give "level0", "level1" and "level2", whatever
    // their paths are.
    for (size_t i = 0; i < m_LevelNames.size(); ++i)
        m_LevelNames[i] = Format("level%d", static_cast<int>(i));
    m_IntVersion = GetNumericVersion(m_Version);
}

void BuildSettings::SetScenes(const std::vector<std::string>& scenes)
{
    // The level names must match the new list in length, because GetScenePathName checks its index
    // against them and not against the scenes.
    m_Scenes = scenes;
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

std::string BuildSettings::GetScenePathName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LevelNames.size())
        return std::string();
    return m_LevelNames[static_cast<size_t>(index)];
}

int BuildSettings::GetSceneIndex(const std::string& name) const
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        // "Assets/Levels/Intro.scene" gives the short name "Intro" and the long name
        // "Levels/Intro"; the name "Assets/Levels/Intro" matches neither. Scenes with the same
        // short name in different folders can be told apart only by the long name, as the first
        // match wins.
        const std::string withoutExtension = DeletePathNameExtension(m_Scenes[i]);
        const std::string shortName = GetLastPathNameComponent(withoutExtension);
        // A path without a slash has no first component to drop. The long name is then left empty,
        // and the test below keeps an empty name from matching it.
        const std::string longName = withoutExtension.find('/') == std::string::npos
                                         ? std::string()
                                         : DeleteFirstPathNameComponent(withoutExtension);
        if (StrICmp(shortName, name) == 0 || (!longName.empty() && StrICmp(longName, name) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

void BuildSettings::SetVersion(const std::string& version)
{
    m_Version = version;
    m_IntVersion = GetNumericVersion(m_Version);
}

namespace
{
template<class Map, class Key>
Hash128 BuildSettingsFindHash(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    // A missing key and a recorded zero hash look the same to the caller.
    return found == map.end() ? Hash128() : found->second;
}
} // namespace

Hash128 BuildSettings::GetHashOfClass(int classID) const
{
    return BuildSettingsFindHash(m_RuntimeClassHashes, classID);
}

Hash128 BuildSettings::GetHashOfScript(const Hash128& script) const
{
    return BuildSettingsFindHash(m_ScriptHashes, script);
}

BuildSettings& GetBuildSettings()
{
    // The cast is unchecked, so the context must already hold a BuildSettings object here;
    // GetBuildSettingsPtr checks the type instead.
    return static_cast<BuildSettings&>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

BuildSettings* GetBuildSettingsPtr()
{
    return dynamic_object_cast<BuildSettings>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}

void RegisterClass_BuildSettings()
{
    RegisterInitializeClassCallback(BuildSettings::kClassID, &BuildSettings::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    // The order, names and types of these calls are the stored layout, so a change here also
    // changes which data can be read.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(m_PreloadedPlugins, "preloadedPlugins");
    transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
    transfer.Transfer(m_UsesOnMouseEvents, "usesOnMouseEvents");
    // The three flags before this can leave the stream off its alignment, which is restored before
    // the string.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(m_ScriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)
