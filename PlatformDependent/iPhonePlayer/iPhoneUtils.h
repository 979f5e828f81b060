#pragma once
// Handheld vibration: the system's vibrate sound.

// The system sound number of the vibration.
constexpr int kSystemSoundID_Vibrate = 4095;

void Vibrate();
// How many times the vibration was played (this host has no vibrator; tests read it).
int GetVibrationCountForTests();
