#include "Runtime/Misc/Player.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/InitializeEngine.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/MonoRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PlayerPause s_PlayerPause = kPlayerRunning;
// -1 until the first focus change works it out.
int s_FocusMessagesSupported = -1;

void CallPlayerCoreStep(void (*step)())
{
    if (step != nullptr)
        step();
}

bool AreFocusMessagesSupported()
{
    if (s_FocusMessagesSupported == -1)
        s_FocusMessagesSupported = GetBuildSettings().GetIntVersion() > GetNumericVersion("2.6.1f3") ? 1 : 0;
    return s_FocusMessagesSupported == 1;
}
} // namespace

void SetPlayerPause(PlayerPause pause, bool triggerPauseEvent)
{
    if (pause == s_PlayerPause || (pause == kPlayerPausing && s_PlayerPause == kPlayerPaused))
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (GetVRPlayerPauseState(pause) != pause)
        return;

    SetPausePlayerAudio(pause);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(pause != kPlayerRunning);

    ScreenManager* screen = GetScreenManagerPtr();
    if (pause == kPlayerPaused && screen != nullptr)
    {
        screen->SetCursorInsideWindow(false);
        screen->SetAllowCursorLock(false);
    }
    else if (pause == kPlayerRunning)
    {
        CallPlayerCoreStep(gPlayerLoopCoreSteps.resetInputAfterPause);
    }

    s_PlayerPause = pause;
    if (pause == kPlayerPausing)
        return;
    if (triggerPauseEvent)
        GlobalCallbacks::Get().playerPause.Invoke(pause == kPlayerPaused);
    if (IVRDevice* device = GetIVRDevice())
        device->SetPause(pause == kPlayerPaused);
}

PlayerPause GetPlayerPause()
{
    if (s_PlayerPause == kPlayerRunning)
        return kPlayerRunning;
    return GetVRPlayerPauseState(s_PlayerPause);
}

void SetPausePlayerAudio(PlayerPause pause)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    bool paused = pause != kPlayerRunning;
    if (!paused)
    {
        if (IApplication* application = GetIApplication())
            paused = application->IsApplicationPaused();
    }
    audio->SetApplicationPause(paused);
}

void SetPlayerFocus(bool focus)
{
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (!focus)
        CallPlayerCoreStep(gPlayerLoopCoreSteps.resetInput);
    if (!AreFocusMessagesSupported())
        return;
    MessageData data;
    data.SetBool(focus);
    SendMessageToEveryone(kPlayerFocus, data);
}

bool NotifyPlayerQuit(bool forceQuit)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetShouldQuit(true);
    SendMessageToEveryone(kPlayerQuit, MessageData());
    // A script cleared the flag while handling the message: the quit is cancelled.
    if (!forceQuit && input != nullptr && !input->GetShouldQuit())
        return false;

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    for (int slot : {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface})
    {
        if (GameManager* manager = dynamic_object_cast<GameManager>(GetManagerPtrFromContext(slot)))
            manager->NetworkOnApplicationQuit();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(kCursorNone);
        screen->SetAllowCursorLock(false);
    }
    CallPlayerCoreStep(gPlayerLoopCoreSteps.stopPreloadManager);
    return true;
}

bool PlayerCleanup(bool forceQuit)
{
    // Paused while quitting, without the pause path: nothing is told about it.
    s_PlayerPause = kPlayerPaused;
    if (!NotifyPlayerQuit(forceQuit))
    {
        s_PlayerPause = kPlayerRunning;
        return false;
    }
    GlobalCallbacks::Get().playerQuit.Invoke();

    ReleasePreloadManager();
    CallPlayerCoreStep(gPlayerLoopCoreSteps.playerPrefsSync);
    CleanupEngine();
    CleanupMono();
    CallPlayerCoreStep(gPlayerLoopCoreSteps.inputShutdown);
    CleanupPersistentManager();
    CallPlayerCoreStep(gPlayerLoopCoreSteps.shutdownHardwareInfo);
    return true;
}

bool GetPlayerSettingsRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetRunInBackground();
}

void SetPlayerSettingsRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->GetRunInBackground() == run)
        return;
    settings->SetRunInBackground(run);
    if (run)
        SetPlayerPause(kPlayerRunning, false);
}

void ResetPlayerStateForTests()
{
    s_PlayerPause = kPlayerRunning;
    s_FocusMessagesSupported = -1;
}
