#pragma once
// The running player's pause, focus, run-in-background and quit paths, as the shell drives
// them: the shell pauses with SetPlayerPause(2, true) and resumes with SetPlayerPause(0,
// true), reports focus changes and, when the application ends, notifies the quit.
#include "Runtime/Misc/PlayerPause.h"

// Ignored when unchanged, for 1 while paused (2), before the build settings exist, and when
// the VR device does not grant the state. Otherwise tells audio and time, the cursor and the
// platform input, stores the state and, for 0 and 2, runs the pause callbacks (when asked)
// and tells the VR device.
void SetPlayerPause(PlayerPause pause, bool triggerPauseEvent);
// 0 while running; otherwise the state as the VR device reports it.
PlayerPause GetPlayerPause();
// Tells the audio module whether the application is paused.
void SetPausePlayerAudio(PlayerPause pause);
// Ignored before the build settings exist. Losing focus resets the platform input; content
// built after "2.6.1f3" receives "OnApplicationFocus".
void SetPlayerFocus(bool focus);
// Sends "OnApplicationQuit" to every object with the quit flag set; a script that clears
// the flag cancels the quit (false) unless it is forced. A quit that goes ahead stops
// video textures, networking, the cursor and the loading manager.
bool NotifyPlayerQuit(bool forceQuit);

// Quits and cleans up: pauses (state 2) without the pause path, notifies the quit (a cancelled
// one returns false with the player running again), runs the quit callbacks, then releases
// the loading manager, writes the preferences and cleans up the engine, the scripting
// runtime, the platform input, the persistent manager and the hardware reporter.
bool PlayerCleanup(bool forceQuit);

// The "runInBackground" player setting; false without player settings.
bool GetPlayerSettingsRunInBackground();
// Turning it on resumes a paused player without pause callbacks.
void SetPlayerSettingsRunInBackground(bool run);

// Tests only: running, and the focus-message support worked out again at the next change.
void ResetPlayerStateForTests();
