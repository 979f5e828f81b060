#pragma once
// The player's pause state.
enum PlayerPause : int
{
    kPlayerRunning = 0,
    // The lighter pause the VR module asks for while its application has lost VR focus.
    kPlayerPausing = 1,
    // In the background, or paused by the shell.
    kPlayerPaused = 2,
};
