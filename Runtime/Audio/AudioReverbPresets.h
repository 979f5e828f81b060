#pragma once
// The reverb presets shared by the reverb zones and the reverb filter: row 0 switches reverb
// off (and is the template of the user preset), rows 1 to 26 are the standard environments.
#include "Platform/Audio/AudioKit.h"

inline constexpr int kReverbPresetCount = 27;
// 27 and above: the user's own values.
inline constexpr int kReverbUserPreset = 27;

// The row of a preset; an index outside the table gives row 0.
const FMOD_REVERB_PROPERTIES& GetReverbPresetProperties(int index);
