#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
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
    m_IntVersion = GetNumericVersion(m_Version);
}

void BuildSettings::SetVersion(const std::string& version)
{
    m_Version = version;
    m_IntVersion = GetNumericVersion(m_Version);
}

BuildSettings& GetBuildSettings()
{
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
