#include "Runtime/Misc/PlayerStartup.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/InitializeEngine.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdlib>

const char* const kPlayerDataBundleFilename = "data.orvane3d";
const char* const kGlobalGameManagersPath = "globalgamemanagers";
const char* const kGlobalGameManagersAssetPath = "globalgamemanagers.assets";

namespace
{
constexpr const char* kFirstSceneFile = "level0";
constexpr const char* kFirstSceneSharedAssets = "sharedassets0.assets";
constexpr unsigned int kAllManagerSlots = ~0u;

bool s_DebuggerAttachAsked = false;
} // namespace

void GiveDebuggerChanceToAttachIfRequired()
{
    if (s_DebuggerAttachAsked)
        return;
    if (std::getenv("ORVANE_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr)
        s_DebuggerAttachAsked = true;
}

bool WasDebuggerAttachAsked()
{
    return s_DebuggerAttachAsked;
}

void AddPathRemapsForBuiltinResources(const std::string& applicationFolder)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("library/orvane default resources",
                         AppendPathName(applicationFolder, "Data/orvane default resources"));
    manager.SetPathRemap(ToLower(std::string("Resources/orvane_builtin_extra")), "Resources/orvane_builtin_extra");
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    GiveDebuggerChanceToAttachIfRequired();
    File::SetCurrentDirectory(dataFolder);
    InitPathNamePersistentManager();
    AddPathRemapsForBuiltinResources(applicationFolder);

    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    GetFileSystem().MountDataFolderFileSystem(dataFolder, AppendPathName(dataFolder, kPlayerDataBundleFilename));

    if (!IsFileCreated(AppendPathName(dataFolder, kGlobalGameManagersPath)))
    {
        printf_console("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }

    const std::string error = PlayerLoadSettingsAndInput(kGlobalGameManagersPath);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }

    GlobalCallbacks::Get().initializedPreloadedPlugins.Invoke();
    return true;
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    if (!InitializeEngineGraphics(batchMode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    const std::string unsupported = GetGraphicsCaps().CheckGPUSupported();
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }

    if (gPlayerLoopCoreSteps.reportHardwareInfo != nullptr)
        gPlayerLoopCoreSteps.reportHardwareInfo();

    const std::string error =
        PlayerLoadGlobalManagers(kGlobalGameManagersPath, kGlobalGameManagersAssetPath, kAllManagerSlots);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }

    Prismel::UpdateGlobalShaderProperties(-1.0f);
    return true;
}

AsyncOperation* PlayerLoadFirstScene()
{
    GetSceneManager().PrepareNewBootstrapScene();
    // The splash screen starts the first scene itself when it is done.
    IVRDevice* vr = GetIVRDevice();
    if (vr != nullptr && vr->GetShowVRSplashScreen())
        return vr->CreateVRSplashScreen();
    return PlayerStartFirstScene(false);
}

AsyncOperation* PlayerStartFirstScene(bool async)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.ClearDontDestroyOnLoadList();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);

    BuildSettings* settings = GetBuildSettingsPtr();
    const std::string path =
        settings != nullptr && !settings->GetScenes().empty() ? settings->GetScenes().front() : std::string();
    if (async)
    {
        OrvaneScene* scene = nullptr;
        return scenes.LoadSceneAsync(path, kFirstSceneFile, kFirstSceneSharedAssets, OrvaneGUID(), 0,
                                     RuntimeSceneManager::kFirstScene, false, scene);
    }
    scenes.LoadScene(path, kFirstSceneFile, kFirstSceneSharedAssets, OrvaneGUID(), 0, RuntimeSceneManager::kFirstScene);
    return nullptr;
}

void ResetPlayerStartupForTests()
{
    s_DebuggerAttachAsked = false;
}
